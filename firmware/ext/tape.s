; The tape's signal: waves in and out on the processor port, bytes and
; blocks in the 264 series' own format.
;
; Three square waves, short : long : word = 1 : 2 : 4 (whole waves of about
; 426, 851 and 1703 TED ticks). A bit is two waves, short+long for 0 and
; long+short for 1; a byte is a word+long marker, 8 bits from the lowest,
; and an odd parity bit (1 XOR the data bits). A block is a leader of short
; waves, nine countdown bytes ($89..$81 on the first copy, $09..$01 on the
; second), the payload, the XOR of the payload, and a trailer of one long
; and 194 short waves. Every block is written twice.
;
; Time is TED timer 2, left running down from $FFFF: it counts single-clock
; ticks whatever the processor's speed. Waves are timed from one falling
; edge of the read line to the next, so the duty and the polarity of the
; recording do not matter. The thresholds come from the leader itself: the
; average of 16 short waves S gives 1.5 S between short and long, 3 S
; between long and word and 6 S as the longest word, so a tape a fifth
; faster or slower than the nominal one reads all the same.
;
; Everything here runs with interrupts off, the screen blanked and the
; processor at double clock (tape_on / tape_off).

        .include "ext.inc"
        .include "tape.inc"
        .export tape_on, tape_off, rd_copy, wr_block, chkstop
        .export ts_delay, wr_lead

        .segment "TAPECODE"

TIMLO   = $FF02
TIMHI   = $FF03
GAPHI   = $0C           ; no edge for $0C00 ticks: a gap

; --- set-up -------------------------------------------------------------

; Interrupts off, the screen blanked (its fetches would halve the
; processor's time), double clock, timer 2 free-running, the motor on.
tape_on:
        sei
        lda     $FF06
        sta     T_SV06
        and     #$EF
        sta     $FF06
        lda     $FF13
        sta     T_SV13
        and     #$FD
        sta     $FF13
        lda     #$FF
        sta     TIMLO
        sta     TIMHI
        lda     #0
        sta     HAVEMK
        lda     PORT
        and     #$F7            ; motor on
        ora     #$02            ; write line low (bit 1 high) before a wave
        sta     PORT
        rts

; Motor off, screen and clock as they were, timer 2 stopped, its flag
; acknowledged, interrupts on again.
tape_off:
        lda     PORT
        ora     #$08
        sta     PORT
        lda     T_SV06
        sta     $FF06
        lda     T_SV13
        and     #$02
        sta     T_SV13
        lda     $FF13
        and     #$FD
        ora     T_SV13
        sta     $FF13
        lda     #0
        sta     TIMLO
        lda     #$10
        sta     $FF09
        cli
        rts

; C set when RUN/STOP is down or the deck's keys are up (the tape stopped
; or ran out): nothing more will come.
chkstop:
        lda     $FD10
        and     #$04
        bne     @stop
        lda     #$7F
        sta     $FD30
        sta     $FF08
        lda     $FF08
        bpl     @stop
        clc
        rts
@stop:  sec
        rts

; About A x 74 ms (A x 65536 ticks), C= ending it early; C set when
; RUN/STOP ends it.
ts_delay:
        sta     T_CNT
        lda     TIMHI
        sta     T_NOWHI
@w:     lda     #$7F
        sta     $FD30
        sta     $FF08
        lda     $FF08
        bpl     @stop
        and     #$20
        beq     @cbm
        lda     TIMHI
        cmp     T_NOWHI
        sta     T_NOWHI
        bcc     @w              ; still running down
        beq     @w
        dec     T_CNT           ; wrapped round
        bne     @w
@cbm:   clc
        rts
@stop:  sec
        rts

; --- reading ------------------------------------------------------------

; The next wave: C clear and A = 0 short, 1 long, 2 word; C set for a
; wave too short or too long, or a gap. T_DLO/T_DHI hold its length.
; Keeps X.
wave:
@h:     lda     PORT            ; wait for the line to be high ...
        and     #$10
        bne     @l
        lda     T_LASTHI
        sec
        sbc     TIMHI
        cmp     #GAPHI
        bcc     @h
        bcs     @gap
