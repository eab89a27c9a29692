; The screen editor: PETSCII output to the 40 x 25 text screen with the
; control codes and ESC sequences, logical lines of up to two rows, the
; text window, the hardware cursor, and the line input that BASIN runs
; for the keyboard.
;
; The video matrix is at $0C00, the attributes at $0800 (TED $FF14 = $08).
; PNT/USER ($C8/$EA) always hold the start of the cursor's physical row
; and PNTR ($CA) the column 0-39, because cc65's conio writes the screen
; through them itself. Every output call re-derives the row pointers from
; TBLX ($CD), so a program that moves the cursor by poking $CD/$CA (or by
; PLOT) is followed. A set bit in the link table $07EE marks a row that
; continues the row above.
;
; The window is rows $07E6-$07E5 (top, bottom) and columns $07E7-$07E8
; (left, right); output, wrapping, scrolling, clear and home and the line
; input all stay inside it. Programs may poke these bytes, so every
; output call reads them again (win_calc) and takes a window that does
; not fit the screen as the whole screen. A logical line is two window
; rows; its cells are numbered 0 .. 2 x width - 1 from its first row
; (LNPTR/LNATT point at the row's left window column) and idx_off turns
; such a number into the offset from LNPTR. With the whole screen as the
; window, scrolling and clearing take fast paths over the whole matrix.

        .include "kernal.inc"
        .macpack longbranch

LNPTR   = SAL           ; first row of the logical line, screen cells
LNATT   = $A9           ; same row, attributes
DSTPTR  = SEDSAL        ; copy destination

        .segment "LOWCODE"

rowlo:  .repeat NROWS+1, r
        .byte   <(SCREEN + r*NCOLS)
        .endrepeat
rowhi:  .repeat NROWS+1, r
        .byte   >(SCREEN + r*NCOLS)
        .endrepeat
lnkbyte: .repeat NROWS+1, r
        .byte   r / 8
        .endrepeat
lnkmask: .repeat NROWS+1, r
        .byte   1 << (r .mod 8)
        .endrepeat

; ---------------------------------------------------------------------
; Row pointers and link bits. All keep X; link_* keep Y.

; X = row: the cursor's row pointers.
setrow: stx     TBLX
        lda     rowlo,x
        sta     PNT
        sta     USER
        lda     rowhi,x
        sta     PNT+1
        sec
        sbc     #>(SCREEN-ATTRIB)
        sta     USER+1
        rts

; X = row: LNPTR/LNATT at the window's left column.
set_lnptr:
        lda     rowlo,x
        clc
        adc     WINLFT
        sta     LNPTR
        sta     LNATT
        lda     rowhi,x
        adc     #0
        sta     LNPTR+1
        sec
        sbc     #>(SCREEN-ATTRIB)
        sta     LNATT+1
        rts

; X = row: Z clear when the row continues the one above. The window's
; top row always starts a line, whatever its bit says.
link_test:
        cpx     WINTOP
        beq     @top
        sty     SEDT2
        ldy     lnkbyte,x
        lda     LDTB1,y
        ldy     SEDT2
        and     lnkmask,x
        rts
@top:   lda     #0
        rts

link_set:
        sty     SEDT2
        ldy     lnkbyte,x
        lda     LDTB1,y
        ora     lnkmask,x
        sta     LDTB1,y
        ldy     SEDT2
        rts

link_clr:
        sty     SEDT2
        ldy     lnkbyte,x
        lda     lnkmask,x
        eor     #$FF
        and     LDTB1,y
        sta     LDTB1,y
        ldy     SEDT2
        rts

; X = first row of the cursor's logical line.
line_start:
        ldx     TBLX
@up:    cpx     WINTOP
        beq     @done
        bcc     @done
        jsr     link_test
        beq     @done
        dex
        jmp     @up
@done:  rts

; X = first row of a line: A = index of its last cell (width - 1 or
; 2 x width - 1).
line_last:
        cpx     WINBOT
        bcs     @one
        inx
        jsr     link_test
        php
        dex
        plp
        beq     @one
        lda     WINW
        asl
        sec
        sbc     #1
        rts
@one:   lda     WINW
        sec
        sbc     #1
        rts

; Cursor index within its logical line: X = first row, A = index.
cursor_index:
        jsr     line_start
        lda     PNTR
        sec
        sbc     WINLFT
        cpx     TBLX
        beq     @done
        clc
        adc     WINW
@done:  rts

; A = index within a line: Y = its offset from LNPTR (the second row
; starts a screen row further on). Keeps X.
idx_off:
        cmp     WINW
        bcc     @first
        adc     WINSKP          ; C set: + 40 - width
@first: tay
        rts

; ---------------------------------------------------------------------
; The window.

; From $07E5-$07E8: WINW, WINSKP and WINFUL. Keeps X and Y.
win_calc:
        lda     WINBOT
        cmp     #NROWS
        bcs     @bad
        cmp     WINTOP
        bcc     @bad
        lda     WINRGT
        cmp     #NCOLS+1
        bcs     @bad
        cmp     #NCOLS          ; 40: the edge past the last column, a
        bcc     @rgt            ; window that ends at column 39 where
        lda     #NCOLS-1        ; printing into column 39 does not wrap
@rgt:   sec
        sbc     WINLFT
        bcc     @bad
        adc     #0              ; C set: right - left + 1
        sta     WINW
        eor     #$FF
        clc
        adc     #NCOLS          ; 39 - width
        sta     WINSKP
        lda     WINBOT
        eor     #NROWS-1
        ora     WINTOP
        ora     WINLFT
        sta     WINFUL
        lda     WINRGT
        eor     #NCOLS-1
        ora     WINFUL
        sta     WINFUL
        rts
@bad:   jsr     full_window
        jmp     win_calc

; The window read afresh and the cursor moved into it; the cursor's row
; pointers set. Output runs through here for every character, so the
; common case, the whole screen as before, is checked first and quickly.
win_enter:
        lda     WINTOP
        ora     WINLFT
        ora     WINFUL
        bne     @calc
        lda     WINBOT
        cmp     #NROWS-1
        bne     @calc
        lda     WINRGT
        cmp     #NCOLS-1
        bne     @calc
        ldx     TBLX
        cpx     #NROWS
        bcc     @row
        ldx     #NROWS-1
@row:   lda     PNTR
        cmp     #NCOLS
        bcc     @col
        lda     #NCOLS-1
        sta     PNTR
@col:   jmp     setrow
@calc:  jsr     win_calc
        ldx     TBLX
        cpx     WINTOP
        bcs     @top
        ldx     WINTOP
@top:   cpx     WINBOT
        bcc     @bot
        ldx     WINBOT
@bot:   lda     PNTR
        cmp     WINLFT
        bcs     @left
        lda     WINLFT
@left:  cmp     WINRGT
        bcc     @right
        lda     WINRGT
@right: cmp     #NCOLS
        bcc     @in
        lda     #NCOLS-1
@in:    sta     PNTR
        jmp     setrow

full_window:
        lda     #NROWS-1
        sta     WINBOT
        lda     #0
        sta     WINTOP
        sta     WINLFT
        lda     #NCOLS-1
        sta     WINRGT
        rts

; ---------------------------------------------------------------------
; Whole-screen operations.

; CLRSCR ($D88B): the window's cells blank in the current colour, no
; line links in it, cursor home.
clrscr: jsr     win_calc
        lda     WINFUL
        beq     @all
        ldx     WINTOP
@row:   jsr     clear_row
        jsr     link_clr
        cpx     WINBOT
        inx
        bcc     @row
        bcs     home
@all:   lda     #' '
        ldx     #250
@s:     sta     SCREEN-1,x
        sta     SCREEN+249,x
        sta     SCREEN+499,x
        sta     SCREEN+749,x
        dex
        bne     @s
        lda     COLOR
        ldx     #250
@a:     sta     ATTRIB-1,x
        sta     ATTRIB+249,x
        sta     ATTRIB+499,x
        sta     ATTRIB+749,x
        dex
        bne     @a
        lda     #0
        sta     LDTB1
        sta     LDTB1+1
        sta     LDTB1+2
        sta     LDTB1+3
home:   ldx     WINLFT
        stx     PNTR
        ldx     WINTOP
        jmp     setrow

; HOME: the window's top left; pressed twice, the window is let go.
home_key:
        lda     LSTCHR
        cmp     #$13
        bne     home
        jsr     full_window
        jsr     win_calc
        jmp     home

; X = row: its window cells blank in the current colour. Uses LNPTR,
; keeps X.
clear_row:
        jsr     set_lnptr
        ldy     WINW
        dey
@c:     lda     #' '
        sta     (LNPTR),y
        lda     COLOR
        sta     (LNATT),y
        dey
        bpl     @c
        rts

; The window one row up, a blank row at its bottom. For the whole
; screen: three full pages and the rest, each copied in order (a page
; only ever reads ahead of what it has written).
scroll_up:
        lda     SHFLAG
        and     #2
        beq     @now
        jsr     slow_scroll
@now:   lda     WINFUL
        beq     @all
        ldx     WINTOP
        jsr     delete_row
        jmp     @typed
@all:   ldx     #0
@p0:    lda     SCREEN+NCOLS,x
        sta     SCREEN,x
        lda     ATTRIB+NCOLS,x
        sta     ATTRIB,x
        inx
        bne     @p0
@p1:    lda     SCREEN+NCOLS+$100,x
        sta     SCREEN+$100,x
        lda     ATTRIB+NCOLS+$100,x
        sta     ATTRIB+$100,x
        inx
        bne     @p1
@p2:    lda     SCREEN+NCOLS+$200,x
        sta     SCREEN+$200,x
        lda     ATTRIB+NCOLS+$200,x
        sta     ATTRIB+$200,x
        inx
        bne     @p2
@p3:    lda     SCREEN+NCOLS+$300,x
        sta     SCREEN+$300,x
        lda     ATTRIB+NCOLS+$300,x
        sta     ATTRIB+$300,x
        inx
        cpx     #(NROWS-1)*NCOLS-$300
        bne     @p3
        ldx     #NROWS-1
        jsr     clear_row
        lsr     LDTB1+3         ; every link bit one row up
        ror     LDTB1+2
        ror     LDTB1+1
        ror     LDTB1
        lda     LDTB1
        and     #$FE            ; the new top row starts a line
        sta     LDTB1
@typed: lda     LSTP            ; the line being typed moved up too
        cmp     WINTOP
        beq     @done
        bcc     @done
        dec     LSTP
@done:  rts

; X = source row, Y = destination row: cells, attributes and link bit.
; Keeps X.
copy_row:
        sty     SEDT1
        lda     rowlo,y
        clc
        adc     WINLFT
        sta     DSTPTR
        lda     rowhi,y
        adc     #0
        sta     DSTPTR+1
        jsr     set_lnptr
        jsr     @copy
        lda     LNATT+1
        sta     LNPTR+1
        lda     DSTPTR+1
        sec
        sbc     #>(SCREEN-ATTRIB)
        sta     DSTPTR+1
        jsr     @copy
        txa
        pha
        jsr     link_test
        beq     @clr
        ldx     SEDT1
        jsr     link_set
        jmp     @out
@clr:   ldx     SEDT1
        jsr     link_clr
@out:   pla
        tax
        rts
@copy:  ldy     WINW
        dey
@c:     lda     (LNPTR),y
        sta     (DSTPTR),y
        dey
        bpl     @c
        rts

; X = row r: the window's rows r .. bottom-1 move down one, row r
; becomes blank and starts a line. The bottom row is lost.
insert_row:
        stx     SEDT3
        ldx     WINBOT
@loop:  cpx     SEDT3
        beq     @clear
        bcc     @clear
        dex
        txa
        tay
        iny
        jsr     copy_row
        jmp     @loop
@clear: ldx     SEDT3
        jsr     clear_row
        ldx     SEDT3
        jmp     link_clr

; X = row r: the window's rows r+1 .. bottom move up one, the bottom
; row becomes blank.
delete_row:
        stx     SEDT3
@loop:  cpx     WINBOT
        bcs     @clear
        txa
        tay
        inx
        jsr     copy_row
        jmp     @loop
@clear: ldx     WINBOT
        jsr     clear_row
        jsr     link_clr
        ldx     SEDT3
        jmp     link_clr

; ---------------------------------------------------------------------
; Cursor movement.

; Down one row, scrolling at the window's bottom (or wrapping to its
; top when ESC M turned scrolling off). The column stays.
next_row:
        ldx     TBLX
        cpx     WINBOT
        bcc     @down
        bit     SCRDIS
        bmi     @wrap
        jsr     scroll_up
        ldx     WINBOT
        jmp     setrow
