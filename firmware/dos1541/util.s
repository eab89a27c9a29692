; "&name": the utility loader. The file holds blocks of: address low,
; high, a count n (0 = 256), n bytes, and a checksum, the sum with
; end-around carry of all the block's bytes before it. Every block is
; stored at its address; then the code at the first block's address runs
; (with interrupts on, as U3 does). 39 when there is no such file, 50 on
; a wrong checksum, 51 when the file ends inside a block.

        .include "dos.inc"

        .export utility
        .import set_status, buf_alloc, buf_ptr, find_entry, file_block, file_next
        .import job_fail, no_channel

; the run address is kept where an OPEN keeps its type and mode
URUN    = FTYPE
USUM    = PARMS + 1     ; the block's sum (CSUM is the sector reader's)

        .segment "CODE4"

utility:
        ldy     #1              ; the name after '&' and a drive's ':'
        sty     NAMEST
:       cpy     CMDLEN
        bcs     :+
        lda     CMDBUF,y
        iny
        cmp     #':'
        bne     :-
        sty     NAMEST
:       ldy     CMDLEN          ; (without the CR of PRINT#)
        lda     CMDBUF - 1,y
        cmp     #$0D
        bne     :+
        dey
:       sty     NAMELEN
        jsr     buf_alloc
        bcc     :+
        jmp     no_channel
:       jsr     find_entry
        cmp     #J_OK
        beq     @found
        cmp     #$FF
        bne     :+
        lda     #39
        jsr     set_status
        jmp     @free
:       jsr     job_fail
        jmp     @free
@found: ldy     ENTRY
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
        lda     #0
        sta     URUN + 1
        jsr     set_status      ; (a read error on the way shows in it)
@block: jsr     ubyte           ; the block's address, or the end
        bcs     @run
        sta     LNP
        lda     #0
        sta     USUM
        lda     LNP
        jsr     @sum
        jsr     ubyte
        bcs     @short
        sta     LNP + 1
        jsr     @sum
        lda     URUN + 1        ; the first block's address runs at the end
        bne     :+
        lda     LNP
        sta     URUN
        lda     LNP + 1
        sta     URUN + 1
:       jsr     ubyte
        bcs     @short
        sta     PARMS
        jsr     @sum
@data:  jsr     ubyte
        bcs     @short
        ldy     #0
        sta     (LNP),y
        jsr     @sum
        inc     LNP
        bne     :+
        inc     LNP + 1
:       dec     PARMS
        bne     @data
        jsr     ubyte
        bcs     @short
        cmp     USUM
        beq     @block
        lda     #50
        .byte   $2C
@short: lda     #51
        jsr     set_status
@free:  ldx     CHCUR
        lda     #K_FREE
        sta     BKIND,x
        rts
@run:   ldx     CHCUR
        lda     #K_FREE
        sta     BKIND,x
        lda     ERRNO
        bne     @out
        lda     URUN + 1
        beq     @out            ; (an empty file runs nothing)
        lda     URUN            ; the address - 1 on the stack, for RTS
        sec
        sbc     #1
        tax
        lda     URUN + 1
        sbc     #0
        pha
        txa
        pha
        cli
@out:   rts
@sum:   clc                     ; A into USUM with end-around carry
        adc     USUM
        adc     #0
        sta     USUM
        rts

; The next byte of the file: A, C set when there is none.
ubyte:  ldx     CHCUR
        lda     BKIND,x
        bmi     @end
        jsr     buf_ptr
        ldy     BPOS,x
        lda     (BP),y
        pha
        jsr     file_next
        pla
        clc
        rts
@end:   sec
        rts
