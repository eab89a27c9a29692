; The three timers interrupting at their own rates, with the sound voices
; following the interrupt counts, and the main loop reading the counters
; and switching between single and double clock every 64 rounds.
CINV    = $0314
        sei
        lda     #<irq
        sta     CINV
        lda     #>irq
        sta     CINV+1
        lda     #$58
        sta     $FF0A
        lda     #$34
        sta     $FF00
        lda     #$02
        sta     $FF01
        lda     #$00
        sta     $FF02
        lda     #$10
        sta     $FF03
        lda     #$55
        sta     $FF04
        lda     #$07
        sta     $FF05
        lda     #$37
        sta     $FF11
        cli
        ldx     #0
main:   lda     $FF00
        sta     $3000,x
        lda     $FF03
        sta     $3100,x
        lda     $FF04
        sta     $3200,x
        lda     $FF09
        sta     $3300,x
        inx
        txa
        and     #$3F
        bne     main
        lda     $FF13
        eor     #$02
        sta     $FF13
        jmp     main

irq:    lda     $FF09
        sta     $FF09
        tax
        and     #$08
        beq     :+
        inc     cnt1
        lda     cnt1
        sta     $FF0E
:       txa
        and     #$10
        beq     :+
        inc     cnt2
        lda     cnt2
        sta     $FF0F
        and     #$03
        sta     $FF10
:       txa
        and     #$40
        beq     :+
        inc     cnt3
        lda     cnt3
        and     #$7F
        ora     #$30
        sta     $FF11
:       jmp     $FCBE

cnt1:   .byte   0
cnt2:   .byte   0
cnt3:   .byte   0
