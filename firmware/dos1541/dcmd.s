; The commands that change the disk: S (scratch), R (rename), C (copy,
; concatenate), V (validate), N (new). Each reads the BAM afresh and
; writes it back once at the end. They work through the writer's buffer
; (C writes its file as a SAVE does), so while a file is being written
; they answer 70 NO CHANNEL.
;
; N with an ID formats the disk (format.s: every block 0, the new ID in
; every header), then writes the BAM and an empty directory; without one
; it writes only those two and the blocks keep their bytes.

        .include "dos.inc"

        .export disk_cmd
        .import set_status, match, syntax
        .import take_buf, drop_buf, rd_blk, wr_blk, dir_scan, job_err
        .import plain_name, chain_free, chain_mark, clear_buf
        .import dbp_take, dbp_drop, rd_dbp, copy_chain, wr_open, wr_close
        .import format_disk
        .import bam_ready, bam_alloc, bam_flush, sectors_in, bam_check

        .segment "CODE2"

; CMDBUF holds S, R, V or N and its arguments.
disk_cmd:
        lda     DCPB            ; PB4 low: protected
        and     #$10
        bne     :+
        lda     #26
        jmp     set_status
:       bit     WSTATE
        bpl     :+
        lda     #70
        jmp     set_status
:       lda     CMDBUF          ; C writes a file: the writer's own buffer
        cmp     #'C'
        bne     :+
        jmp     copy
:       jsr     take_buf
        bcs     @out
        lda     #0
        sta     BAMST
        lda     CMDBUF
        cmp     #'N'
        beq     @new
        jsr     bam_ready
        bcs     @done
        lda     CMDBUF
        cmp     #'V'            ; (V is what mends a damaged BAM)
        bne     :+
        jsr     validate
        jmp     @done
:       jsr     bam_check
        bcs     @done
        lda     CMDBUF
        cmp     #'S'
        beq     @s
        jsr     rename
        jmp     @done
@s:     jsr     scratch
        jmp     @done
@new:   jsr     format
@done:  jmp     drop_buf
@out:   rts

; Y = the first byte after a "d:" or ":" at CMDBUF[Y] (else Y stays).
skip_drive:
        lda     CMDBUF,y
        cmp     #':'
        beq     @one
        cpy     CMDLEN
        bcs     @out
        lda     CMDBUF + 1,y
        cmp     #':'
        bne     @out
        iny
@one:   iny
@out:   rts

; Y = the index of the first ':' + 1 in CMDBUF, or CMDLEN when none.
after_colon:
        ldy     #0
:       cpy     CMDLEN
        beq     @out
        lda     CMDBUF,y
        iny
        cmp     #':'
        bne     :-
@out:   rts

; NAMELEN = the first of CMDBUF[NAMEST..] that is A (or CMDLEN).
name_to:
        sta     TMP
        ldy     NAMEST
:       cpy     CMDLEN
        beq     @end
        lda     CMDBUF,y
        cmp     TMP
        beq     @end
        iny
        bne     :-
@end:   sty     NAMELEN
        rts

; S0:pattern[,pattern ...]: every matching file that is not locked
; taken out of the directory and its blocks freed. 01,FILES SCRATCHED,n.
scratch:
        lda     #0
        sta     WCNT
        jsr     after_colon
@pat:   sty     NAMEST
        jsr     skip_drive
        sty     NAMEST
        lda     #','
        jsr     name_to
        lda     NAMELEN
        sec
        sbc     NAMEST
        beq     @bad
        cmp     #17
        bcs     @bad
        jsr     scratch1
        bcs     @err
        ldy     NAMELEN
        iny
        cpy     CMDLEN
        bcc     @pat
        jsr     bam_flush
        bcs     @err
        lda     WCNT
        sta     ERRTRK
        lda     #1
        jmp     set_status
@bad:   lda     #30
        jmp     set_status
@err:   rts

