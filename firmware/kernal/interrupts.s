; Interrupts and the banking page $FC00-$FCFF.
;
; IRQ and BRK come in at $FCB3 (the $FFFE vector of every ROM bank should
; point there): A, X and Y are pushed in that order, the system banks are
; selected, and the B flag of the pushed P picks JMP ($0316) for BRK or
; JMP ($0314) for IRQ. Handlers leave through $FCBE, which re-selects the
; bank recorded in $FB and pulls Y, X, A before RTI. The system handler
; at $CE0E acknowledges the TED, runs the clock part through ITIME $0312
; (default $CE42: jiffy clock, STOP key row, SCNKEY, the SOUND durations)
; once a frame on the raster compare at line $CC.
;
; Code that runs with RAM banked in at $8000-$FFFF would take the IRQ
; through RAM $FFFE. The cold start therefore copies a small handler into
; RAM at $FF55, the same bytes as in ROM here, and points RAM $FFFE at
; it: it switches the ROM in and carries on in the identical ROM copy,
; builds a return frame to its own tail, and on the way out switches RAM
; back on before the final RTI. Programs such as the cc65 runtime that put
; their own handler into RAM $FFFE simply replace it.

        .include "kernal.inc"
        .macpack longbranch

        .segment "FCPAGE"
fc_base:

; From $FCB3, system banks on.
irq_dispatch:
        tsx
        lda     STACK+4,x
        and     #$10
        bne     @brk
        jmp     (CINV)
@brk:   jmp     (CBINV)

; Long fetch ($FCF7): X = bank configuration to read, A = configuration
; to return to, ($BE),Y the address. A = the byte. X is lost.
long_fetch:
        php
        sei
        sta     SAVEX
        sta     BANKSEL,x
        lda     (FETPTR),y
        ldx     SAVEX
        sta     BANKSEL,x
        plp
        rts

; Long jump ($FCFA): X = bank configuration, target in $05F0/$05F1, A and
; X for the target in $05F2/$05F3, P in $05F4; afterwards A, X and P are
; stored back there, and the bank in $FB is selected again.
long_jump:
        lda     CURBNK
        pha
        stx     CURBNK
        sta     BANKSEL,x
        lda     LNGJMP+4
        pha
        lda     LNGJMP+2
        ldx     LNGJMP+3
        plp
        jsr     @call
        php
        sta     LNGJMP+2
        stx     LNGJMP+3
        pla
        sta     LNGJMP+4
        pla
        sta     CURBNK
        tax
        sta     BANKSEL,x
        rts
@call:  jmp     (LNGJMP)

; Cartridges: a module has "CBM" at $8007 and its number at $8006 in the
; low bank of its slot. Slots 3, 2, 1 are looked at; the numbers go to
; PAT $05EC+slot. Runs here because it switches the banks under itself.
; A module numbered 1 starts at once: $FB holds its bank and its cold
; start is called; if it returns, the scan goes on. Later "phoenix"
; ($FCF4) calls the cold start of each registered module.
find_modules:
        ldx     #3
@slot:  lda     slot_config,x
        tay
        sta     BANKSEL,y
        lda     #0
        sta     PAT,x
        lda     $8007
        cmp     #'C'
        bne     @next
        lda     $8008
        cmp     #'B'
        bne     @next
        lda     $8009
        cmp     #'M'
        bne     @next
        lda     $8006
        sta     PAT,x
        cmp     #1
        bne     @next
        sty     CURBNK
        txa
        pha
        jsr     call_module
        pla
        tax
        lda     #0
        sta     CURBNK
@next:  sta     BANKSEL
        dex
        bne     @slot
        rts

phoenix:
        ldx     #3
@slot:  lda     PAT,x
        beq     @next
        lda     slot_config,x
        sta     CURBNK
        tay
        txa
        pha
        sta     BANKSEL,y
        jsr     call_module
        pla
        tax
@next:  lda     #0
        sta     CURBNK
        sta     BANKSEL
        dex
        bne     @slot
        rts
        .global find_modules

        .res    $B3 - (* - fc_base), $00
        .assert * = $FCB3, error, "IRQ entry moved"
irq_entry:
        pha
        txa
        pha
        tya
        pha
        sta     BANKSEL         ; system banks
        jmp     irq_dispatch
        .assert * = $FCBE, error, "IRQ exit moved"
irq_exit:
        ldx     CURBNK
        sta     BANKSEL,x
        pla
        tay
        pla
        tax
        pla
        rti

; The module header's first slot: a JMP to its cold start.
call_module:
        jmp     $8000

