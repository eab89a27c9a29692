; RAM under the ROM and the ROM banks: the loop flips $FF3F/$FF3E round
; reads and writes of $8000 and $C000, reads the other low banks through
; $FDD0-$FDDF and the banking page $FC00, with interrupts on, so the
; firmware's RAM-mode interrupt path runs too.
        ldx     #0
loop:   sta     $FF3F
        lda     $8000,x
        clc
        adc     #3
        sta     $8000,x
        lda     $C000,x
        eor     $8000,x
        sta     $C000,x
        sta     $FF3E
        lda     $8000,x
        sta     $2000,x
        sta     $FDD5
        lda     $8000,x
        sta     $2100,x
        lda     $FC00,x
        sta     $2200,x
        sta     $FDD0
        lda     $C000,x
        sta     $2300,x
        inx
        bne     loop
        inc     $FF19
        inc     $2400
        jmp     loop
