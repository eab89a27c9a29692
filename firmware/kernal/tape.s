; Device 1, the datasette: the KERNAL's channels hand it to the tape code
; in the function ROM (low bank 1, its table at $B000), which does all the
; work; here only the far calls.

        .include "kernal.inc"
        .export tp_load, tp_save, tp_open, tp_close, tp_get, tp_put

FAR_B1  = $E41C

        .segment "CODE"

tp_load:
        jsr     FAR_B1
        .word   $B000
        rts
tp_save:
        jsr     FAR_B1
        .word   $B003
        rts
tp_open:
        jsr     FAR_B1
        .word   $B006
        rts
tp_close:
        jsr     FAR_B1
        .word   $B009
        rts
tp_get:
        jsr     FAR_B1
        .word   $B00C
        rts
tp_put:
        jsr     FAR_B1
        .word   $B00F
        rts
