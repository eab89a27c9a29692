; The machine-code monitor: entries, the command loop and the commands
; other than the assembler and disassembler (monitor_asm.s).
;
; Entries at $A000 (MONITOR, $FF52), $A003 (BRK) and $A006 (reset with
; RUN/STOP held), reached from the KERNAL (monentry.s) with bank 1 in
; view and $FB = 1. The monitor reads lines through the screen editor, so
; every line it prints in a command's own form (M, D, A and R output) can
; be edited and entered again with RETURN. All numbers are hexadecimal.
;
; Memory is read as the original shows it: RAM below $8000, BASIC and the
; KERNAL above (through the long fetch, since bank 1 covers $8000-$BFFF
; while the monitor runs), or RAM everywhere when $07F8 = $80. Writes
; always land in RAM, under the ROMs as well.
;
; A bad line prints "?" and changes nothing; the stack is set back at
; every line, so any routine may give up through `error`.

        .include "monitor.inc"

        .segment "MONHDR"
        jmp     mon_call
        jmp     mon_break
        jmp     mon_reset
        .byte   "MON"           ; what the KERNAL looks for at $A009

        .segment "MONCODE"

mon_call:
        php
        sta     AC
        pla
        sta     SR
        stx     XR
        sty     YR
        tsx
        stx     SPR
        jmp     enter

; The KERNAL's IRQ entry left Y, X, A, P and the PC on the stack. The
; RAM-banked IRQ path puts a frame of its own on top of the real one,
; with a P that has no B flag; that one is skipped.
mon_break:
        cld
@pull:  pla
        sta     YR
        pla
        sta     XR
        pla
        sta     AC
        pla
        sta     SR
        pla
        sta     PCL
        pla
        sta     PCH
        lda     SR
        and     #$10
        beq     @pull
        tsx
        stx     SPR
        lda     PNTR
        beq     @msg
        lda     #$0D
        jsr     CHROUT
@msg:   jsr     PRIMM
        .byte   "BREAK", $0D, 0
        jmp     enter

mon_reset:
        tsx
        stx     SPR

enter:  cld
        tsx
        stx     MONSP
        cli
        lda     #$C0
        sta     MSGFLG
        jsr     CLRCHN
        lda     PNTR            ; the registers on a row of their own
        beq     @show
        lda     #$0D
        jsr     CHROUT
@show:  jsr     show_regs
        ; fall through

; --- the command loop ----------------------------------------------------

main:   ldx     MONSP
        txs
        cli
        jsr     CLRCHN
        ldy     #0
@get:   jsr     CHRIN
        cmp     #$0D
        beq     @got
        cpy     #BUFMAX
        bcs     @get
        sta     BUF,y
        iny
        bne     @get
@got:   lda     #0
        sta     BUF,y
        ldx     #0
        jsr     skipsp
        lda     BUF,x
        beq     main
        inx
        ldy     #cmd_end-cmd_chars-1
@find:  cmp     cmd_chars,y
        beq     @go
        dey
        bpl     @find
        jmp     error
@go:    lda     cmd_hi,y
        pha
        lda     cmd_lo,y
        pha
        rts                     ; X: behind the command character

cmd_chars:
        .byte   "A.CDFGHLMRSTVX>;"
cmd_end:
.macro  cmd_list op
        op      cmd_a-1, cmd_dot-1, cmd_c-1, cmd_d-1, cmd_f-1, cmd_g-1
        op      cmd_h-1, cmd_l-1, cmd_m-1, cmd_r-1, cmd_s-1, cmd_t-1
        op      cmd_v-1, cmd_x-1, cmd_gt-1, cmd_semi-1
.endmacro
cmd_lo: cmd_list .lobytes
cmd_hi: cmd_list .hibytes

error:  jsr     PRIMM
        .byte   "?", $0D, 0
        jmp     main

; --- reading a line --------------------------------------------------------

; X = position in BUF: past spaces.
skipsp: lda     BUF,x
        cmp     #' '
        bne     @done
        inx
        bne     skipsp
@done:  rts

; Past spaces and commas.
skipsep:
        lda     BUF,x
        cmp     #' '
        beq     @next
        cmp     #','
        bne     @done
