; Files: OPEN of a name on a channel. A read gets a buffer of its own
; (70 NO CHANNEL when none is left), so several files are open at once,
; each with its own block and position; "$" is the listing, "#" / "#n" a
; buffer for the block commands; a write goes to the writer (wr_open).
; Relative files are not there: a REL file gives 64.

        .include "dos.inc"

        .export open_file, match, find_entry
        .import do_job, set_status, open_dir, open_direct
        .import chan_close, buf_alloc, buf_ptr, blk_read, file_block, job_fail
        .import no_channel, wr_open

        .segment "CODE4"

; CMDBUF holds the name: [@][drive:]name[,type[,mode]], with * and ?.
open_file:
        ldx     SECADR          ; a new OPEN on an open channel closes it
        jsr     chan_close
        lda     CMDLEN
        beq     @notfound
        lda     CMDBUF
        cmp     #'$'
        bne     :+
        jmp     open_dir
:       cmp     #'#'
        bne     :+
        jmp     open_direct
:       jsr     parse_name
        lda     SECADR          ; a write: secondary address 1, ,W / ,A, or @
        cmp     #1              ; (but for a LOAD, secondary address 0)
        beq     @write
        lda     FMODE
        cmp     #'W'
        beq     @write
        cmp     #'A'
        beq     @write
        lda     SECADR
        beq     @read
        lda     CMDBUF
        cmp     #'@'
        bne     @read
@write: lda     FTYPE           ; SEQ unless named, PRG for a SAVE
        bne     :+
        lda     #1
        ldx     SECADR
        cpx     #1
        bne     :+
        lda     #2
:       jsr     wr_open
        bcs     @out
        ldx     SECADR
        lda     #CH_WRITE
        sta     CHSA,x
@out:   rts
@notfound:
        lda     #62
        jmp     set_status
@read:  lda     NAMELEN
        cmp     NAMEST
        beq     @notfound
        lda     #0              ; the disk's ID becomes the one expected: the
        sta     DISKID          ; first header read takes it
        sta     DISKID + 1
        jsr     buf_alloc
        bcc     :+
        jmp     no_channel
:       jsr     find_entry
        cmp     #J_OK
        beq     @found
        cmp     #$FF
        beq     @free62
        jsr     job_fail
        jmp     @free
@free62:
        jsr     @free
        jmp     @notfound
@found: ldy     ENTRY           ; the type asked for, if any; no REL
        lda     (DBP),y
        and     #$07
        cmp     #4
        beq     @mismatch
        ldx     FTYPE
        beq     @typeok
        cpx     #4
        beq     @mismatch
        cmp     FTYPE
        bne     @mismatch
@typeok:
        ldx     CHCUR
        iny
        lda     (DBP),y
        sta     BTRK,x
        iny
        lda     (DBP),y
        sta     BSEC,x
        jsr     file_block
        cmp     #J_OK
        beq     :+
        jsr     job_fail
        jmp     @free
:       lda     #K_FILE
        sta     BKIND,x
        txa
        ldx     SECADR
        clc
        adc     #1
        sta     CHSA,x
        lda     #0
        jmp     set_status
@mismatch:
        jsr     @free
        lda     #64
        jmp     set_status
@free:  ldx     CHCUR
        lda     #K_FREE
        sta     BKIND,x
        rts

; NAMEST/NAMELEN: the name after a drive's ':' (and after a leading @),
; up to its first comma; FTYPE and FMODE from ",type,mode".
parse_name:
        lda     #0
        sta     FTYPE
        sta     FMODE
        ldy     #0
@colon: cpy     CMDLEN
        beq     @nocol
        lda     CMDBUF,y
        iny
        cmp     #':'
        bne     @colon
        .byte   $2C
@nocol: ldy     #0
        sty     NAMEST
@end:   cpy     CMDLEN          ; the name ends at a comma
        beq     @ended
        lda     CMDBUF,y
        cmp     #','
        beq     @ended
        iny
        bne     @end
@ended: sty     NAMELEN
        jsr     @letter         ; ,S ,P ,U / ,L
        beq     @out
        ldx     #3
:       cmp     typelet - 1,x
        beq     :+
        dex
        bne     :-
        cmp     #'L'
        bne     @mode
        ldx     #4
:       stx     FTYPE
        jsr     @letter
        beq     @out
@mode:  sta     FMODE           ; ,R ,W ,A ,M
@out:   rts
; the letter after the next comma in A (Z set when there is none)
@letter:
        cpy     CMDLEN
        bcs     @none
        lda     CMDBUF,y
        iny
        cmp     #','
        bne     @letter
        cpy     CMDLEN
        bcs     @none
        lda     CMDBUF,y
        iny
        rts
@none:  lda     #0
        rts

typelet:
        .byte   "SPU"

; The directory entry whose name CMDBUF[NAMEST, NAMELEN) matches (closed
; files only, not DEL), read into buffer X: DBP points at the block,
; ENTRY at the entry. A = J_OK, $FF when there is none, else the job's
; result. X kept.
find_entry:
        jsr     buf_ptr
        lda     BP
        sta     DBP
        lda     BP + 1
        sta     DBP + 1
        lda     #18             ; the directory: track 18 from sector 1
        sta     DIRTRK
        lda     #1
        sta     DIRSEC
        lda     #19             ; a chain that loops ends all the same
        sta     CTMP + 1
@block: lda     DIRTRK
        ldy     DIRSEC
        jsr     blk_read
        cmp     #J_OK
        bne     @out
        lda     #2
        sta     ENTRY
@entry: ldy     ENTRY
        lda     (DBP),y         ; closed files only (and not DEL)
        bpl     @skip
        and     #$07
        beq     @skip
        jsr     match
        bcc     @found
@skip:  lda     ENTRY
        clc
        adc     #32
        sta     ENTRY
        bcc     @entry
        ldy     #1
        lda     (DBP),y
        sta     DIRSEC
        dey
        lda     (DBP),y
        sta     DIRTRK
        beq     @none
        dec     CTMP + 1
        bne     @block
@none:  lda     #$FF
        .byte   $2C
@found: lda     #J_OK
        ldx     CHCUR
@out:   rts

; Does the pattern CMDBUF[NAMEST, NAMELEN) name the entry at ENTRY of the
; block at DBP? C clear if so.
match:  ldx     NAMEST
        lda     #16
        sta     TMP
@next:  cpx     NAMELEN
        beq     @patend
        lda     CMDBUF,x
        cmp     #'*'
        beq     @yes
        ldy     TMP             ; (the name's 16 characters are used up)
        beq     @no
        lda     ENTRY
        clc
        adc     #3 + 16
        sec
        sbc     TMP
        tay
        lda     CMDBUF,x
        cmp     #'?'
        beq     @any
        cmp     (DBP),y
        bne     @no
        beq     @adv
@any:   lda     (DBP),y
        cmp     #$A0
        beq     @no
@adv:   inx
        dec     TMP
        jmp     @next
@patend:
        lda     TMP             ; the name must end here too
        beq     @yes
        lda     ENTRY
        clc
        adc     #3 + 16
        sec
        sbc     TMP
        tay
        lda     (DBP),y
        cmp     #$A0
        beq     @yes
@no:    sec
        rts
@yes:   clc
        rts