@wrap:  ldx     WINTOP
        jmp     setrow
@down:  inx
        jmp     setrow

; After a cell was written: the next column, and at the end of a row the
; next row. Running off the first row of a logical line opens its second
; row (the rows below move down); off the second row a new line begins.
advance:
        inc     PNTR
        lda     PNTR
        cmp     WINRGT
        bcc     @done
        beq     @edge
        lda     WINLFT
        sta     PNTR
        ldx     TBLX
        jsr     link_test
        bne     next_row
        cpx     WINBOT
        bcs     @bottom
        inx
        jsr     link_test
        bne     @move
        jsr     insert_row
        jsr     link_set
@move:  jmp     setrow
@bottom:
        cpx     WINTOP
        beq     @one            ; a one-row window: no second row
        jsr     scroll_up
        ldx     WINBOT
        jsr     link_set
        jmp     setrow
@one:   jsr     scroll_up
        ldx     WINBOT
        jmp     setrow
@edge:  cmp     #NCOLS          ; the right edge 40: the cursor stays on
        bcc     @done           ; the last column
        dec     PNTR
@done:  rts

; RETURN: below the cursor's logical line, column 0; the modes that a
; line carries end with it.
carriage_return:
        lda     #0
        sta     QTSW
        sta     INSRT
        sta     RVS
        lda     WINLFT
        sta     PNTR
        jsr     line_start
        jsr     line_last
        cmp     WINW
        bcc     @one
        inx
