; The serial bus on the processor port: LISTEN, TALK, SECOND, TKSA, CIOUT,
; ACPTR, UNLSN and UNTLK for the devices on it. The jump-table entries
; (drive.s) come here for every device but the parallel drive.
;
; Port $01: out 0 DATA, 1 CLK, 2 ATN (1 pulls the line low); in 6 CLK, 7
; DATA (1 = line high), so BIT PORT gives N = DATA and V = CLK.
;
; Timing: the processor runs at 1.77 or 0.89 MHz as the raster goes, so
; every hold is counted for the double clock (the least it may last) and
; every time-out as well (at single clock it waits twice as long). A byte
; goes with interrupts off: a bit missed in an interrupt is lost.
;   bit set-up and valid (Ts, Tv)  ser_wait: 58 cycles, 33-66 us
;   EOI: no CLK within            48 x 11 cycles, 300-600 us (> 200)
;   EOI acknowledge (Tei)          3 x ser_wait, 100-200 us (> 80)
;   device present (Tat), frame    256 x 11 cycles, 1.6-3.2 ms (> 1 ms)
; A talker that never gets ready is given up after about a second.

        .include "kernal.inc"

        .export ser_atncmd, ser_second, ser_tksa, ser_ciout, ser_acptr
        .export ser_unlsn, ser_untlk

        .segment "CODE2"

; Keeps A and X.
ser_wait:
        ldy     #9
:       dey
        bne     :-
        rts

dat_lo: lda     PORT
        ora     #$01
        sta     PORT
        rts

dat_hi: lda     PORT
        and     #$FE
        sta     PORT
        rts

; A = byte, SERFLG bit 5 set to send it with EOI. The listeners hold DATA.
; C clear when it was taken; C set and ST bit 7 when nobody holds DATA,
; ST bit 0 when nobody acknowledges the frame (the bus is then released).
ser_send:
        sta     SERBYT
        ldx     #0
@pres:  bit     PORT
        bpl     @here
        dex
        bne     @pres
        lda     #$80
        jmp     ser_fail
@here:  lda     PORT            ; ready to send
        and     #$FD
        sta     PORT
@rdy:   bit     PORT            ; the listeners release DATA when ready
        bpl     @rdy
        lda     SERFLG
        and     #$20
        beq     @bits
@e1:    bit     PORT            ; EOI: they pull DATA and release it
        bmi     @e1
@e2:    bit     PORT
        bpl     @e2
@bits:  ldx     #8
@bit:   lda     PORT
        ora     #$03            ; CLK pulled, DATA pulled: a 0
        lsr     SERBYT
        bcc     :+
        and     #$FE            ; a 1
:       sta     PORT
        jsr     ser_wait
        and     #$FD            ; CLK released: the bit is valid
        sta     PORT
        jsr     ser_wait
        ora     #$02
        and     #$FE            ; CLK pulled, DATA released
        sta     PORT
        dex
        bne     @bit
        ldx     #0              ; the listeners take the frame by pulling DATA
@ack:   bit     PORT
        bpl     @ok
        dex
        bne     @ack
        lda     #$01
        jmp     ser_fail
@ok:    clc
        rts

; Releases the bus, ORs A into ST, C set.
ser_fail:
        ora     STATUS
        sta     STATUS
        lda     PORT
        and     #$F8
        sta     PORT
        lda     SERFLG
        and     #$8F
        sta     SERFLG
        cli
        sec
        rts

; A = a command byte sent under ATN (LISTEN, TALK, UNLISTEN, UNTALK).
; ATN stays pulled. Keeps X and Y.
ser_atncmd:
        stx     SAVEX
        sty     SAVEY
        pha
        sei
        lda     PORT
        and     #$FE            ; DATA released
        ora     #$06            ; ATN and CLK pulled
        sta     PORT
        lda     SERFLG
        and     #$DF            ; no EOI under ATN
        sta     SERFLG
        pla
        jsr     ser_send
        jmp     ser_out

