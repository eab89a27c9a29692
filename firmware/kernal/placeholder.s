; Placeholder KERNAL until the open firmware lands: the reset vector points
; at a loop, so a boot with the built-in image is well defined (interrupts
; off, stack set, nothing else happens).
        .segment "CODE"
reset:  sei
        cld
        ldx     #$FF
        txs
idle:   jmp     idle
nmi:
irq:    rti

        .segment "VECTORS"
        .word   nmi, reset, irq
