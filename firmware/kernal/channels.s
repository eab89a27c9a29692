; Channels and devices: the open-file table, OPEN, CLOSE, CHKIN, CHKOUT,
; CLRCHN, BASIN, BSOUT, GETIN, CLALL, LOAD and SAVE with their RAM
; vectors, and the small entries SETLFS, SETNAM, READST, SETMSG, SETTMO,
; MEMTOP, MEMBOT, IOBASE and PRIMM.
;
; Devices: 0 keyboard, 1 the datasette (tape.s, the work in the function
; ROM), 3 screen, 8 the parallel drive (drive.s). RS-232 (2) and the
; serial bus (4-7, 9-31) are not served: they answer "device not present"
; (error 5, ST bit 7). Errors return C set with the
; KERNAL error number in A.

        .include "kernal.inc"
        .macpack longbranch
        .import tp_load, tp_save, tp_open, tp_close, tp_get, tp_put

        .segment "CODE"

; C set, A = error number.
err_exit:
        sec
        rts
err_too_many:   lda #1
                sec
                rts
err_file_open:  lda #2
                sec
                rts
err_not_open:   lda #3
                sec
                rts
err_not_present:
                lda STATUS
                ora #$80
                sta STATUS
                lda #5
                sec
                rts
err_not_input:  lda #6
                sec
                rts
err_not_output: lda #7
                sec
                rts
err_illegal:    lda #9
                sec
                rts


; X = logical file: C clear and Y = its slot when open.
find_lfn:
        ldy     LDTND
@next:  dey
        bmi     @none
        txa
        cmp     LAT,y
        bne     @next
        clc
        rts
@none:  sec
        rts

; Y = slot: LA, FA, SA of that file.
use_slot:
        lda     LAT,y
        sta     LA
        lda     FAT,y
        sta     FA
        lda     SAT,y
        and     #$0F
        sta     SA
        rts

; OPEN (after SETLFS/SETNAM). ST starts afresh with every OPEN, CHKIN
; and CHKOUT: the end-of-file bit of a file read to its end would
; otherwise end the next file after one byte, and cc65's write(), which
; checks ST after every BSOUT, would fail on the screen.
open:   lda     #0
        sta     STATUS
        ldx     LA
        jsr     find_lfn
        jcc     err_file_open
        ldx     LDTND
        cpx     #10
        jcs     err_too_many
        lda     FA
        beq     @add            ; keyboard
        cmp     #3
        beq     @add            ; screen
        cmp     #1
        bne     :+
        jsr     tp_open
        bcc     @add
        rts
:       cmp     #8
        jne     err_not_present
        jsr     drv_open
        bcc     @add
        rts
@add:   ldx     LDTND
        inc     LDTND
        lda     LA
        sta     LAT,x
        lda     FA
        sta     FAT,x
        lda     SA
        ora     #$60
        sta     SAT,x
        clc
        rts

; CLOSE: A = logical file. A file that is not open is no error.
close:  tax
        jsr     find_lfn
        bcs     @done
        tya
        pha
        jsr     use_slot
        lda     FA
        cmp     #1
        bne     :+
        jsr     tp_close
:       cmp     #8
        bne     @remove
        jsr     drv_close
@remove:
        pla
        tay
        dec     LDTND           ; the last entry takes the freed slot
        ldx     LDTND
        lda     LAT,x
        sta     LAT,y
        lda     FAT,x
        sta     FAT,y
        lda     SAT,x
        sta     SAT,y
@done:  clc
        rts

; CHKIN: X = logical file becomes the input channel.
chkin:  lda     #0
        sta     STATUS
        jsr     find_lfn
        jcs     err_not_open
        jsr     use_slot
        lda     FA
        beq     @set
        cmp     #3
        beq     @set
        cmp     #1
        bne     :+
        lda     SA              ; a tape file opened for writing
        jne     err_not_input
        lda     #1
        bne     @set
:       cmp     #8
        jne     err_not_present
        jsr     drv_chkin
        bcs     @out
        lda     #8
@set:   sta     DFLTN
        clc
@out:   rts

; CHKOUT: X = logical file becomes the output channel.
chkout: lda     #0
        sta     STATUS
        jsr     find_lfn
        jcs     err_not_open
        jsr     use_slot
        lda     FA
        jeq     err_not_output
        cmp     #3
        beq     @set
        cmp     #1
        bne     :+
        lda     SA              ; a tape file opened for reading
        jeq     err_not_output
        lda     #1
        bne     @set
