; The ways into the machine-code monitor, which lives in the function ROM
; (low ROM bank 1, entries at $A000): MONITOR ($FF52), BRK through CBINV,
; and a reset with RUN/STOP held. Each selects bank 1, with $FB set first
; so that an interrupt on the way leaves through $FCBE into the right
; bank, and jumps to the monitor; none comes back. The monitor leaves by
; itself, through $FCBE into bank 0 (G and X).

        .include "kernal.inc"

MON_CALL  = $A000       ; registers as the caller left them
MON_BREAK = $A003       ; the BRK frame on the stack
MON_RESET = $A006       ; from the reset, nothing to show but the stack

        .segment "CODE3"

monitor:
        php
        pha
        lda     #1
        sta     CURBNK
        sta     BANKSEL+1
        pla
        plp
        jmp     MON_CALL

mon_break:
        lda     #1
        sta     CURBNK
        sta     BANKSEL+1
        jmp     MON_BREAK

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
        beq     @held
        rts
@held:  lda     #1
        sta     CURBNK
        sta     BANKSEL+1
        jmp     MON_RESET

        .global monitor, mon_break, mon_at_reset
