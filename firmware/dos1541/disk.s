; The disk controller: the job queue, the head, and reading sectors from
; the GCR stream of VIA2 (BYTE READY sets V through SO: BVC * waits for the
; next byte).
;
; Jobs: $80 read (29 when the header's ID is not the disk's), $B0 seek (read a header of the track: its ID to $16/$17,
; its track and sector to $18/$19), $C0 bump, $D0 run the buffer, $E0 run
; the buffer once the head is on the track; $90 write and $A0 verify are
; in diskw.s.

        .include "dos.inc"

        .export job_scan, do_job
        .export wait_sync, find_any, decode_block, seek, motor_on
        .import gcr_dec_hi, gcr_dec_lo, write_sector, verify_sector

        .segment "CODE2"

; From the timer interrupt: every queued job in turn; with none for two
; seconds the motor and the LED go off.
job_scan:
        ldx     #5
@next:  lda     JOBS,x
        bmi     @run
        dex
        bpl     @next
        lda     IDLE
        cmp     #200
        bcs     @off
        inc     IDLE
        rts
@off:   lda     DCPB
        and     #$F3
        sta     DCPB
        rts
@run:   jsr     do_job
        jmp     job_scan

; X = the job; its code in JOBS,x becomes the result (also in A).
do_job:
        stx     JOBX
        lda     #0
        sta     IDLE
        lda     #$03            ; the job's buffer: $0300 + X * $100
        clc
        adc     JOBX
        sta     BUFHI
        sta     PTR + 1
        lda     #0
        sta     PTR
        lda     JOBS,x
        and     #$F0
        cmp     #$D0
        beq     @jump
        jsr     motor_on
        ldx     JOBX
        lda     JOBS,x
        and     #$F0
        cmp     #$C0
        beq     @bump
        jsr     seek
        ldx     JOBX
        lda     JOBS,x
        and     #$F0
        cmp     #$E0
        beq     @jump
        cmp     #$B0
        beq     @hdr
        cmp     #$80
        beq     @read
        cmp     #$90
        beq     @write
        cmp     #$A0
        beq     @verify
        lda     #J_WPROT        ; (what is left: unknown codes)
        bne     @done
@write: jsr     write_sector
        jmp     @done
@verify:
        jsr     verify_sector
        jmp     @done
@bump:  jsr     bump
        lda     #J_OK
        bne     @done
@hdr:   jsr     find_any
        jmp     @done
@read:  jsr     read_sector
        jmp     @done
@jump:  lda     #>(@back - 1)   ; the buffer's code returns here by RTS
        pha
        lda     #<(@back - 1)
        pha
        jmp     (PTR)
@back:  ldx     JOBX
        lda     JOBS,x
        bpl     @out            ; the code set its own result
        lda     #J_OK
@done:  ldx     JOBX
        sta     JOBS,x
@out:   rts

motor_on:
        lda     DCPB
        and     #$04
        bne     @on
        lda     DCPB
        ora     #$0C
        sta     DCPB
@on:    rts

; The head to track 1: 45 steps outward, against the stop.
bump:   ldx     #90
:       jsr     step_out
        dex
        bne     :-
        lda     #1
        sta     CURTRK
        jmp     zone

; The head to the job's track (bumping first when it is not known).
seek:   lda     CURTRK
        bne     :+
        jsr     bump
:       ldx     JOBX
        txa
        asl
        tax
        lda     JOBTS,x
        beq     @out            ; track 0: stays
        sec
        sbc     CURTRK
        beq     @out
        bcc     @outward
        asl                     ; half-track steps
        sta     STEPS
@in:    jsr     step_in
        dec     STEPS
        bne     @in
        beq     @there
@outward:
        eor     #$FF
        adc     #1
        asl
        sta     STEPS
@o:     jsr     step_out
        dec     STEPS
        bne     @o
@there: ldx     JOBX
        txa
        asl
        tax
        lda     JOBTS,x
        sta     CURTRK
@out:   jmp     zone

step_in:
        lda     #1
        .byte   $2C
step_out:
        lda     #3
        clc
        adc     DCPB
        and     #$03
        sta     TMP
        lda     DCPB
        and     #$FC
        ora     TMP
        sta     DCPB
        ; the head's time to move: VIA2 timer 1's latch high byte x 129 us,
        ; so that the $1C07 poke of loaders steps faster ($27 from our 10
        ; ms timer: 5.0 ms; $20: 4.1 ms)
        lda     DCT1LH
        sta     TMP