@one:   stx     TBLX
        jmp     next_row

cursor_left:
        lda     PNTR
        cmp     WINLFT
        beq     @up
        bcc     @up
        dec     PNTR
        rts
@up:    ldx     TBLX
        cpx     WINTOP
        beq     @done
        bcc     @done
        dex
        jsr     setrow
        lda     WINRGT
        sta     PNTR
@done:  rts

cursor_right:
        inc     PNTR
        lda     PNTR
        cmp     WINRGT
        beq     @done
        bcc     @done
        lda     WINLFT
        sta     PNTR
        jmp     next_row
@done:  rts

cursor_up:
        ldx     TBLX
        cpx     WINTOP
        beq     @done
        bcc     @done
        dex
        jmp     setrow
@done:  rts

; ---------------------------------------------------------------------
; Editing within the logical line.

; DEL: the cell left of the cursor goes, the rest of the line moves left.
delete_char:
        lda     PNTR
        cmp     WINLFT
        bne     @left
        ldx     TBLX
        jsr     link_test
        beq     @done           ; left edge of a line's first row: nothing
@left:  jsr     cursor_left
        jsr     cursor_index
        sta     SEDT1
        jsr     line_last
        sta     SEDT3
        jsr     set_lnptr
@move:  lda     SEDT1
        cmp     SEDT3
        bcs     @end
        inc     SEDT1
        lda     SEDT1
        jsr     idx_off
        lda     (LNPTR),y
        pha
        lda     (LNATT),y
        pha
        lda     SEDT1
        sec
        sbc     #1
        jsr     idx_off
        pla
        sta     (LNATT),y
        pla
        sta     (LNPTR),y
        jmp     @move
