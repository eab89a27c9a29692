; Text from a character set in RAM, the way most games draw: the ROM set
; copied to $3000 and selected, then a loop that animates a few characters'
; shapes and rewrites a band of the video matrix every frame.
        sei
        sta     $FF3E           ; ROM in, to read the character set at $D000
        ldx     #0
copy:   lda     $D000,x
        sta     $3000,x
        lda     $D100,x
        sta     $3100,x
        lda     $D200,x
        sta     $3200,x
        lda     $D300,x
        sta     $3300,x
        inx
        bne     copy
        sta     $FF3F
        lda     $FF12
        and     #$FB            ; characters from RAM
        sta     $FF12
        lda     $FF13
        and     #$03
        ora     #$30            ; at $3000
        sta     $FF13
        ldx     #0
fill:   txa
        and     #$3F
        sta     $0C00,x
        sta     $0D00,x
        sta     $0E00,x
        sta     $0F00,x
        lda     #$06
        sta     $0800,x
        sta     $0900,x
        sta     $0A00,x
        sta     $0B00,x
        inx
        bne     fill
        cli
frame:  lda     $FF1D           ; once a frame, at the bottom border
        cmp     #204
        bne     frame
        ldx     #7
anim:   lda     $3008,x         ; character 1 scrolls its rows
        asl
        adc     #0
        sta     $3008,x
        dex
        bpl     anim
        ldx     #39
band:   inc     $0C00+40*12,x   ; a moving band of text
        dex
        bpl     band
wait:   lda     $FF1D
        cmp     #204
        beq     wait
        jmp     frame
