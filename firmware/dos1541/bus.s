; The serial bus as a device: commands under ATN, the listener and the
; talker. Port B of VIA1: in 0 DATA, 2 CLK, 7 ATN (1 = line low / ATN on);
; out 1 DATA, 3 CLK (1 pulls), 4 ATNA. While ATN differs from ATNA the
; hardware holds DATA, which answers ATN within the 1 ms the computer gives
; even while the processor is busy; we keep ATNA = 1 under ATN (so DATA is
; ours to let go) and 0 after.
;
; Timing, counted at 1 MHz: a talker that keeps CLK released over 216 us
; after we are ready means EOI, answered with DATA held 80 us; as talker
; we hold each bit 70 us with CLK pulled and 60 us released: the computer
; stops for up to about 45 us when the TED fetches a character row, and a
; phase shorter than that may pass unseen.

        .include "dos.inc"

        .export bus_atn
        .import run_pending, get_byte, next_byte, chan_put, chan_close, close_all

        .segment "CODE"

; Entered from the interrupt when ATN came (CA1). Serves the commands
; under ATN, then the data as listener or talker, until the bus is idle.
bus_atn:
@cmd:   lda     #$02            ; the ATN flag, taken
        sta     BUSIFR
        lda     #$12            ; DATA ours, ATNA on
        sta     BUSPB
        lda     #$10
        sta     PBIDLE
        lda     #$80
        sta     ATNEXP
@next:  lda     BUSPB
        bpl     @end            ; ATN released
        and     #$04
        bne     @next           ; the computer holds CLK: no byte yet
        jsr     recv_byte
        bcs     @end
        jsr     atn_byte
        jmp     @next
@end:   lda     #$00
        sta     ATNEXP
        sta     PBIDLE
        bit     LSTN
        bmi     @listen
        bit     TALKG
        bmi     @talk
        sta     BUSPB           ; not ours: everything released
        jmp     run_pending

@listen:
        lda     #$02            ; DATA held until we are ready
        sta     BUSPB
@data:  jsr     recv_byte
        bcs     @cmd            ; ATN again
        ldy     SECMOD          ; data for a channel goes to it; names and
        cpy     #$60            ; commands are collected
        bne     @keep
        ldy     SECADR
        cpy     #15
        beq     @keep
        jsr     chan_put
        jmp     @data
@keep:  ldy     CMDLEN
        cpy     #CMDMAX
        bcs     @data
        sta     CMDBUF,y
        inc     CMDLEN
        jmp     @data

@talk:  lda     BUSPB           ; turnaround: the computer releases CLK
        bmi     @cmd
        and     #$04
        bne     @talk
        lda     #$08            ; we hold CLK and let DATA go
        sta     BUSPB
@send:  jsr     get_byte
        bcs     @empty
        jsr     send_byte
        bcs     @cmd            ; not taken: the same byte at the next TALK
        lda     EOI
        pha
        jsr     next_byte
        pla
        bpl     @send
@empty: lda     #$00            ; nothing (more): CLK released, the computer
        sta     BUSPB           ; times out and ends with UNTALK
@wait:  lda     BUSPB
        bpl     @wait
        jmp     @cmd

; A = a byte received under ATN.
atn_byte:
        sta     TMP
        and     #$E0
        cmp     #$20
        beq     @lsn
        cmp     #$40
        beq     @tlk
        bit     LSTN            ; a secondary address: ours if we were named
        bmi     @sa
        bit     TALKG
        bmi     @sa
        rts
@sa:    lda     TMP
        and     #$0F
        sta     SECADR
        lda     TMP
        and     #$F0
        sta     SECMOD
        cmp     #$F0
        bne     @close
        lda     #0              ; OPEN: a new name follows
        sta     CMDLEN
        rts
@close: cmp     #$E0
        bne     @data
        ldx     SECADR
        cpx     #15
        beq     :+
        jmp     chan_close
