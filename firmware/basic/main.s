; Kesto/4 BASIC: READY, the main loop and program line editing.
;
; The main loop (through IMAIN, $0302) reads a line with BASIN into the
; input buffer $0200, crunches it (ICRNCH) and either executes it at once or,
; when it begins with a line number, replaces, inserts or deletes that line
; of program text. Lines are kept in the documented format: link, number,
; crunched text, 0; the program ends with a 0 link. After every change the
; links are rebuilt and the variables cleared.

        .include "basic.inc"

        .export ready, ready_err, main_default, scratch, stkreset, fndlin
        .export fndlnc, linkprg, linget, runclr, restore_start, inline
        .export main_loop, cutprg
        .import strout, memmove, clearvars, crunch, exec_direct, error
        .import givuyf, fout

        .segment "CODE"

ready:
ready_err:
        ldx #$FA
        txs
        lda #0
        sta RUNMOD
        lda #<t_ready
        ldy #>t_ready
        jsr strout
main_loop:
        jmp (IMAIN)

t_ready: .byte 13,"READY.",13,0

main_default:
        lda #$80
        jsr SETMSG
        lda #$FF
        sta CURLIN+1
        lda #0
        sta RUNMOD
        jsr inline
        lda #<(BUF-1)
        sta TXTPTR
        lda #>(BUF-1)
        sta TXTPTR+1
        jsr CHRGET
        tax
        beq main_loop
        bcc numline
        jsr crunch
        jmp exec_direct

; read one line into BUF (up to 88 characters), ending with three zeros
inline:
        ldx #0
@l:     stx COUNT
        jsr BASIN
        ldx COUNT
        cmp #13
        beq @e
        cpx #BUFLEN
        bcs @l                  ; longer lines are cut at 88 characters
        sta BUF,x
        inx
        bne @l
@e:     lda #0
        sta BUF,x
        sta BUF+1,x
        sta BUF+2,x
        rts

; ------------------------------------------------------------ line edit
numline:
        jsr linget
        jsr crunch
        ; crunched text is at BUF, Y = its length
        ldy #0
:       lda BUF,y
        beq :+
        iny
        bne :-
:       sty COUNT
        jsr fndlin
        bcc @nodel
        ; remove the old line
        ldy #0
        jsr INDLOW
        sta INDEX1
        iny
        jsr INDLOW
        sta INDEX1+1
        lda LOWTR
        sta INDEX2
        lda LOWTR+1
        sta INDEX2+1
        sec
        lda VARTAB
        sbc INDEX1
        sta W2
        lda VARTAB+1
        sbc INDEX1+1
        sta W3
        ; VARTAB -= next - this
        sec
        lda INDEX1
        sbc LOWTR
        sta T1
        lda INDEX1+1
        sbc LOWTR+1
        sta T2
        jsr cutprg
@nodel: lda BUF
        beq @fin
        ; room: text + 0 + link + number
        lda COUNT
        clc
        adc #5
        sta T1
        clc
        adc VARTAB
        sta T3
        lda VARTAB+1
        adc #0
        sta T4
        cmp MEMSIZ+1
        bcc @room
        ldx #ER_OM
        jmp error
@room:  lda LOWTR
        sta INDEX1
        lda LOWTR+1
        sta INDEX1+1
        clc
        lda LOWTR
        adc T1
        sta INDEX2
        lda LOWTR+1
        adc #0
        sta INDEX2+1
        sec
        lda VARTAB
        sbc LOWTR
        sta W2
        lda VARTAB+1
        sbc LOWTR+1
        sta W3
        jsr memmove
        lda T3
        sta VARTAB
        lda T4
        sta VARTAB+1
        ldy #0
        lda #1
        sta (LOWTR),y
        iny
        sta (LOWTR),y
        iny
        lda LINNUM
        sta (LOWTR),y
        iny
        lda LINNUM+1
        sta (LOWTR),y
        ldx #0
@cp:    iny
        lda BUF,x
        sta (LOWTR),y
        inx
        cpx COUNT
        bcc @cp
        beq @cp
        jsr autonum
@fin:   jsr linkprg
        jsr runclr
        lda #0
        sta OLDTXT+1
        jmp main_loop

