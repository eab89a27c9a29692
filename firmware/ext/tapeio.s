; Device 1, the datasette: LOAD, VERIFY and SAVE of programs and the
; tape's sequential files, entered from the KERNAL through its far call
; (the table at $B000, tapehdr.s).
;
; A program is a header block (type 1 relocatable, 3 at its own address:
; start, end + 1, a 16-character name padded with spaces) and a data block
; of its bytes; an end-of-tape block is type 5. A sequential file is a
; type 4 header and type 2 blocks of 191 bytes; the last one ends with a 0
; byte and is padded with zeros, so that a 0 read back means the end of
; the file (as sequential tape files end on the other Commodore machines).
;
; Results as the KERNAL gives them: C clear for success; C set with A = 0
; for RUN/STOP (BASIC's ?BREAK ERROR), 5 for the end of the tape (ST bit
; 7 too), 29 for a program that did not read well (?LOAD ERROR; ST bit 4
; for bytes bad in both copies, bit 5 for a wrong checksum). A VERIFY that
; reads badly sets ST bit 4 like a difference.
;
; Messages: PRESS PLAY ON TAPE (or PRESS PLAY & RECORD ON TAPE) and OK
; whenever the deck's keys are up at the start, SEARCHING, FOUND, LOADING,
; VERIFYING and SAVING only in direct mode (MSGFLG bit 7).

        .include "ext.inc"
        .include "tape.inc"
        .import tape_on, tape_off, rd_copy, wr_block, chkstop, ts_delay
        .export tape_load, tape_save, tape_open, tape_close, tape_get, tape_put

CHROUT  = $FFD2

        .segment "TAPECODE"

; --- keys and messages --------------------------------------------------

; PRESS PLAY [& RECORD] ON TAPE (A = 0 / 1) until a key is down, then OK;
; nothing when one is down already. C set: RUN/STOP.
press:  tax
        lda     $FD10
        and     #$04
        beq     @down
        jsr     PRIMM
        .byte   $0D, "PRESS PLAY ", 0
        txa
        beq     :+
        jsr     PRIMM
        .byte   "& RECORD ", 0
:       jsr     PRIMM
        .byte   "ON TAPE", 0
@wait:  lda     #$7F
        sta     $FD30
        sta     $FF08
        lda     $FF08
        bpl     @stop
        lda     $FD10
        and     #$04
        bne     @wait
        jsr     PRIMM
        .byte   $0D, "OK", 0
@down:  clc
        rts
@stop:  sec
        rts

; The name of the header in the buffer, trailing spaces left off.
hname:  ldy     #16
:       lda     H_NAME-1,y
        cmp     #' '
        bne     :+
        dey
        bne     :-
:       sty     T_CNT2
        ldy     #0
:       cpy     T_CNT2
        bcs     @done
        lda     H_NAME,y
        jsr     CHROUT
        iny
        bne     :-
@done:  rts

; The file name given (FNADR, FNLEN).
fname:  lda     #FNADR
        sta     KLUDES+6
        ldy     #0
:       cpy     FNLEN
        bcs     @done
        jsr     KLUDES
        jsr     CHROUT
        iny
        bne     :-
@done:  rts

; Z set when the header's name starts with the name given (no name: any).
namecmp:
        lda     #FNADR
        sta     KLUDES+6
        ldy     #0
:       cpy     FNLEN
        beq     @done
        cpy     #16
        beq     @done
        jsr     KLUDES
        cmp     H_NAME,y
        bne     @done
        iny
        bne     :-
@done:  rts

; With the screen on for a moment: FOUND name.
found:  lda     T_SV06
        sta     $FF06
        jsr     PRIMM
        .byte   $0D, "FOUND ", 0
        jsr     hname
        lda     T_SV06
        and     #$EF
        sta     $FF06
        rts

; Error results (the motor off first).
brk_err:
        jsr     tape_off
        lda     #0
        sec
        rts
eot_err:
        jsr     tape_off
        lda     STATUS
        ora     #$80
        sta     STATUS
        lda     #5
        sec
        rts

; --- blocks -------------------------------------------------------------

