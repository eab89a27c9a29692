; Kesto/4 BASIC: LIST and the detokenizer.
;
; LIST [a][-[b]] prints each line as "number text", starting on a new line,
; with every token spelled out through IQPLOP ($0306) so that wedges can
; list tokens of their own. Inside quotes bytes go out as they are. The
; STOP key ends the listing with BREAK.

        .include "basic.inc"

        .export st_list, qplop_default, esc_list, putkw, st_delete, st_help
        .import error, linget, fndlin, linprt, outch, crdo, outspc, ready
        .import kwtab, cutprg, linkprg, runclr, main_loop

        .segment "CODE"

LSTEND  = WORK+64               ; 2: last line to list

st_list:
        jsr getrange
        jmp list_go

; a line range [a][-[b]]: LINNUM = a (0), LSTEND = b (65535)
getrange:
        lda #0
        sta LINNUM
        sta LINNUM+1
        lda #$FF
        sta LSTEND
        sta LSTEND+1
        jsr CHRGOT
        beq @go
        bcs @dash
        jsr linget
        lda LINNUM
        sta LSTEND
        lda LINNUM+1
        sta LSTEND+1
        jsr CHRGOT
        beq @go
@dash:  cmp #TK_MINUS
        beq :+
        ldx #ER_SN
        jmp error
:       lda #$FF
        sta LSTEND
        sta LSTEND+1
        jsr CHRGET
        beq @go
        lda LINNUM
        pha
        lda LINNUM+1
        pha
        jsr linget
        lda LINNUM
        sta LSTEND
        lda LINNUM+1
        sta LSTEND+1
        pla
        sta LINNUM+1
        pla
        sta LINNUM
@go:    rts

; HELP: list the line of the last error
st_help:
        lda ERRLIN
        sta LINNUM
        sta LSTEND
        lda ERRLIN+1
        sta LINNUM+1
        sta LSTEND+1
        cmp #$FF
        bne list_go
        rts

list_go:
        jsr fndlin
@line:  ldy #1
        jsr INDLOW
        beq @done
        ldy #3
        jsr INDLOW
        cmp LSTEND+1
        bcc @ok
        bne @done
        dey
        jsr INDLOW
        cmp LSTEND
        bcc @ok
        bne @done
@ok:    jsr STOPK
        bne :+
        ldx #ER_BREAK
        jmp error
:       jsr crdo
        ldy #2
        jsr INDLOW
        tax
        iny
        jsr INDLOW
        jsr linprt
        jsr outspc
        lda #0
        sta DORES
        ldy #4
@ch:    jsr INDLOW
        beq @eol
        cmp #'"'
        bne :+
        pha
        lda DORES
        eor #$FF
        sta DORES
        pla
:       sty HELPER
        jsr qplop
        ldy HELPER
        iny
        bne @ch
@eol:   ldy #0
        jsr INDLOW
        tax
        iny
        jsr INDLOW
        sta LOWTR+1
        stx LOWTR
        jmp @line
@done:  jmp ready

qplop:  jmp (IQPLOP)

qplop_default:
        bit DORES
        bmi @raw
        cmp #$80
        bcc @raw
        cmp #TK_PI
        beq @raw
        cmp #$FE
        bne putkw
        jmp (IESCPR)
@raw:   jmp outch

esc_list:
        rts

; print the keyword of token A
putkw:  sec
        sbc #$80
        sta W3
        lda #<kwtab
        sta INDEX2
        lda #>kwtab
        sta INDEX2+1
@skip:  lda W3
        beq @pr
        ldy #0
@s:     lda (INDEX2),y
        iny
        asl a
        bcc @s
        tya
        clc
        adc INDEX2
        sta INDEX2
        bcc :+
        inc INDEX2+1
:       dec W3
        jmp @skip
@pr:    ldy #0
@p:     lda (INDEX2),y
        pha
        and #$7F
        jsr outch
        pla
        bmi @r
        iny
        bne @p
@r:     rts

; DELETE [a][-[b]]: remove the lines of the range
st_delete:
        jsr getrange
        jsr fndlin
        lda LOWTR
        sta INDEX2
        lda LOWTR+1
        sta INDEX2+1
        ; LOWTR walks to the first line past the range
@l:     ldy #1
        jsr INDLOW
        beq @end
        ldy #3
        jsr INDLOW
        cmp LSTEND+1
        bcc @in
        bne @end
        dey
        jsr INDLOW
        cmp LSTEND
        beq @in
        bcs @end
@in:    ldy #0
        jsr INDLOW
        tax
        iny
        jsr INDLOW
        sta LOWTR+1
        stx LOWTR
        jmp @l
@end:   lda LOWTR
        sta INDEX1
        lda LOWTR+1
        sta INDEX1+1
        sec
        lda VARTAB
        sbc INDEX1
        sta W2
        lda VARTAB+1
        sbc INDEX1+1
        sta W3
        ; VARTAB moves down by the size removed
        sec
        lda INDEX1
        sbc INDEX2
        sta T1
        lda INDEX1+1
        sbc INDEX2+1
        sta T2
        jsr cutprg
        jsr linkprg
        jsr runclr
        lda #0
        sta OLDTXT+1
        jmp ready