; AUTO: the next line number and a space go into the keyboard queue
autonum:
        lda AUTINC
        ora AUTINC+1
        beq @r
        clc
        lda LINNUM
        adc AUTINC
        tay
        lda LINNUM+1
        adc AUTINC+1
        bcs @r
        cmp #>64000
        bcs @r
        jsr givuyf
        jsr fout
        ldx #0
@c:     lda FBUFFR+1,x
        beq @e
        sta KEYD,x
        inx
        bne @c
@e:     lda #' '
        sta KEYD,x
        inx
        stx NDX
@r:     rts

; ------------------------------------------------------------ helpers
; find line LINNUM: C = 1 and LOWTR = the line, or C = 0 and LOWTR = the
; first line after it (or the end link)
fndlin: lda TXTTAB
        ldx TXTTAB+1
fndlnc: sta LOWTR
        stx LOWTR+1
@l:     ldy #1
        jsr INDLOW
        beq @no
        ldy #3
        jsr INDLOW
        cmp LINNUM+1
        bcc @next
        bne @no
        dey
        jsr INDLOW
        cmp LINNUM
        bcc @next
        bne @no
        sec
        rts
@next:  ldy #0
        jsr INDLOW
        tax
        iny
        jsr INDLOW
        sta LOWTR+1
        stx LOWTR
        jmp @l
@no:    clc
        rts

; rebuild every line link from the zero bytes ending the lines
linkprg:
        lda TXTTAB
        sta INDEX1
        lda TXTTAB+1
        sta INDEX1+1
@l:     ldy #1
        jsr INDIN1
        beq @done
        ldy #4
@s:     jsr INDIN1
        beq @z
        iny
        bne @s
        rts                     ; no end in 255 bytes: not BASIC text
@z:     iny
        tya
        clc
        adc INDEX1
        tax
        lda INDEX1+1
        adc #0
        ldy #1
        sta (INDEX1),y
        dey
        pha
        txa
        sta (INDEX1),y
        stx INDEX1
        pla
        sta INDEX1+1
        jmp @l
@done:  rts

; decimal line number at the current character into LINNUM (0-63999)
linget: lda #0
        sta LINNUM
        sta LINNUM+1
@l:     jsr CHRGOT
        bcs @r
        sbc #'0'-1
        sta W1
        lda LINNUM+1
        cmp #$19
        bcs @sn                 ; 6400 or more before this digit
        lda LINNUM
        sta T1
        lda LINNUM+1
        sta T2
        asl LINNUM
        rol LINNUM+1
        asl LINNUM
        rol LINNUM+1
        clc
        lda LINNUM
        adc T1
        sta LINNUM
        lda LINNUM+1
        adc T2
        sta LINNUM+1
        asl LINNUM
        rol LINNUM+1
        clc
        lda LINNUM
        adc W1
        sta LINNUM
        bcc :+
        inc LINNUM+1
:       jsr CHRGET
        jmp @l
@r:     rts
@sn:    ldx #ER_SN
        jmp error

; NEW
scratch:
        lda #0
        tay
        sta (TXTTAB),y
        iny
        sta (TXTTAB),y
        clc
        lda TXTTAB
        adc #2
        sta VARTAB
        lda TXTTAB+1
        adc #0
        sta VARTAB+1
        ; fall into runclr

; what RUN, CLR and NEW clear
runclr: jsr clearvars
        jsr CLALL
        lda #0
        sta CHANNL
        jsr restore_start
stkreset:
        lda #<STKTOP
        sta TOS
        lda #>STKTOP
        sta TOS+1
        rts

restore_start:
        sec
        lda TXTTAB
        sbc #1
        sta DATPTR
        lda TXTTAB+1
        sbc #0
        sta DATPTR+1
        rts

; Closes the gap of T1/T2 bytes left by a deleted line: moves the rest of
; the program down (memmove, set up by the caller) and lowers VARTAB.
cutprg:
        jsr memmove
        sec
        lda VARTAB
        sbc T1
        sta VARTAB
        lda VARTAB+1
        sbc T2
        sta VARTAB+1
        rts