; Both copies of a block into T_PTR..T_END - 1: the first copy is used, the
; second mends its bad bytes, or is taken whole when the first was missed
; or beyond mending. C set: RUN/STOP or the tape gone. C clear: A = 0 for a
; block that read well, else A = 1 with ST bit 4 or 5.
rd_block:
        lda     T_PTR
        sta     T_BEG
        lda     T_PTR+1
        sta     T_BEG+1
        lda     #0
        sta     T_MODE
        sta     T_ECNT
        sta     T_CSUM
        jsr     rd_copy
        bcs     @out
        lda     T_SHRT
        bne     @short
        lda     T_PASS
        beq     @final          ; the first copy was missed: this one alone
        jsr     rewind
        lda     T_ECNT
        bne     @mend
        jsr     sumok
        bne     @whole          ; all bytes read, yet a wrong sum
        lda     #2              ; good: pass over the second copy
        sta     T_MODE
        jsr     rd_copy
        bcc     @ok
        tax
        beq     @out
@ok:    lda     #0
        clc
@out:   rts
@mend:  cmp     #31
        bcs     @whole
        lda     #1
        sta     T_MODE
        jsr     rd_copy
        bcc     :+
        tax
        beq     @brk
        lda     #$10            ; bad in both copies
        bne     @bad
:       lda     T_EIDX
        cmp     T_ECNT
        beq     @chk
        lda     #$10
        bne     @bad
@whole: lda     #0
        sta     T_MODE
        sta     T_ECNT
        sta     T_CSUM
        jsr     rd_copy
        bcs     @out
@final: lda     T_SHRT
        bne     @short
        lda     T_ECNT
        beq     @chk
        lda     #$10
        bne     @bad
@chk:   jsr     sumok
        beq     @ok
        lda     #$20
        .byte   $2C
@short: lda     #$04            ; ST: short block
@bad:   ora     STATUS
        sta     STATUS
        lda     #1
        clc
        rts
@brk:   sec
        rts

; Z set when the checksum byte was read and matches.
sumok:  lda     T_CHKOK
        beq     :+
        lda     T_CSUM
        cmp     T_CHK
        rts
:       lda     #1
        rts

rewind: lda     T_BEG
        sta     T_PTR
        lda     T_BEG+1
        sta     T_PTR+1
        rts

; The cassette buffer as the block: $0332 (type) .. $03F1.
bufblk: lda     #<CASBUF
        sta     T_PTR
        lda     #>CASBUF
        sta     T_PTR+1
        lda     #<(CASBUF+192)
        sta     T_END
        lda     #>(CASBUF+192)
        sta     T_END+1
        rts

; The next header that reads well into the buffer (copies of a header
; already seen, and blocks that are not headers, are passed by). C set:
; RUN/STOP or the tape gone.
rd_header:
        lda     VERFCK
        pha
        lda     #0
        sta     VERFCK
@again: jsr     bufblk
        jsr     rd_block
        bcs     @out
        tax
        bne     @again
        lda     CASBUF
        beq     @again
        cmp     #6
        bcs     @again
        cmp     #2
        beq     @again
        clc
@out:   pla                     ; (keeps C)
        sta     VERFCK
        rts

; --- LOAD / VERIFY ------------------------------------------------------

; The KERNAL's LOAD for device 1: VERFCK, SA, MEMUSS, the name are set.
tape_load:
        lda     #0
        jsr     press
        bcc     :+
        lda     #0
        rts
:       bit     MSGFLG
        bpl     :+
        jsr     PRIMM
        .byte   $0D, "SEARCHING", 0
        lda     FNLEN
        beq     :+
        jsr     PRIMM
        .byte   " FOR ", 0
        jsr     fname
:       jsr     tape_on
@find:  jsr     rd_header
        bcc     :+
        jmp     brk_err
:       lda     CASBUF
        cmp     #5
        bne     :+
        jmp     eot_err
:       cmp     #4
        beq     @other          ; a sequential file's header
        jsr     namecmp
        beq     @this
@other: bit     MSGFLG
        bpl     @find
        jsr     found
        jmp     @find
@this:  bit     MSGFLG
        bpl     @go
        jsr     found
        lda     PORT            ; the motor stops for the pause
        ora     #$08
        sta     PORT
        lda     #80             ; about 6 s, or C= at once
        jsr     ts_delay
        bcc     :+
        jmp     brk_err