@next:  inx
        bne     skipsep
@done:  rts

; Only spaces may follow.
endline:
        jsr     skipsp
        lda     BUF,x
        jne     error
        rts

; A = a character: C clear and A = its value if it is a hex digit.
hexval: cmp     #'0'
        bcc     @no
        cmp     #'9'+1
        bcc     @digit
        cmp     #'A'
        bcc     @no
        cmp     #'F'+1
        bcs     @no
        sbc     #'A'-10-1       ; C is clear here
        clc
        rts
@digit: sbc     #'0'-1          ; C is clear here
        clc
        rts
@no:    sec
        rts

; The hex digits at X (up to four) into VAL, their number in DIGN; C set
; when there is none. Five digits are an error.
getdig: lda     #0
        sta     VAL
        sta     VAL+1
        sta     DIGN
@next:  lda     BUF,x
        jsr     hexval
        bcs     @end
        ldy     DIGN
        cpy     #4
        jcs     error
        ldy     #4
@shift: asl     VAL
        rol     VAL+1
        dey
        bne     @shift
        ora     VAL
        sta     VAL
        inc     DIGN
        inx
        bne     @next
@end:   lda     DIGN
        beq     @none
        clc
        rts
@none:  sec
        rts

; A number after spaces or commas: C set when there is none.
gethex: jsr     skipsep
        jmp     getdig

; A number that must be there, into ADR1 / ADR2 / ADR3.
needhex:
        jsr     gethex
        jcs     error
        rts
need1:  jsr     needhex
        lda     VAL
        sta     ADR1
        lda     VAL+1
        sta     ADR1+1
        rts
need2:  jsr     needhex
        lda     VAL
        sta     ADR2
        lda     VAL+1
        sta     ADR2+1
        rts
need3:  jsr     needhex
        lda     VAL
        sta     ADR3
        lda     VAL+1
        sta     ADR3+1
        rts

; A byte value that must be there: A.
needbyte:
        jsr     needhex
        lda     VAL+1
        jne     error
        lda     VAL
        rts

; start and end, the end not below the start.
range:  jsr     need1
        jsr     need2
chkrange:
        lda     ADR2
        cmp     ADR1
        lda     ADR2+1
        sbc     ADR1+1
        jcc     error
        rts

; --- printing --------------------------------------------------------------

; A as two hex digits. X and Y are kept.
hexout: pha
        lsr
        lsr
        lsr
        lsr
        jsr     hexasc
        jsr     CHROUT
        pla
        pha
        jsr     hexasc
        jsr     CHROUT
        pla
        rts

; The low nibble of A as a hex digit character.
hexasc: and     #$0F
        cmp     #10
        bcc     @digit
        adc     #6              ; C set: +7
@digit: adc     #'0'
        rts

; The word at zero page X, high byte first.
wordout:
        lda     1,x
        jsr     hexout
        lda     0,x
        jmp     hexout

space:  lda     #' '
        jmp     CHROUT

; The end of an output line: whatever stood behind it on the screen is
; erased (ESC Q), so that the line reads back as printed.
eol:    lda     #$1B
        jsr     CHROUT
        lda     #'Q'
        jsr     CHROUT
        lda     #$0D
        jmp     CHROUT

; The cursor to the start of the line just entered, to print it anew.
over_line:
        ldx     LSTP
        ldy     #0
        clc
        jmp     PLOT

; --- reading memory ----------------------------------------------------------

; A = the byte at (FETPTR),Y as the monitor shows memory. X, Y kept.
; Below $8000 no ROM is ever in view, so a plain read is RAM.
peek:   tya
        clc
        adc     FETPTR
        lda     FETPTR+1
        adc     #0
        bmi     @high
        lda     (FETPTR),y
        rts
@high:  stx     SAVX
        bit     MEMBNK
        bmi     @ram
        lda     #1              ; back to bank 1 afterwards
        ldx     #0              ; BASIC and the KERNAL
        jsr     LFETCH
        ldx     SAVX
        rts
@ram:   lda     #FETPTR
        sta     KLUDES+6
        jsr     KLUDES
        ldx     SAVX
        rts

; FETPTR = ADR1.
at1:    lda     ADR1
        sta     FETPTR
        lda     ADR1+1
        sta     FETPTR+1
        rts

; ADR1 one on, unless it has reached ADR2: C set when it had (the range is
; done), also when it would pass $FFFF.
next1:  lda     ADR1
        cmp     ADR2
        lda     ADR1+1
        sbc     ADR2+1
        bcs     @done
        inc     ADR1
        bne     @on
        inc     ADR1+1
@on:    clc
@done:  rts

; --- R and ; ---------------------------------------------------------------

cmd_r:  jsr     endline
        jsr     show_regs
        jmp     main

show_regs:
        jsr     PRIMM
        .byte   "    PC SR AC XR YR SP", $0D, "; ", 0
        lda     PCH
        jsr     hexout
        lda     PCL
        jsr     hexout
        ldx     #2
@reg:   jsr     space
        lda     REGS,x
        jsr     hexout
        inx
        cpx     #7
        bcc     @reg
        jmp     eol

; ; pc [sr [ac [xr [yr [sp]]]]]: read first, stored only when the whole
; line is good.
cmd_semi:
        jsr     needhex
        lda     VAL
        sta     TMP
        lda     VAL+1
        sta     TMP+1
        ldy     #0
@reg:   cpy     #5
        bcs     @end
        sty     CNT
        jsr     gethex
        bcs     @end0
        lda     VAL+1
        jne     error
        ldy     CNT
        lda     VAL
        sta     BYTES,y
        iny
        bne     @reg
@end0:  ldy     CNT
@end:   sty     CNT
        jsr     endline
        lda     TMP+1
        sta     PCH
        lda     TMP
        sta     PCL
        ldy     #0
@copy:  cpy     CNT
        bcs     @done
        lda     BYTES,y
        sta     SR,y
        iny
        bne     @copy
@done:  jmp     main

; --- M and > -----------------------------------------------------------------

; M [start [end]]: without an end 12 lines, without a start from where
; the last listing stopped.
cmd_m:  jsr     gethex
        bcs     @cont
        lda     VAL
        sta     ADR1
        lda     VAL+1
        sta     ADR1+1
        jsr     gethex
        bcs     @twelve
        lda     VAL
        sta     ADR2
        lda     VAL+1
        sta     ADR2+1
        jsr     endline
        jsr     chkrange
        jmp     @line
@cont:  jsr     endline
        lda     CONT
        sta     ADR1
        lda     CONT+1
        sta     ADR1+1
@twelve:
        jsr     endline
        lda     ADR1
        clc
        adc     #12*8-1
        sta     ADR2
        lda     ADR1+1
        adc     #0
        sta     ADR2+1
        bcc     @line
        lda     #$FF            ; up to the end of memory
        sta     ADR2
        sta     ADR2+1
@line:  jsr     memline
        bcs     @done           ; past $FFFF
        jsr     STOPKEY
        beq     @done
        lda     ADR2
        cmp     ADR1
        lda     ADR2+1
        sbc     ADR1+1
        bcs     @line
@done:  jmp     main

; One line of M at ADR1: ">addr" and eight bytes, then ":" and the eight
; as characters, reversed, control codes as a dot. ADR1 and CONT go 8 on;
; C set when that passed $FFFF.
memline:
        lda     #'>'
        jsr     CHROUT
        ldx     #ADR1
        jsr     wordout
        jsr     at1
        ldy     #0
@hex:   jsr     space
        jsr     peek
        jsr     hexout
        iny
        cpy     #8
        bcc     @hex
        jsr     PRIMM
        .byte   " :", $12, 0
        ldy     #0
@chr:   jsr     peek
        pha
        and     #$7F
        cmp     #$20
        pla
        bcs     @show
        lda     #'.'
@show:  jsr     CHROUT
        lda     #0              ; a quote must not start quote mode
        sta     QTSW
        sta     INSRT
        iny
        cpy     #8
        bcc     @chr
        lda     #$92
        jsr     CHROUT
        jsr     eol
        lda     ADR1
        clc
        adc     #8
        sta     ADR1
        sta     CONT
        lda     ADR1+1
        adc     #0
        sta     ADR1+1
        sta     CONT+1
        rts

; >addr b0 [b1 .. b7]: up to eight bytes (the rest of the line, such as
; the characters of an M line, is left alone), then the line as M shows
; it, read back from memory.
cmd_gt: jsr     need1
        ldy     #0
@byte:  cpy     #8
        bcs     @store
        sty     CNT
        jsr     skipsp
        jsr     getdig
        bcs     @last
        lda     VAL+1
        jne     error
        ldy     CNT
        lda     VAL
        sta     BYTES,y
        iny
        bne     @byte
@last:  ldy     CNT
@store: sty     CNT
        ldy     #0
@put:   cpy     CNT
        bcs     @show
        lda     BYTES,y
        sta     (ADR1),y
        iny
        bne     @put
@show:  jsr     over_line
        jsr     memline
        jmp     main

; --- F, T, C, H ----------------------------------------------------------------

; F start end byte
cmd_f:  jsr     range
        jsr     needbyte
        sta     CNT
        jsr     endline
        ldy     #0
@fill:  lda     CNT
        sta     (ADR1),y
        jsr     next1
        bcc     @fill
        jmp     main

; T start end dest: copied as if through a buffer, so that overlapping
; ranges come out whole in either direction.
cmd_t:  jsr     range
        jsr     need3
        jsr     endline
        lda     ADR1
        cmp     ADR3
        lda     ADR1+1
        sbc     ADR3+1
        bcc     @down           ; the destination lies above: from the end
        ldy     #0
@up:    jsr     at1
        jsr     peek
        sta     (ADR3),y
        inc     ADR3
        bne     @up1
        inc     ADR3+1
@up1:   jsr     next1
        bcc     @up
        jmp     main
@down:  lda     ADR2            ; ADR3 = the end of the destination
        sec
        sbc     ADR1
        sta     TMP
        lda     ADR2+1
        sbc     ADR1+1
        sta     TMP+1
        lda     ADR3
        clc
        adc     TMP
        sta     ADR3
        lda     ADR3+1
        adc     TMP+1
        sta     ADR3+1
        ldy     #0
@dn:    lda     ADR2
        sta     FETPTR
        lda     ADR2+1
        sta     FETPTR+1
        jsr     peek
        sta     (ADR3),y
        lda     ADR2
        cmp     ADR1
        bne     @dn1
        lda     ADR2+1
        cmp     ADR1+1
        beq     @dnend
@dn1:   lda     ADR2
        bne     @dn2
        dec     ADR2+1
@dn2:   dec     ADR2
        lda     ADR3
        bne     @dn3
        dec     ADR3+1
@dn3:   dec     ADR3
        jmp     @dn
@dnend: jmp     main

; C start end start2: the addresses of the first range whose byte differs
; from the one at the same place in the second.
cmd_c:  jsr     range
        jsr     need3
        jsr     endline
        jsr     list_start
@cmp:   jsr     at1
        ldy     #0
        jsr     peek
        sta     TMP
        lda     ADR3
        sta     FETPTR
        lda     ADR3+1
        sta     FETPTR+1
        jsr     peek
        cmp     TMP
        beq     @same
        jsr     list_addr
@same:  inc     ADR3
        bne     @next
        inc     ADR3+1
@next:  jsr     next1
        bcc     @cmp
        jmp     list_end

; H start end b0 b1 ... or H start end 'text: the start of every match.
; The pattern is put at the front of BUF, behind which the line is still
; being read.
cmd_h:  jsr     range
        jsr     skipsp
        ldy     #0
        lda     BUF,x
        cmp     #$27            ; '
        bne     @hex
@text:  inx
        lda     BUF,x
        beq     @have
        sta     BUF,y
        iny
        bne     @text
@hex:   sty     CNT
        jsr     gethex
        bcs     @hexend
        lda     VAL+1
        jne     error
        lda     VAL
        ldy     CNT
        sta     BUF,y
        iny
        bne     @hex
@hexend:
        jsr     endline
        ldy     CNT
@have:  sty     CNT
        tya
        jeq     error
        jsr     list_start
@try:   jsr     at1
        ldy     #0
@match: jsr     peek
        cmp     BUF,y
        bne     @no
        iny
        cpy     CNT
        bcc     @match
        jsr     list_addr
@no:    jsr     next1
        bcc     @try
        jmp     list_end

; The address lists of C and H: seven to a row, STOP ends them.
list_start:
        lda     #0
        sta     OUTN
        rts
list_addr:
        lda     OUTN
        cmp     #7
        bcc     @same
        lda     #$0D
        jsr     CHROUT
        lda     #0
        sta     OUTN
@same:  inc     OUTN
        ldx     #ADR1
        jsr     wordout
        jsr     space
        jsr     STOPKEY
        beq     list_end
        rts
list_end:
        lda     OUTN
        beq     @none
        lda     #$0D
        jsr     CHROUT
@none:  jmp     main

; --- D and A ----------------------------------------------------------------------

; D [start [end]]: without an end 12 instructions, without a start from
; where the last listing stopped. An instruction that begins at or before
; the end is shown whole.
cmd_d:  jsr     gethex
        bcs     @cont
        lda     VAL
        sta     ADR1
        lda     VAL+1
        sta     ADR1+1
        jsr     gethex
        bcs     @twelve
        lda     VAL
        sta     ADR2
        lda     VAL+1
        sta     ADR2+1
        jsr     endline
        jsr     chkrange
        lda     #0
        sta     CNT
        beq     @line
@cont:  lda     CONT
        sta     ADR1
        lda     CONT+1
        sta     ADR1+1
@twelve:
        jsr     endline
        lda     #12
        sta     CNT
@line:  lda     #'.'
        jsr     disline
        jsr     eol
        lda     ADR1
        clc
        adc     LEN
        sta     ADR1
        sta     CONT
        lda     ADR1+1
        adc     #0
        sta     ADR1+1
        sta     CONT+1
        bcs     @done           ; past $FFFF
        jsr     STOPKEY
        beq     @done
        lda     CNT
        beq     @range
        dec     CNT
        bne     @line
        beq     @done
@range: lda     ADR2
        cmp     ADR1
        lda     ADR2+1
        sbc     ADR1+1
        bcs     @line
@done:  jmp     main

; A addr instruction, and . addr [bytes] instruction (a D line entered
; again). The line is shown again as assembled; after A the next line is
; typed ahead as "A addr " for the next instruction, after . the cursor
; stays on the line below (the next one of a listing being edited). A
; bare "A addr" ends assembling.
cmd_a:  lda     #'A'
        .byte   $2C             ; skips the next two bytes
cmd_dot:
        lda     #'.'
        sta     PFXCH
        jsr     need1
        jsr     skipsp
        lda     BUF,x
        bne     @asm
        jmp     main
@asm:   jsr     asm_line
        jsr     over_line
        lda     PFXCH
        jsr     disline
        jsr     eol
        lda     PFXCH
        cmp     #'A'
        bne     @done
        lda     ADR1            ; the address of the next instruction
        clc
        adc     LEN
        sta     ADR1
        bcc     @ahead
        inc     ADR1+1
@ahead: lda     #$1B            ; the row below cleared, then typed ahead
        jsr     CHROUT
        lda     #'Q'
        jsr     CHROUT
        lda     #'A'
        sta     KEYD
        lda     #' '
        sta     KEYD+1
        sta     KEYD+6
        lda     ADR1+1
        lsr
        lsr
        lsr
        lsr
        jsr     hexasc
        sta     KEYD+2
        lda     ADR1+1
        jsr     hexasc
        sta     KEYD+3
        lda     ADR1
        lsr
        lsr
        lsr
        lsr
        jsr     hexasc
        sta     KEYD+4
        lda     ADR1
        jsr     hexasc
        sta     KEYD+5
        lda     #7
        sta     NDX
@done:  jmp     main

; --- G and X --------------------------------------------------------------------