@wait:  ldy     #24
:       dey
        bne     :-
        dec     TMP
        bne     @wait
        rts

; The bit rate of CURTRK's zone to PB5-6.
zone:   ldx     #3
        lda     CURTRK
        cmp     #18
        bcc     @set
        dex
        cmp     #25
        bcc     @set
        dex
        cmp     #31
        bcc     @set
        dex
@set:   txa
        asl
        asl
        asl
        asl
        asl
        sta     TMP
        lda     DCPB
        and     #$9F
        ora     TMP
        sta     DCPB
        rts

; Waits for a sync (about 30 ms at most), then for its end. C set when
; none came.
wait_sync:
        lda     #12
        sta     TMP2
        ldx     #0
@l:     bit     DCPB
        bpl     @sync
        dex
        bne     @l
        dec     TMP2
        bne     @l
        sec
        rts
@sync:  lda     DCPA
        clv
        clc
        rts

; A header after a sync: 10 bytes into HDRRAW, the first group decoded
; ($08, checksum, sector, track) into DEC0-3.
read_hdr:
        ldy     #0
@l:     bvc     @l
        clv
        lda     DCPA
        sta     HDRRAW,y
        iny
        cpy     #10
        bne     @l
        ldx     #4
:       lda     HDRRAW,x
        sta     GCRIN,x
        dex
        bpl     :-
        jmp     decode5

; The second group of the header: the disk ID to HDRID (first character
; first, as the BAM shows it), track and sector to HDRTRK/HDRSEC.
hdr_id: ldx     #4
:       lda     HDRRAW + 5,x
        sta     GCRIN,x
        dex
        bpl     :-
        jsr     decode5
        lda     DEC0 + 1
        sta     HDRID
        lda     DEC0
        sta     HDRID + 1
        rts

; Job $B0: any header of this track. A = result.
find_any:
        lda     #30
        sta     TRIES
@next:  dec     TRIES
        beq     @nohdr
        jsr     wait_sync
        bcs     @nosync
        jsr     read_hdr
        lda     DEC0
        cmp     #$08
        bne     @next
        lda     DEC0 + 3
        sta     HDRTRK
        lda     DEC0 + 2
        sta     HDRSEC
        jsr     hdr_id
        lda     #J_OK
        rts
@nohdr: lda     #J_NOHDR
        rts
@nosync:
        lda     #J_NOSYN
        rts

; Job $80: the sector of JOBTS into the job's buffer. A = result.
read_sector:
        lda     #100            ; headers to look at: over two turns
        sta     TRIES
@next:  dec     TRIES
        beq     @nohdr
        jsr     wait_sync
        bcs     @nosync
        jsr     read_hdr
        lda     DEC0
        cmp     #$08
        bne     @next
        lda     JOBX
        asl
        tax
        lda     DEC0 + 3
        cmp     JOBTS,x
        bne     @next
        lda     DEC0 + 2
        cmp     JOBTS + 1,x
        bne     @next
        jsr     wait_sync       ; the data block: 256 bytes to the buffer
        bcs     @nodata         ; and 69 to OVERFL
        ldy     #0
@d1:    bvc     @d1
        clv
        lda     DCPA
        sta     (PTR),y
        iny
        bne     @d1
@d2:    bvc     @d2
        clv
        lda     DCPA
        sta     OVERFL,y
        iny
        cpy     #69
        bne     @d2
        lda     DEC0 + 3
        sta     HDRTRK
        lda     DEC0 + 2
        sta     HDRSEC
        jsr     hdr_id          ; (the ID is checked once the block has
        jsr     id_check        ; passed: there is no time before it)
        bcs     @idmis
        jmp     decode_block
@idmis: lda     #J_IDMIS
        rts
@nohdr: lda     #J_NOHDR
        rts
@nosync:
        lda     #J_NOSYN
        rts
@nodata:
        lda     #J_NODAT
        rts

