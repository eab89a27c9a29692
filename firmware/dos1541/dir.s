; The "$" listing: the directory as a BASIC program (load address $0401),
; on any channel. It takes two buffers: one for the lines, made a few at
; a time as the talker takes them, one for the directory block being
; read. "$[d][:]pattern[=T]" lists the entries whose names match (* and
; ?) and, with "=T", only those of type T (D S P U R); "$0" and "$" list
; all. Lines as the high-level drive makes them: the header (disk name,
; ID, DOS type), a line per file (blocks, name, * for an unclosed file,
; type, < for a locked one), BLOCKS FREE. One listing is open at a time.

        .include "dos.inc"

        .export open_dir, list_peek, list_next
        .import blk_read, job_fail, set_status, buf_alloc, no_channel, match
        .import bam_flush

        .segment "CODE4"

open_dir:
        ldx     #4              ; one listing at a time
:       lda     BKIND,x
        and     #$7F
        cmp     #K_LIST
        beq     @busy
        dex
        bpl     :-
        jsr     buf_alloc
        bcs     @busy
        lda     #K_LIST
        sta     BKIND,x
        stx     LSTLN
        jsr     buf_alloc
        bcc     :+
        ldx     LSTLN
        lda     #K_FREE
        sta     BKIND,x
@busy:  jmp     no_channel
:       lda     #K_DIRBLK
        sta     BKIND,x
        stx     LSTBLK
        jsr     list_ptrs
        ; the pattern after "$", a drive digit and ':', kept in the line
        ; buffer: its length at LSTPAT, the type letter (or 0) after it
        ldy     #LSTPAT + 1
        lda     #0
        sta     (LNP),y
        ldx     #1
        cpx     CMDLEN
        bcs     @cpend0
        lda     CMDBUF,x
        cmp     #'0'
        bcc     :+
        cmp     #'9' + 1
        bcs     :+
        inx
:       cpx     CMDLEN
        bcs     @cpend0
        lda     CMDBUF,x
        cmp     #':'
        bne     @cpend0
        inx
@cpend0:
        ldy     #LSTPAT + 2
@cp:    cpx     CMDLEN
        bcs     @cpend
        lda     CMDBUF,x
        inx
        cmp     #'='
        beq     @eq
        cpy     #LSTPAT + 2 + 16 ; (what is longer than a name is cut)
        bcs     @cp
        sta     (LNP),y
        iny
        bne     @cp
@eq:    cpx     CMDLEN
        bcs     @cpend
        sty     TMP
        lda     CMDBUF,x
        ldy     #LSTPAT + 1
        sta     (LNP),y
        ldy     TMP
@cpend: tya
        sec
        sbc     #LSTPAT + 2
        bne     :+
        lda     #'*'            ; no pattern: every name
        sta     (LNP),y
        lda     #1
:       ldy     #LSTPAT
        sta     (LNP),y
        ; the BAM, as the writer has it: the header line and the free blocks
        jsr     bam_flush
        ldx     LSTBLK
        lda     #18
        ldy     #0
        jsr     blk_read
        cmp     #J_OK
        beq     :+
        jsr     job_fail
        ldx     LSTLN
        lda     #K_FREE
        sta     BKIND,x
        ldx     LSTBLK
        sta     BKIND,x
        rts
:       lda     #0
        sta     DLEN
        sta     BFREE
        sta     BFREE + 1
        ldy     #4              ; free counts: 4 bytes a track, track 18 left out
@free:  cpy     #4 + 4 * 17
        beq     @skip
        lda     (DBP),y
        clc
        adc     BFREE
        sta     BFREE
        bcc     @skip
        inc     BFREE + 1
@skip:  iny
        iny
        iny
        iny
        cpy     #4 + 4 * 35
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
        lda     #$90
        sta     TMP2
:       ldy     TMP2
        lda     (DBP),y
        jsr     put
        inc     TMP2
        lda     TMP2
        cmp     #$A0
        bne     :-
        lda     #'"'
        jsr     put
        ; " ID DOS-type", the BAM's $A2-$A6 with its $A0 padding as
        ; spaces: outside the quotes BASIC would list $A0 as a keyword
        lda     #' '
        jsr     put
        lda     #$A2
        sta     TMP2
:       ldy     TMP2
        lda     (DBP),y
        jsr     shown
        jsr     put
        inc     TMP2
        lda     TMP2
        cmp     #$A7
        bne     :-
        lda     #0
        jsr     put
        ldy     #0              ; the directory's first block
        lda     (DBP),y
        sta     DIRTRK
        iny
        lda     (DBP),y
        sta     DIRSEC
        lda     #18             ; (track 18 has no room for more: a chain
        sta     DBLKS           ; that loops ends the listing all the same)
        lda     #1
        sta     DPHASE
        lda     #0
        sta     DPOS
        lda     #2
        sta     DENT
        lda     LSTLN
        ldx     SECADR
        clc
        adc     #1
        sta     CHSA,x
        lda     #0
        jmp     set_status

; LNP and DBP at the listing's two buffers.
list_ptrs:
        lda     LSTLN
        clc
        adc     #$03
        sta     LNP + 1
        lda     LSTBLK
        clc
        adc     #$03
        sta     DBP + 1
        lda     #0
        sta     LNP
        sta     DBP
        rts

put:    ldy     DLEN
        sta     (LNP),y
        inc     DLEN
        rts

