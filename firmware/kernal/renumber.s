; RENUMBER [new [,step [,old]]] (direct mode only): the lines from the
; first one numbered old or more get new, new + step, ...; lines before it
; keep their numbers, and new must lie above the last of them. Every line
; number after GOTO, GO TO, GOSUB, THEN, ELSE, RUN, RESTORE, RESUME and
; TRAP, lists of ON ... GOTO / GOSUB included, follows its line; a number
; that names no line is left as it is. Nothing changes when the last
; number would pass 63999 (ILLEGAL QUANTITY) or the longer numbers would
; not fit in memory (OUT OF MEMORY). Variables are cleared, as after an
; edit.
;
; It lives in the KERNAL's free space and calls BASIC through the far
; call. The program may lie under the ROMs: it is read through FETCH.

        .include "farcall.inc"
        .export st_renumber

        .segment "CODE"

P       = $8C                   ; 2: the text being scanned
Q       = $8E                   ; 2: scratch pointer
RNEW    = $02B1                 ; 2
RINC    = $02B3                 ; 2
ROLD    = $02B5                 ; 2
RSKIP   = $02B7                 ; 2: lines before the first renumbered one
RCNT    = $02B9                 ; 2: lines renumbered
RTAB    = $02BB                 ; 2: their old numbers, a table below MEMSIZ
RGROW   = $02BD                 ; 2: bytes the program grows (dry run)
RDRY    = $02BF                 ; $80 in the dry run
RVAL    = $02C0                 ; 2: a number read from the text
RLEN    = $02C2                 ; its digits
RNLEN   = $02C3                 ; the new number's digits
RDIG    = $02C4                 ; 5: the new number in ASCII
RACC    = $02C9                 ; 2
RPREV   = $02CB                 ; 2: the line before the first renumbered
RTMP    = $02CD

st_renumber:
        ldx CURLIN+1
        inx
        beq :+
        ldx #ER_DMO
        BCALL b_error
:       lda #10
        sta RNEW
        sta RINC
        lda #0
        sta RNEW+1
        sta RINC+1
        sta ROLD
        sta ROLD+1
        ldx #0                  ; new, step, old: each may be left out
@arg:   jsr CHRGOT
        beq @args
        cmp #','
        beq @next
        txa
        pha
        BCALL b_frmadr
        pla
        tax
        lda LINNUM
        sta RNEW,x
        lda LINNUM+1
        sta RNEW+1,x
        jsr CHRGOT
        beq @args
@next:  txa
        pha
        BCALL b_chkcom
        pla
        tax
        inx
        inx
        cpx #6
        bne @arg
@args:  lda RINC
        ora RINC+1
        bne :+
        jmp fcerr
:       BCALL b_clearvars
        BCALL b_stkreset
        BCALL b_restore_start
        ; the first line to renumber, and the one before it
        lda #0
        sta RSKIP
        sta RSKIP+1
        sta RCNT
        sta RCNT+1
        lda #$FF
        sta RPREV+1
        jsr ptxt
@find:  jsr endp
        bne :+
        rts                     ; no such line: nothing to do
:       ldy #3
        jsr fetchp
        cmp ROLD+1
        bcc @before
        bne @found
        dey
        jsr fetchp
        cmp ROLD
        bcs @found
@before:
        ldy #2
        jsr fetchp
        sta RPREV
        iny
        jsr fetchp
        sta RPREV+1
        inc RSKIP
        bne :+
        inc RSKIP+1
:       jsr nextline
        jmp @find
@found: lda RPREV+1             ; new must lie above the line before
        cmp #$FF
        beq :+
        lda RPREV
        cmp RNEW
        lda RPREV+1
        sbc RNEW+1
        bcc :+
        jmp fcerr
:       ; count them; the last new number must stay within 63999
        lda P
        pha
        lda P+1
        pha
        lda RNEW
        sta RACC
        lda RNEW+1
        sta RACC+1
@count: jsr endp
        beq @counted
        lda RCNT
        ora RCNT+1
        beq :+
        clc
        lda RACC
        adc RINC
        sta RACC
        lda RACC+1
        adc RINC+1
        sta RACC+1
        bcs @fc
:       lda RACC
        cmp #<64000
        lda RACC+1
        sbc #>64000
        bcs @fc
        inc RCNT
        bne :+
        inc RCNT+1
:       jsr nextline
        jmp @count
@fc:    pla
        pla
        jmp fcerr
@counted:
        ; the table of old numbers, just below MEMSIZ
        lda RCNT
        asl a
        sta RTMP
        lda RCNT+1
        rol a
        sta RTAB+1
        sec
        lda MEMSIZ
        sbc RTMP
        sta RTAB
        lda MEMSIZ+1
        sbc RTAB+1
        sta RTAB+1
        lda RTAB                ; it must lie above the program
        cmp VARTAB
        lda RTAB+1
        sbc VARTAB+1
        bcs :+
        jmp omerr
:       pla
        sta P+1
        pla
        sta P
        lda RTAB
        sta Q
        lda RTAB+1
        sta Q+1
@tab:   jsr endp
        beq @tabbed
        ldy #2
        jsr fetchp
        ldy #0
        sta (Q),y
        ldy #3
        jsr fetchp
        ldy #1
        sta (Q),y
        clc
        lda Q
        adc #2
        sta Q
        bcc :+
        inc Q+1
:       jsr nextline
        jmp @tab
@tabbed:
        ; a dry run finds how much the program grows, then the real one
        lda #0
        sta RGROW
        sta RGROW+1
        lda #$80
        sta RDRY
        jsr refs
        lda RGROW+1
        bmi @fits               ; shorter numbers always fit
        clc
        lda VARTAB
        adc RGROW
        tax
        lda VARTAB+1
        adc RGROW+1
        bcs omerr
        cpx RTAB
        sbc RTAB+1
        bcs omerr
@fits:  lda #0
        sta RDRY
        jsr refs
        BCALL b_linkprg
        ; the lines themselves
        jsr ptxt
        lda RSKIP
        sta RTMP
        lda RSKIP+1
        sta RACC+1
:       lda RTMP
        ora RACC+1
        beq :++
        jsr nextline
        lda RTMP
        bne :+
        dec RACC+1
:       dec RTMP
        jmp :--
:       lda RNEW
        sta RACC
        lda RNEW+1
        sta RACC+1
@num:   jsr endp
        beq @done
        ldy #2
        lda RACC
        sta (P),y
        iny
        lda RACC+1
        sta (P),y
        clc
        lda RACC
        adc RINC
        sta RACC
        lda RACC+1
        adc RINC+1
        sta RACC+1
        jsr nextline
        jmp @num
@done:  BCALL b_clearvars
        rts

omerr:  ldx #ER_OM
        .byte $2C
fcerr:  ldx #ER_FC
        BCALL b_error

; ---- walking the program
ptxt:   lda TXTTAB
        sta P
        lda TXTTAB+1
        sta P+1
        rts
fetchp: lda #P
        jmp FETCH
; Z = 1 at the end of the program (a zero link)
endp:   ldy #1
        jsr fetchp
        rts
; P to the next line, by its zero byte (links may be stale while the
; program is being edited)
nextline:
        ldy #4
:       jsr fetchp
        beq :+
        iny
        bne :-
:       iny
        tya
        clc
        adc P
        sta P
        bcc :+
        inc P+1
:       rts

; ---- the references: every line scanned; Y indexes the line from P
refs:   jsr ptxt
@line:  jsr endp
        bne :+
        rts
:       ldy #4
@tok:   jsr fetchp
        bne :+
        jsr nextline
        jmp @line
:       iny
        cmp #'"'
        beq @quote
        cmp #TK_REM
        beq @rest
        cmp #TK_DATA
        beq @data
        ldx #reftok_end-reftok-1
:       cmp reftok,x
        beq @ref
        dex
        bpl :-
        cmp #TK_GO              ; GO TO
        bne @tok
        jsr spaces
        cmp #TK_TO
        bne @tok
        iny
@ref:   jsr number              ; a number, and a list after commas
        jsr spaces
        cmp #','
        bne @tok
        iny
        jmp @ref
@quote: jsr fetchp
        beq @tok
        iny
        cmp #'"'
        bne @quote
        beq @tok
@rest:  jsr fetchp
        beq @tok
        iny
        bne @rest
@data:  jsr fetchp
        beq @tok
        cmp #':'
        beq @tok
        iny
        cmp #'"'
        bne @data
:       jsr fetchp              ; a quoted item
        beq @tok
        iny
        cmp #'"'
        bne :-
        beq @data
reftok: .byte TK_GOTO, TK_GOSUB, TK_THEN, TK_ELSE, TK_RUN, $8C, $D6, $D7
reftok_end:

; A = the character at Y after any spaces
spaces: jsr fetchp
        cmp #' '
        bne :+
        iny
        bne spaces
:       rts

; the line number at P+Y (after spaces): replaced by its new number when
; it names a renumbered line; Y behind it afterwards
number: jsr spaces
        sty RTMP                ; where the digits start
        lda #0
        sta RVAL
        sta RVAL+1
        sta RLEN
