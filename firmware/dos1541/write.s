; Writing a file: SAVE (secondary address 1), OPEN ,S,W / ,P,W / ,U,W and
; "@" replacement, one file at a time, in a buffer of the writer's own.
;
; At the OPEN the entry goes into the directory as the file's type without
; the closed bit (listed with "*"), in the first free slot or a new
; directory block three sectors on; the blocks are written as they fill,
; each linked to the next, allocated as the 1541 does (bam.s); the CLOSE
; writes the last block, the entry's first block and count and the BAM.
; "@" keeps the old entry while the new chain is written with the old one
; still allocated, then frees the old chain and points the entry at the
; new one, so that a full disk leaves the old file whole. A disk full
; while writing frees every block the file took (the BAM read again) and
; takes the new entry out: the directory and the BAM are as before (the
; freed blocks keep what was written to them).

        .include "dos.inc"

        .export wr_open, wr_byte, wr_close
        .export take_buf, drop_buf, rd_blk, wr_blk, dir_scan, job_err
        .export plain_name, chain_free, chain_mark, clear_buf
        .export dbp_take, dbp_drop, rd_dbp, copy_chain
        .import do_job, set_status, buf_alloc, match, no_channel
        .import bam_ready, bam_next, bam_alloc, bam_free, bam_flush
        .import sectors_in, free_from

        .segment "CODE2"

; A = file type (1 SEQ, 2 PRG, 3 USR), the name at NAMEST/NAMELEN of
; CMDBUF. C set with the status set on an error.
wr_open:
        sta     WTYPE
        bit     WSTATE
        bpl     :+
        jmp     no_chan
:       lda     #0
        sta     WOT
        ldx     NAMEST          ; "@name" without a drive: the @ is no part
        lda     CMDBUF,x        ; of the name
        cmp     #'@'
        bne     :+
        inc     NAMEST
:       jsr     plain_name
        bcc     :+
        rts
:       lda     DCPB            ; PB4 low: the disk is protected
        and     #$10
        bne     :+
        lda     #26
        jsr     set_status
        sec
        rts
:       jsr     take_buf
        bcc     :+
        rts
:       lda     #0              ; the BAM of the disk in the drive
        sta     BAMST
        jsr     bam_ready
        bcc     :+
        jmp     @drop
:       jsr     dir_scan
        cmp     #$FF
        beq     @new
        cmp     #J_OK
        beq     :+
        jmp     @jerr
:       lda     FMODE           ; ,A: a closed file of the type asked for,
        cmp     #'A'            ; copied into a new chain (as "@" does)
        bne     @nappend
        ldy     ENTRY
        lda     (WBP),y
        bpl     @nf
        and     #$07
        beq     @nf
        cmp     #4
        beq     @mism
        ldx     FTYPE
        beq     :+
        cmp     FTYPE
        bne     @mism
:       sta     WTYPE
        lda     #$10
        sta     WSTATE
        bne     @old
@nappend:
        lda     CMDBUF
        cmp     #'@'
        beq     :+
        jmp     @exists
:       lda     #0
        sta     WSTATE
@old:   ldy     ENTRY           ; the old chain, freed at the CLOSE
        lda     (WBP),y
        bpl     :+              ; (an unclosed file or DEL has none)
        and     #$07
        beq     :+
        iny
        lda     (WBP),y
        sta     WOT
        iny
        lda     (WBP),y
        sta     WOS
:       lda     DIRTRK
        sta     WDT
        lda     DIRSEC
        sta     WDS
        lda     ENTRY
        sta     WDE
        lda     WSTATE
        ora     #$A0
        sta     WSTATE
        bne     @first
@nf:    lda     #62
        .byte   $2C
@mism:  lda     #64
        jsr     set_status
        jmp     @drop
@new:   lda     FMODE
        cmp     #'A'
        beq     @nf
        jsr     new_entry
        bcs     @drop
        lda     #0              ; (WOT held the last directory block)
        sta     WOT
        lda     #$80
        sta     WSTATE
@first: lda     #0
        tax
        jsr     bam_next
        bcs     @full
        sta     WFT
        sta     WTRK
        stx     WFS
        stx     WSEC
        jsr     clear_buf
        lda     #2
        sta     WPOS
        lda     #1
        sta     WBLK
        lda     #0
        sta     WBLK + 1
        jsr     set_status
        lda     WSTATE          ; ,A: the old bytes first
        and     #$10
        beq     :+
        jsr     copy_old
