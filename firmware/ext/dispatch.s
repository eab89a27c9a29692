; Statement and function dispatch of the function ROM.

        .include "ext.inc"
        .export ext_statement, ext_function
        .import st_graphic, st_scnclr, st_scale, set_mode, fcerr, nogrerr
        .import st_draw, st_box, st_circle, st_paint, st_locate, st_gchar
        .import st_sshape, st_gshape, rdot_src, st_midstr
        .import st_header, st_scratch, st_collect, st_copy, st_rename
        .import st_backup, f_ds, f_dss

        .segment "CODE"

; Entered from BASIC's statement loop with the character after the token
; in A (CHRGET's flags are gone: callers test with CHRGOT again).
ext_statement:
        lda K4TOK
        cmp #TK_MID
        bne :+
        jmp st_midstr
:       cmp #TK_USING
        bne :+
        jmp k_st_using
:       sec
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
        .word st_graphic-1, st_paint-1, st_char-1, st_box-1          ; $DE
        .word st_circle-1, st_gshape-1, st_sshape-1, st_draw-1       ; $E2
        .word st_locate-1, st_nograph-1, st_scnclr-1, st_scale-1     ; $E6
        .word st_nograph-1, st_nograph-1, st_nograph-1, st_nograph-1 ; $EA
        .word st_nograph-1, st_nograph-1, st_nograph-1, st_header-1  ; $EE
        .word st_scratch-1, st_collect-1, st_copy-1, st_rename-1     ; $F2
        .word st_backup-1, st_nograph-1, k_st_renumber-1             ; $F6
stmt_count = (* - stmt_tab) / 2

st_nograph:
        ldx #ER_SN
        BCALL b_error

; CHAR in text mode is BASIC's, printing the text
st_char:
        lda GRAPHM
        and #$20
        beq :+
        jmp st_gchar
:       jsr CHRGOT              ; BASIC's CHAR looks for the placeholder comma
        BCALL b_st_char
        rts

; RGR(x): the mode 0-4; RDOT(n): the pixel cursor and the dot under it.
ext_function:
        cpx #2
        bcc :+
        bne @dss
        jmp f_ds
@dss:   jmp f_dss
:       txa
        pha
        BCALL b_parchk
        BCALL b_chknum
        pla
        bne @rdot
        ldy #4
        lda GRAPHM
:       cmp rgr_bytes,y
        beq :+
        dey
        bne :-
:       BCALL b_ubyte_fac
        rts
@rdot:  BCALL b_getbytfac
        cpx #3
        bcs @fc
        lda MVDFLG
        beq @ng
        cpx #2
        beq @src
        txa
        asl a
        tax
        lda XPOS,x
        tay
        lda XPOS+1,x
        BCALL b_givayf
        rts
@src:   jsr rdot_src
        tay
        BCALL b_ubyte_fac
        rts
@fc:    jmp fcerr
@ng:    jmp nogrerr
rgr_bytes:
        .byte $00, $20, $60, $A0, $E0