; One pattern through the whole directory.
scratch1:
        lda     WBP
        sta     DBP
        lda     WBP + 1
        sta     DBP + 1
        lda     #18
        sta     WDT
        lda     #1
        sta     WDS
@blk:   jsr     dir_again
        beq     :+
        jmp     job_err
:       lda     #2
        sta     ENTRY
@ent:   ldy     ENTRY
        lda     (WBP),y
        beq     @skip
        and     #$40            ; locked
        bne     @skip
        jsr     match
        bcs     @skip
        ldy     ENTRY           ; the entry out, written at once
        lda     (WBP),y
        pha
        lda     #0
        sta     (WBP),y
        inc     WCNT
        lda     WDT
        ldy     WDS
        jsr     wr_blk
        beq     :+
        pla
        jmp     job_err
:       pla                     ; a closed file's blocks freed; the
        bpl     @skip           ; directory block read again after
        and     #$07
        beq     @skip
        jsr     entry_first
        jsr     chain_free
        bcs     @out
        jsr     dir_again
        beq     @skip
        jmp     job_err
@skip:  jsr     dir_next
        bcc     @ent
        bne     @blk
        clc
@out:   rts

; R0:new=old
rename:
        jsr     after_colon
        sty     NAMEST
        lda     #'='
        jsr     name_to
        cpy     CMDLEN
        bcs     @bad
        jsr     plain_name
        bcs     @bad
        lda     NAMEST          ; the new name kept
        sta     WFT
        lda     NAMELEN
        sta     WFS
        jsr     dir_scan
        cmp     #J_OK
        beq     @exists
        cmp     #$FF
        bne     @jerr
        ldy     WFS             ; the old name after the '='
        iny
        jsr     skip_drive
        sty     NAMEST
        lda     #0
        jsr     name_to
        jsr     plain_name
        bcs     @bad
        jsr     dir_scan
        cmp     #$FF
        beq     @none
        cmp     #J_OK
        bne     @jerr
        lda     ENTRY           ; the new name into the entry
        clc
        adc     #3
        tay
        ldx     WFT
        lda     #16
        sta     WCNT
@name:  lda     #$A0
        cpx     WFS
        bcs     :+
        lda     CMDBUF,x
        inx
:       sta     (WBP),y
        iny
        dec     WCNT
        bne     @name
        lda     DIRTRK
        ldy     DIRSEC
        jsr     wr_blk
        bne     @jerr
        lda     #0
        jmp     set_status
@exists:
        lda     #63
        jmp     set_status
@none:  lda     #62
        jmp     set_status
@bad:   lda     #30
        jmp     set_status
@jerr:  jmp     job_err

; V: the BAM made again from the directory and the chains of the closed
; files; unclosed entries are taken out.
validate:
        jsr     validate_free
        lda     #18
        ldx     #0
        jsr     bam_alloc
        lda     #18
        sta     WDT
        lda     #1
        sta     WDS
@blk:   lda     WDT
        ldx     WDS
        jsr     bam_alloc
        jsr     dir_again
        beq     :+
        jmp     job_err
:       lda     #2
        sta     ENTRY
@ent:   ldy     ENTRY
        lda     (WBP),y
        beq     @skip
        bmi     @closed
        lda     #0              ; unclosed: out
        sta     (WBP),y
        lda     WDT
        ldy     WDS
        jsr     wr_blk
        beq     @skip
        jmp     job_err
@closed:
        and     #$07
        beq     @skip
        jsr     entry_first
        jsr     chain_mark
        bcs     @out
        jsr     dir_again
        beq     @skip
        jmp     job_err
@skip:  jsr     dir_next
        bcc     @ent
        bne     @blk
        lda     BAMST           ; written even if nothing changed
        ora     #$40
        sta     BAMST
        jsr     bam_flush
        bcs     @out
        lda     #0
        jmp     set_status
@out:   rts

; S and V walk the directory in the writer's buffer (WBP), the block at
; WDT/WDS.
; The first block of the entry at ENTRY: A track, X sector.
entry_first:
        ldy     ENTRY
        iny
        lda     (WBP),y
        pha
        iny
        lda     (WBP),y
        tax
        pla
        rts

; The directory block read again (after a chain walk took the buffer's
; job): Z set when it was read.
dir_again:
        lda     WDT
        ldy     WDS
        jmp     rd_blk

; On to the next entry: C clear while it is in this block; else C set and
; WDT/WDS the next block, Z set when the directory has ended.
dir_next:
        lda     ENTRY
        clc
        adc     #32
        sta     ENTRY
        bcc     @r
        ldy     #1
        lda     (WBP),y
        sta     WDS
        dey
        lda     (WBP),y
        sta     WDT
@r:     rts

; the bits of sectors 16-20 for tracks of 17, 18, 19 and 21 sectors
tailbits:
        .byte   $01, $03, $07, $00, $1F

; N0:name[,id]
format:
        jsr     after_colon
        sty     NAMEST
        lda     #','
        jsr     name_to
        lda     NAMELEN
        sec
        sbc     NAMEST
        beq     @bad
        cmp     #17
        bcs     @bad
        ldy     NAMELEN         ; the ID: given, or the disk's own
        cpy     CMDLEN
        bcs     @keep
        iny
        cpy     CMDLEN
        bcs     @bad
        lda     CMDBUF,y
        sta     WFT
        iny
        lda     #' '
        cpy     CMDLEN
        bcs     :+
        lda     CMDBUF,y
:       sta     WFS
        jsr     format_disk     ; every track written anew, 18 last
        lda     WFT             ; and the disk the BAM and 18/1 go to
        sta     DISKID          ; is the one with the new ID
        lda     WFS
        sta     DISKID + 1
        jmp     @build
@bad:   lda     #34
        jmp     set_status
@out:   rts
@keep:  jsr     bam_ready
        bcs     @out
        lda     BAMBUF + $A2
        sta     WFT
        lda     BAMBUF + $A3
        sta     WFS
@build: ldy     #0
        tya
:       sta     BAMBUF,y
        iny
        bne     :-
        lda     #18
        sta     BAMBUF
        lda     #1
        sta     BAMBUF + 1
        lda     #$41
        sta     BAMBUF + 2
        lda     #$80
        sta     BAMST
        jsr     validate_free
        ldy     #0
        ldx     NAMEST
@name:  lda     #$A0
        cpx     NAMELEN
        bcs     :+
        lda     CMDBUF,x
        inx
:       sta     BAMBUF + $90,y
        iny
        cpy     #27
        bne     @name
        lda     WFT
        sta     BAMBUF + $A2
        lda     WFS
        sta     BAMBUF + $A3
        lda     #'2'
        sta     BAMBUF + $A5
        lda     #'A'
        sta     BAMBUF + $A6
        lda     #18
        ldx     #0
        jsr     bam_alloc
        lda     #18
        ldx     #1
        jsr     bam_alloc
        jsr     clear_buf       ; an empty directory block
        ldy     #1
        lda     #$FF
        sta     (WBP),y
        lda     #18
        ldy     #1
        jsr     wr_blk
        beq     :+
        jmp     job_err
:       jsr     bam_flush
        bcc     :+
        rts
:
        lda     #0              ; the next read takes the disk's ID
        sta     DISKID
        sta     DISKID + 1
        jmp     set_status

; every block of tracks 1-35 free in BAMBUF
validate_free:
        lda     #1
        sta     BT
@trk:   jsr     sectors_in
        lda     BT
        asl
        asl
        tay
        lda     BN
        sta     BAMBUF,y
        lda     #$FF
        sta     BAMBUF + 1,y
        sta     BAMBUF + 2,y
        ldx     BN
        lda     tailbits - 17,x
        sta     BAMBUF + 3,y
        inc     BT
        lda     BT
        cmp     #36
        bcc     @trk
        rts

; C0:new=old[,old ...]: the files one after the other as a new file of
; the first one's type, written as a SAVE writes. 63 when the new name is
; taken, 62 when a file to copy is not there (or not closed), 64 for a
; relative file, 30 for a name that is not plain. A failure leaves the
; directory and the BAM as they were.
copy:   jsr     after_colon
        sty     NAMEST
        lda     #'='
        jsr     name_to
        cpy     CMDLEN
        bcs     @bad
        jsr     plain_name
        bcs     @bad
        lda     NAMEST          ; the new name, kept while the first old
        sta     WFT             ; one is looked for
        lda     NAMELEN
        sta     WFS
        jsr     dbp_take
        bcc     :+
        rts
:       ldy     WFS
        iny
        jsr     src_name
        bcs     @drop
        jsr     find_src
        bcs     @drop
        cpx     #4
        beq     @rel
        lda     WFS             ; where the old names start, kept
        pha
        lda     WFT
        sta     NAMEST
        lda     WFS
        sta     NAMELEN
        lda     #0
        sta     FMODE
        lda     DBP + 1         ; (wr_open's look at the directory moves DBP)
        pha
        txa
        jsr     wr_open
        pla
        sta     DBP + 1
        lda     #0
        sta     DBP
        pla
        bcs     @drop
        tay
        iny
@src:   jsr     src_name
        bcs     @fail
        lda     NAMELEN
        pha
        jsr     find_src
        bcs     @failp
        cpx     #4
        beq     @relp
        jsr     copy_chain
        pla
        tay
        lda     WSTATE
        and     #$40
        bne     @close
        iny
        cpy     CMDLEN
        bcc     @src
@close: jsr     wr_close
@drop:  jmp     dbp_drop
@bad:   lda     #30
        jmp     set_status
@rel:   lda     #64
        jsr     set_status
        jmp     @drop
@relp:  lda     #64
        jsr     set_status
@failp: pla
@fail:  lda     WSTATE          ; the new file taken back at the close
        ora     #$40
        sta     WSTATE
        bne     @close

; Y = the start of an old name in CMDBUF: NAMEST/NAMELEN (up to a comma).
; C set with 30 when it is not a plain name.
src_name:
        sty     NAMEST
        jsr     skip_drive
        sty     NAMEST
        lda     #','
        jsr     name_to
        jsr     plain_name
        bcc     @out
        lda     #30
        jsr     set_status
        sec
@out:   rts

; The closed file named CMDBUF[NAMEST, NAMELEN), looked for through DBP's
; buffer: C clear with A/Y its first block and X its type; C set with 62
; (or a read error) in the status.
find_src:
        lda     #18
        sta     DIRTRK
        lda     #1
        sta     DIRSEC
        lda     #19             ; a chain that loops ends all the same
        sta     GCNT
@blk:   dec     GCNT
        beq     @none
        lda     DIRTRK
        ldy     DIRSEC
        jsr     rd_dbp
        beq     :+
        jsr     job_err
        sec
        rts
:       lda     #2
        sta     ENTRY
@ent:   ldy     ENTRY
        lda     (DBP),y
        bpl     @skip
        and     #$07
        beq     @skip
        jsr     match
        bcs     @skip
        ldy     ENTRY
        lda     (DBP),y
        and     #$07
        tax
        iny
        lda     (DBP),y
        pha
        iny
        lda     (DBP),y
        tay
        pla
        clc
        rts
@skip:  lda     ENTRY
        clc
        adc     #32
        sta     ENTRY
        bcc     @ent
        ldy     #1
        lda     (DBP),y
        sta     DIRSEC
        dey
        lda     (DBP),y
        sta     DIRTRK
        bne     @blk
@none:  lda     #62
        jsr     set_status
        sec
        rts
