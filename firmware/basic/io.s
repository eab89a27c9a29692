; Kesto/4 BASIC: PRINT, CMD, INPUT, GET, GETKEY, READ and TI$ =.
;
; Output goes through BSOUT to whatever channel is set (CHANNL <> 0 after
; PRINT# or CMD). Numbers print with their sign position and a trailing
; space; commas step to the next ten-column zone and TAB(/SPC( move with
; cursor-right on the screen (spaces to a file), as Commodore BASIC does.
; INPUT, READ and GET share the item reader: TXTPTR is swapped with the
; data pointer while an item is read, so number and string parsing are the
; ones the evaluator uses.

        .include "basic.inc"

        .export st_print, st_printn, st_input, st_inputn, st_get, st_read
        .export st_cmd, set_tis, print_str
        .import error, frmevl, frmstr, getbyt, chkcom, chkchr, ptrget
        .import fout, strout, outch, crdo, outqst, outspc, frefac, strlit
        .import strscan, mktemp, getspa, fin, storevar, nxtline_tx, datan
        .import remn, inline, ubyte_fac, zerofac

        .segment "CODE"

snerr:  ldx #ER_SN
        jmp error

; ------------------------------------------------------------ PRINT
st_printn:
        jsr chanout
        jsr print_items
clrch:  jsr CLRCHN
        lda #0
        sta CHANNL
        rts

; logical file number, then its channel becomes the output
chanout:
        jsr getbyt
        jsr CHKOUT
        bcs ioerr
        stx CHANNL
        jsr CHRGOT
        beq @r
        jsr chkcom
@r:     rts

; KERNAL error number A (0 = STOP) as a BASIC error
ioerr:  tax
        bne :+
        ldx #ER_BREAK
:       jmp error

st_cmd: jsr chanout
        jsr CHRGOT
        bne print_items
        rts

st_print:
print_items:
@top:   jsr CHRGOT
        jeq crlf
@l:     beq @r
        cmp #TK_TAB
        beq @tab
        cmp #TK_SPC
        beq @tab
        cmp #','
        beq @comma
        cmp #';'
        beq @semi
        cmp #TK_USING
        beq @using
        jsr frmevl
        lda VALTYP
        bne @str
        jsr fout
        jsr strout
        jsr outspc
        jmp @top
@str:   jsr print_str
        jmp @top
@semi:  jsr CHRGET
        jmp @l
@using: sta K4TOK               ; the rest of the statement is formatted
        jmp EXTSTMT             ; in the function ROM
@r:     rts
@comma: lda CHANNL
        bne @fsp
        sec
        jsr PLOT
        tya
        sec
@m10:   sbc #10
        bcs @m10
        eor #$FF
        adc #1
        tax
@cr:    lda #$1D
        jsr outch
        dex
        bne @cr
        beq @cnext
@fsp:   jsr outspc
@cnext: jsr CHRGET
        jmp @l
@tab:   pha
        jsr CHRGET
        jsr getbyt
        lda #')'
        jsr chkchr
        pla
        cmp #TK_TAB
        bne @spc
        ; TAB: to column X if the cursor is left of it
        stx W1
        sec
        jsr PLOT
        tya
        sec
        sbc W1
        bcs @tend
        eor #$FF
        adc #1
        tax
@spc:   txa
        beq @tend
@sl:    lda CHANNL
        bne @sp
        lda #$1D
        .byte $2C
@sp:    lda #' '
        jsr outch
        dex
        bne @sl
@tend:  jsr CHRGOT
        jmp @l

crlf:   lda #13
        jsr outch
        lda CHANNL
        bpl :+
        lda #10
        jsr outch
:       rts

; print the string of FAC
print_str:
        jsr frefac
        tax
        beq @r
        ldy #0
@l:     jsr INDIN1
        jsr outch
        iny
        dex
        bne @l
@r:     rts

; ------------------------------------------------------------ INPUT
st_inputn:
        jsr getbyt
        jsr CHKIN
        jcs ioerr
        stx CHANNL
        jsr chkcom
        lda #0
        sta INPFLG
        jsr getline
        jsr readvars
        jmp clrch

st_input:
        ldx CURLIN+1
        inx
        bne :+
        ldx #ER_ID
        jmp error
:       cmp #'"'
        bne @ask
        jsr strlit
        jsr print_str
        lda #';'
        jsr chkchr
@ask:   lda #0
        sta INPFLG
        jsr qline
        lda BUF
        bne :+
        jmp datan               ; just RETURN: the variables keep their values
:       jmp readvars

; "? " and a line from the keyboard
qline:  jsr outqst
        jsr outspc
getline:
        jsr inline
        lda #<(BUF-1)
        sta INPPTR
        lda #>(BUF-1)
        sta INPPTR+1
        rts

swap:   ldx #1
@l:     lda TXTPTR,x
        ldy INPPTR,x
        sta INPPTR,x
        sty TXTPTR,x
        dex
        bpl @l
        rts

; read the variable list at TXTPTR from the data at INPPTR
; (INPFLG: 0 INPUT, $98 READ)
readvars:
        lda TXTPTR
        sta SAVTX
        lda TXTPTR+1
        sta SAVTX+1
@var:   jsr ptrget
        jsr swap
        bit INPFLG
        bpl @in
        ; READ: the data pointer is at a comma or at the end of a statement
        ldy #0
        jsr INDTXT
        beq @read
        cmp #':'
        beq @read
        jsr CHRGET
        jmp @item
@in:    jsr CHRGET
        bne @item
        ; no data left on this line
        lda CHANNL
        beq @kbd
        ; INPUT#: the next line of the file, unless it has ended
        jsr READST
        and #$40
        bne @item
        jsr swap
        jsr getline
        jsr swap
        jsr CHRGET
        jmp @item
@kbd:   jsr swap
        lda #'?'
        jsr outch
        jsr qline
        jsr swap
        jsr CHRGET
        jmp @item
@read:  jsr nextdata
@item:  lda VALTYP
        beq @num
        ; a string item, quoted or up to the next comma
        jsr CHRGOT
        cmp #'"'
        bne @unq
        jsr strlit
        jmp @sto
@unq:   lda #','
        sta CHARAC
        lda #':'
        sta ENDCHR
        bit INPFLG
        bmi :+
        lda #0
        sta ENDCHR              ; INPUT keeps colons
:       lda TXTPTR
        sta FRESPC
        lda TXTPTR+1
        sta FRESPC+1
        jsr strscan
        pha
        clc
        adc TXTPTR
        sta TXTPTR
        bcc :+
        inc TXTPTR+1
:       pla
        jsr mktemp
        jmp @sto
@num:   jsr fin
        jsr CHRGOT
        beq @sto
        cmp #','
        beq @sto
        ; not a number
        bit INPFLG
        bpl @redo
        jsr swap
        lda DATLIN
        sta CURLIN
        lda DATLIN+1
        sta CURLIN+1
        jmp snerr
@redo:  lda CHANNL
        beq :+
        ldx #ER_FD
        jmp error
:       jsr swap
        lda #<t_redo
        ldy #>t_redo
        jsr strout
        lda SAVTX
        sta TXTPTR
        lda SAVTX+1
        sta TXTPTR+1
        jsr qline
        jmp @var
@sto:   jsr storevar
        jsr CHRGOT
        beq :+
        cmp #','
        beq :+
        jmp snerr
:       jsr swap
        jsr CHRGOT
        cmp #','
        bne @done
        jsr CHRGET
        jmp @var
@done:  bit INPFLG
        bmi @r
        lda CHANNL
        bne @r
        ldy #0
        lda #INPPTR
        jsr FETCH
        beq @r
        lda #<t_extra
        ldy #>t_extra
        jmp strout
@r:     rts

SAVTX   = WORK+60               ; 2: the INPUT statement, for REDO

t_redo: .byte "?REDO FROM START",13,0
t_extra: .byte "?EXTRA IGNORED",13,0

; ------------------------------------------------------------ READ DATA
st_read:
        lda #$98
        sta INPFLG
        lda DATPTR
        sta INPPTR
        lda DATPTR+1
        sta INPPTR+1
        jsr readvars
        lda INPPTR
        sta DATPTR
        lda INPPTR+1
        sta DATPTR+1
        rts

; TXTPTR (swapped: the data pointer) at the end of a statement: find the
; next DATA statement and stand on its first item
nextdata:
        lda CURLIN
        pha
        lda CURLIN+1
        pha
@stmt:  ldy #0
        jsr INDTXT
        beq @eol
        cmp #':'
        beq @colon
        ; inside a statement (start of text): go to its end
        jsr datan
        jmp @stmt
@eol:   jsr nxtline_tx
        bcc @newl
        pla
        sta CURLIN+1
        pla
        sta CURLIN
        jsr swap
        ldx #ER_OD
        jmp error
@newl:  lda CURLIN
        sta DATLIN
        lda CURLIN+1
        sta DATLIN+1
@colon: jsr CHRGET
        cmp #TK_DATA
        beq @found
        cmp #TK_REM
        bne @skip
        jsr remn
        jmp @stmt
@skip:  jsr datan
        jmp @stmt
@found: pla
        sta CURLIN+1
        pla
        sta CURLIN
        jmp CHRGET

; ------------------------------------------------------------ GET, GETKEY
st_get: cmp #'#'
        beq :+
        ldx CURLIN+1
        inx
        bne :+
        ldx #ER_ID
        jmp error
:       ldx #0
        stx GETKF               ; 1 = GETKEY
        stx CHANNL
        cmp #TK_KEY
        bne @nk
        inc GETKF
        jsr CHRGET
        jmp @var
@nk:    cmp #'#'
        bne @var
        jsr CHRGET
        jsr getbyt
        jsr CHKIN
        bcc :+
        jmp ioerr
:       stx CHANNL
        jsr chkcom
@var:   jsr ptrget
@key:   jsr GETIN
        tax
        bne @got
        lda GETKF
        bne @key
@got:   lda VALTYP
        beq @num
        txa
        pha
        beq :+
        lda #1
:       jsr getspa
        pla
        beq :+
        ldy #0
        sta (FRESPC),y
        lda #1
:       jsr mktemp
        jmp @sto
@num:   txa
        beq @zero
        sec
        sbc #'0'
        cmp #10
        bcc :+
        jmp snerr
:       tay
        jsr ubyte_fac
        jmp @sto
@zero:  jsr zerofac
@sto:   jsr storevar
        jsr CHRGOT
        cmp #','
        bne @end
        jsr CHRGET
        jmp @var
@end:   lda CHANNL
        beq :+
        jmp clrch
:       rts

GETKF   = WORK+62

; ------------------------------------------------------------ TI$ =
set_tis:
        lda #TK_EQ
        jsr chkchr
        jsr frmstr
        jsr frefac
        cmp #6
        bne @fc
        lda #0
        sta T1
        sta T2
        sta T3
        ldy #0
@pair:  jsr INDIN1
        jsr @dig
        asl a
        sta W1
        asl a
        asl a
        adc W1
        sta W1
        iny
        jsr INDIN1
        jsr @dig
        adc W1
        sta W1
        ; check the limit of this pair
        cpy #1
        bne :+
        cmp #24
        bcs @fc
        bcc @add
:       cmp #60
        bcs @fc
        ; V = V * 60
        jsr mul60
@add:   clc
        lda T3
        adc W1
        sta T3
        bcc :+
        inc T2
        bne :+
        inc T1
:       iny
        cpy #6
        bne @pair
        jsr mul60
        lda T3
        ldx T2
        ldy T1
        jmp SETTIM
@dig:   sec
        sbc #'0'
        cmp #10
        bcs @fc2
        rts
@fc2:   pla
        pla
@fc:    ldx #ER_FC
        jmp error

; T1:T2:T3 (high..low) times 60 = times 64 minus times 4
mul60:  lda T1
        sta W2
        lda T2
        sta W3
        lda T3
        sta W4
        ldx #6
@s:     asl T3
        rol T2
        rol T1
        dex
        bne @s
        ldx #2
@f:     asl W4
        rol W3
        rol W2
        dex
        bne @f
        sec
        lda T3
        sbc W4
        sta T3
        lda T2
        sbc W3
        sta T2
        lda T1
        sbc W2
        sta T1
        rts
