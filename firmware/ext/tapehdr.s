; The tape's entry points, at fixed places for the KERNAL's far calls
; (its device 1): LOAD / VERIFY, SAVE, OPEN, CLOSE, BASIN, BSOUT.

        .include "ext.inc"
        .import tape_load, tape_save, tape_open, tape_close, tape_get, tape_put

        .segment "TAPEHDR"
        jmp     tape_load       ; $B000
        jmp     tape_save       ; $B003
        jmp     tape_open       ; $B006
        jmp     tape_close      ; $B009
        jmp     tape_get        ; $B00C
        jmp     tape_put        ; $B00F
