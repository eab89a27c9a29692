; Writes that move the TED's counters, from a raster interrupt at four
; lines in turn: the dot counter ($FF1E) forward and back, the row start
; ($FF1A/$FF1B), the character line ($FF1F); the main loop reads them all.
CINV    = $0314
        sei
        lda     #<irq
        sta     CINV
        lda     #>irq
        sta     CINV+1
        lda     #$02
        sta     $FF0A
        lda     #40
        sta     $FF0B
        cli
        ldx     #0
main:   lda     $FF1E
        sta     $2000,x
        lda     $FF1A
        sta     $2100,x
        lda     $FF1B
        sta     $2200,x
        lda     $FF1F
        sta     $2300,x
        inx
        jmp     main

irq:    lda     $FF09
        sta     $FF09
        ldy     phase
        lda     hval,y
        sta     $FF1E
        nop
        nop
        lda     hval+4,y
        sta     $FF1E
        lda     rows,y
        sta     $FF1B
        lda     #$00
        sta     $FF1A
        lda     lines,y
        sta     $FF0B
        iny
        cpy     #4
        bne     :+
        ldy     #0
        inc     $FF1F
:       sty     phase
        jmp     $FCBE

hval:   .byte   $29, $35, $80, $C0, $F1, $B1, $71, $5D
rows:   .byte   $28, $50, $00, $A0
lines:  .byte   90, 130, 170, 40
phase:  .byte   0
