; The "$" listing: the directory as a BASIC program (load address $0401),
; made a few lines at a time into DIRBUF as the talker takes it: the
; header line (disk name, ID, DOS type), a line per file (blocks, name,
; type, * for an unclosed file, < for a locked one) and BLOCKS FREE.

        .include "dos.inc"

        .export open_dir, dir_byte
        .import read_block, job_error, set_status

        .segment "CODE3"

; The BAM first: the header line and the free blocks.
open_dir:
        lda     #18
        sta     FTRK
        lda     #0
        sta     FSEC
        jsr     read_block
        cmp     #J_OK
        beq     :+
        jmp     job_error
:       lda     #0
        sta     DLEN
        sta     BFREE
        sta     BFREE + 1
        ldx     #4              ; free counts: 4 bytes a track, track 18 left out
@free:  cpx     #4 + 4 * 17
        beq     @skip
        lda     FILEBUF,x
        clc
        adc     BFREE
        sta     BFREE
        bcc     @skip
        inc     BFREE + 1
@skip:  inx
        inx
        inx
        inx
        cpx     #4 + 4 * 35
        bne     @free
        lda     #$01            ; load address $0401
        jsr     put
        lda     #$04
        jsr     put
        jsr     link
        lda     #0
        jsr     put
        jsr     put
        lda     #$12            ; RVS on
        jsr     put
        lda     #'"'
        jsr     put
        ldx     #$90
:       lda     FILEBUF,x
        jsr     put
        inx
        cpx     #$A0
        bne     :-
        lda     #'"'
        jsr     put
        ; " ID DOS-type", the BAM's $A2-$A6 with its $A0 padding as
        ; spaces: outside the quotes BASIC would list $A0 as a keyword
        lda     #' '
        jsr     put
        ldx     #$A2
:       lda     FILEBUF,x
        cmp     #$A0
        bne     :+
        lda     #' '
:       jsr     put
        inx
        cpx     #$A7
        bne     :--
        lda     #0
        jsr     put
        lda     FILEBUF         ; the directory's first block
        sta     DIRTRK
        lda     FILEBUF + 1
        sta     DIRSEC
        lda     #1
        sta     DPHASE
        lda     #0
        sta     DPOS
        lda     #2
        sta     DENT
        lda     #0
        sta     FSEC            ; (the next fill reads DIRTRK/DIRSEC)
        lda     #2
        sta     FSTATE
        lda     #0
        jmp     set_status

put:    ldy     DLEN
        sta     DIRBUF,y
        inc     DLEN
        rts

link:   lda     #$01            ; any link: BASIC links the lines again
        jsr     put
        jmp     put

; The next byte of the listing; EOI on the last.
dir_byte:
        ldy     DPOS
        lda     DIRBUF,y
        pha
        iny
        sty     DPOS
        cpy     DLEN
        bcc     @out
        jsr     fill
        lda     DLEN
        bne     @out
        lda     #$80            ; nothing more: that was the last
        sta     EOI
        lda     #0
        sta     FSTATE
@out:   pla
        clc
        rts

; DIRBUF with the next lines: up to four entries, or the last line.
fill:   lda     #0
        sta     DLEN
        sta     DPOS
        lda     DPHASE
        cmp     #1
        beq     @ents
        cmp     #2
        beq     @foot
        rts
@ents:  lda     DENT
        cmp     #2
        bne     @have           ; the block is still in FILEBUF
        lda     DIRTRK
        beq     @last
        sta     FTRK
        lda     DIRSEC
        sta     FSEC
        jsr     read_block
        cmp     #J_OK
        bne     @last
        lda     FILEBUF
        sta     DIRTRK
        lda     FILEBUF + 1
        sta     DIRSEC
@have:  lda     #4
        sta     TRIES
@ent:   ldx     DENT
        lda     FILEBUF,x
        beq     @next           ; an empty entry
        jsr     entry
@next:  lda     DENT
        clc
        adc     #32
        sta     DENT
        bcc     :+
        lda     #2              ; the block is done
        sta     DENT
        lda     DLEN
        beq     @ents           ; nothing from it: on to the next
        rts
:       dec     TRIES
        bne     @ent
        lda     DLEN
        beq     @ents
        rts
@last:  lda     #2
        sta     DPHASE
@foot:  jsr     link
        lda     BFREE
        jsr     put
        lda     BFREE + 1
        jsr     put
        ldx     #0
:       lda     freetxt,x
        jsr     put
        inx
        cpx     #freeend - freetxt
        bne     :-
        lda     #3
        sta     DPHASE
        rts

; The line of the entry at DENT (X).
entry:  jsr     link
        lda     FILEBUF + $1C,x
        jsr     put
        lda     FILEBUF + $1D,x
        jsr     put
        ; blocks under 10 take three spaces, under 100 two, else one
        lda     FILEBUF + $1D,x
        bne     @one
        lda     FILEBUF + $1C,x
        cmp     #100
        bcs     @one
        cmp     #10
        bcs     @two
        lda     #' '
        jsr     put
@two:   lda     #' '
        jsr     put
@one:   lda     #' '
        jsr     put
        lda     #'"'
        jsr     put
        lda     #16
        sta     TMP
        ldx     DENT
@name:  lda     FILEBUF + 3,x
        cmp     #$A0
        beq     @quote
        jsr     put
        inx
        dec     TMP
        bne     @name
@quote: lda     #'"'
        jsr     put
:       lda     TMP             ; padded to 16 characters
        beq     :+
        lda     #' '
        jsr     put
        dec     TMP
        jmp     :-
:       ldx     DENT
        lda     FILEBUF,x
        bmi     :+
        lda     #'*'            ; not closed
        .byte   $2C
:       lda     #' '
        jsr     put
        ldx     DENT
        lda     FILEBUF,x
        and     #$07
        cmp     #5
        bcc     :+
        lda     #5              ; unknown kinds show as ???
:       sta     TMP
        asl
        adc     TMP             ; x 3
        tay
        ldx     #3
:       lda     types,y
        sty     TMP2
        jsr     put
        ldy     TMP2
        iny
        dex
        bne     :-
        ldx     DENT
        lda     FILEBUF,x
        and     #$40
        beq     :+
        lda     #'<'
        jsr     put
:       lda     #0
        jmp     put

types:  .byte   "DELSEQPRGUSRREL???"
freetxt:
        .byte   "BLOCKS FREE.", 0, 0, 0
freeend:
