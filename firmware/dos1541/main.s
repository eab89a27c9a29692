; Reset, the interrupt and the idle loop of the drive DOS.
;
; The processor waits in `idle` (a JMP to itself, which the emulator lets
; sleep) with interrupts on. Two interrupts wake it: ATN (VIA1 CA1), which
; serves the bus from the interrupt, and VIA2 timer 1 every 10 ms, which
; runs the job queue as the controller of the original does, so that code
; uploaded by a loader can queue jobs and wait for their results.

        .include "dos.inc"

        .export reset, init_drive
        .import bus_atn, job_scan, set_status, atn_tick, chan_init

        .segment "CODE"

reset:  sei
        cld
        ldx     #$FF
        txs
        lda     #0
        tax
:       sta     $00,x
        sta     $0100,x
        sta     $0200,x
        sta     $0300,x
        sta     $0400,x
        sta     $0500,x
        sta     $0600,x
        sta     $0700,x
        inx
        bne     :-
        ; VIA1: DATA, CLK and ATNA out, all released; CA1 rises with ATN
        stx     BUSPB
        lda     #$1A
        sta     BUSDDR
        lda     #$01
        sta     BUSPCR
        lda     #$7F
        sta     BUSIER
        sta     BUSIFR
        lda     #$82
        sta     BUSIER
        ; our device number from the jumpers
        lda     BUSPB
        and     #$60
        lsr
        lsr
        lsr
        lsr
        lsr
        ora     #$20 + 8
        sta     LSNADR
        eor     #$60
        sta     TLKADR
        ; VIA2: stepper (as it stands), motor and LED off, zone 3
        lda     DCPB
        and     #$03
        ora     #$60
        sta     DCPB
        lda     #$6F
        sta     DCDDRB
        lda     #$00
        sta     DCDDRA
        lda     #$EE            ; SOE on, read mode, BYTE READY on its falling edge
        sta     DCPCR
        lda     #$41            ; timer 1 free-running, port A latched
        sta     DCACR
        lda     #<10000
        sta     DCT1L
        lda     #>10000
        sta     DCT1H
        lda     #$7F
        sta     DCIER
        sta     DCIFR
        lda     #$C0
        sta     DCIER
        jsr     chan_init
        lda     #73
        jsr     set_status
        cli
idle:   jmp     idle

; $D005 (CBL's drive code leaves through it): back to the idle loop with
; the bus and the VIAs as after a reset.
init_drive:
        jmp     reset

irq:    pha
        txa
        pha
        tya
        pha
        ; a flag counts only while enabled: uploaded code that switched
        ; ATN's interrupt off still gets the job queue on the timer, and
        ; the edges it made on ATN meanwhile are not commands
        lda     BUSIFR
        and     BUSIER
        and     #$02
        beq     @dc
        jsr     bus_atn
@dc:    lda     DCIFR
        and     DCIER
        and     #$40
        beq     @out
        lda     DCT1L           ; the flag, taken
        jsr     atn_tick        ; code M-E started has had its stretch
        jsr     job_scan
@out:   pla
        tay
        pla
        tax
        pla
        rti

        .segment "INITENT"
        jmp     init_drive

        .segment "NMIENT"
        ; $FE01: the NMI vector's low byte is $01, as loaders that probe
        ; for a 1541 expect; no NMI line is wired
nmi:    rti

        .segment "VECTORS"
        .word   nmi, reset, irq