; SECOND: A = secondary address (with $60, $E0 or $F0), then ATN released.
ser_second:
        stx     SAVEX
        sty     SAVEY
        sei
        jsr     ser_send
        bcs     ser_out
        jsr     ser_wait        ; Tr
        lda     PORT
        and     #$FB
        sta     PORT
ser_out:
        cli
        ldx     SAVEX
        ldy     SAVEY
        rts

; TKSA: A = secondary address after TALK; then the turnaround: we pull
; DATA and release ATN and CLK, and the talker answers by pulling CLK.
ser_tksa:
        stx     SAVEX
        sty     SAVEY
        sei
        jsr     ser_send
        bcs     ser_out
        jsr     ser_wait
        lda     PORT
        ora     #$01
        sta     PORT
        and     #$F9
        sta     PORT
        ldx     #0
@turn:  bit     PORT
        bvc     @done
        dex
        bne     @turn
        lda     #$80
        jsr     ser_fail
@done:  jmp     ser_out

; CIOUT: one byte is held back so that UNLSN can send the last with EOI.
; Keeps A, X and Y.
ser_ciout:
        pha
        bit     SERFLG
        bvc     @hold
        stx     SAVEX
        sty     SAVEY
        lda     SERBUF
        sei
        jsr     ser_send
        jsr     ser_out
@hold:  pla
        sta     SERBUF
        pha
        lda     SERFLG
        ora     #$40
        sta     SERFLG
        pla
        clc
        rts

; UNLSN: the held byte with EOI, then UNLISTEN and the bus released.
ser_unlsn:
        bit     SERFLG
        bvc     @cmd
        stx     SAVEX
        sty     SAVEY
        lda     SERFLG
        and     #$BF
        ora     #$20
        sta     SERFLG
        lda     SERBUF
        sei
        jsr     ser_send
        jsr     ser_out
@cmd:   lda     #$3F
        .byte   $2C
ser_untlk:
        lda     #$5F
        jsr     ser_atncmd
        stx     SAVEX
        sty     SAVEY
        jsr     ser_wait
        lda     PORT            ; ATN released, then the rest
        and     #$FB
        sta     PORT
        jsr     ser_wait
        lda     PORT
        and     #$FC
        sta     PORT
        jmp     ser_out

; ACPTR: A = the next byte from the talker; ST bit 6 after the last, bit 1
; when none came.
ser_acptr:
        stx     SAVEX
        sty     SAVEY
        sei
        lda     SERFLG
        and     #$EF
        sta     SERFLG
        ldx     #0
        ldy     #0
@ready: bit     PORT            ; the talker releases CLK when ready
        bvs     @go
        dex
        bne     @ready
        dey
        bne     @ready
        beq     @none
@go:    jsr     dat_hi          ; so are we
@wait:  ldx     #48
@clk:   bit     PORT
        bvc     @bits
        dex
        bne     @clk
        lda     SERFLG          ; no bits: EOI, or the second time nothing
        and     #$10
        bne     @none
        lda     SERFLG
        ora     #$10
        sta     SERFLG
        jsr     dat_lo
        jsr     ser_wait
        jsr     ser_wait
        jsr     ser_wait
        jsr     dat_hi
        jmp     @wait
@none:  lda     STATUS
        ora     #$02
        sta     STATUS
        jsr     dat_lo
        lda     #$0D
        bne     @st
@bits:  ldx     #8
@bit:   bit     PORT
        bvc     @bit
        lda     PORT
        asl
        ror     SERBYT
@low:   bit     PORT
        bvs     @low
        dex
        bne     @bit
        jsr     dat_lo          ; the frame taken
        lda     SERBYT
@st:    pha
        lda     SERFLG
        and     #$10
        beq     :+
        lda     STATUS
        ora     #$40
        sta     STATUS
:       pla
        jsr     ser_out
        clc
        rts