; The header's ID against the disk's ($12/$13): C set if it differs. While
; that is 0/0 (after a reset or a DOS open) the first header read on the
; directory's track gives it: a sector elsewhere may carry another ID on
; purpose (a protection's 29).
id_check:
        lda     DISKID
        ora     DISKID + 1
        bne     @cmp
        lda     HDRTRK
        cmp     #18
        bne     @ok
        lda     HDRID
        sta     DISKID
        lda     HDRID + 1
        sta     DISKID + 1
@ok:    clc
        rts
@cmp:   lda     HDRID
        cmp     DISKID
        bne     @bad
        lda     HDRID + 1
        cmp     DISKID + 1
        bne     @bad
        clc
        rts
@bad:   sec
        rts

; The 325 GCR bytes at (PTR) and OVERFL decoded in place: $07, 256 bytes
; to (PTR), their checksum. Groups are decoded in order, each read whole
; before its 4 bytes are stored, so the stores never reach bytes still to
; be read. A = result.
decode_block:
        lda     PTR
        sta     RAWP
        lda     PTR + 1
        sta     RAWP + 1
        lda     #0
        sta     TMP2            ; the output index into the buffer (+1)
        ldy     #0
        lda     #65
        sta     STEPS
@group: ldx     #0
@raw:   lda     (RAWP),y
        sta     GCRIN,x
        iny
        bne     :+
        lda     #<OVERFL        ; past the buffer: on in OVERFL
        sta     RAWP
        lda     #>OVERFL
        sta     RAWP + 1
:       inx
        cpx     #5
        bne     @raw
        sty     TMP
        jsr     decode5
        ldx     #0
        ; output byte k (TMP2 = k mod 256): 0 the mark, 1-256 the data
        ; at k - 1, 257 the checksum; the first group (STEPS = 65) and the
        ; last (STEPS = 1) are where k mod 256 says too little
@out:   lda     DEC0,x
        ldy     STEPS
        cpy     #1
        beq     @last
        ldy     TMP2
        bne     @plain
        cmp     #$07
        bne     @nomark
        beq     @skip
@last:  ldy     TMP2
        bne     :+
        ldy     #$FF            ; k = 256
        sta     (PTR),y
        jmp     @skip
:       cpy     #1
        bne     @skip           ; 258, 259: the two zero bytes
        sta     CSUM
        jmp     @skip
@plain: dey
        sta     (PTR),y
@skip:  inc     TMP2
        inx
        cpx     #4
        bne     @out
        ldy     TMP
        dec     STEPS
        bne     @group
        ; the checksum over the 256 bytes
        lda     #0
        tay
:       eor     (PTR),y
        iny
        bne     :-
        cmp     CSUM
        bne     @csum
        lda     #J_OK
        rts
@csum:  lda     #J_CSUM
        rts
@nomark:
        lda     #J_NODAT
        rts

; GCRIN (5 bytes) to DEC0-3 through the decode tables ($F8A0 high
; nibbles, $F8C0 low ones).
decode5:
        lda     GCRIN           ; q0 = g0 >> 3
        lsr
        lsr
        lsr
        tax
        lda     GCRIN           ; q1 = (g0 & 7) << 2 | g1 >> 6
        and     #$07
        asl
        asl
        sta     DTMP
        lda     GCRIN + 1
        rol
        rol
        rol
        and     #$03
        ora     DTMP
        tay
        lda     gcr_dec_hi,x
        ora     gcr_dec_lo,y
        pha
        lda     GCRIN + 1       ; q2 = (g1 >> 1) & 31
        lsr
        and     #$1F
        tax
        lda     GCRIN + 1       ; q3 = (g1 & 1) << 4 | g2 >> 4
        and     #$01
        asl
        asl
        asl
        asl
        sta     DTMP
        lda     GCRIN + 2
        lsr
        lsr
        lsr
        lsr
        ora     DTMP
        tay
        lda     gcr_dec_hi,x
        ora     gcr_dec_lo,y
        sta     DEC0 + 1
        lda     GCRIN + 2       ; q4 = (g2 & 15) << 1 | g3 >> 7
        and     #$0F
        asl
        sta     DTMP
        lda     GCRIN + 3
        asl
        lda     DTMP
        adc     #0
        tax
        lda     GCRIN + 3       ; q5 = (g3 >> 2) & 31
        lsr
        lsr
        and     #$1F
        tay
        lda     gcr_dec_hi,x
        ora     gcr_dec_lo,y
        sta     DEC0 + 2
        lda     GCRIN + 3       ; q6 = (g3 & 3) << 3 | g4 >> 5
        and     #$03
        asl
        asl
        asl
        sta     DTMP
        lda     GCRIN + 4
        lsr
        lsr
        lsr
        lsr
        lsr
        ora     DTMP
        tax
        lda     GCRIN + 4       ; q7 = g4 & 31
        and     #$1F
        tay
        lda     gcr_dec_hi,x
        ora     gcr_dec_lo,y
        sta     DEC0 + 3
        pla
        sta     DEC0
        rts