:       clc
        rts
@full:  lda     WSTATE          ; nothing written: taken back (status 72)
        ora     #$40
        sta     WSTATE
        jsr     wr_close
        sec
        rts
@exists:
        lda     #63
        jsr     set_status
        jmp     @drop
@jerr:  jsr     job_err
@drop:  jsr     drop_buf
        sec
        rts

no_chan:
        jsr     no_channel
        sec
        rts

; ,A: the bytes of the old file (WOT/WOS) through wr_byte, read block
; by block into a buffer of their own (DBP). A failure (a full disk, a
; read error) leaves the file failed with the status set.
copy_old:
        jsr     dbp_take
        bcc     :+
        lda     WSTATE
        ora     #$40
        sta     WSTATE
        rts
:       lda     WOT
        ldy     WOS
        jsr     copy_chain
        jmp     dbp_drop

; DBP = a buffer of its own, for reading beside the writer's. C set (70)
; when none is free.
dbp_take:
        jsr     buf_alloc
        bcc     :+
        jsr     no_channel
        sec
        rts
:       lda     #K_SYS
        sta     BKIND,x
        txa
        clc
        adc     #$03
        sta     DBP + 1
        lda     #0
        sta     DBP
        clc
        rts

dbp_drop:
        lda     DBP + 1
        sec
        sbc     #$03
        tax
        lda     #K_FREE
        sta     BKIND,x
        rts

; Block A/Y into DBP's buffer (rd_blk reads into WBUF, lent for it; WCNT
; is free while a file is written). A = the result, Z set if OK.
rd_dbp: ldx     WBUF
        stx     WCNT
        pha
        lda     DBP + 1
        sec
        sbc     #$03
        sta     WBUF
        pla
        jsr     rd_blk
        ldx     WCNT
        stx     WBUF
        cmp     #J_OK
        rts

; The data bytes of the chain from A/Y through wr_byte, read block by
; block into DBP's buffer. A failure (a full disk, a read error) leaves
; the file failed with the status set.
copy_chain:
@blk:   jsr     rd_dbp
        beq     :+
        jsr     job_err
        jmp     @fail
:       ldy     #2
@byte:  sty     WCNT
        ldy     #0
        lda     (DBP),y
        bne     @send
        iny                     ; the last block: up to its last byte
        lda     (DBP),y
        cmp     WCNT
        bcc     @done
@send:  ldy     WCNT
        lda     (DBP),y
        jsr     wr_byte
        lda     WSTATE
        and     #$40
        bne     @done
        ldy     WCNT
        iny
        bne     @byte
        ldy     #1              ; on to the linked block
        lda     (DBP),y
        tax
        dey
        lda     (DBP),y
        beq     @done
        pha
        txa
        tay
        pla
        jmp     @blk
@fail:  lda     WSTATE
        ora     #$40
        sta     WSTATE
@done:  rts

; A byte of the file.
wr_byte:
        pha                     ; (no BIT / BVS for flags: with the motor on,
        lda     WSTATE          ; every BYTE READY sets V through SO)
        and     #$C0
        cmp     #$80
        bne     @drop           ; none, or it failed: the rest is dropped
        lda     WPOS
        bne     @put
        jsr     next_block
        bcc     @put
@drop:  pla
        rts
@put:   pla
        ldy     WPOS
        sta     (WBP),y
        inc     WPOS
        rts

; The full block written, linked to the next one, which the buffer then
; starts. C set when that failed (status set; the file fails).
next_block:
        lda     WTRK
        ldx     WSEC
        jsr     bam_next
        bcs     @fail
        ldy     #0
        sta     (WBP),y
        iny
        txa
        sta     (WBP),y
        pha
        ldy     #0
        lda     (WBP),y
        pha
        lda     WTRK
        ldy     WSEC
        jsr     wr_blk
        beq     :+
        pla
        pla
        jsr     job_err
        jmp     @fail
:       pla
        sta     WTRK
        pla
        sta     WSEC
        jsr     clear_buf
        lda     #2
        sta     WPOS
        inc     WBLK
        bne     :+
        inc     WBLK + 1
:       clc
        rts
@fail:  lda     WSTATE
        ora     #$40
        sta     WSTATE
        sec
        rts

; The end of the file (CLOSE): the last block, the entry, the BAM.
wr_close:
        lda     WSTATE
        bmi     :+
        rts