; G [addr]: the registers from their images, the program run with BASIC
; and the KERNAL in view (as SYS runs one). It comes back by BRK.
cmd_g:  jsr     gethex
        bcs     @run
        lda     VAL
        sta     PCL
        lda     VAL+1
        sta     PCH
@run:   jsr     endline
        sei
        ldx     SPR
        txs
        lda     PCH
        pha
        lda     PCL
        pha
        lda     SR
        pha
        lda     AC
        pha
        lda     XR
        pha
        lda     YR
        pha
leave:  lda     #0              ; the system banks, selected by the exit
        sta     CURBNK
        jmp     IRQEXIT

; X: back to BASIC's READY. If BASIC has not started since the reset
; (the monitor came up with RUN/STOP held), it gets its cold start, since
; its pointers were never set up.
cmd_x:  jsr     endline
        sei
        ldx     MONSP
        txs
        lda     #$80
        sta     MSGFLG
        lda     DEJAVU
        cmp     #$A5
        beq     @warm
        lda     #<$8000
        sta     FETPTR
        lda     #>$8000
        sta     FETPTR+1
        ldy     #0
        ldx     #0
        lda     #1
        jsr     LFETCH
        cmp     #$4C            ; a JMP: a BASIC is there
        bne     @warm
        lda     #>$8000
        pha
        lda     #<$8000
        pha
        jmp     @go
@warm:  lda     #>k_warm_start
        pha
        lda     #<k_warm_start
        pha
@go:    lda     #$00            ; P, A, X, Y
        pha
        pha
        pha
        pha
        beq     leave

; --- L, S, V -----------------------------------------------------------------------

; L ["name"] [,device], V likewise: to the file's own address. The device
; is 8, the drive, unless given (there is no tape to play).
cmd_l:  lda     #0
        .byte   $2C
cmd_v:  lda     #1
        sta     CNT
        jsr     getname
        jsr     getdev
        jsr     endline
        jsr     setfile
        lda     CNT
        jsr     LOADK
        bcs     ioerr
        lda     CNT
        beq     @ok
        lda     STATUS
        and     #$10
        beq     @ok
        jsr     PRIMM
        .byte   $0D, "ERROR", 0
        jmp     done_cr
@ok:    lda     CNT
        beq     done_cr
        jsr     PRIMM
        .byte   $0D, "OK", 0
done_cr:
        lda     #$0D
        jsr     CHROUT
        jmp     main

; S "name",device,start,end: start up to end - 1.
cmd_s:  jsr     getname
        bcs     @bad
        jsr     needbyte
        sta     DEVNUM
        jsr     need1
        jsr     need2
        jsr     endline
        jsr     setfile
        lda     #ADR1
        ldx     ADR2
        ldy     ADR2+1
        jsr     SAVEK
        bcs     ioerr
        jmp     done_cr
@bad:   jmp     error

ioerr:  pha
        jsr     PRIMM
        .byte   $0D, "I/O ERROR #", 0
        pla
        jsr     hexasc
        jsr     CHROUT
        jmp     done_cr

; A quoted name at X: NAMEP, NAMEL; C set when there is no quote. The
; closing quote may be left off.
getname:
        lda     #0
        sta     NAMEL
        jsr     skipsp
        lda     BUF,x
        cmp     #'"'
        bne     @none
        inx
        stx     NAMEP
@ch:    lda     BUF,x
        beq     @end
        cmp     #'"'
        beq     @close
        inx
        bne     @ch
@close: txa
        inx
        bne     @len
@end:   txa
@len:   sec
        sbc     NAMEP
        sta     NAMEL
        clc
        rts
@none:  sec
        rts

; [,device]: DEVNUM, 8 when not given.
getdev: lda     #8
        sta     DEVNUM
        jsr     gethex
        bcs     @done
        lda     VAL+1
        jne     error
        lda     VAL
        sta     DEVNUM
@done:  rts

setfile:
        lda     #0
        ldx     DEVNUM
        ldy     #1              ; to the file's own address
        jsr     SETLFS
        lda     NAMEP
        clc
        adc     #<BUF
        tax
        lda     #>BUF
        adc     #0
        tay
        lda     NAMEL
        jmp     SETNAM
