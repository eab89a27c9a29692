; The raster interrupt and the TED settings of BASIC's graphic modes.
;
; The system interrupt stops at two lines a frame: $CC, below the text
; area, for the clock, keyboard and sound, and, in the split modes (GRAPHM
; $83 bit 6), $A1, where the bitmap gives way to the text screen for the
; last five rows. At $A1 the video matrix moves to the text screen at once
; (the chip fetches the next row's codes from it a line before that row
; starts) and the mode bits change in the border after the display part
; of line $A3, the bitmap's last: row 20 of the text starts clean on line
; $A4. At $CC the bitmap settings come back for the next frame.
;
; ted_text and ted_bitmap are the settings themselves; BASIC's GRAPHIC uses
; them too. $FF12 keeps its voice-1 bits 0-1 (and the unused 6-7).

        .include "kernal.inc"
        .import irq_timers, call_itime
        .export raster_irq, ted_text, ted_bitmap, ted_mode

GRAPHM  = $83
RASLO   = $FF1D
SPLIT7  = $07FB                 ; $FF07 of the text rows

        .segment "CODE"

raster_irq:
        bit     GRAPHM
        bvc     @clock          ; no split: every stop is the clock's
        lda     TEDRAS
        cmp     #$CC
        beq     @main
        lda     #$CC            ; the split stop: text for the last rows
        sta     TEDRAS
        lda     #$08
        sta     TED+$14
        lda     TED+$07         ; the text values, ready in registers
        and     #$EF
        sta     SPLIT7
        lda     TED+$12
        and     #$C3
        ora     #$04
        tay
        lda     TED+$06
        and     #$DF
@wait:  ldx     RASLO           ; the chip holds the processor for the
        cpx     #$A3            ; rest of line $A3's display once this
        bcc     @wait           ; reads $A3: the stores land behind it
        sta     TED+$06
        sty     TED+$12
        ldx     SPLIT7
        stx     TED+$07
        jmp     irq_timers
@main:  jsr     ted_bitmap
        lda     #$A1
        sta     TEDRAS
@clock: lda     #$80
        jsr     call_itime
        jmp     irq_timers

; the settings of GRAPHM: bitmap when bit 5 is set, else text; without
; the split the interrupt stops at $CC alone
ted_mode:
        bit     GRAPHM
        bvs     :+
        lda     #$CC
        sta     TEDRAS
:       lda     GRAPHM
        and     #$20
        bne     ted_bitmap
ted_text:
        lda     TED+$06
        and     #$DF
        sta     TED+$06
        lda     TED+$07
        and     #$EF
        sta     TED+$07
        lda     TED+$12
        and     #$C3
        ora     #$04            ; characters from ROM
        sta     TED+$12
        lda     #$08            ; attributes $0800, screen codes $0C00
        sta     TED+$14
        rts

ted_bitmap:
        lda     #$18            ; luminance $1800, colour $1C00
        sta     TED+$14
        lda     TED+$12
        and     #$C3
        ora     #$08            ; bitmap at $2000, from RAM
        sta     TED+$12
        lda     TED+$07
        and     #$EF
        bit     GRAPHM
        bpl     :+
        ora     #$10            ; multicolour
:       sta     TED+$07
        lda     TED+$06
        ora     #$20
        sta     TED+$06
        rts
