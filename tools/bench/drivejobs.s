; The true drive busy with code of its own, as a loader's drive code keeps
; it: uploaded with M-W (to buffer 2, $0500), started with M-E, it queues
; read jobs ($80 on buffer 0) for sector 0 of tracks 1 to 35, again and
; again, so the head steps and the DOS reads the GCR stream while the
; computer sits at its prompt.

LISTEN  = $FFB1
SECOND  = $FF93
CIOUT   = $FFA8
UNLSN   = $FFAE

        ldx     #0
@mw:    jsr     cmd15           ; M-W $0500, all of the drive code
        lda     #'W'
        jsr     mcmd
        lda     #$00
        jsr     CIOUT
        lda     #$05
        jsr     CIOUT
        lda     #drvlen
        jsr     CIOUT
        ldx     #0
:       lda     drvimg,x
        jsr     CIOUT
        inx
        cpx     #drvlen
        bne     :-
        jsr     UNLSN
        jsr     cmd15           ; M-E $0500
        lda     #'E'
        jsr     mcmd
        lda     #$00
        jsr     CIOUT
        lda     #$05
        jsr     CIOUT
        jmp     UNLSN

cmd15:  lda     #8
        jsr     LISTEN
        lda     #$6F
        jmp     SECOND

mcmd:   pha
        lda     #'M'
        jsr     CIOUT
        lda     #'-'
        jsr     CIOUT
        pla
        jmp     CIOUT

drvimg:
        .org    $0500
        cli                     ; the job queue runs in the interrupt
@trk:   ldx     #1
@next:  stx     $06
        lda     #0
        sta     $07
        lda     #$80
        sta     $00
:       lda     $00
        bmi     :-
        inx
        cpx     #36
        bne     @next
        beq     @trk
drvend:
        .reloc
drvlen  = drvend - $0500