:       and     #$40
        bne     @undo
        ldy     #0              ; the last block: link 0, its last byte
        tya
        sta     (WBP),y
        iny
        lda     WPOS
        sec
        sbc     #1
        sta     (WBP),y
        lda     WTRK
        ldy     WSEC
        jsr     wr_blk
        bne     @jerr
        lda     WOT             ; "@": the old chain is free now
        beq     :+
        ldx     WOS
        jsr     chain_free
        bcs     @undo
:       lda     WDT
        ldy     WDS
        jsr     rd_blk
        bne     @jerr
        ldy     WDE
        lda     WTYPE
        ora     #$80
        sta     (WBP),y
        iny
        lda     WFT
        sta     (WBP),y
        iny
        lda     WFS
        sta     (WBP),y
        tya
        clc
        adc     #26
        tay
        lda     WBLK
        sta     (WBP),y
        iny
        lda     WBLK + 1
        sta     (WBP),y
        lda     WDT
        ldy     WDS
        jsr     wr_blk
        bne     @jerr
        jsr     bam_flush
        bcs     @end
        lda     #0
        jsr     set_status
@end:   lda     #0
        sta     WSTATE
        jmp     drop_buf
@jerr:  jsr     job_err
        ; a failed file: the blocks it took are free again as the BAM on
        ; the disk has them; a new entry is taken out
@undo:  lda     #0
        sta     BAMST
        lda     WSTATE
        and     #$20
        bne     @end
        lda     WDT
        ldy     WDS
        jsr     rd_blk
        bne     @end
        ldy     WDE             ; the whole entry cleared, as before
        ldx     #30
        lda     #0
:       sta     (WBP),y
        iny
        dex
        bne     :-
        lda     WDT
        ldy     WDS
        jsr     wr_blk
        jmp     @end

; An entry for the new file: in the free slot dir_scan found (WDT/WDS/
; WDE), or in a new directory block three sectors on from the last one
; (WOT/WOS), linked behind it. C set with the status set on an error.
new_entry:
        lda     WDE
        bne     @slot
        lda     #18
        sta     BT
        jsr     sectors_in
        lda     WOS
        clc
        adc     #3
        cmp     BN
        bcc     :+
        sbc     BN
:       tax
        jsr     free_from
        bcs     @full
        stx     WDS
        lda     #18
        sta     WDT
        jsr     bam_alloc
        lda     #2
        sta     WDE
        jsr     clear_buf
        ldy     #1
        lda     #$FF
        sta     (WBP),y
        jsr     put_entry
        lda     WDT
        ldy     WDS
        jsr     wr_blk
        bne     @jerr
        lda     WOT
        ldy     WOS
        jsr     rd_blk
        bne     @jerr
        ldy     #0
        lda     #18
        sta     (WBP),y
        iny
        lda     WDS
        sta     (WBP),y
        lda     WOT
        ldy     WOS
        jsr     wr_blk
        bne     @jerr
        jmp     bam_flush
@slot:  lda     WDT
        ldy     WDS
        jsr     rd_blk
        bne     @jerr
        jsr     put_entry
        lda     WDT
        ldy     WDS
        jsr     wr_blk
        bne     @jerr
        clc
        rts
@full:  lda     #72
        jsr     set_status
        sec
        rts
@jerr:  jmp     job_err

; The new entry at WDE of the buffer: the type unclosed, no blocks yet,
; the name padded with $A0, the rest 0.
put_entry:
        ldy     WDE
        lda     WTYPE
        sta     (WBP),y
        lda     #0
        iny
        sta     (WBP),y
        iny
        sta     (WBP),y
        iny
        ldx     NAMEST
        lda     #16
        sta     BK
@name:  lda     #$A0
        cpx     NAMELEN
        bcs     :+
        lda     CMDBUF,x
        inx
:       sta     (WBP),y
        iny
        dec     BK
        bne     @name
        lda     #11
        sta     BK
        lda     #0
:       sta     (WBP),y
        iny
        dec     BK
        bne     :-
        rts

; The name CMDBUF[NAMEST, NAMELEN): 1-16 characters, none of * ? = :
; (a comma ends it). C set with 33 when not.
plain_name:
        lda     NAMELEN
        sec
        sbc     NAMEST
        beq     @bad
        cmp     #17
        bcs     @bad
        ldx     NAMEST
@ch:    lda     CMDBUF,x
        ldy     #3
