; Raster interrupts at four lines in turn, each changing the background and
; recording the line and position it was taken at, while the main loop
; steps the border colour as fast as it can and records $FF1E: stripes and
; records that move if a single processor cycle moves.
CINV    = $0314
        sei
        lda     #<irq
        sta     CINV
        lda     #>irq
        sta     CINV+1
        lda     #$02
        sta     $FF0A
        lda     #30
        sta     $FF0B
        cli
        ldx     #0
main:   inc     $FF19
        lda     $FF1E
        sta     $2000,x
        lda     $FF1C
        sta     $2200,x
        inx
        jmp     main

irq:    lda     $FF09
        sta     $FF09
        inc     $FF15
        ldy     phase
        lda     $FF1D
        sta     $2100,y
        lda     $FF1E
        sta     $2110,y
        lda     lines,y
        sta     $FF0B
        iny
        cpy     #4
        bne     :+
        ldy     #0
:       sty     phase
        jmp     $FCBE

lines:  .byte   80, 141, 203, 30
phase:  .byte   0