:       lda     PORT
        and     #$F7
        sta     PORT
        lda     T_SV06
        sta     $FF06
        lda     VERFCK
        bne     :+
        jsr     PRIMM
        .byte   $0D, "LOADING", 0
        jmp     @blank
:       jsr     PRIMM
        .byte   $0D, "VERIFYING", 0
@blank: lda     T_SV06
        and     #$EF
        sta     $FF06
@go:    ; where: BASIC's start for a relocatable program and SA 0
        lda     H_START
        sta     T_PTR
        lda     H_START+1
        sta     T_PTR+1
        lda     CASBUF
        cmp     #1
        bne     :+
        lda     SA
        bne     :+
        lda     MEMUSS
        sta     T_PTR
        lda     MEMUSS+1
        sta     T_PTR+1
:       sec                     ; end = where + (end - start) of the header
        lda     H_END
        sbc     H_START
        tax
        lda     H_END+1
        sbc     H_START+1
        bcs     :+
        lda     #0              ; an end before the start: nothing to load
        tax
:       tay
        txa
        clc
        adc     T_PTR
        sta     T_END
        sta     EAL
        tya
        adc     T_PTR+1
        bcc     :+
        lda     #$FF            ; not past the top of memory
        sta     T_END
        sta     EAL
:       sta     T_END+1
        sta     EAL+1
        jsr     rd_block
        bcc     :+
        jmp     brk_err
:       pha
        jsr     tape_off
        pla
        beq     @done
        lda     VERFCK
        bne     @done           ; ST says it
        lda     #29
        sec
        rts
@done:  ldx     EAL
        ldy     EAL+1
        clc
        rts

; --- SAVE ---------------------------------------------------------------

; The header in the buffer: type A, STAL/EAL, the name given padded with
; spaces (as long as the buffer takes).
mkhead: sta     CASBUF
        lda     STAL
        sta     H_START
        lda     STAL+1
        sta     H_START+1
        lda     EAL
        sta     H_END
        lda     EAL+1
        sta     H_END+1
        lda     #FNADR
        sta     KLUDES+6
        ldy     #0
:       cpy     FNLEN
        bcs     @pad
        cpy     #187
        bcs     @out
        jsr     KLUDES
        sta     H_NAME,y
        iny
        bne     :-
@pad:   lda     #' '
:       cpy     #187
        bcs     @out
        sta     H_NAME,y
        iny
        bne     :-
@out:   rts

; The buffer as a block: the header's first copy after 16382 short waves.
wr_head:
        jsr     bufblk
        lda     #>16382
        ldy     #<16382
        jmp     wr_block

; The KERNAL's SAVE for device 1: STAL..EAL - 1, SA bit 0 a program that
; loads at its own address, bit 1 an end-of-tape block after it.
tape_save:
        lda     #1
        jsr     press
        bcc     :+
        lda     #0
        rts
:       bit     MSGFLG
        bpl     :+
        jsr     PRIMM
        .byte   $0D, "SAVING ", 0
        jsr     fname
:       jsr     tape_on
        lda     SA
        and     #1
        asl     a
        ora     #1              ; 1, or 3 with SA bit 0
        jsr     mkhead
        jsr     wr_head
        bcs     @brk
        lda     STAL
        sta     T_PTR
        lda     STAL+1
        sta     T_PTR+1
        lda     EAL
        sta     T_END
        lda     EAL+1
        sta     T_END+1
        lda     #>510
        ldy     #<510
        jsr     wr_block
        bcs     @brk
        lda     SA
        and     #2
        beq     @done
        jsr     wr_eot
        bcs     @brk
@done:  jsr     tape_off
        clc
        rts
@brk:   jmp     brk_err

; An end-of-tape block: type 5, spaces.
wr_eot: lda     #0
        sta     FNLEN
        lda     #5
        jsr     mkhead
        jmp     wr_head

; --- sequential files ---------------------------------------------------

