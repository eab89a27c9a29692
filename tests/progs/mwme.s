; Uploads drive code with M-W, starts it with M-E and reads back what it
; found with M-R, all through the KERNAL's serial-bus entries. The drive
; code reads one sector straight from the disk controller: it waits for a
; sync, matches the 10 GCR bytes of the header the test put at $0580,
; then takes the 325 GCR bytes of the data block into $0600-$0744.
;
; SYS 8192; $2FFF becomes 1 when done (the drive code sets $0592, which
; the program polls by M-R). The test fills in the header's
; GCR bytes and the track/sector (drvimg + $80, + $90) first.

LISTEN  = $FFB1
SECOND  = $FF93
CIOUT   = $FFA8
UNLSN   = $FFAE
TALK    = $FFB4
TKSA    = $FF96
ACPTR   = $FFA5
UNTLK   = $FFAB
DONE    = $2FFF
RAWBUF  = $3000

        .org    $2000
start:  lda     #0
        sta     off
@up:    jsr     cmd15           ; M-W $0500+off, 32 bytes
        lda     #'W'
        jsr     mcmd
        lda     off
        jsr     CIOUT
        lda     #$05
        jsr     CIOUT
        lda     #32
        jsr     CIOUT
        ldy     off
        ldx     #32
:       lda     drvimg,y
        jsr     CIOUT
        iny
        dex
        bne     :-
        jsr     UNLSN
        lda     off
        clc
        adc     #32
        sta     off
        cmp     #160
        bne     @up
        jsr     cmd15           ; M-E $0500
        lda     #'E'
        jsr     mcmd
        lda     #$00
        jsr     CIOUT
        lda     #$05
        jsr     CIOUT
        jsr     UNLSN
        ; until the drive code says it is done ($0592 = 1): it runs with
        ; interrupts on while it waits for its job, so the DOS answers
        ; meanwhile, and with them off while it reads the disk
poll:   jsr     cmd15
        lda     #'R'
        jsr     mcmd
        lda     #$92
        jsr     CIOUT
        lda     #$05
        jsr     CIOUT
        lda     #1
        jsr     CIOUT
        jsr     UNLSN
        lda     #8
        jsr     TALK
        lda     #$6F
        jsr     TKSA
        jsr     ACPTR
        pha
        jsr     UNTLK
        pla
        cmp     #1
        bne     poll
        lda     #5              ; M-R 5 x 65 bytes from $0600
        sta     count
rdloop:    jsr     cmd15
        lda     #'R'
        jsr     mcmd
        lda     mr
        jsr     CIOUT
        lda     mr + 1
        jsr     CIOUT
        lda     #65
        jsr     CIOUT
        jsr     UNLSN
        lda     #8
        jsr     TALK
        lda     #$6F
        jsr     TKSA
        ldy     #0
:       jsr     ACPTR
dst:    sta     RAWBUF,y
        iny
        cpy     #65
        bne     :-
        jsr     UNTLK
        lda     mr
        clc
        adc     #65
        sta     mr
        bcc     :+
        inc     mr + 1
:       lda     dst + 1
        clc
        adc     #65
        sta     dst + 1
        bcc     :+
        inc     dst + 2
:       dec     count
        bne     rdloop
        lda     #1
        sta     DONE
        rts

; LISTEN 8, SECOND 15
cmd15:  lda     #8
        jsr     LISTEN
        lda     #$6F
        jmp     SECOND

; "M-" and A
mcmd:   pha
        lda     #'M'
        jsr     CIOUT
        lda     #'-'
        jsr     CIOUT
        pla
        jmp     CIOUT

off:    .byte   0
count:  .byte   0
mr:     .word   $0600

        .res    $2200 - *, 0
drvimg:
        .org    $0500
        lda     $0590           ; the head to the track: job $B0 on buffer 1
        sta     $08
        lda     $0591
        sta     $09
        lda     #$B0
        sta     $01
:       lda     $01
        bmi     :-
        sei                     ; no interrupt between two bytes
@sync:  bit     $1C00
        bmi     @sync
        lda     $1C01
        clv
        ldx     #0
@hdr:   bvc     @hdr
        clv
        lda     $1C01
        cmp     $0580,x
        bne     @sync
        inx
        cpx     #10
        bne     @hdr
@sync2: bit     $1C00
        bmi     @sync2
        lda     $1C01
        clv
        ldy     #0
@d1:    bvc     @d1
        clv
        lda     $1C01
        sta     $0600,y
        iny
        bne     @d1
@d2:    bvc     @d2
        clv
        lda     $1C01
        sta     $0700,y
        iny
        cpy     #69
        bne     @d2
        lda     #1
        sta     $0592
        cli
        rts
        .res    $0580 - *, 0
        .res    16, 0           ; $0580: the header's GCR bytes
        .byte   0, 0, 0         ; $0590: track, sector; done
        .res    $05A0 - *, 0