@d:     jsr fetchp
        cmp #'0'
        bcc @end
        cmp #'9'+1
        bcs @end
        and #$0F
        pha
        lda RVAL                ; RVAL * 10 + digit
        ldx RVAL+1
        asl RVAL
        rol RVAL+1
        asl RVAL
        rol RVAL+1
        clc
        adc RVAL
        sta RVAL
        txa
        adc RVAL+1
        sta RVAL+1
        asl RVAL
        rol RVAL+1
        pla
        clc
        adc RVAL
        sta RVAL
        bcc :+
        inc RVAL+1
:       iny
        inc RLEN
        lda RLEN
        cmp #6
        bcc @d
@end:   lda RLEN
        beq @r
        cmp #6
        bcs @r                  ; not a line number
        jsr lookup
        bcs @r
        jsr digits
        ; the program grows or shrinks by RNLEN - RLEN
        sec
        lda RNLEN
        sbc RLEN
        bit RDRY
        bpl @edit
        ldx #0                  ; dry run: only count
        cmp #$80
        bcc :+
        dex
:       clc
        adc RGROW
        sta RGROW
        txa
        adc RGROW+1
        sta RGROW+1
@r:     rts
@edit:  sta RVAL                ; (the difference, signed)
        jsr shift
        ldy RTMP
        ldx #0
:       lda RDIG,x
        sta (P),y
        iny
        inx
        cpx RNLEN
        bne :-
        rts

; C = 0 and RACC = the new number when RVAL is the old number of a
; renumbered line
lookup: lda RTAB
        sta Q
        lda RTAB+1
        sta Q+1
        lda RNEW
        sta RACC
        lda RNEW+1
        sta RACC+1
        lda RCNT
        sta RNLEN
        lda RCNT+1
        sta RDIG
        sty RDIG+1
@l:     lda RNLEN
        ora RDIG
        beq @no
        ldy #0
        lda #Q
        jsr FETCH
        cmp RVAL
        bne @n
        iny
        lda #Q
        jsr FETCH
        cmp RVAL+1
        beq @yes
@n:     clc
        lda Q
        adc #2
        sta Q
        bcc :+
        inc Q+1
:       clc
        lda RACC
        adc RINC
        sta RACC
        lda RACC+1
        adc RINC+1
        sta RACC+1
        lda RNLEN
        bne :+
        dec RDIG
:       dec RNLEN
        jmp @l
@no:    ldy RDIG+1
        sec
        rts
@yes:   ldy RDIG+1
        clc
        rts

; RACC in ASCII into RDIG, RNLEN digits
digits: sty RTMP+1
        ldy #0
        ldx #4
@pow:   lda #'0'
        sta RDIG,y
@sub:   lda RACC
        cmp pow_lo,x
        lda RACC+1
        sbc pow_hi,x
        bcc @nd
        sta RACC+1
        lda RACC
        sbc pow_lo,x
        sta RACC
        lda RDIG,y
        clc
        adc #1
        sta RDIG,y
        jmp @sub
@nd:    cpy #0                  ; no leading zeros
        bne :+
        lda RDIG
        cmp #'0'
        beq :++
:       iny
:       dex
        bpl @pow
        cpy #0
        bne :+
        iny                     ; the number 0
:       sty RNLEN
        ldy RTMP+1
        rts
pow_lo: .byte <1, <10, <100, <1000, <10000
pow_hi: .byte >1, >10, >100, >1000, >10000

; the program from the old digits' end on moves by RVAL (signed byte)
; bytes, to make room for the new digits
shift:  lda RVAL
        bne :+
        rts
:       clc                     ; INDEX1 = the old digits' end
        lda P
        adc RTMP
        sta Q
        lda P+1
        adc #0
        sta Q+1
        clc
        lda Q
        adc RLEN
        sta INDEX1
        lda Q+1
        adc #0
        sta INDEX1+1
        ldx #0                  ; INDEX2 = INDEX1 + RVAL
        lda RVAL
        bpl :+
        dex
:       clc
        adc INDEX1
        sta INDEX2
        txa
        adc INDEX1+1
        sta INDEX2+1
        sec                     ; bytes up to VARTAB
        lda VARTAB
        sbc INDEX1
        sta W2
        lda VARTAB+1
        sbc INDEX1+1
        sta W3
        BCALL b_memmove
        ldx #0
        lda RVAL
        bpl :+
        dex
:       clc
        adc VARTAB
        sta VARTAB
        txa
        adc VARTAB+1
        sta VARTAB+1
        rts
