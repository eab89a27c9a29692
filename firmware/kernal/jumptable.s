; The KERNAL jump table at $FF81-$FFF6, the Plus/4 entries at $FF49-$FF52
; and the version byte at $FF80, plus the other fixed entry points that
; programs are known to call or to aim vectors at: the system IRQ at $CE0E
; and its clock part at $CE42, clear-screen $D88B and read-key $D8C1 (the
; cc65 runtime calls both), the page around the STOP routine at $F265 that
; BASIC programs poke into $0326 to disable RUN/STOP, and $E40D, another
; of those poke targets. Each slot is a JMP to the real code, so the real
; code can sit wherever it fits; .assert makes the linker check every slot.

        .include "kernal.inc"
        .macpack longbranch

; Pads a fixed segment from its first byte up to a given offset.
.macro  pad_to base, offs, fill
        .res    (offs) - (* - base), fill
.endmacro

; --- $CE0E system IRQ, $CE42 clock part ---------------------------------
        .segment "CEPAGE"
ce_base:
        pad_to  ce_base, $0E, $00
        .assert * = $CE0E, error, "IRQ entry moved"
        jmp     irq_main
        pad_to  ce_base, $42, $00
        .assert * = $CE42, error, "ITIME moved"
; The system IRQ enters here with A = $80. The two-byte LDA is the part
; that programs skip with POKE 786,68 (vector to $CE44) to keep RUN/STOP
; from being sampled; entered at $CE44, A stays $80 and the STOP key row
; is not read.
        lda     #$00
        .assert * = $CE44, error, "ITIME+2 moved"
        jmp     itime_main

; --- $D88B clear screen, $D8C1 read key ---------------------------------
        .segment "D8PAGE"
d8_base:
        pad_to  d8_base, $8B, $00
        .assert * = $D88B, error, "CLRSCR moved"
        jmp     clrscr
        pad_to  d8_base, $C1, $00
        .assert * = $D8C1, error, "KBDREAD moved"
        jmp     kbd_get

; --- $E40D: a STOP-vector target that means "not pressed" -----------------
        .segment "E4PAGE"
e4_base:
        pad_to  e4_base, $0D, $00
        .assert * = $E40D, error, "E40D moved"
        lda     #$01            ; Z clear: not pressed
        rts

; --- the STOP page ------------------------------------------------------
; Programs poke other low bytes into $0326 to disable RUN/STOP ($F218,
; $F220, $F223, $F267, $F273, $F284, $F288, $F2ED are known). Everything
; in this page except the STOP routine itself is a run of NOPs ending in
; "not pressed", so each of those lands on an instruction and returns Z
; clear. $F267 is the documented trick: it skips the read of $91 and
; compares whatever A holds, as it always did.
        .segment "F2PAGE"
f2_base:
        pad_to  f2_base, $60, $EA
        lda     #$FF            ; $F260: not pressed
        rts
        nop
        nop
        .assert * = $F265, error, "STOP moved"
stop:   lda     STKEY
        .assert * = $F267, error, "STOP+2 moved"
        cmp     #$7F
        bne     stop_out
        jmp     stop_pressed
stop_out:
        rts
        pad_to  f2_base, $FC, $EA
        lda     #$FF
        rts
        nop

        .segment "CODE3"
; STOP is down: reset the channels, drop typed keys, return Z set.
stop_pressed:
        jsr     clrchn
        lda     #$00
        sta     NDX
        sta     KYNDX
        rts

; --- $FF49-$FF54 Plus/4 entries -----------------------------------------
        .segment "JUMPTAB"
jt_base:
        pad_to  jt_base, $09, $00
        .assert * = $FF49, error, "DEFKEY moved"
        jmp     defkey
        jmp     scr_out         ; $FF4C PRINT
        jmp     primm           ; $FF4F PRIMM
        jmp     monitor         ; $FF52 MONITOR

        .global monitor         ; monentry.s: into the function ROM's monitor

; --- $FF80 version, $FF81-$FFF6 jump table --------------------------------
        .segment "KJUMP"
        .assert * = $FF80, error, "version byte moved"
        .byte   $81             ; bit 7: PAL; low bits: our own revision
        jmp     cint            ; $FF81
        jmp     ioinit          ; $FF84
        jmp     ramtas          ; $FF87
        jmp     restor          ; $FF8A
        jmp     vector          ; $FF8D
        jmp     setmsg          ; $FF90
        jmp     second          ; $FF93
        jmp     tksa            ; $FF96
        jmp     memtop          ; $FF99
        jmp     membot          ; $FF9C
        jmp     scnkey          ; $FF9F
        jmp     settmo          ; $FFA2
        jmp     acptr           ; $FFA5
        jmp     ciout           ; $FFA8
        jmp     untlk           ; $FFAB
        jmp     unlsn           ; $FFAE
        jmp     listen          ; $FFB1
        jmp     talk            ; $FFB4
        jmp     readst          ; $FFB7
        jmp     setlfs          ; $FFBA
        jmp     setnam          ; $FFBD
        jmp     (IOPEN)         ; $FFC0
        jmp     (ICLOSE)        ; $FFC3
        jmp     (ICHKIN)        ; $FFC6
        jmp     (ICKOUT)        ; $FFC9
        jmp     (ICLRCH)        ; $FFCC
        jmp     (IBASIN)        ; $FFCF
        jmp     (IBSOUT)        ; $FFD2
        jmp     load            ; $FFD5
        jmp     save            ; $FFD8
        jmp     settim          ; $FFDB
        jmp     rdtim           ; $FFDE
        jmp     (ISTOP)         ; $FFE1
        jmp     (IGETIN)        ; $FFE4
        jmp     (ICLALL)        ; $FFE7
        jmp     udtim           ; $FFEA
        jmp     screen_size     ; $FFED
        jmp     plot            ; $FFF0
        jmp     iobase          ; $FFF3
        .assert * = $FFF6, error, "RESET slot moved"
; The reset vector points here: ROM on first, wherever the reset came from.
; The slot has four bytes before the vectors, so its JMP takes its target
; from $FFFA/$FFFB: the NMI vector doubles as the operand, which costs
; nothing on a processor without an NMI line.
        sta     ROMON
        .byte   $4C             ; JMP (operand: the NMI vector)
        .assert * = $FFFA, error, "RESET slot is four bytes"