; OPEN with FA = 1: SA 0 reads the file named (or the next one), 1
; writes one, 2 writes one and an end-of-tape block at its CLOSE. One file
; at a time, as there is one buffer. C set with the error number in A.
tape_open:
        lda     S_MODE
        beq     :+
        lda     #2              ; file open
        sec
        rts
:       lda     SA
        and     #$0F
        beq     @read
        cmp     #3
        bcc     @write
        lda     #9
        sec
        rts
@write: pha
        lda     #1
        jsr     press
        pla
        bcs     @stop
        ora     #2              ; 2 plain, 3 with end of tape
        pha
        jsr     tape_on
        lda     #4
        jsr     mkhead
        jsr     wr_head
        pla
        bcs     @brk
        sta     S_MODE
        lda     #0
        sta     S_CNT
        jmp     @open
@read:  lda     #0
        jsr     press
        bcs     @stop
        jsr     tape_on
@find:  jsr     rd_header
        bcs     @brk
        lda     CASBUF
        cmp     #5
        bne     :+
        jmp     eot_err
:       cmp     #4
        bne     @find
        jsr     namecmp
        bne     @find
        lda     #1
        sta     S_MODE
        lda     #191            ; empty: the first GET# reads a block
        sta     S_PTR
        lda     #0
        sta     S_EOF
@open:  lda     LA
        sta     S_LFN
        jsr     tape_off
        clc
        rts
@brk:   lda     #0
        sta     S_MODE
        jmp     brk_err
@stop:  lda     #0
        rts

; The buffer's payload as a type 2 block (S_MODE: writing).
wr_data:
        lda     #2
        sta     CASBUF
        jsr     tape_on
        jsr     bufblk
        lda     #>510
        ldy     #<510
        jsr     wr_block
        php
        jsr     tape_off
        plp
        rts

; BASIN from device 1: the next byte of the file; a 0 byte (or a block
; that does not read) ends it with ST bit 6.
tape_get:
        lda     S_MODE
        cmp     #1
        bne     @eof
        lda     S_EOF
        bne     @eof
        ldy     S_PTR
        cpy     #191
        bcc     @have
        jsr     tape_on         ; the next block
        lda     VERFCK
        pha
        lda     #0
        sta     VERFCK
@blk:   jsr     bufblk
        jsr     rd_block
        bcs     @gone
        tax
        bne     @gone
        lda     CASBUF
        cmp     #2
        bne     @blk
        pla
        sta     VERFCK
        jsr     tape_off
        ldy     #0
@have:  lda     H_START,y
        iny
        sty     S_PTR
        tax
        bne     @byte
        lda     #1
        sta     S_EOF
@eof:   lda     STATUS
        ora     #$40
        sta     STATUS
        lda     #$0D
        clc
        rts
@byte:  clc
        rts
@gone:  pla
        sta     VERFCK
        jsr     tape_off
        lda     #1
        sta     S_EOF
        lda     STATUS
        ora     #$50            ; end of file, read error
        sta     STATUS
        lda     #$0D
        clc
        rts

; BSOUT to device 1: A into the buffer, a full buffer onto the tape.
; Keeps A, X and Y (a 0 byte cannot be stored: it would end the file).
tape_put:
        sta     T_TMP
        txa
        pha
        tya
        pha
        lda     S_MODE
        cmp     #2
        bcc     @out
        lda     T_TMP
        beq     @out
        ldy     S_CNT
        sta     H_START,y
        iny
        sty     S_CNT
        cpy     #191
        bcc     @out
        jsr     wr_data
        lda     #0
        sta     S_CNT
@out:   pla
        tay
        pla
        tax
        lda     T_TMP
        clc
        rts

; CLOSE of device 1: a file being written gets its last block (ended with
; a 0 and padded), and the end-of-tape block when it was opened so.
tape_close:
        lda     LA
        cmp     S_LFN
        bne     @done
        lda     S_MODE
        cmp     #2
        bcc     @free
        ldy     S_CNT
        lda     #0
:       sta     H_START,y
        iny
        cpy     #191
        bcc     :-
        jsr     wr_data
        lda     S_MODE
        cmp     #3
        bne     @free
        jsr     tape_on
        jsr     wr_eot
        jsr     tape_off
@free:  lda     #0
        sta     S_MODE
@done:  clc
        rts
