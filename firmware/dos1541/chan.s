; Channels: secondary addresses 0-14 each hold a job buffer (0-4), handed
; out as OPENs ask for them and taken back at CLOSE. Buffer 4 keeps the
; BAM. The talker takes a channel's next byte with chan_byte and moves on
; with chan_next only once the byte has been taken, so a GET# that stops
; talking after one byte (UNTALK while we wait to send the next) loses
; nothing.

        .include "dos.inc"

        .export chan_init, chan_close, close_all, chan_byte, chan_next
        .export chan_put, buf_alloc, buf_take, buf_ptr, blk_read, blk_job
        .export file_block, file_next, job_fail, no_channel
        .import do_job, set_status, list_peek, list_next, wr_byte, wr_close

        .segment "CODE4"

; After the reset's clear: every channel closed, every buffer free but
; the BAM's.
chan_init:
        lda     #K_SYS
        sta     BKIND + 4
        rts

; A free buffer for a channel: X = its number, C set when there is none.
; From the top down, so that buffer 0 stays free longest for loaders'
; jobs.
buf_alloc:
        ldx     #3
:       lda     BKIND,x
        beq     @got
        dex
        bpl     :-
        sec
        rts
@got:   clc
        rts

; Buffer X if it is there and free: C set if not.
buf_take:
        cpx     #5
        bcs     @out
        lda     BKIND,x
        cmp     #1              ; C set unless free
@out:   rts

; BP = buffer X's address, CHCUR = X. Keeps X and Y.
buf_ptr:
        stx     CHCUR
        pha
        txa
        clc
        adc     #$03
        sta     BP + 1
        lda     #0
        sta     BP
        pla
        rts

no_channel:
        lda     #70
        jmp     set_status

; The channel of secondary address X closed; its buffer free again.
chan_close:
        lda     CHSA,x
        beq     @out
        pha
        lda     #0
        sta     CHSA,x
        pla
        bpl     @buf
        jmp     wr_close
@buf:   tax
        dex
        lda     BKIND,x
        and     #$7F
        cmp     #K_LIST
        bne     :+
        ldy     LSTBLK          ; the listing had two
        lda     #K_FREE
        sta     BKIND,y
:       lda     #K_FREE
        sta     BKIND,x
@out:   rts

; CLOSE of the command channel closes every other one.
close_all:
        ldx     #14
:       txa
        pha
        jsr     chan_close
        pla
        tax
        dex
        bpl     :-
        rts

; The next byte of the talking channel (SECADR 0-14) without taking it:
; A, EOI bit 7 set when it is the last; C set when there is nothing.
chan_byte:
        ldx     SECADR
        lda     CHSA,x
        beq     @none
        bmi     @none           ; a file being written gives nothing
        tax
        dex
        jsr     buf_ptr
        lda     BKIND,x
        cmp     #K_FILE
        beq     @file
        cmp     #K_DIRECT
        beq     @direct
        cmp     #K_LIST
        bne     @none
        jmp     list_peek
@none:  sec
        rts
@file:  ldy     BPOS,x
        lda     BTRK,x
        bne     @mid
        tya
        cmp     BEND,x
        bne     @mid
@eoi:   lda     #$80
        sta     EOI
@mid:   lda     (BP),y
        clc
        rts
@direct:
        ldy     BPOS,x          ; EOI on the buffer's last byte
        tya
        cmp     BEND,x
        beq     @eoi
        bne     @mid

; The byte chan_byte gave has been taken: on to the next.
chan_next:
        ldx     SECADR
        lda     CHSA,x
        beq     @out
        bmi     @out
        tax
        dex
        lda     BKIND,x
        cmp     #K_DIRECT
        beq     @inc
        cmp     #K_LIST
        bne     :+
        jmp     list_next
:       cmp     #K_FILE
        beq     file_next
@out:   rts
@inc:   inc     BPOS,x
        rts

; The file in buffer X on to its next byte (the next block read when
; this one is done; K_END after the last).
file_next:
        lda     BPOS,x
        cmp     BEND,x
        beq     @block
        inc     BPOS,x
@out:   rts
@block: lda     BTRK,x
        beq     @end
        jsr     file_block
        cmp     #J_OK
        beq     @out
        jsr     job_fail
        ldx     CHCUR
@end:   lda     BKIND,x
        ora     #K_END
        sta     BKIND,x
        rts

; A byte the computer sent to channel SECADR (0-14): into a "#" buffer at
; its pointer, or to the file being written; other channels drop it.
chan_put:
        pha
        ldx     SECADR
        lda     CHSA,x
        beq     @drop
        bmi     @write
        tax
        dex
        lda     BKIND,x
        cmp     #K_DIRECT
        bne     @drop
        jsr     buf_ptr
        ldy     BPOS,x
        pla
        sta     (BP),y
        inc     BPOS,x
        rts
@write: pla
        jmp     wr_byte
@drop:  pla
        rts

; Block A (track) / Y (sector) into buffer X by job $80. A = the result;
; X is kept.
blk_read:
        pha
        lda     #$80
        sta     CTMP
        pla
; The same with the job code in CTMP. A track a disk cannot have (a
; broken link) is refused before the head moves: J_BADTS.
blk_job:
        stx     CHCUR
        pha
        txa
        asl
        tax
        pla
        sta     JOBTS,x
        tya
        sta     JOBTS + 1,x
        lda     JOBTS,x
        ldx     CHCUR
        cmp     #0
        beq     @bad
        cmp     #41
        bcs     @bad
        lda     CTMP
        sta     JOBS,x
        jsr     do_job
        ldx     CHCUR
        rts
@bad:   lda     #J_BADTS
        rts

; The block BTRK/BSEC of buffer X read in, its link taken: BTRK/BSEC the
; next block, BPOS/BEND its data bytes. A = the result; X kept.
file_block:
        lda     BTRK,x
        ldy     BSEC,x
        jsr     blk_read
        cmp     #J_OK
        bne     @out
        jsr     buf_ptr
        ldy     #0
        lda     (BP),y
        sta     BTRK,x
        iny
        lda     (BP),y
        sta     BSEC,x
        ldy     #$FF
        lda     BTRK,x
        bne     :+
        ldy     BSEC,x          ; the last block: the index of its last byte
        cpy     #2
        bcs     :+
        ldy     #2              ; (one that says less still gives a byte)
:       tya
        sta     BEND,x
        lda     #2
        sta     BPOS,x
        lda     #J_OK
@out:   rts

; A = a job result other than OK for buffer CHCUR: the status line with
; the block's track and sector (20 + result - 2).
job_fail:
        pha
        lda     CHCUR
        asl
        tax
        lda     JOBTS,x
        sta     ERRTRK
        lda     JOBTS + 1,x
        sta     ERRSEC
        pla
        clc
        adc     #18
        jmp     set_status