@l:     lda     PORT            ; ... and then to fall
        and     #$10
        beq     @edge
        lda     T_LASTHI
        sec
        sbc     TIMHI
        cmp     #GAPHI
        bcc     @l
@gap:   lda     TIMHI
        sta     T_LASTHI
        sta     T_DHI
        sec
        rts
@edge:  lda     TIMHI
        ldy     TIMLO
        cmp     TIMHI
        bne     @edge
        sta     T_NOWHI
        tya
        sec
        eor     #$FF            ; d = last - now
        adc     T_LASTLO
        sta     T_DLO
        lda     T_LASTHI
        sbc     T_NOWHI
        sta     T_DHI
        sty     T_LASTLO
        lda     T_NOWHI
        sta     T_LASTHI
        lda     T_DHI           ; shorter than 96 ticks: a glitch
        bne     :+
        lda     T_DLO
        cmp     #96
        bcc     @bad
:       ldy     #0
@cls:   lda     T_DLO
        cmp     T_TSL,y
        lda     T_DHI
        sbc     T_TSH,y
        bcc     @is
        iny
        cpy     #3
        bne     @cls
@bad:   sec
        rts
@is:    tya
        clc
        rts

; Thresholds before the leader has been measured: short waves from 240 to
; 720 ticks.
defaults:
        ldy     #2
:       lda     def_lo,y
        sta     T_TSL,y
        lda     def_hi,y
        sta     T_TSH,y
        dey
        bpl     :-
        rts
def_lo: .byte   <720, <1440, <2880
def_hi: .byte   >720, >1440, >2880

; A leader: 16 short waves in a row, 16 more measured, then short waves up
; to the word wave of the first marker. C set: RUN/STOP or the tape gone.
sync:   jsr     defaults
@again: ldx     #16
@run:   jsr     chkstop
        jcs     @out
        jsr     wave
        bcs     @again
        cmp     #0
        bne     @again
        lda     T_DHI
        bne     :+
        lda     T_DLO
        cmp     #240
        bcc     @again
:       dex
        bne     @run
        lda     #0
        sta     T_SUML
        sta     T_SUMH
        ldx     #16
@sum:   jsr     wave
        bcs     @again
        cmp     #0
        bne     @again
        clc
        lda     T_SUML
        adc     T_DLO
        sta     T_SUML
        lda     T_SUMH
        adc     T_DHI
        sta     T_SUMH
        dex
        bne     @sum
        ; S = sum / 16; 1.5 S, 3 S, 6 S
        ldx     #4
:       lsr     T_SUMH
        ror     T_SUML
        dex
        bne     :-
        lda     T_SUMH
        lsr     a
        sta     T_TSH
        lda     T_SUML
        ror     a
        clc
        adc     T_SUML
        sta     T_TSL
        lda     T_TSH
        adc     T_SUMH
        sta     T_TSH
        lda     T_TSL
        asl     a
        sta     T_TSL+1
        lda     T_TSH
        rol     a
        sta     T_TSH+1
        lda     T_TSL+1
        asl     a
        sta     T_TSL+2
        lda     T_TSH+1
        rol     a
        sta     T_TSH+2
@lead:  jsr     chkstop
        bcs     @out
        jsr     wave
        jcs     @again
        cmp     #0
        beq     @lead
        cmp     #2
        jne     @again
        lda     #1
        sta     HAVEMK
        clc
@out:   rts

; One byte: C clear and A = the byte, C set for a bad one. After a bad
; byte the next marker is looked for among the next 40 waves; 16 short
; waves in a row there are the next block's leader: the block has ended
; (T_SHRT set), and the leader is left for the next sync.
rd_byte:
        lda     HAVEMK
        bne     @mk
        ldx     #40
        lda     #0
        sta     T_TMP
@find:  jsr     wave
        bcs     @nz
        cmp     #2
        beq     @mk
        cmp     #0
        bne     @nz
        inc     T_TMP
        lda     T_TMP
        cmp     #16
        bcc     @nx
        sta     T_SHRT
        sec
        rts
@nz:    lda     #0
        sta     T_TMP
@nx:    dex
        bne     @find
        sec
        rts
