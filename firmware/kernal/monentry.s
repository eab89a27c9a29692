; The ways into the machine-code monitor, which lives in the function ROM
; (low ROM bank 1, entries at $A000): MONITOR ($FF52), BRK through CBINV,
; and a reset with RUN/STOP held. Each selects bank 1, with $FB set first
; so that an interrupt on the way leaves through $FCBE into the right
; bank, and jumps to the monitor; none comes back. The monitor leaves by
; itself, through $FCBE into bank 0 (G and X).
;
; A ROM file in low bank 1 that is not ours has no "MON" at $A009: then
; BRK and MONITOR go to the BASIC warm start as before, and the reset
; ignores RUN/STOP.

        .include "kernal.inc"

MON_CALL  = $A000       ; registers as the caller left them
MON_BREAK = $A003       ; the BRK frame on the stack
MON_RESET = $A006       ; from the reset, nothing to show but the stack
MON_SIGN  = $A009       ; "MON"

        .segment "CODE3"

monitor:
        php
        pha
        jsr     mon_there
        bne     @none
        pla
        plp
        jmp     MON_CALL
@none:  pla
        plp
        jmp     brk_entry

mon_break:
        jsr     mon_there
        bne     @none
        jmp     MON_BREAK
@none:  jmp     brk_entry

; Called by the cold start before BASIC: with RUN/STOP down (line 7,
; bit 7 of the keyboard latch) the monitor takes over and the memory
; above the system pages is as the reset found it.
mon_at_reset:
        lda     #$FF
        sta     TEDKBD
        lda     #$7F
        sta     KEYLATCH
        lda     TEDKBD
        ldx     #$FF
        stx     KEYLATCH
        and     #$80
        bne     @back
        jsr     mon_there
        bne     @back
        jmp     MON_RESET
@back:  rts

; Bank 1 selected: Z set when the monitor is there, else bank 0 again.
mon_there:
        lda     #1
        sta     CURBNK
        sta     BANKSEL+1
        lda     MON_SIGN
        cmp     #'M'
        bne     @no
        lda     MON_SIGN+1
        cmp     #'O'
        bne     @no
        lda     MON_SIGN+2
        cmp     #'N'
        beq     @yes
@no:    lda     #0
        sta     CURBNK
        sta     BANKSEL
        lda     #1
@yes:   rts

        .global monitor, mon_break, mon_at_reset, brk_entry