@end:   jsr     idx_off
        lda     #' '
        sta     (LNPTR),y
        lda     COLOR
        sta     (LNATT),y
@done:  rts

; INST: a blank at the cursor, the rest of the line moves right. A full
; one-row line first gets its second row; a full two-row line takes no
; more. Counts the insert so that the next characters are stored, as
; the editor has always done.
insert_char:
        jsr     line_start
        jsr     line_last
        sta     SEDT3
        jsr     set_lnptr
        lda     SEDT3
        jsr     idx_off
        lda     (LNPTR),y
        cmp     #' '
        beq     @room
        lda     SEDT3
        cmp     WINW
        bcs     @done           ; two full rows
        cpx     WINBOT
        bcc     @grow
        cpx     WINTOP
        beq     @done           ; a one-row window
@grow:  txa                     ; open the second row
        pha
        cpx     WINBOT
        bcc     @open
        jsr     scroll_up
        pla
        tax
        dex
        txa
        pha
        dec     TBLX
@open:  inx
        jsr     insert_row
        jsr     link_set
        pla
        tax
        jsr     line_last
        sta     SEDT3
        jsr     set_lnptr
        ldx     TBLX
        jsr     setrow
@room:  jsr     cursor_index
        sta     SEDT1
@move:  lda     SEDT3
        cmp     SEDT1
        beq     @blank
        sec
        sbc     #1
        jsr     idx_off
        lda     (LNPTR),y
        pha
        lda     (LNATT),y
        pha
        lda     SEDT3
        jsr     idx_off
        pla
        sta     (LNATT),y
        pla
        sta     (LNPTR),y
        dec     SEDT3
        jmp     @move
