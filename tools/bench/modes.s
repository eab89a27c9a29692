; The display modes in bands of one frame, switched by raster interrupts:
; text from a character set in RAM that the main loop keeps rewriting,
; multicolour text, extended colour, hires and multicolour bitmap, 38
; columns with scrolling, and the invalid combination; the main loop also
; rewrites the video matrix, so rendering that lags or leads the
; processor shows.
CINV    = $0314
        sei
        lda     #<irq
        sta     CINV
        lda     #>irq
        sta     CINV+1
        ; attributes: a mix with flash and multicolour bits
        ldx     #0
:       txa
        sta     $0800,x
        sta     $0900,x
        sta     $0A00,x
        sta     $0B00,x
        inx
        bne     :-
        lda     #$02
        sta     $FF0A
        lda     #20
        sta     $FF0B
        lda     #$8C
        sta     $FF0C
        cli
        ldx     #0
main:   lda     $3000,x
        eor     #$5A
        sta     $3000,x
        inc     $3400,x
        txa
        sta     $0C00,x
        inc     $0D00,x
        lda     $2000,x
        adc     #7
        sta     $2000,x
        inx
        jmp     main

irq:    lda     $FF09
        sta     $FF09
        ldy     phase
        lda     ff06,y
        sta     $FF06
        lda     ff07,y
        sta     $FF07
        lda     ff12,y
        sta     $FF12
        lda     ff13,y
        sta     $FF13
        lda     ff14,y
        sta     $FF14
        lda     line,y
        sta     $FF0B
        iny
        cpy     #8
        bne     :+
        ldy     #0
:       sty     phase
        jmp     $FCBE

phase:  .byte   0
;               text  RAMset mc    ec    hibm  mcbm  scroll black
ff06:   .byte   $1B,  $1B,  $1B,  $5B,  $3B,  $3B,  $15,  $7B
ff07:   .byte   $08,  $08,  $18,  $08,  $08,  $18,  $83,  $08
ff12:   .byte   $C4,  $C0,  $C4,  $C0,  $08,  $08,  $C4,  $C4
ff13:   .byte   $D0,  $30,  $D0,  $30,  $D0,  $D0,  $D0,  $D0
ff14:   .byte   $08,  $08,  $08,  $08,  $08,  $08,  $08,  $08
line:   .byte   45,   70,   95,   120,  145,  170,  195,  20