link:   lda     #$01            ; any link: BASIC links the lines again
        jsr     put
        jmp     put

shown:  cmp     #$A0
        bne     :+
        lda     #' '
:       rts

; The next byte of the listing (BP at its line buffer); EOI on the last.
list_peek:
        lda     DPHASE
        cmp     #3
        bne     @mid
        ldy     DPOS
        iny
        cpy     DLEN
        bne     @mid
        lda     #$80
        sta     EOI
@mid:   ldy     DPOS
        lda     (BP),y
        clc
        rts

; That byte was taken (X = the line buffer).
list_next:
        inc     DPOS
        lda     DPOS
        cmp     DLEN
        bcc     @out
        lda     DPHASE
        cmp     #3
        bne     :+
        lda     BKIND,x
        ora     #K_END
        sta     BKIND,x
@out:   rts
:       jsr     list_ptrs
        ; the pattern back where match looks for it
        ldy     #LSTPAT
        lda     (LNP),y
        sta     NAMELEN
        ldx     #0
        stx     NAMEST
:       cpx     NAMELEN
        beq     fill
        txa
        clc
        adc     #LSTPAT + 2
        tay
        lda     (LNP),y
        sta     CMDBUF,x
        inx
        bne     :-

; The line buffer with the next lines: up to four entries, or the last line.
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
        bne     @have           ; the block is still in its buffer
        lda     DBLKS
        beq     @last
        dec     DBLKS
        lda     DIRTRK
        beq     @last
        ldy     DIRSEC
        ldx     LSTBLK
        jsr     blk_read
        cmp     #J_OK
        bne     @last
        ldy     #0
        lda     (DBP),y
        sta     DIRTRK
        iny
        lda     (DBP),y
        sta     DIRSEC
@have:  lda     #4
        sta     TRIES
@ent:   ldy     DENT
        lda     (DBP),y
        beq     @next           ; an empty entry
        jsr     wanted
        bcs     @next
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

; Is the entry at DENT one the pattern and the type letter name? C clear
; if so.
wanted: ldy     #LSTPAT + 1
        lda     (LNP),y
        beq     @pat
        sta     TMP2
        ldy     DENT
        lda     (DBP),y
        and     #$07
        cmp     #5
        bcs     @no
        tax
        lda     letters,x
        cmp     TMP2
        bne     @no
@pat:   lda     DENT
        sta     ENTRY
        jmp     match
@no:    sec
        rts

; A = an offset into the entry at DENT: A = that byte of it.
field:  clc
        adc     DENT
        tay
        lda     (DBP),y
        rts

; The line of the entry at DENT.
entry:  jsr     link
        lda     #$1C
        jsr     field
        sta     CTMP
        jsr     put
        lda     #$1D
        jsr     field
        sta     CTMP + 1
        jsr     put
        jsr     bclass          ; 3, 2, 1 or no spaces before the name
        stx     TMP
        lda     #3
        sec
        sbc     TMP
        jsr     spaces
        lda     #'"'
        jsr     put
        lda     #16
        sta     TMP
        lda     #3
        clc
        adc     DENT
        sta     TMP2
@name:  ldy     TMP2
        lda     (DBP),y
        cmp     #$A0
        beq     @quote
        jsr     put
        inc     TMP2
        dec     TMP
        bne     @name
@quote: lda     #'"'
        jsr     put
        lda     TMP             ; what follows the name's first $A0, and a space
        beq     @flag
        dec     TMP
@tail:  lda     TMP
        beq     @sp
        inc     TMP2
        ldy     TMP2
        lda     (DBP),y
        jsr     shown
        jsr     put
        dec     TMP
        jmp     @tail
@sp:    lda     #' '
        jsr     put
@flag:  lda     #0
        jsr     field
        bmi     :+
        lda     #'*'            ; not closed
        .byte   $2C
:       lda     #' '
        jsr     put
        lda     #0
        jsr     field
        and     #$07
        cmp     #5
        bcc     :+
        lda     #5              ; unknown kinds show as ???
:       sta     TMP
        asl
        adc     TMP             ; x 3
        sta     TMP2
        lda     #3
        sta     TMP
:       ldx     TMP2
        lda     types,x
        jsr     put
        inc     TMP2
        dec     TMP
        bne     :-
        lda     #0
        jsr     field
        and     #$40
        beq     :+
        lda     #'<'
        .byte   $2C
:       lda     #' '
        jsr     put
        jsr     bclass          ; and 1 to 4 spaces after it
        inx
        txa
        jsr     spaces
        lda     #0
        jmp     put

; A spaces.
spaces: tax
        beq     @out
:       lda     #' '
        jsr     put
        dex
        bne     :-
@out:   rts

; X = 0, 1, 2 or 3 for CTMP (the blocks) under 10, 100, 1000 or more.
bclass: ldx     #3
        lda     CTMP + 1
        cmp     #>1000
        bcc     @small
        bne     @out
        lda     CTMP
        cmp     #<1000
        bcs     @out
@small: dex
        lda     CTMP + 1
        bne     @out
        lda     CTMP
        cmp     #100
        bcs     @out
        dex
        cmp     #10
        bcs     @out
        dex
@out:   rts

letters:
        .byte   "DSPUR"
types:  .byte   "DELSEQPRGUSRREL???"
freetxt:
        .byte   "BLOCKS FREE.", "             ", 0, 0, 0
freeend:
