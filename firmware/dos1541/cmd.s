; The command channel (15): the status line, the commands loaders use
; (M-R, M-W, M-E, U3-U8, UI, UJ, I) and what runs once ATN is released.

        .include "dos.inc"

        .export set_status, get_byte, next_byte, run_pending, syntax, atn_tick
        .import reset, open_file, do_job, chan_byte, chan_next
        .import block_cmd, user_block, utility, disk_cmd

        .segment "CODE"

; What the UNLISTEN left: an OPEN's name or a command, run with the bus
; released (the hardware's ATN answer holds the computer off meanwhile).
run_pending:
        bit     PENDING
        bpl     @out
        lda     #0
        sta     PENDING
        lda     SECADR
        cmp     #15
        beq     command
        lda     SECMOD
        cmp     #$F0
        bne     @out
        jmp     open_file
@out:   rts

syntax: lda     #31
        jmp     set_status

command:
        lda     #0
        sta     MRLEN
        lda     CMDLEN
        beq     @out
        lda     CMDBUF
        cmp     #'M'
        bne     :+
        jmp     mem
:       cmp     #'U'
        beq     user
        cmp     #'I'
        beq     init
        cmp     #'&'
        bne     :+
        jmp     utility
:       cmp     #'B'
        bne     :+
        jmp     block_cmd
:       ldx     #4              ; S, R, V, N, C: the disk changed
:       cmp     dcmds,x
        beq     @disk
        dex
        bpl     :-
        bmi     syntax
@disk:  jmp     disk_cmd
@out:   rts

; I: the ID of the disk in the drive becomes the one expected.
init:   lda     #18             ; (job 5: the one without a buffer)
        sta     JOBTS + 2 * 5
        lda     #0
        sta     JOBTS + 2 * 5 + 1
        lda     #$B0
        sta     JOBS + 5
        ldx     #5
        jsr     do_job
        cmp     #J_OK
        bne     @err
        lda     HDRID
        sta     DISKID
        lda     HDRID + 1
        sta     DISKID + 1
        lda     #0
        jmp     set_status
@err:   clc
        adc     #18
        jmp     set_status

user:   lda     CMDBUF + 1
        cmp     #'I'
        beq     @uipm
        cmp     #'9'
        beq     @ui
        cmp     #'J'
        beq     @uj
        cmp     #':'
        beq     @uj
        and     #$0F            ; U3-U8 and UC-UH: the user jumps at $0500
        beq     @ok             ; U0
        cmp     #3
        bcs     :+
        jmp     user_block      ; U1/UA, U2/UB
:       cmp     #9
        bcs     @ok
        sbc     #2              ; (C clear: 3 -> 0)
        sta     TMP
        asl
        adc     TMP
        sta     PTR
        lda     #$05
        sta     PTR + 1
        jmp     run_ptr
@uipm:  lda     CMDLEN          ; UI+ / UI-: the computer's speed, which the
        cmp     #3              ; talker does not follow (it keeps the 1541's
        bcc     @ui             ; timing, slow enough for the TED's stalls)
        lda     CMDBUF + 2
        cmp     #'+'
        beq     @speed
        cmp     #'-'
        bne     @ui
@speed: sta     BUSSPD
        jmp     @ok
@ui:    lda     #73
        jmp     set_status
@uj:    jmp     reset
@syn:   jmp     syntax
@ok:    lda     #0
        jmp     set_status

; M-R lo hi [n], M-W lo hi n bytes, M-E lo hi
mem:    lda     CMDBUF + 1
        cmp     #'-'
        bne     @syn
        lda     CMDLEN
        cmp     #5
        bcs     :+
@syn:   jmp     syntax
:
        lda     CMDBUF + 3
        sta     PTR
        lda     CMDBUF + 4
        sta     PTR + 1
        lda     CMDBUF + 2
        cmp     #'W'
        beq     @mw
        cmp     #'R'
        beq     @mr
        cmp     #'E'
        bne     @syn
        jmp     run_ptr
@mw:    ldx     CMDBUF + 5
        beq     @done
        ldy     #0
:       lda     CMDBUF + 6,y
        sta     (PTR),y
        iny
        dex
        bne     :-
@done:  lda     #0
        jmp     set_status
@mr:    lda     #1              ; n bytes, 1 when not given
        ldx     CMDLEN
        cpx     #6
        bcc     :+
        lda     CMDBUF + 5
:       sta     MRLEN
        lda     PTR
        sta     MRP
        lda     PTR + 1
        sta     MRP + 1
        rts

; Runs the code at PTR with interrupts on; its RTS returns to our caller
; through atn_on. The address goes on the stack first: once interrupts
; are on, an ATN may run another command (which sets PTR).
; An ATN that is already on its way waits until the code has run (the
; board holds DATA for us meanwhile): loaders check an upload by an M-R
; sent right after the M-E, and park the bus at once. So ATN's interrupt
; is off until the code returns or has run for a tick, with CB2's enable
; as the mark that it was us (code that writes IER itself clears it; the
; board drives neither CB line, so the mark never interrupts).
run_ptr:
        lda     #>(atn_on - 1)
        pha
        lda     #<(atn_on - 1)
        pha
        lda     PTR
        sec
        sbc     #1
        tax
        lda     PTR + 1
        sbc     #0
        pha
        txa
        pha
        lda     #0
        jsr     set_status
        lda     #$02
        sta     BUSIER
        lda     #$88
        sta     BUSIER
        cli
        rts

; ATN's interrupt back on, unless the code has taken IER over: when it
; returns, or at the second timer tick after it started (the first may be
; due already; it sets CB1's enable as the second mark).
atn_on: lda     BUSIER
        and     #$18
        beq     :+
atn_back:
        lda     #$18
        sta     BUSIER
        lda     #$82
        sta     BUSIER
:       rts

atn_tick:
        lda     BUSIER
        and     #$18
        beq     :+
        and     #$10
        bne     atn_back
        lda     #$90
        sta     BUSIER
:       rts

; The next byte for the talker, not yet taken: A, EOI bit 7 set on the
; last; C set when the channel has nothing to send. next_byte takes it
; once the computer has it.
get_byte:
        lda     #0
        sta     EOI
        lda     SECADR
        cmp     #15
        beq     @cmd
        jmp     chan_byte
@cmd:   ldy     #0
        lda     MRLEN           ; the bytes of an M-R come before the status
        beq     @st
        cmp     #1
        bne     :+
        ldx     #$80
        stx     EOI
:       lda     (MRP),y
        clc
        rts
@st:    ldy     STPTR
        lda     STBUF,y
        cmp     #$0D
        bne     :+
        ldx     #$80
        stx     EOI
:       clc
        rts

next_byte:
        lda     SECADR
        cmp     #15
        beq     @cmd
        jmp     chan_next
@cmd:   lda     MRLEN
        beq     @st
        inc     MRP
        bne     :+
        inc     MRP + 1
:       dec     MRLEN
        rts
@st:    ldy     STPTR
        lda     STBUF,y
        iny
        sty     STPTR
        cmp     #$0D
        bne     :+
        lda     #0              ; the line read whole: back to 00, OK
        jmp     set_status
:       rts

; A = the status code; ERRTRK/ERRSEC give the last two numbers, which are
; cleared for the next.
set_status:
        sta     ERRNO
        ldx     #0
        jsr     put_dec
        lda     #','
        sta     STBUF,x
        inx
        ; the text of the code (the table is longer than a page)
        lda     #<msgs
        sta     MSGW
        lda     #>msgs
        sta     MSGW + 1
        ldy     #0
@find:  lda     (MSGW),y
        cmp     #$FF
        beq     @none
        cmp     ERRNO
        beq     @copy
:       jsr     @adv
        lda     (MSGW),y
        bne     :-
        jsr     @adv
        jmp     @find
@adv:   inc     MSGW
        bne     :+
        inc     MSGW + 1
:       rts
@copy:  jsr     @adv
@text:  lda     (MSGW),y
        beq     @nums
        sta     STBUF,x
        inx
        jsr     @adv
        jmp     @text
@none:  lda     #'?'
        sta     STBUF,x
        inx
@nums:  lda     #','
        sta     STBUF,x
        inx
        lda     ERRTRK
        jsr     put_dec
        lda     #','
        sta     STBUF,x
        inx
        lda     ERRSEC
        jsr     put_dec
        lda     #$0D
        sta     STBUF,x
        lda     #0
        sta     STPTR
        sta     ERRTRK
        sta     ERRSEC
        rts

; A (0-99) as two digits at STBUF,x.
put_dec:
        ldy     #'0' - 1
        sec
:       iny
        sbc     #10
        bcs     :-
        adc     #'0' + 10
        pha
        tya
        sta     STBUF,x
        inx
        pla
        sta     STBUF,x
        inx
        rts

; code, text, 0; the list ends with a code of 0 after the last text
dcmds:  .byte   "SRVNC"

msgs:   .byte   0, " OK", 0
        .byte   1, " FILES SCRATCHED", 0
        .byte   20, "READ ERROR", 0
        .byte   21, "READ ERROR", 0
        .byte   22, "READ ERROR", 0
        .byte   23, "READ ERROR", 0
        .byte   24, "READ ERROR", 0
        .byte   25, "WRITE ERROR", 0
        .byte   26, "WRITE PROTECT ON", 0
        .byte   27, "READ ERROR", 0
        .byte   29, "DISK ID MISMATCH", 0
        .byte   30, "SYNTAX ERROR", 0
        .byte   31, "SYNTAX ERROR", 0
        .byte   33, "SYNTAX ERROR", 0
        .byte   34, "SYNTAX ERROR", 0
        .byte   39, "FILE NOT FOUND", 0
        .byte   50, "RECORD NOT PRESENT", 0
        .byte   51, "OVERFLOW IN RECORD", 0
        .byte   62, "FILE NOT FOUND", 0
        .byte   63, "FILE EXISTS", 0
        .byte   64, "FILE TYPE MISMATCH", 0
        .byte   65, "NO BLOCK", 0
        .byte   66, "ILLEGAL TRACK OR SECTOR", 0
        .byte   70, "NO CHANNEL", 0
        .byte   72, "DISK FULL", 0
        .byte   73, "KESTO/4 DOS 1541", 0
        .byte   74, "DRIVE NOT READY", 0
        .byte   $FF, 0
