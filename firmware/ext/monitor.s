; The monitor's place in the function ROM, $A000-$BFFF, entered at $A000.
; Until the monitor is written, entering it simply returns.

        .segment "MONHDR"
monitor_entry:
        rts
        .segment "MONCODE"
