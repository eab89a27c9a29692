; Files: OPEN of a name for reading (what LOAD does) and the bytes of the
; open file for the talker. One file is open at a time, read through job
; buffer 3. Not yet: the "$" listing, writing (SAVE), relative files.

        .include "dos.inc"

        .export open_file, file_byte, read_block, job_error
        .import do_job, set_status, open_dir, dir_byte

        .segment "CODE3"

; CMDBUF holds the name: [drive:]name[,type[,mode]], with * and ?.
open_file:
        lda     #0
        sta     FSTATE
        ldy     #0              ; a drive number before ':' is skipped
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
        cpy     NAMEST
        beq     @notfound
        ldx     NAMEST          ; "$": the listing
        lda     CMDBUF,x
        cmp     #'$'
        bne     :+
        jmp     open_dir
:
        lda     #18             ; the directory: track 18 from sector 1
        sta     DIRTRK
        lda     #1
        sta     DIRSEC
@block: lda     DIRTRK
        sta     FTRK
        lda     DIRSEC
        sta     FSEC
        jsr     read_block
        cmp     #J_OK
        bne     @error
        lda     #2
        sta     ENTRY
@entry: ldx     ENTRY
        lda     FILEBUF,x       ; closed files only (and not DEL)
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
        lda     FILEBUF + 1
        sta     DIRSEC
        lda     FILEBUF
        sta     DIRTRK
        bne     @block
@notfound:
        lda     #62
        jmp     set_status
@found: ldx     ENTRY
        lda     FILEBUF + 1,x
        sta     FTRK
        lda     FILEBUF + 2,x
        sta     FSEC
        jsr     read_block
        cmp     #J_OK
        bne     @error
        lda     #1
        sta     FSTATE
        lda     #0
        jmp     set_status
@error: jmp     job_error

; A job result other than OK as the status line (20 + result - 2).
job_error:
        clc
        adc     #18
        ldx     FTRK
        stx     ERRTRK
        ldx     FSEC
        stx     ERRSEC
        jmp     set_status

; Does the pattern CMDBUF[NAMEST, NAMELEN) name the entry at ENTRY? C
; clear if so.
match:  ldx     NAMEST
        lda     ENTRY
        clc
        adc     #3
        tay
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
        cmp     FILEBUF,y
        bne     @no
        beq     @adv
@any:   lda     FILEBUF,y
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
        lda     FILEBUF,y
        cmp     #$A0
        beq     @yes
@no:    sec
        rts
@yes:   clc
        rts

; FTRK/FSEC into FILEBUF; the link becomes FTRK/FSEC, FPOS/FEND the data
; bytes of the block. A = the job result.
read_block:
        lda     FTRK
        sta     JOBTS + 2 * FILEJOB
        lda     FSEC
        sta     JOBTS + 2 * FILEJOB + 1
        lda     #$80
        sta     JOBS + FILEJOB
        ldx     #FILEJOB
        jsr     do_job
        cmp     #J_OK
        bne     @out
        ldx     #2
        stx     FPOS
        ldx     #$FF
        ldy     FILEBUF
        sty     FTRK
        bne     :+
        ldx     FILEBUF + 1     ; the last block: the index of its last byte
:       stx     FEND
        ldx     FILEBUF + 1
        stx     FSEC
@out:   rts

; The next byte of the open file; EOI on the last.
file_byte:
        lda     FSTATE
        cmp     #1
        beq     @file
        cmp     #2
        bne     :+
        jmp     dir_byte
:       sec
        rts
@file:  ldy     FPOS
        lda     FILEBUF,y
        cpy     FEND
        bcs     @end
        inc     FPOS
        clc
        rts
@end:   pha
        lda     FTRK
        beq     @last
        jsr     read_block
        cmp     #J_OK
        beq     @more
        jsr     job_error
@last:  lda     #$80
        sta     EOI
        lda     #0
        sta     FSTATE
@more:  pla
        clc
        rts