:       jmp     close_all
@out:   rts
@data:  lda     SECADR          ; data to the command channel: a command
        cmp     #15
        bne     @out
        lda     #0
        sta     CMDLEN
        rts
@lsn:   lda     TMP
        cmp     #$3F
        beq     @unl
        cmp     LSNADR
        beq     :+
        lda     #0
        sta     LSTN
        rts
:       lda     #$80
        sta     LSTN
        lda     #0
        sta     TALKG
        rts
@unl:   bit     LSTN
        bpl     @out
        lda     #0
        sta     LSTN
        lda     SECMOD          ; the name of an OPEN, or a command
        cmp     #$E0
        beq     @out
        lda     #$80
        sta     PENDING
        rts
@tlk:   lda     TMP
        cmp     TLKADR
        beq     :+
        lda     #0
        sta     TALKG
        rts
:       lda     #$80
        sta     TALKG
        lda     #0
        sta     LSTN
        rts

; Receives a byte as listener; we hold DATA on entry and again on return.
; A = the byte, EOI bit 7 set if it was the last; C set if ATN changed.
recv_byte:
        lda     #0
        sta     EOI
@ready: lda     BUSPB           ; the talker releases CLK when ready
        eor     ATNEXP
        bmi     @atn
        and     #$04
        bne     @ready
        lda     PBIDLE          ; so are we
        sta     BUSPB
        ldx     #12
@clk:   lda     BUSPB
        eor     ATNEXP
        bmi     @atn
        and     #$04
        bne     @bits
        dex
        bne     @clk
        lda     #$80            ; no CLK: EOI, answered with a pulse on DATA
        sta     EOI
        lda     PBIDLE
        ora     #$02
        sta     BUSPB
        ldx     #16
:       dex
        bne     :-
        lda     PBIDLE
        sta     BUSPB
@eoi:   lda     BUSPB
        eor     ATNEXP
        bmi     @atn
        and     #$04
        beq     @eoi
@bits:  ldx     #8
@bit:   lda     BUSPB           ; CLK released: the bit is valid
        eor     ATNEXP
        bmi     @atn
        and     #$04
        bne     @bit
        lda     BUSPB
        lsr                     ; C = 1: DATA low, a 0
        ror     BYTE
@low:   lda     BUSPB
        and     #$04
        beq     @low
        dex
        bne     @bit
        lda     PBIDLE          ; the frame taken
        ora     #$02
        sta     BUSPB
        lda     BYTE
        eor     #$FF
        clc
        rts
@atn:   sec
        rts

; Sends A as talker (EOI bit 7: the last byte); we hold CLK on entry and
; again on return. C set if ATN came or the listener went away.
send_byte:
        sta     BYTE
        lda     #$00            ; ready to send
        sta     BUSPB
@ready: lda     BUSPB           ; the listener releases DATA when ready
        bmi     @atn
        lsr
        bcs     @ready
        bit     EOI
        bpl     @go
@e1:    lda     BUSPB           ; EOI: the listener pulls DATA ...
        bmi     @atn
        lsr
        bcc     @e1
@e2:    lda     BUSPB           ; ... and lets it go
        bmi     @atn
        lsr
        bcs     @e2
@go:    ldx     #8
@bit:   lda     #$08            ; CLK pulled
        lsr     BYTE
        bcs     :+
        ora     #$02            ; DATA pulled: a 0
:       sta     BUSPB
        ldy     #14
:       dey
        bne     :-
        and     #$F7            ; CLK released: valid
        sta     BUSPB
        ldy     #12
:       dey
        bne     :-
        lda     #$08
        sta     BUSPB
        dex
        bne     @bit
        ldx     #0              ; the listener takes the frame within 1 ms
@ack:   lda     BUSPB           ; (DATA first: all 8 bits have gone, and an
        lsr                     ; ATN that comes now, whose answer pulls
        bcs     @ok             ; DATA too, finds the byte taken)
        dex
        bne     @ack
@atn:   sec
        rts
@ok:    clc
        rts
