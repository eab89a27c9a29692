; The KERNAL's own prompt, for a machine whose low ROM holds no BASIC (no
; JMP at $8000): a banner, READY., and a line editor loop that knows four
; commands, enough to use the KERNAL alone:
;   RUN             start the program at $1001 through its SYS line (as
;                   the cc65 runtime's start stub and most machine-code
;                   programs have it); the program returns with RTS
;   LOAD"NAME"[,8[,1]]  from the drive, to $1001 (,1: the file's address)
;   SAVE"NAME"[,8]  $1001 up to the end of the last load
;   LIST            the lines of the program at $1001 as text (LOAD"$"
;                   then LIST shows the drive's directory)
; Anything else answers ?SYNTAX  ERROR, a KERNAL error its message.

        .include "kernal.inc"
        .macpack longbranch

PROG    = $1001
PTR     = INDEX1        ; scratch pointer
NUM     = $14           ; LINNUM: parsed and printed numbers

        .segment "CODE2"

prompt_start:
        jsr     primm
        .byte   " KESTO/4 KERNAL, NO BASIC IN ROM", $0D, $0D, 0
prompt_loop:
        ldx     #$FF
        txs
        cli
        jsr     clrchn
        lda     #$80
        sta     MSGFLG
        jsr     primm
        .byte   "READY.", $0D, 0
@line:  ldy     #0
@get:   jsr     $FFCF
        cmp     #$0D
        beq     @got
        cpy     #BUFLEN-1
        bcs     @get
        sta     BUF,y
        iny
        bne     @get
@got:   lda     #0
        sta     BUF,y
        ldx     #0
        jsr     skip_spaces
        lda     BUF,x
        beq     @line           ; an empty line: nothing to do
        ldy     #0
@cmd:   jsr     match
        bcc     cmd_found
        iny
        iny
        cpy     #cmd_jumps_end-cmd_jumps
        bcc     @cmd
syntax: jsr     primm
        .byte   "?SYNTAX  ERROR", $0D, 0
        jmp     prompt_loop
cmd_found:
        lda     cmd_jumps+1,y
        pha
        lda     cmd_jumps,y
        pha
        rts

; Y = 2 x command number, X = position in BUF: C clear and X behind the
; word if the word is there.
match:  stx     SAVEX
        tya
        lsr
        tay
        lda     cmd_offs,y
        sta     SAVEY
        tya
        asl
        pha
        ldy     SAVEY
@c:     lda     cmd_words,y
        beq     @yes
        cmp     BUF,x
        bne     @no
        inx
        iny
        bne     @c
@yes:   pla
        tay
        clc
        rts
@no:    pla
        tay
        ldx     SAVEX
        sec
        rts

cmd_words:
w_run:  .byte   "RUN", 0
w_load: .byte   "LOAD", 0
w_save: .byte   "SAVE", 0
w_list: .byte   "LIST", 0
cmd_offs:
        .byte   w_run-cmd_words, w_load-cmd_words, w_save-cmd_words, w_list-cmd_words
cmd_jumps:
        .word   cmd_run-1, cmd_load-1, cmd_save-1, cmd_list-1
cmd_jumps_end:

skip_spaces:
@s:     lda     BUF,x
        cmp     #' '
        bne     @done
        inx
        bne     @s
@done:  rts

; "NAME" at X: SETNAM on the text in BUF; C set if there is no quote.
parse_name:
        jsr     skip_spaces
        lda     BUF,x
        cmp     #'"'
        bne     @bad
        inx
        stx     SAVEX           ; the name's first character
@n:     lda     BUF,x
        beq     @end
        cmp     #'"'
        beq     @end
        inx
        bne     @n
@end:   txa
        sec
        sbc     SAVEX
        sta     FNLEN
        lda     SAVEX
        clc
        adc     #<BUF
        sta     FNADR
        lda     #>BUF
        adc     #0
        sta     FNADR+1
        lda     BUF,x
        beq     @ok
        inx                     ; behind the closing quote
@ok:    clc
        rts
@bad:   sec
        rts

; ",8" / ",1" after the name: device in FA (8), secondary address in SA.
parse_device:
        lda     #8
        sta     FA
        lda     #0
        sta     SA
        jsr     skip_spaces
        lda     BUF,x
        cmp     #','
        bne     @done
        inx
        jsr     number
        lda     NUM
        sta     FA
        jsr     skip_spaces
        lda     BUF,x
        cmp     #','
        bne     @done
        inx
        jsr     number
        lda     NUM
        sta     SA
@done:  rts

; Decimal digits at X into NUM.
number: lda     #0
        sta     NUM
        sta     NUM+1
        jsr     skip_spaces
@d:     lda     BUF,x
        cmp     #'0'
        bcc     @done
        cmp     #'9'+1
        bcs     @done
        inx
        and     #$0F
        pha
        lda     NUM             ; NUM = NUM * 10 + digit
        ldy     NUM+1
        asl     NUM
        rol     NUM+1
        asl     NUM
        rol     NUM+1
        clc
        adc     NUM
        sta     NUM
        tya
        adc     NUM+1
        sta     NUM+1
        asl     NUM
        rol     NUM+1
        pla
        clc
        adc     NUM
        sta     NUM
        bcc     @d
        inc     NUM+1
        jmp     @d
@done:  rts

; A KERNAL error in A (C was set): its message.
io_error:
        asl
        tay
        lda     #$0D
        jsr     $FFD2
        lda     #'?'
        jsr     $FFD2
        lda     err_msgs,y
        sta     PTR
        lda     err_msgs+1,y
        sta     PTR+1
        ldy     #0
@m:     lda     (PTR),y
        beq     @done
        jsr     $FFD2
        iny
        bne     @m
@done:  jsr     primm
        .byte   "  ERROR", $0D, 0
        jmp     prompt_loop

err_msgs:
        .word   e0, e1, e2, e3, e4, e5, e6, e7, e8, e9
e0:     .byte   "BREAK", 0
e1:     .byte   "TOO MANY FILES", 0
e2:     .byte   "FILE OPEN", 0
e3:     .byte   "FILE NOT OPEN", 0
e4:     .byte   "FILE NOT FOUND", 0
e5:     .byte   "DEVICE NOT PRESENT", 0
e6:     .byte   "NOT INPUT FILE", 0
e7:     .byte   "NOT OUTPUT FILE", 0
e8:     .byte   "MISSING FILE NAME", 0
e9:     .byte   "ILLEGAL DEVICE NUMBER", 0

cmd_load:
        jsr     parse_name
        bcs     @syn
        jsr     parse_device
        lda     #0
        ldx     #<PROG
        ldy     #>PROG
        jsr     $FFD5
        bcs     @err
        stx     VARTAB
        sty     VARTAB+1
        jsr     primm
        .byte   $0D, 0
        jmp     prompt_loop
@err:   cmp     #10
        bcs     @syn
        jmp     io_error
@syn:   jmp     syntax

cmd_save:
        jsr     parse_name
        bcs     @syn
        jsr     parse_device
        lda     #<PROG
        sta     PTR
        lda     #>PROG
        sta     PTR+1
        lda     #PTR
        ldx     VARTAB
        ldy     VARTAB+1
        jsr     $FFD8
        bcs     @err
        jsr     primm
        .byte   $0D, 0
        jmp     prompt_loop
@err:   cmp     #10
        bcs     @syn
        jmp     io_error
@syn:   jmp     syntax

; RUN: the SYS address of the first line, called.
cmd_run:
        lda     PROG+1
        beq     @none           ; no program
        ldx     #4
@skip:  lda     PROG,x
        cmp     #' '
        bne     @tok
        inx
        bne     @skip
@tok:   cmp     #$9E            ; SYS
        bne     @syn
        inx
@copy:  ldy     #0              ; the digits to BUF for number
@c:     lda     PROG,x
        sta     BUF,y
        beq     @num
        inx
        iny
        cpy     #BUFLEN-1
        bcc     @c
        lda     #0
        sta     BUF,y
@num:   ldx     #0
        jsr     number
        lda     #0
        sta     MSGFLG
        jsr     @call
@none:  jmp     prompt_loop
@call:  jmp     (NUM)
@syn:   jmp     syntax

; LIST: each line as its number and its bytes; control and token bytes
; other than RVS ON are left out. The end is a line whose link is 0.
cmd_list:
        lda     #<PROG
        sta     PTR
        lda     #>PROG
        sta     PTR+1
@line:  ldy     #1
        lda     (PTR),y
        beq     @end
        ldy     #2
        lda     (PTR),y
        sta     NUM
        iny
        lda     (PTR),y
        sta     NUM+1
        jsr     print_number
        lda     #' '
        jsr     $FFD2
        ldy     #4
@b:     lda     (PTR),y
        beq     @eol
        cmp     #$12
        beq     @out
        cmp     #$20
        bcc     @skip
        cmp     #$80
        bcc     @out
        cmp     #$A0
        bcc     @skip
@out:   jsr     $FFD2
@skip:  iny
        bne     @b
@eol:   lda     #$0D            ; the next line starts behind the 0: the
        jsr     $FFD2           ; links of a freshly loaded listing need
        tya                     ; not be right
        sec
        adc     PTR
        sta     PTR
        bcc     @line
        inc     PTR+1
        jmp     @line
@end:   jmp     prompt_loop

; NUM in decimal, no leading zeros.
print_number:
        lda     #0
        sta     SAVEY           ; a digit has been printed
        ldx     #8
@pow:   ldy     #'0'
@sub:   lda     NUM
        sec
        sbc     powers,x
        pha
        lda     NUM+1
        sbc     powers+1,x
        bcc     @digit
        sta     NUM+1
        pla
        sta     NUM
        iny
        bne     @sub
@digit: pla
        tya
        cpx     #0
        beq     @print
        cmp     #'0'
        bne     @print
        bit     SAVEY
        bpl     @next
@print: jsr     $FFD2
        lda     #$80
        sta     SAVEY
@next:  dex
        dex
        bpl     @pow
        rts
powers: .word   1, 10, 100, 1000, 10000