@blank: lda     SEDT1
        jsr     idx_off
        lda     #' '
        sta     (LNPTR),y
        lda     COLOR
        sta     (LNATT),y
        inc     INSRT
        bne     @done
        dec     INSRT
@done:  rts

; ESC P / ESC Q: erase from the line start to the cursor / from the
; cursor to the line end.
erase_to_cursor:
        jsr     cursor_index
        sta     SEDT3
        jsr     set_lnptr
        lda     #0
        sta     SEDT1
        jmp     erase_run
erase_to_end:
        jsr     line_start
        jsr     line_last
        sta     SEDT3
        jsr     cursor_index
        sta     SEDT1
        jsr     set_lnptr
erase_run:
@e:     lda     SEDT1
        jsr     idx_off
        lda     #' '
        sta     (LNPTR),y
        lda     COLOR
        sta     (LNATT),y
        lda     SEDT1
        cmp     SEDT3
        bcs     @done
        inc     SEDT1
        jmp     @e
@done:  rts

; ---------------------------------------------------------------------
; Character output.

; PRINT ($FF4C) and the screen side of BSOUT: A = PETSCII. Keeps A X Y.
scr_out:
        sta     DATAX
        pha
        txa
        pha
        tya
        pha
        bit     STPFLG
        bpl     @run
        jsr     pause
@run:   jsr     win_enter
        lda     DATAX
        jsr     scr_act
        lda     DATAX
        sta     LSTCHR
        jsr     cursor_follow
        pla
        tay
        pla
        tax
        pla
        clc
        rts

; CTRL-S was pressed: output waits until the key scan sees the next key
; (or STOP) and clears $F0. With interrupts off nothing could end the
; wait, so there is none.
pause:  php
        pla
        and     #$04
        bne     @go
@wait:  lda     STKEY
        cmp     #$7F
        beq     @go
        bit     STPFLG
        bmi     @wait
@go:    lda     #0
        sta     STPFLG
        rts

; The Commodore key held: every scroll waits a few frames, so that a
; listing can be read as it goes by. STOP ends the wait at once.
SLOW_FRAMES = 3
slow_scroll:
        php
        pla
        and     #$04
        bne     @out
        ldx     #SLOW_FRAMES
@frame: lda     TIME+2
@tick:  ldy     STKEY
        cpy     #$7F
        beq     @out
        cmp     TIME+2
        beq     @tick
        dex
        bne     @frame
@out:   rts

; A = PETSCII, acted on; remembered as the last character (for HOME
; twice).
scr_put:
        pha
        jsr     scr_act
        pla
        sta     LSTCHR
        rts
scr_act:
        ldx     ESCFLG
        beq     @noesc
        jmp     escape
@noesc: cmp     #$0D
        beq     @cr
        cmp     #$8D
        beq     @cr
        cmp     #$20
        bcc     @ctl
        cmp     #$80
        bcc     @prt
        cmp     #$A0
        bcs     @prt
@ctl:   jmp     control
@prt:   jmp     printable
@cr:    jmp     carriage_return

; A control code: stored as its reversed picture in quote mode or while
; inserts are pending, else acted on. DEL and INST act in quote mode.
control:
        ldx     INSRT
        bne     @store
        ldx     QTSW
        beq     act
        cmp     #$14
        beq     act
        cmp     #$94
        beq     act
@store: cmp     #$80
        bcc     @low
        sbc     #$40            ; $80-$9F show as $C0-$DF
@low:   ora     #$80
store_rev:
        ldx     INSRT
        beq     @put
        dec     INSRT
@put:   jsr     put_cell
        jmp     advance

act:    ldx     #ctl_codes_end-ctl_codes-1
@find:  cmp     ctl_codes,x
        beq     @found
        dex
        bpl     @find
        jmp     colour_code
@found: lda     ctl_hi,x
        pha
        lda     ctl_lo,x
        pha
        rts

ctl_codes:
        .byte   $11, $91, $1D, $9D, $13, $93, $14, $94
        .byte   $12, $92, $0E, $8E, $08, $09, $82, $84, $1B
ctl_codes_end:
.macro actions op
        op      next_row-1, cursor_up-1, cursor_right-1, cursor_left-1
        op      home_key-1, clrscr-1, delete_char-1, insert_char-1
        op      rvs_on-1, rvs_off-1, lower_case-1, upper_case-1
        op      case_lock-1, case_unlock-1, flash_on-1, flash_off-1, esc_start-1
.endmacro
ctl_lo: actions .lobytes
ctl_hi: actions .hibytes

rvs_on: lda     #$12
        sta     RVS
        rts
rvs_off:
        lda     #0
        sta     RVS
        rts
lower_case:
        lda     TEDCHR
        ora     #$04
        sta     TEDCHR
        rts
upper_case:
        lda     TEDCHR
        and     #$FB
        sta     TEDCHR
        rts
case_lock:
        lda     #$80
        sta     MODE
        rts
case_unlock:
        lda     #0
        sta     MODE
        rts
flash_on:
        lda     #$80
        sta     FLASH
        ora     COLOR
        sta     COLOR
        rts
flash_off:
        lda     #0
        sta     FLASH
        lda     COLOR
        and     #$7F
        sta     COLOR
        rts
esc_start:
        lda     #1
        sta     ESCFLG
        rts

; The sixteen colour codes in the order of the colour keys; codes that
; are neither colours nor listed above do nothing.
colour_codes:
        .byte   $90, $05, $1C, $9F, $9C, $1E, $1F, $9E
        .byte   $81, $95, $96, $97, $98, $99, $9A, $9B
colour_code:
        ldx     #15
@find:  cmp     colour_codes,x
        beq     @found
        dex
        bpl     @find
        rts
@found: bit     COLSW
        bmi     @rom
        lda     COLKEY,x
        jmp     @set
@rom:   lda     colkey_defaults,x
@set:   and     #$7F
        ora     FLASH
        sta     COLOR
        rts

; A printable character: to its screen code and onto the screen.
printable:
        cmp     #'"'
        bne     @noquote
        pha
        lda     QTSW
        eor     #1
        sta     QTSW
        pla
@noquote:
        jsr     petscii_to_screen
        ldx     RVS
        beq     @norvs
        ora     #$80
@norvs: ldx     INSRT
        beq     @noins
        dec     INSRT
        jmp     @put
@noins: ldx     INSFLG
        beq     @put
        pha                     ; ESC A: every character inserts
        jsr     insert_char
        lda     #0
        sta     INSRT
        pla
@put:   jsr     put_cell
        jmp     advance

; A = screen code into the cursor cell, in the current colour.
put_cell:
        ldy     PNTR
        sta     (PNT),y
        lda     COLOR
        sta     (USER),y
        rts

; A = PETSCII $20-$7F or $A0-$FF: A = screen code (no reverse bit).
petscii_to_screen:
        cmp     #$FF
        beq     @pi
        cmp     #$40
        bcc     @done           ; $20-$3F
        cmp     #$60
        bcc     @sub40          ; $40-$5F
        cmp     #$80
        bcc     @sub20          ; $60-$7F
        cmp     #$C0
        bcc     @sub40          ; $A0-$BF
        and     #$7F            ; $C0-$FE
        rts
@sub40: sec
        sbc     #$40
        rts
@sub20: sec
        sbc     #$20
@done:  rts
@pi:    lda     #$5E
        rts

; Screen code in A (reverse bit included) to PETSCII, as read back from
; the screen: in quote mode a reversed picture of a control code is the
; control code again.
screen_to_petscii:
        tax
        bpl     @plain
        ldy     QTSW
        beq     @plain
        and     #$7F
        cmp     #$20
        bcc     @done           ; $00-$1F
        cmp     #$40
        bcc     @plain
        cmp     #$60
        bcs     @plain
        clc
        adc     #$40            ; $40-$5F show $80-$9F
        rts
@plain: txa
        and     #$7F
        cmp     #$20
        bcc     @add40
        cmp     #$40
        bcc     @done
        cmp     #$60
        bcc     @add80
        ; $60-$7F
@add40: clc
        adc     #$40
@done:  rts
@add80: ora     #$80
        rts

; ---------------------------------------------------------------------
; ESC sequences: the character after ESC picks the function.
escape: ldx     #0
        stx     ESCFLG
        ldx     #esc_keys_end-esc_keys-1
@find:  cmp     esc_keys,x
        beq     @found
        dex
        bpl     @find
        rts
@found: lda     esc_hi,x
        pha
        lda     esc_lo,x
        pha
        rts

esc_keys:
        .byte   "ABCDIJKLMNOPQRTVW"
