; A game-like frame in multicolour bitmap mode: a filled bitmap at $2000
; with its colours at $0800, a block moved across it every frame by XOR,
; a colour band cycled, and a raster interrupt that changes the background
; colour in the middle of the picture and back at the bottom.
CINV    = $0314
        sei
        lda     #<irq
        sta     CINV
        lda     #>irq
        sta     CINV+1
        ldx     #0
        ldy     #$20
        stx     $D0
        sty     $D1
        ldy     #0
pat:    txa                     ; the bitmap: stripes of all four colours
        eor     $D1
        sta     ($D0),y
        iny
        bne     pat
        inc     $D1
        lda     $D1
        cmp     #$40
        bne     pat
        ldx     #0
col:    lda     #$35
        sta     $0800,x
        sta     $0900,x
        sta     $0A00,x
        sta     $0B00,x
        lda     #$27
        sta     $0C00,x
        sta     $0D00,x
        sta     $0E00,x
        sta     $0F00,x
        inx
        bne     col
        lda     #$3B            ; bitmap, display on, 25 rows
        sta     $FF06
        lda     $FF07
        ora     #$10            ; multicolour
        sta     $FF07
        lda     $FF12
        and     #$C3
        ora     #$08            ; bitmap at $2000 from RAM
        sta     $FF12
        lda     $FF14
        and     #$07
        ora     #$08            ; colours at $0800
        sta     $FF14
        lda     #$02
        sta     $FF0A
        lda     #100
        sta     $FF0B
        cli
        ldx     #0
frame:  lda     $FF1D
        cmp     #210
        bne     frame
        ldy     #7              ; the block: eight bytes at its old and new place
blk:    lda     $2A00,x
        eor     #$FF
        sta     $2A00,x
        inx
        lda     $2A00,x
        eor     #$FF
        sta     $2A00,x
        dey
        bpl     blk
        ldy     #39
band:   lda     $0800+40*20,y   ; the colour band moves one cell
        clc
        adc     #$11
        sta     $0800+40*20,y
        dey
        bpl     band
wait:   lda     $FF1D
        cmp     #210
        beq     wait
        jmp     frame

irq:    lda     $FF09
        sta     $FF09
        lda     $FF0B
        cmp     #100
        beq     mid
        lda     #100
        ldy     #$32
        bne     set
mid:    lda     #200
        ldy     #$61
set:    sta     $FF0B
        sty     $FF15
        jmp     $FCBE