slot_config:
        .byte   $00, $05, $0A, $0F

        .res    $F1 - (* - fc_base), $00
        .assert * = $FCF1, error, "bank jump slots moved"
        jmp     nop_rts         ; $FCF1 cartridge IRQ: none
        jmp     phoenix         ; $FCF4
        jmp     long_fetch      ; $FCF7
        jmp     long_jump       ; $FCFA
        jmp     irq_entry       ; $FCFD long IRQ: the system entry

; ---------------------------------------------------------------------
; The RAM-banked IRQ path, assembled at $FF55 and copied to RAM there.
        .segment "RAMIRQ"
ram_irq_image:
        pha
        sta     ROMON           ; the ROM copy of these bytes runs on
        txa
        pha
        tya
        pha
        lda     #>ram_irq_back
        pha
        lda     #<ram_irq_back
        pha
        lda     #$04            ; P with I set, and three dummy registers
        pha
        pha
        pha
        pha
        tsx
        lda     STACK+10,x      ; the interrupted P
        and     #$10
        bne     @brk
        jmp     (CINV)
@brk:   jmp     (CBINV)
ram_irq_back:
        sta     RAMON           ; the RAM copy of these bytes runs on
        pla
        tay
        pla
        tax
        pla
        rti
ram_irq_len = * - ram_irq_image

; ---------------------------------------------------------------------
        .segment "CECODE"

; $CE0E: the system IRQ handler.
irq_main:
        lda     TEDIRQ
        and     #$02
        beq     irq_timers
        sta     TEDIRQ          ; raster flag acknowledged
        jmp     raster_irq
irq_timers:
        lda     TEDIRQ          ; timer flags: nothing waits on them
        and     #$58
        beq     @done
        sta     TEDIRQ
@done:  jmp     irq_exit

call_itime:
        jmp     (ITIME)
        .export irq_timers, call_itime
        .import raster_irq

; Reached from $CE42 with A = 0, or from $CE44 with the caller's A = $80.
itime_main:
        sta     ITFLAG
        jsr     clock_tick
        bit     ITFLAG
        bmi     @nostop
        jsr     stop_row
@nostop:
        jsr     scnkey
        ; SOUND durations: voice 1 at $04FC/$04FE, voice 2 at $04FD/$04FF,
        ; counted down once a frame; at 0 the voice is switched off.
        ldx     #1
@voice: lda     $04FC,x
        ora     $04FE,x
        beq     @next
        lda     $04FC,x
        bne     @lo
        dec     $04FE,x
@lo:    dec     $04FC,x
        lda     $04FC,x
        ora     $04FE,x
        bne     @next
        lda     TED+$11
        and     voice_off,x
        sta     TED+$11
@next:  dex
        bpl     @voice
        rts
voice_off:
        .byte   $EF, $9F        ; voice 1; voice 2 with noise

        .segment "CODE3"

; UDTIM ($FFEA): the jiffy clock and the STOP key row.
udtim:  jsr     clock_tick
stop_row:
        lda     #$FF
        sta     TEDKBD
        lda     #$7F            ; select line 7: RUN/STOP is bit 7
        sta     KEYLATCH
        lda     TEDKBD
        sta     STKEY
        lda     #$FF
        sta     KEYLATCH
        rts

; One tick of the clock $A3 (high) .. $A5 (low), back to 0 at 24 hours
; ($4F1A01).
clock_tick:
        inc     TIME+2
        bne     @cmp
        inc     TIME+1
        bne     @cmp
        inc     TIME
@cmp:   lda     TIME
        cmp     #$4F
        bne     @done
        lda     TIME+1
        cmp     #$1A
        bne     @done
        lda     TIME+2
        cmp     #$01
        bne     @done
        lda     #0
        sta     TIME
        sta     TIME+1
        sta     TIME+2
@done:  rts

; SETTIM ($FFDB): A low, X middle, Y high. RDTIM ($FFDE): the same back.
settim: php
        sei
        sta     TIME+2
        stx     TIME+1
        sty     TIME
        plp
        rts
rdtim:  php
        sei
        lda     TIME+2
        ldx     TIME+1
        ldy     TIME
        plp
        rts

; BRK and MONITOR when low bank 1 holds no monitor (monentry.s): the
; channels are reset and BASIC's warm start (or the KERNAL prompt) takes
; over.
brk_entry:
        ldx     #$FF
        txs
        cli
        jsr     clrchn
        jsr     primm
        .byte   $0D, "BREAK", $0D, 0
        jmp     warm_start
        .global warm_start

nop_rts:
        rts
