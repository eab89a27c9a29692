; The BAM (block availability map of 18/0) in buffer 4: read when first
; needed, changed in place, written back by bam_flush, which also lets
; the next command read it again (a disk may be changed in between).
; Track t has its free count at 4t and its bits (1 = free) at 4t+1..4t+3.
;
; The choice of a file's next block is the 1541's, as the high-level
; drive makes it too, so that both write the same image: on the track of
; the last block 10 sectors on (past the end one less, so that passes
; differ), the first free from there; else the next track with room in
; the direction the file was going; else the track nearest the directory,
; below before above. Track 18 is never given to a file.

        .include "dos.inc"

        .export bam_alloc, bam_free, bam_next, bam_flush, bam_ready
        .export bam_is_free, sectors_in, free_from
        .import do_job, set_status

        .segment "CODE2"

; BAMBUF holding the disk's BAM: C clear; C set with the status set when
; it cannot be read. Keeps X.
bam_ready:
        bit     BAMST
        bmi     @ok
        txa
        pha
        lda     #18
        sta     JOBTS + 2 * BAMJOB
        lda     #0
        sta     JOBTS + 2 * BAMJOB + 1
        lda     #$80
        sta     JOBS + BAMJOB
        ldx     #BAMJOB
        jsr     do_job
        tay
        pla
        tax
        tya
        cmp     #J_OK
        bne     bam_err
        lda     #$80
        sta     BAMST
@ok:    clc
        rts
bam_err:
        clc
        adc     #18
        ldx     #18
        stx     ERRTRK
        ldx     #0
        stx     ERRSEC
        jsr     set_status
        sec
        rts

; Writes the BAM back if it changed. C set (status set) on an error.
bam_flush:
        lda     BAMST
        and     #$40
        beq     @out
        lda     #18             ; (N builds it without reading it first)
        sta     JOBTS + 2 * BAMJOB
        lda     #0
        sta     JOBTS + 2 * BAMJOB + 1
        lda     #$90
        sta     JOBS + BAMJOB
        ldx     #BAMJOB
        jsr     do_job
        cmp     #J_OK
        beq     @out
        ldx     #0
        stx     BAMST
        jmp     bam_err
@out:   lda     #0
        sta     BAMST
        clc
        rts

; A = track, X = sector marked used. C set if it was used already (or
; the BAM cannot be read). Keeps A and X.
bam_alloc:
        sta     BT
        jsr     bam_ready
        bcs     @out
        jsr     bam_bit
        bcs     @out
        and     BAMBUF,y
        sec
        beq     @out
        eor     BAMBUF,y
        sta     BAMBUF,y
        jsr     count_at
        lda     BAMBUF,y
        sec
        sbc     #1
        sta     BAMBUF,y
        clc
@out:   lda     BT
        rts

; A = track, X = sector marked free. Keeps A and X.
bam_free:
        sta     BT
        jsr     bam_ready
        bcs     @out
        jsr     bam_bit
        bcs     @out
        sta     WTMP
        and     BAMBUF,y
        bne     @out
        lda     WTMP
        ora     BAMBUF,y
        sta     BAMBUF,y
        jsr     count_at
        lda     BAMBUF,y
        clc
        adc     #1
        sta     BAMBUF,y
@out:   lda     BT
        rts

; Y = the count byte of BT; the BAM marked changed.
count_at:
        lda     BT
        asl
        asl
        tay
        lda     BAMST
        ora     #$40
        sta     BAMST
        rts

; Block BT/X: Y = its byte in the BAM, A = its bit. C set when BT/X is
; not a block the BAM covers. Keeps X.
bam_bit:
        lda     BT
        beq     @no
        cmp     #36
        bcs     @no
        jsr     sectors_in
        stx     WTMP
        cpx     BN
        bcs     @no
        txa
        lsr
        lsr
        lsr
        sta     WTMP + 1
        lda     BT
        asl
        asl
        sec
        adc     WTMP + 1
        tay
        lda     WTMP
        and     #7
        tax
        lda     bitmask,x
        ldx     WTMP
        clc
        rts
@no:    sec
        rts

bitmask:
        .byte   $01, $02, $04, $08, $10, $20, $40, $80

; BN = the sectors of track BT. Keeps X and Y.
sectors_in:
        pha
        lda     BT
        cmp     #18
        lda     #21
        bcc     @set
        lda     BT
        cmp     #25
        lda     #19
        bcc     @set
        lda     BT
        cmp     #31
        lda     #18
        bcc     @set
        lda     #17
@set:   sta     BN
        pla
        rts

; Z clear when BT/X is free. Keeps X.
bam_is_free:
        jsr     bam_bit
        bcs     @used
        and     BAMBUF,y
        rts
@used:  lda     #0
        rts

; A = the free count of track BT (0 off the BAM's tracks), Z set if 0.
trk_free:
        lda     BT
        beq     @none
        cmp     #36
        bcs     @none
        asl
        asl
        tay
        lda     BAMBUF,y
        rts
@none:  lda     #0
        rts

; The first free sector of track BT from X on (round the track): X, C
; clear; C set when there is none.
free_from:
        jsr     sectors_in
        lda     BN
        sta     BK
@next:  jsr     bam_is_free
        bne     @got
        inx
        cpx     BN
        bcc     :+
        ldx     #0
:       dec     BK
        bne     @next
        sec
        rts
@got:   clc
        rts

; A track with room, its first free sector from 0: C clear with X.
try_track:
        jsr     trk_free
        beq     @no
        ldx     #0
        jmp     free_from
@no:    sec
        rts

; The next block of a file after A/X (A = 0: its first), allocated: A/X,
; C clear; C set when the disk is full (status 72) or the BAM unreadable.
bam_next:
        sta     BT
        stx     BS
        jsr     bam_ready
        bcs     @out
        lda     BT
        beq     @order
        jsr     trk_free
        beq     @other
        jsr     sectors_in
        lda     BS
        clc
        adc     #10
        cmp     BN
        bcc     @from
        sbc     BN              ; (C set) past the end: one less
        beq     @from
        sbc     #1
@from:  tax
        jsr     free_from
        bcc     @take
@other: lda     BT              ; on in the direction the file went
        cmp     #18
        beq     @order
        bcc     @down
@up:    inc     BT
        lda     BT
        cmp     #36
        bcs     @order
        jsr     try_track
        bcs     @up
        bcc     @take
@down:  dec     BT
        beq     @order
        jsr     try_track
        bcs     @down
        bcc     @take
@order: lda     #1              ; nearest the directory: 17, 19, 16, 20 ...
        sta     BS
@o1:    lda     #18
        sec
        sbc     BS
        beq     @o2
        bcc     @o2
        sta     BT
        jsr     try_track
        bcc     @take
@o2:    lda     #18
        clc
        adc     BS
        cmp     #36
        bcs     @o3
        sta     BT
        jsr     try_track
        bcc     @take
@o3:    inc     BS
        lda     BS
        cmp     #18
        bcc     @o1
        lda     #72
        jsr     set_status
        sec
@out:   rts
@take:  lda     BT
        jsr     bam_alloc
        ldx     WTMP            ; (bam_alloc keeps X; WTMP holds it too)
        lda     BT
        clc
        rts