:       cmp     #8
        jne     err_not_present
        jsr     drv_chkout
        bcs     @out
        lda     #8
@set:   sta     DFLTO
        clc
@out:   rts

; CLRCHN: keyboard in, screen out. The drive keeps its open file's state
; (it has no channels to switch), so there is nothing to tell it.
clrchn: jsr     drv_clrchn
        lda     #0
        sta     DFLTN
        lda     #3
        sta     DFLTO
        rts

; CLALL: every file closed, then CLRCHN.
clall:  jsr     drv_close_all
        lda     #0
        sta     LDTND
        jmp     clrchn

; BASIN: a byte from the input channel. Keeps X and Y.
basin:  stx     XSAV
        tya
        pha
        lda     DFLTN
        beq     @screen
        cmp     #3
        beq     @screen
        cmp     #1
        bne     :+
        jsr     tp_get
        jmp     @out
:       cmp     #8
        bne     @none
        jsr     drv_getbyte
        jmp     @out
@screen:
        jsr     scr_in
        jmp     @out
@none:  lda     #$0D
        clc
@out:   tax
        pla
        tay
        txa
        ldx     XSAV
        clc
        rts

; GETIN: keyboard queue, or a byte from the input channel.
getin:  lda     DFLTN
        bne     basin
        jmp     kbd_get

; BSOUT: A to the output channel. Keeps A, X and Y.
bsout:  pha
        lda     DFLTO
        cmp     #3
        beq     @screen
        cmp     #1
        bne     :+
        pla
        jmp     tp_put
:       cmp     #8
        bne     @none
        pla
        jmp     drv_putbyte
@screen:
        pla
        jmp     scr_out
@none:  pla
        clc
        rts

; LOAD ($FFD5): A = 0 load, else verify; X/Y relocation address.
load:   stx     MEMUSS
        sty     MEMUSS+1
        jmp     (ILOAD)
load_body:
        sta     VERFCK
        lda     #0
        sta     STATUS
        lda     FA
        cmp     #8
        beq     @drive
        cmp     #1
        jeq     tp_load
        cmp     #4
        jcc     err_illegal
        jmp     err_not_present
@drive: jmp     drv_load

; SAVE ($FFD8): A = zero-page address of the start, X/Y = end + 1.
save:   stx     EAL
        sty     EAL+1
        tax
        lda     $00,x
        sta     STAL
        lda     $01,x
        sta     STAL+1
        jmp     (ISAVE)
save_body:
        lda     #0
        sta     STATUS
        lda     FA
        cmp     #8
        beq     @drive
        cmp     #1
        jeq     tp_save
        cmp     #4
        jcc     err_illegal
        jmp     err_not_present
@drive: jmp     drv_save

; SETLFS: A logical file, X device, Y secondary address.
setlfs: sta     LA
        stx     FA
        sty     SA
        rts

; SETNAM: A length, X/Y address.
setnam: sta     FNLEN
        stx     FNADR
        sty     FNADR+1
        rts

readst: lda     STATUS
        rts

setmsg: sta     MSGFLG
        rts

settmo: sta     TIMOUT
        rts

; MEMTOP / MEMBOT: C set reads X/Y, C clear sets them.
memtop: bcc     @set
        ldx     MSIZ
        ldy     MSIZ+1
        rts
@set:   stx     MSIZ
        sty     MSIZ+1
        rts
membot: bcc     @set
        ldx     MEMSTR
        ldy     MEMSTR+1
        rts
@set:   stx     MEMSTR
        sty     MEMSTR+1
        rts

iobase: ldx     #$00
        ldy     #$FD
        rts

; PRIMM ($FF4F): prints the zero-terminated text that follows the JSR
; through BSOUT and returns behind it. Keeps A, X and Y.
primm:  pha
        txa
        pha
        tya
        pha
        tsx
        lda     STACK+4,x
        sta     IMPARM
        lda     STACK+5,x
        sta     IMPARM+1
@next:  inc     IMPARM
        bne     @get
        inc     IMPARM+1
@get:   ldy     #0
        lda     (IMPARM),y
        beq     @end
        jsr     $FFD2
        jmp     @next
@end:   tsx
        lda     IMPARM
        sta     STACK+4,x
        lda     IMPARM+1
        sta     STACK+5,x
        pla
        tay
        pla
        tax
        pla
        rts