esc_keys_end:
.macro esc_actions op
        op      esc_autoins_on-1, esc_bottom_right-1, esc_autoins_off-1
        op      esc_delete_line-1, esc_insert_line-1, esc_line_start-1
        op      esc_line_end-1, esc_scroll_on-1, esc_scroll_off-1
        op      esc_normal_screen-1, esc_cancel_modes-1, erase_to_cursor-1
        op      erase_to_end-1, esc_reduced-1, esc_top_left-1
        op      esc_scroll_up-1, esc_scroll_down-1
.endmacro
esc_lo: esc_actions .lobytes
esc_hi: esc_actions .hibytes

esc_autoins_on:
        lda     #$FF
        sta     INSFLG
        rts
esc_autoins_off:
        lda     #0
        sta     INSFLG
        rts
esc_scroll_on:
        lda     #0
        sta     SCRDIS
        rts
esc_scroll_off:
        lda     #$80
        sta     SCRDIS
        rts
esc_cancel_modes:
        lda     #0
        sta     QTSW
        sta     INSRT
        sta     RVS
        jmp     flash_off
esc_normal_screen:
        jsr     full_window
        jmp     clrscr
esc_scroll_up:
        jmp     scroll_up
esc_scroll_down:
        ldx     WINTOP
        jmp     insert_row

; ESC R: the reduced screen, a window one cell inside the screen's edge
; (38 x 23), on a cleared screen.
esc_reduced:
        jsr     full_window
        jsr     clrscr
        lda     #1
        sta     WINTOP
        sta     WINLFT
        lda     #NROWS-2
        sta     WINBOT
        lda     #NCOLS-2
        sta     WINRGT
        jsr     win_calc
        jmp     home

; ESC T / ESC B: the window's top left / bottom right corner at the
; cursor. A corner that would leave the other one on its wrong side
; moves that one to the screen's edge.
esc_top_left:
        lda     TBLX
        sta     WINTOP
        lda     PNTR
        sta     WINLFT
        lda     WINBOT
        cmp     TBLX
        bcs     @rows
        lda     #NROWS-1
        sta     WINBOT
@rows:  lda     WINRGT
        cmp     PNTR
        bcs     @cols
        lda     #NCOLS-1
        sta     WINRGT
@cols:  jmp     win_calc
esc_bottom_right:
        lda     TBLX
        sta     WINBOT
        lda     PNTR
        sta     WINRGT
        lda     TBLX
        cmp     WINTOP
        bcs     @rows
        lda     #0
        sta     WINTOP
@rows:  lda     PNTR
        cmp     WINLFT
        bcs     @cols
        lda     #0
        sta     WINLFT
@cols:  jmp     win_calc

; ESC D: the cursor's logical line goes, the lines below move up.
esc_delete_line:
        jsr     line_start
        jsr     line_last
        pha
        txa
        pha
        jsr     delete_row
        pla
        tax
        pla
        cmp     WINW
        bcc     @one
        txa
        pha
        jsr     delete_row
        pla
        tax
@one:   lda     WINLFT
        sta     PNTR
        jmp     setrow

; ESC I: a blank line at the cursor's line.
esc_insert_line:
        jsr     line_start
        jsr     insert_row      ; keeps X
        lda     WINLFT
        sta     PNTR
        jmp     setrow

esc_line_start:
        jsr     line_start
        lda     WINLFT
        sta     PNTR
        jmp     setrow

; ESC K: after the last non-blank cell of the logical line.
esc_line_end:
        jsr     line_start
        jsr     line_last
        sta     SEDT1           ; the last cell
        sta     SEDT3
        jsr     set_lnptr
@back:  lda     SEDT3
        jsr     idx_off
        lda     (LNPTR),y
        cmp     #' '
        bne     @found
        dec     SEDT3
        bpl     @back
@found: inc     SEDT3
        lda     SEDT3
        cmp     SEDT1
        bcc     @row
        lda     SEDT1
@row:   cmp     WINW
        bcc     @set
        sbc     WINW
        inx
@set:   clc
        adc     WINLFT
        sta     PNTR
        jmp     setrow

; ---------------------------------------------------------------------
; The hardware cursor: shown on the cursor cell while a line is typed.
cursor_follow:
        lda     LINTMP
        beq     hide_cursor
set_cursor:
        lda     PNT
        clc
        adc     PNTR
        sta     TEDCUR+1
        lda     PNT+1
        adc     #0
        sec
        sbc     #>SCREEN
        sta     TEDCUR
        rts
hide_cursor:
        lda     #$FF
        sta     TEDCUR
        sta     TEDCUR+1
        rts

; ---------------------------------------------------------------------
; PLOT ($FFF0): C clear puts the cursor at row X, column Y and resets the
; window; C set returns row in X and column in Y.
plot:   bcs     @get
        cpx     #NROWS
        bcs     @get
        cpy     #NCOLS
        bcs     @get
        sty     PNTR
        jsr     setrow
        jsr     full_window
        clc
@get:   ldx     TBLX
        ldy     PNTR
        rts

; SCREEN ($FFED)
screen_size:
        ldx     #NCOLS
        ldy     #NROWS
        rts

; CINT ($FF81): the TED's text screen, the editor's modes, a clear screen.
cint:   jsr     ted_video
        lda     #0
        sta     DFLTN
        sta     QTSW
        sta     INSRT
        sta     RVS
        sta     CRSW
        sta     ESCFLG
        sta     SCRDIS
        sta     INSFLG
        sta     LINTMP
        lda     #3
        sta     DFLTO
        lda     #>SCREEN
        sta     HIBASE
        jsr     full_window
        jsr     hide_cursor
        jmp     clrscr
        .global ted_video

; ---------------------------------------------------------------------
; BASIN from the keyboard (device 0) and the screen (device 3).
;
; Keyboard: the first call shows the cursor and lets the user edit until
; RETURN; then the logical line under the cursor (from where the input
; began, when that is the same line) is handed out one character per call
; from the screen, and $0D ends it. Device 3 hands out the line under
; the cursor from the cursor on, without waiting.
scr_in: lda     CRSW
        beq     @begin
        jmp     @read
@begin: jsr     win_enter
        lda     DFLTN
        cmp     #3
        beq     @screen
        lda     PNTR
        sta     LSXP
        lda     TBLX
        sta     LSTP
@key:   lda     #1
        sta     LINTMP          ; cursor on while editing
        ldx     TBLX
        jsr     setrow
        jsr     set_cursor
        cli
@wait:  jsr     kbd_has
        beq     @wait
        jsr     kbd_get
        pha                     ; the window may have been poked meanwhile
        jsr     win_enter
        pla
        cmp     #$0D
        beq     @enter
        cmp     #$8D
        bne     @echo
        jsr     carriage_return ; SHIFT-RETURN: a new line, nothing entered
        lda     PNTR
        sta     LSXP
        lda     TBLX
        sta     LSTP
        jmp     @key
@echo:  jsr     scr_put
        jmp     @key
@screen:
        lda     PNTR
        sta     LSXP
        lda     TBLX
        sta     LSTP
@enter: lda     #0
        sta     LINTMP
        sta     QTSW
        jsr     hide_cursor
        jsr     line_start      ; where does the line begin and end?
        stx     SEDT1
        jsr     line_last
        sta     INDX
        jsr     set_lnptr
@trim:  lda     INDX
        jsr     idx_off
        lda     (LNPTR),y
        cmp     #' '
        bne     @end
        dec     INDX
        bpl     @trim
@end:   inc     INDX            ; one past the last character
        lda     LSTP            ; rows between the line start and where
        sec                     ; the input began: 0 or 1 on this line
        sbc     SEDT1
        cmp     #2
        bcs     @from0
        tax
        beq     @first
        ldx     LSTP            ; a row of its own (CLR or HOME moved the
        jsr     link_test       ; cursor off it): not part of this line
        beq     @from0
        ldx     #1
@first: lda     LSXP
        sec
        sbc     WINLFT
        bcc     @from0
        cpx     #0
        beq     @start
        clc
        adc     WINW
        jmp     @start
@from0: lda     #0
@start: sta     LSXP
        lda     SEDT1
        sta     LSTP
        lda     #3
        sta     CRSW
@read:  lda     LSXP
        cmp     INDX
        bcs     @eol
        ldx     LSTP
        jsr     set_lnptr
        lda     LSXP
        inc     LSXP
        jsr     idx_off
        lda     (LNPTR),y
        jsr     screen_to_petscii
        cmp     #'"'
        bne     @out
        pha
        lda     QTSW
        eor     #1
        sta     QTSW
        pla
@out:   clc
        rts
@eol:   lda     #0
        sta     CRSW
        sta     QTSW
        lda     DFLTN
        cmp     #3
        beq     @cr
        ldx     LSTP            ; the cursor goes below the entered line
        stx     TBLX
        jsr     setrow
        jsr     carriage_return
@cr:    lda     #$0D
        clc
        rts