:       cmp     badch,y
        beq     @bad
        dey
        bpl     :-
        inx
        cpx     NAMELEN
        bne     @ch
        clc
        rts
@bad:   lda     #33
        jsr     set_status
        sec
        rts
badch:  .byte   "*?=:"

; A buffer for the writer: WBUF, WBP. C set (70 NO CHANNEL) when none
; is free.
take_buf:
        jsr     buf_alloc
        bcc     :+
        jmp     no_chan
:
        lda     #K_SYS
        sta     BKIND,x
        stx     WBUF
        txa
        clc
        adc     #$03
        sta     WBP + 1
        lda     #0
        sta     WBP
        clc
        rts

drop_buf:
        ldx     WBUF
        lda     #K_FREE
        sta     BKIND,x
        rts

clear_buf:
        lda     #0
        tay
:       sta     (WBP),y
        iny
        bne     :-
        rts

; Block A (track) / Y (sector) read into (rd_blk) or written from
; (wr_blk) the writer's buffer. A = the job's result, Z set if OK.
rd_blk: ldx     #$80
        .byte   $2C
wr_blk: ldx     #$90
        stx     BK
        pha
        lda     WBUF
        asl
        tax
        pla
        sta     JOBTS,x
        tya
        sta     JOBTS + 1,x
        ldx     WBUF
        lda     BK
        sta     JOBS,x
        jsr     do_job
        cmp     #J_OK
        rts

; A = a job's result other than OK: the status with its block.
job_err:
        pha
        lda     WBUF
        asl
        tax
        lda     JOBTS,x
        sta     ERRTRK
        lda     JOBTS + 1,x
        sta     ERRSEC
        pla
        clc
        adc     #18
        jsr     set_status
        sec
        rts

; The directory searched for the name CMDBUF[NAMEST, NAMELEN) among all
; used entries, closed or not. A = J_OK when found: its block in the
; buffer, DIRTRK/DIRSEC that block, ENTRY the entry. A = $FF when not:
; WDT/WDS/WDE the first free slot (WDE 0: none) and WOT/WOS the last
; block. Else A = a job's result.
dir_scan:
        lda     #0
        sta     WDE
        lda     WBP
        sta     DBP
        lda     WBP + 1
        sta     DBP + 1
        lda     #18
        sta     DIRTRK
        lda     #1
        sta     DIRSEC
        lda     #19             ; a chain that loops ends all the same
        sta     BK
@blk:   dec     BK
        beq     @none
        lda     BK
        pha
        lda     DIRTRK
        ldy     DIRSEC
        jsr     rd_blk
        tax
        pla
        sta     BK
        txa
        cmp     #J_OK
        bne     @out
        lda     #2
        sta     ENTRY
@ent:   ldy     ENTRY
        lda     (WBP),y
        bne     @used
        lda     WDE
        bne     @skip
        lda     DIRTRK
        sta     WDT
        lda     DIRSEC
        sta     WDS
        lda     ENTRY
        sta     WDE
        bne     @skip
@used:  jsr     match
        bcs     @skip
        lda     #J_OK
        rts
@skip:  lda     ENTRY
        clc
        adc     #32
        sta     ENTRY
        bcc     @ent
        lda     DIRTRK
        sta     WOT
        lda     DIRSEC
        sta     WOS
        ldy     #1
        lda     (WBP),y
        sta     DIRSEC
        dey
        lda     (WBP),y
        sta     DIRTRK
        bne     @blk
@none:  lda     #$FF
@out:   rts

; The chain from A/X freed in the BAM (chain_free) or marked used
; (chain_mark), each block read through the buffer for its link. C set
; (status set) on a read error.
chain_free:
        ldy     #$00
        .byte   $2C
chain_mark:
        ldy     #$80
        sty     GIN             ; (no encoding while a chain is walked)
        ldy     #3
        sty     GIN + 1         ; at most 3 x 256 blocks: a loop ends
        ldy     #0
        sty     GIN + 2
@next:  bit     GIN
        bmi     :+
        jsr     bam_free
        jmp     @read
:       jsr     bam_alloc
@read:  stx     GIN + 3
        ldy     GIN + 3
        jsr     rd_blk
        beq     :+
        jmp     job_err
:       ldy     #1
        lda     (WBP),y
        tax
        dey
        lda     (WBP),y
        beq     @end
        dec     GIN + 2
        bne     @next
        dec     GIN + 1
        bne     @next
@end:   clc
        rts
