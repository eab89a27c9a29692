; The block commands on "#" buffers: B-P (buffer pointer), U1/UA and
; B-R (read a block into the channel's buffer), U2/UB and B-W (write it,
; job $90), B-A / B-F (allocate / free in the BAM), B-E (read and run),
; and the "#" / "#n" OPEN that gives a channel its buffer.
;
; Parameters are decimal numbers after the command word, apart by
; spaces, commas or a colon: "B-P 2 1", "U1:2,0,18,0". The first is the
; secondary address of the "#" channel; then drive, track, sector.
;
; U1 reads all 256 bytes (GET# from byte 0, EOI on byte 255); B-R takes
; byte 0 as the index of the last byte (GET# from byte 1 to it). B-W
; stores the pointer's last byte written in byte 0, as B-R reads it back;
; U2 writes the buffer as it stands.

        .include "dos.inc"

        .export open_direct, block_cmd, user_block
        .import set_status, buf_alloc, buf_take, buf_ptr, blk_job, job_fail
        .import no_channel, syntax, bam_alloc, bam_free, bam_next, bam_flush

        .segment "CODE4"

; OPEN "#" (any free buffer) or "#n" (buffer n): GET# and PRINT# from
; byte 1.
open_direct:
        lda     CMDLEN
        cmp     #2
        bcc     @any
        lda     CMDBUF + 1
        sec
        sbc     #'0'
        tax
        jsr     buf_take
        bcc     @got
        jmp     no_channel
@any:   jsr     buf_alloc
        bcc     @got
        jmp     no_channel
@got:   lda     #K_DIRECT
        sta     BKIND,x
        lda     #1
        sta     BPOS,x
        lda     #$FF
        sta     BEND,x
        txa
        ldx     SECADR
        clc
        adc     #1
        sta     CHSA,x
        lda     #0
        jmp     set_status

; Up to four numbers from CMDBUF,y on: PARMS, NPARM. C set on a
; character that is neither a digit nor a separator.
params: lda     #0
        sta     NPARM
@sep:   cpy     CMDLEN
        bcs     @done
        lda     CMDBUF,y
        cmp     #' '
        beq     @skip
        cmp     #','
        beq     @skip
        cmp     #':'
        beq     @skip
        cmp     #$1D
        beq     @skip
        cmp     #$0D
        beq     @skip
        sec
        sbc     #'0'
        cmp     #10
        bcs     @bad
        ldx     NPARM
        cpx     #4
        bcs     @bad
        lda     #0
        sta     PARMS,x
@dig:   lda     CMDBUF,y
        sec
        sbc     #'0'
        cmp     #10
        bcs     @num
        sta     CTMP
        lda     PARMS,x         ; x 10 + digit
        asl
        asl
        adc     PARMS,x
        asl
        adc     CTMP
        sta     PARMS,x
        iny
        cpy     CMDLEN
        bcc     @dig
@num:   inc     NPARM
        jmp     @sep
@skip:  iny
        bne     @sep
@done:  clc
        rts
@bad:   sec
        rts

; B-x: the letter after "B-" picks it; the rest of the word is skipped.
block_cmd:
        ldy     #1
        lda     CMDBUF,y
        cmp     #'-'
        bne     @syn
        iny
        lda     CMDBUF,y
        sta     CTMP + 1
:       iny                     ; (BLOCK-READ and the like)
        cpy     CMDLEN
        bcs     :+
        lda     CMDBUF,y
        cmp     #'A'
        bcc     :+
        cmp     #'Z' + 1
        bcc     :-
:       jsr     params
        bcs     @syn
        lda     CTMP + 1
        cmp     #'P'
        beq     b_p
        cmp     #'A'
        bne     :+
        jmp     b_a
:       cmp     #'F'
        bne     :+
        jmp     b_f
:       ldx     #0              ; R, W, E as U1, U2 with their own forms
        cmp     #'R'
        beq     @rw
        inx
        cmp     #'W'
        beq     @rw
        inx
        cmp     #'E'
        beq     @rw
@syn:   jmp     syntax
@rw:    stx     CTMP + 1
        jmp     rw_block

; U1 / U2 (and UA / UB): A = 1 or 2.
user_block:
        clc
        adc     #2              ; 3 U1, 4 U2
        sta     CTMP + 1
        ldy     #2
        jsr     params
        bcc     rw_block
        jmp     syntax

; X = the buffer of the "#" channel named by PARMS, C set (and 70) if
; there is none.
direct_buf:
        ldx     PARMS
        cpx     #15
        bcs     @none
        lda     CHSA,x
        beq     @none
        bmi     @none
        tax
        dex
        lda     BKIND,x
        cmp     #K_DIRECT
        bne     @none
        jsr     buf_ptr
        clc
        rts
@none:  jsr     no_channel
        sec
        rts

; B-P channel position
b_p:    lda     NPARM
        cmp     #2
        bcc     p_syntax
        jsr     direct_buf
        bcs     @out
        lda     PARMS + 1
        sta     BPOS,x
        lda     #$FF
        sta     BEND,x
        lda     #0
        jmp     set_status
@out:   rts

p_syntax:
        lda     #30
        jmp     set_status

; Is PARMS+2/+3 a block of the disk? C set (and 66) if not.
check_ts:
        lda     PARMS + 2
        beq     @bad
        cmp     #36
        bcs     @bad
        ldx     #21
        cmp     #18
        bcc     :+
        ldx     #19
        cmp     #25
        bcc     :+
        ldx     #18
        cmp     #31
        bcc     :+
        ldx     #17
:       cpx     PARMS + 3
        beq     @bad
        bcc     @bad
        clc
        rts
@bad:   lda     PARMS + 2
        sta     ERRTRK
        lda     PARMS + 3
        sta     ERRSEC
        lda     #66
        jsr     set_status
        sec
        rts

; CTMP+1: 0 B-R, 1 B-W, 2 B-E, 3 U1, 4 U2. PARMS: channel, drive, track,
; sector.
rw_block:
        lda     NPARM
        cmp     #4
        bcc     p_syntax
        jsr     direct_buf
        bcs     @out
        stx     CTMP
        jsr     check_ts
        bcs     @out
        ldx     CTMP
        lda     CTMP + 1
        cmp     #1
        beq     @bw
        cmp     #4
        beq     @write
        lda     #$80            ; a read
        sta     CTMP
        jsr     @job
        bcs     @out
        lda     #0
        sta     BPOS,x
        lda     #$FF
        sta     BEND,x
        lda     CTMP + 1
        beq     @br
        cmp     #2
        beq     @be
        lda     #0
        jmp     set_status
@br:    ldy     #0              ; byte 0 says how far GET# goes
        lda     (BP),y
        sta     BEND,x
        lda     #1
        sta     BPOS,x
        lda     #0
        jmp     set_status
@be:    lda     #0              ; run it with interrupts on, as U3 does
        jsr     set_status
        ldx     BP + 1          ; (BP - 1 on the stack, for RTS)
        dex
        txa
        pha
        lda     #$FF
        pha
        cli
        rts                     ; (to BP: its RTS returns to our caller)
@bw:    lda     BPOS,x          ; the pointer's last byte written into byte 0
        sec
        sbc     #1
        ldy     #0
        sta     (BP),y
@write: lda     #$90
        sta     CTMP
        jsr     @job
        bcs     @out
        lda     #0
        jmp     set_status
@out:   rts
@job:   lda     PARMS + 2
        ldy     PARMS + 3
        jsr     blk_job
        cmp     #J_OK
        bne     :+
        jsr     buf_ptr
        clc
        rts
:       jsr     job_fail
        sec
        rts

; B-A drive track sector: the block marked used; if it was already, 65
; NO BLOCK with the next free block (0, 0 when the disk is full).
b_a:    jsr     ts_parms
        bcs     @out
        jsr     bam_alloc
        bcs     @used
        jsr     bam_flush
        lda     #0
        jmp     set_status
@used:  lda     PARMS + 2
        ldx     PARMS + 3
        jsr     bam_next        ; (which allocates it: given back at once)
        bcs     @full
        sta     PARMS + 2
        stx     PARMS + 3
        jsr     bam_free
        lda     PARMS + 2
        sta     ERRTRK
        lda     PARMS + 3
        sta     ERRSEC
@full:  lda     #65
        jmp     set_status
@out:   rts

; B-F drive track sector: the block marked free.
b_f:    jsr     ts_parms
        bcs     @out
        jsr     bam_free
        jsr     bam_flush
        lda     #0
        jmp     set_status
@out:   rts

; PARMS drive track sector moved to +1..+3 as rw_block has them, checked;
; A = track, X = sector. C set when not (status set).
ts_parms:
        lda     NPARM
        cmp     #3
        bcs     :+
        jsr     p_syntax
        sec
        rts
:       lda     PARMS + 2
        sta     PARMS + 3
        lda     PARMS + 1
        sta     PARMS + 2
        jsr     check_ts
        bcs     @out
        lda     PARMS + 2
        ldx     PARMS + 3
@out:   rts