@mk:    lda     #0
        sta     HAVEMK
        jsr     wave
        bcs     @bad
        cmp     #1
        bne     @bad
        lda     #1
        sta     T_PAR
        ldx     #9
@bit:   jsr     wave
        bcs     @bad
        asl     a
        asl     a
        sta     T_TMP
        jsr     wave
        bcs     @bad
        ora     T_TMP           ; short+long = 1: a 0; long+short = 4: a 1
        cmp     #1
        beq     @b0
        cmp     #4
        bne     @bad
        sec
        .byte   $24             ; skips the clc
@b0:    clc
        dex
        beq     @par
        ror     T_BYTE          ; the bit into bit 7, bits come lowest first
        bit     T_BYTE
        bpl     @bit
        lda     T_PAR
        eor     #1
        sta     T_PAR
        jmp     @bit
@par:   lda     #0
        rol     a
        cmp     T_PAR
        bne     @bad
        lda     T_BYTE
        clc
        rts
@bad:   sec
        rts

; One copy of a block into T_PTR..T_END - 1 (header: $0332, type and
; payload). T_MODE: 0 use every good byte and list the bad ones (up to 30),
; 1 use only the listed ones (a second copy mending the first), 2 use
; nothing (a copy to pass over). Using a byte means storing it, or when
; VERFCK is set comparing it with RAM (ST bit 4 on a difference). The XOR
; of the bytes used goes into T_CSUM, the copy's checksum byte into T_CHK
; (T_CHKOK 1 when it read well). Returns C set for RUN/STOP (or the tape
; gone, or a second copy that could not mend the first) with A = 0 for the
; former, A = 1 for the latter; C clear with T_PASS = the copy's $80 / $00.
rd_copy:
        jsr     sync
        bcc     :+
        lda     #0
        rts
:       lda     #12             ; the countdown down to 1 (first copy $81)
        sta     T_CNT
@cd:    jsr     rd_byte
        bcs     :+
        sta     T_PASS
        and     #$7F
        cmp     #1
        beq     @cdok
:       dec     T_CNT
        bne     @cd
        jmp     rd_copy         ; no countdown: noise, or a data block's tail
@cdok:  lda     T_PASS
        and     #$80
        sta     T_PASS
        lda     #0
        sta     T_EIDX
        sta     T_CHKOK
        sta     T_SHRT
@next:  lda     T_PTR
        cmp     T_END
        lda     T_PTR+1
        sbc     T_END+1
        jcs     @sum
        jsr     rd_byte
        sta     T_BYTE
        bcc     :+
        jsr     chkstop         ; a bad byte: is the tape still there?
        jcs     @brk
        sec
:       lda     T_SHRT
        jne     @done           ; a block shorter than the one looked for
        lda     T_BYTE
        ldx     T_MODE
        beq     @m0
        dex
        beq     @m1
        jmp     @adv
@m0:    bcc     @use
        ldx     T_ECNT          ; list it
        cpx     #30
        bcs     @over
        lda     T_PTR
        sta     T_ELO,x
        lda     T_PTR+1
        sta     T_EHI,x
        inc     T_ECNT
        jmp     @adv
@over:  inc     T_ECNT          ; more than 30: the whole next copy is needed
        jmp     @done
@m1:    php
        ldx     T_EIDX
        cpx     T_ECNT
        bcs     @nol
        lda     T_PTR
        cmp     T_ELO,x
        bne     @nol
        lda     T_PTR+1
        cmp     T_EHI,x
        bne     @nol
        plp
        bcs     @fail           ; bad in both copies
        inc     T_EIDX
        jmp     @use
@nol:   plp
        jmp     @adv
@use:   lda     T_BYTE
        eor     T_CSUM
        sta     T_CSUM
        ldy     #0
        lda     VERFCK
        bne     @ver
        lda     T_BYTE
        sta     (T_PTR),y       ; RAM, even under the ROM
        jmp     @adv
@ver:   lda     #T_PTR
        sta     KLUDES+6
        jsr     KLUDES
        cmp     T_BYTE
        beq     @adv
        lda     STATUS
        ora     #$10
        sta     STATUS
@adv:   inc     T_PTR
        jne     @next
        inc     T_PTR+1
        jne     @next
