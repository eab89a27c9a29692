; Calls between the ROM banks, and the way into the function ROM.
;
; The function ROM (low ROM bank 1, selected by $FDD1 with the KERNAL still
; in view) holds the graphics, the formatting and the other heavy statements
; of BASIC, and the monitor; BASIC itself sits in low bank 0 at the same
; addresses. A call from one to the other goes through far_b0 / far_b1 here,
; in the KERNAL that both configurations see:
;
;       jsr far_b1
;       .word target
;
; A, X and Y reach the target as they were; A, X, Y and the flags come back.
; $FB follows every switch first, so an interrupt taken on the way leaves
; through $FCBE into the right bank. An error raised by BASIC on the far
; side resets the stack and simply stays in bank 0, where BASIC runs.
;
; The entry points sit at fixed addresses so that BASIC (linked apart from
; the KERNAL) and the function ROM can name them:
;   $E410 BASIC statement token K4TOK into the function ROM ($8000)
;   $E413 RGR, $E416 RDOT: BASIC functions into the function ROM ($8003)
;   $E419 far_b0, $E41C far_b1
;   $E41F text mode (BASIC's error report shows it; the bitmap stays)
;   $E422 DS, $E425 DS$: the drive's status, read in the function ROM

        .include "kernal.inc"
        .import ted_mode

        .segment "E4BANK"
        jmp     ext_stmt
        jmp     ext_rgr
        jmp     ext_rdot
        jmp     far_b0
        jmp     far_b1
        jmp     text_mode
        jmp     ext_ds
        jmp     ext_dss

text_mode:
        lda     #0
        sta     $83             ; GRAPHM
        jmp     ted_mode

ext_stmt:
        jsr     far_b1
        .word   $8000
        rts

ext_rgr:
        ldx     #0
        .byte   $2C             ; skips the next two bytes
ext_rdot:
        ldx     #1
        .byte   $2C
ext_ds: ldx     #2
        .byte   $2C
ext_dss:
        ldx     #3
        jsr     far_b1
        .word   $8003
        rts

far_b0: pha
        lda     #0
        beq     far
far_b1: pha
        lda     #1
far:    sta     FAR_BNK
        pla
        sta     FAR_A
        stx     FAR_X
        sty     FAR_Y
        pla                     ; return address - 1: the JSR's last byte
        sta     FETPTR
        pla
        sta     FETPTR+1
        ldy     #2
        lda     (FETPTR),y
        sta     FAR_T+1
        dey
        lda     (FETPTR),y
        sta     FAR_T
        lda     FETPTR          ; come back behind the address word
        clc
        adc     #2
        tax
        lda     FETPTR+1
        adc     #0
        pha
        txa
        pha
        lda     CURBNK
        pha
        ldx     FAR_BNK
        stx     CURBNK
        sta     BANKSEL,x
        lda     FAR_A
        ldx     FAR_X
        ldy     FAR_Y
        jsr     @go
        php
        sta     FAR_A
        stx     FAR_X
        pla
        sta     FAR_P
        pla
        tax
        stx     CURBNK
        sta     BANKSEL,x
        ldx     FAR_X
        lda     FAR_P
        pha
        lda     FAR_A
        plp
        rts
@go:    jmp     (FAR_T)
