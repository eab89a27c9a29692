; Statement and function dispatch of the function ROM.

        .include "ext.inc"
        .export ext_statement, ext_function

        .segment "CODE"

; Entered from BASIC's statement loop with the character after the token
; in A (CHRGET's flags are gone: callers test with CHRGOT again).
ext_statement:
        lda K4TOK
        sec
        sbc #$DE
        cmp #stmt_count
        bcs @sn
        asl a
        tax
        lda stmt_tab+1,x
        pha
        lda stmt_tab,x
        pha
        jmp CHRGOT
@sn:    ldx #ER_SN
        BCALL b_error

stmt_tab:
        .word st_graphic-1, st_nograph-1, st_char-1, st_nograph-1    ; $DE
        .word st_nograph-1, st_nograph-1, st_nograph-1, st_nograph-1 ; $E2
        .word st_nograph-1, st_nograph-1, st_scnclr-1, st_nograph-1  ; $E6
stmt_count = (* - stmt_tab) / 2

st_nograph:
        ldx #ER_NOGR
        BCALL b_error

st_graphic:
        BCALL b_getbyt
        cpx #5
        bcs fcerr
        lda mode_bytes,x
        sta GRAPHM
        rts
fcerr:  ldx #ER_FC
        BCALL b_error

st_char:
        BCALL b_st_char
        rts

st_scnclr:
        BCALL b_st_scnclr
        rts

mode_bytes:
        .byte $00, $20, $60, $A0, $E0

; RGR(x): the mode 0-4; RDOT(n): the pixel cursor and the dot under it.
ext_function:
        txa
        pha
        BCALL b_parchk
        BCALL b_chknum
        pla
        bne @rdot
        ldy #4
        lda GRAPHM
:       cmp mode_bytes,y
        beq :+
        dey
        bne :-
:       BCALL b_ubyte_fac
        rts
@rdot:  BCALL b_getbytfac
        cpx #3
        bcs fcerr
        lda MVDFLG
        beq st_nograph
        cpx #2
        beq @src
        txa
        asl a
        tax
        lda XPOS,x
        tay
        lda XPOS+1,x
        BCALL b_givuyf
        rts
@src:   ldy #0
        BCALL b_ubyte_fac
        rts