@sum:   jsr     rd_byte
        bcs     @done
        sta     T_CHK
        lda     #1
        sta     T_CHKOK
@done:  clc
        rts
@fail:  lda     #1
        sec
        rts
@brk:   lda     #0
        sec
        rts

; --- writing ------------------------------------------------------------

; Half a wave of A = 0 short, 1 long, 2 word: the write line changes after
; its ticks have run since the last change (a target kept in T_NOWHI/LO,
; so waiting late for one change does not move the next).
half:   tay
        sec
        lda     T_LASTLO
        sbc     hw_lo,y
        sta     T_LASTLO
        lda     T_LASTHI
        sbc     hw_hi,y
        sta     T_LASTHI
@w:     lda     TIMHI
        ldy     TIMLO
        cmp     TIMHI
        bne     @w
        sta     T_NOWHI
        tya                     ; now - target: negative once reached
        sec
        sbc     T_LASTLO
        lda     T_NOWHI
        sbc     T_LASTHI
        bpl     @w
        lda     PORT
        eor     #$02
        sta     PORT
        rts
hw_lo:  .byte   <213, <426, <852
hw_hi:  .byte   >213, >426, >852

; A whole wave of A = 0 short, 1 long, 2 word. Keeps X.
wr_wave:
        pha
        jsr     half
        pla
        jmp     half

; A x 256 + Y short waves (a leader or a trailer).
wr_lead:
        sta     T_CNT
        iny
        inc     T_CNT
@l:     dey
        bne     :+
        dec     T_CNT
        beq     @done
:       tya
        pha
        lda     #0
        jsr     wr_wave
        pla
        tay
        jmp     @l
@done:  rts

; One byte in A: marker, 8 bits from the lowest, odd parity.
wr_byte:
        sta     T_BYTE
        lda     #1
        sta     T_PAR
        lda     #2
        jsr     wr_wave
        lda     #1
        jsr     wr_wave
        ldx     #8
@bit:   lsr     T_BYTE
        jsr     wr_bit
        dex
        bne     @bit
        lda     T_PAR
        lsr     a
wr_bit: lda     #0
        rol     a               ; the bit: 0 short+long, 1 long+short
        pha
        eor     T_PAR
        sta     T_PAR
        pla
        pha
        jsr     wr_wave
        pla
        eor     #1
        jmp     wr_wave

; Both copies of the block T_PTR..T_END - 1, the first after a leader of
; A x 256 + Y short waves, the second after 243. The start is in T_BEG.
wr_block:
        sta     T_LEADH
        sty     T_LEADL
        lda     T_PTR
        sta     T_BEG
        lda     T_PTR+1
        sta     T_BEG+1
        lda     #$80
        sta     T_PASS
        lda     TIMHI           ; the first change is one half wave from now
        sta     T_LASTHI
        lda     TIMLO
        sta     T_LASTLO
@copy:  lda     T_LEADH
        ldy     T_LEADL
        jsr     wr_lead
        lda     #9              ; the countdown
        sta     T_CNT2
@cd:    lda     T_CNT2
        ora     T_PASS
        jsr     wr_byte
        dec     T_CNT2
        bne     @cd
        lda     #0
        sta     T_CSUM
        lda     #T_PTR
        sta     KLUDES+6
@next:  lda     T_PTR
        cmp     T_END
        lda     T_PTR+1
        sbc     T_END+1
        bcs     @sum
        ldy     #0
        jsr     KLUDES          ; RAM, even under the ROM
        pha
        eor     T_CSUM
        sta     T_CSUM
        pla
        jsr     wr_byte
        jsr     chkstop
        bcs     @stop
        inc     T_PTR
        bne     @next
        inc     T_PTR+1
        bne     @next
@sum:   lda     T_CSUM
        jsr     wr_byte
        lda     #1
        jsr     wr_wave
        lda     #0
        ldy     #194
        jsr     wr_lead
        lda     T_BEG
        sta     T_PTR
        lda     T_BEG+1
        sta     T_PTR+1
        lda     #0
        sta     T_LEADH
        lda     #243
        sta     T_LEADL
        lda     T_PASS
        eor     #$80
        sta     T_PASS
        beq     @copy
        clc
@stop:  rts
