; Kesto/4 BASIC: the tokenizer and the keyword table.
;
; crunch (through ICRNCH, $0304) turns the line in the input buffer, from
; TXTPTR on, into tokens, writing from the start of the buffer (never
; faster than it reads). Outside quotes, and except after REM (rest of the
; line) and DATA (rest of the statement), each position is matched against
; the keyword table in token order. A keyword matches when the typed
; characters equal its spelling up to a point where the typed byte exceeds
; the table byte by exactly $80: either the keyword's last letter (whose top
; bit is set in the table) typed normally, or a letter typed shifted in the
; middle of the keyword - the Commodore abbreviation, so that D + shifted L
; picks the first keyword beginning "DL", DLOAD. "?" is PRINT. Digits,
; ':' and ';' are never matched, and nothing is matched inside a name
; (keywords inside names are tokens, as on every Commodore BASIC).

        .include "basic.inc"

        .export crunch, crunch_default, esc_none, kwtab

        .segment "CODE"

crunch: jmp (ICRNCH)

esc_none:
        clc
        rts

crunch_default:
        ldx TXTPTR
        ldy #0
        sty DORES               ; bit 7 quote, bit 6 DATA
        sty W1                  ; REM seen
@loop:  lda BUF,x
        jeq @end
        bit W1
        bmi @copy
        bit DORES
        bpl @nq
        ; in quotes
        cmp #'"'
        bne @copy
        lda DORES
        and #$7F
        sta DORES
        lda #'"'
        bne @copy
@nq:    cmp #'"'
        bne @nq2
        lda DORES
        ora #$80
        sta DORES
        lda #'"'
        bne @copy
@nq2:   bvc @nd
        ; in DATA: copy up to the next colon
        cmp #':'
        bne @copy
        lda #0
        sta DORES
        lda #':'
        bne @copy
@nd:    cmp #' '
        beq @copy
        cmp #'?'
        bne @nqm
        lda #TK_PRINT
        bne @tok1
@nqm:   cmp #$DE                ; pi read back from the screen
        bne :+
        lda #TK_PI
:       cmp #$80
        bcs @copy
        cmp #'0'
        bcc @try
        cmp #';'+1
        bcc @copy
@try:   sty W4
        jsr match
        ldy W4
        bcc @copy
        ; token in A, X past the keyword
        sta BUF,y
        iny
        cmp #TK_REM
        bne :+
        lda #$80
        sta W1
:       cmp #TK_DATA
        bne @loop
        lda #$40
        sta DORES
        bne @loop
@tok1:  sta BUF,y
        iny
        inx
        bne @loop
@copy:  sta BUF,y
        iny
        inx
        jne @loop
@end:   sta BUF,y
        sta BUF+1,y
        sta BUF+2,y
        rts

; keyword at BUF+X: C = 1, A = token, X after it; else C = 0, A = BUF,x
match:  lda #<kwtab
        sta INDEX1
        lda #>kwtab
        sta INDEX1+1
        lda #$80
        sta W2                  ; token
        stx W3                  ; start in the buffer
@kw:    ldy #0
        lda (INDEX1),y
        beq @none
@cmp:   lda BUF,x
        sec
        sbc (INDEX1),y
        beq @eq
        cmp #$80
        beq @hit
@next:  ; to the next keyword
        lda (INDEX1),y
        bmi @nk
        iny
        bne @next
@nk:    iny
        tya
        clc
        adc INDEX1
        sta INDEX1
        bcc :+
        inc INDEX1+1
:       inc W2
        ldx W3
        jmp @kw
@eq:    lda (INDEX1),y
        bmi @next               ; the whole word with its last letter shifted
        inx
        iny
        bne @cmp
@hit:   inx
        lda W2
        sec
        rts
@none:  ldx W3
        lda BUF,x
        clc
        rts

; keywords $80-$FD, last character with bit 7 set
kwtab:
        .byte $45,$4E,$C4   ; $80 END
        .byte $46,$4F,$D2   ; $81 FOR
        .byte $4E,$45,$58,$D4   ; $82 NEXT
        .byte $44,$41,$54,$C1   ; $83 DATA
        .byte $49,$4E,$50,$55,$54,$A3   ; $84 INPUT#
        .byte $49,$4E,$50,$55,$D4   ; $85 INPUT
        .byte $44,$49,$CD   ; $86 DIM
        .byte $52,$45,$41,$C4   ; $87 READ
        .byte $4C,$45,$D4   ; $88 LET
        .byte $47,$4F,$54,$CF   ; $89 GOTO
        .byte $52,$55,$CE   ; $8A RUN
        .byte $49,$C6   ; $8B IF
        .byte $52,$45,$53,$54,$4F,$52,$C5   ; $8C RESTORE
        .byte $47,$4F,$53,$55,$C2   ; $8D GOSUB
        .byte $52,$45,$54,$55,$52,$CE   ; $8E RETURN
        .byte $52,$45,$CD   ; $8F REM
        .byte $53,$54,$4F,$D0   ; $90 STOP
        .byte $4F,$CE   ; $91 ON
        .byte $57,$41,$49,$D4   ; $92 WAIT
        .byte $4C,$4F,$41,$C4   ; $93 LOAD
        .byte $53,$41,$56,$C5   ; $94 SAVE
        .byte $56,$45,$52,$49,$46,$D9   ; $95 VERIFY
        .byte $44,$45,$C6   ; $96 DEF
        .byte $50,$4F,$4B,$C5   ; $97 POKE
        .byte $50,$52,$49,$4E,$54,$A3   ; $98 PRINT#
        .byte $50,$52,$49,$4E,$D4   ; $99 PRINT
        .byte $43,$4F,$4E,$D4   ; $9A CONT
        .byte $4C,$49,$53,$D4   ; $9B LIST
        .byte $43,$4C,$D2   ; $9C CLR
        .byte $43,$4D,$C4   ; $9D CMD
        .byte $53,$59,$D3   ; $9E SYS
        .byte $4F,$50,$45,$CE   ; $9F OPEN
        .byte $43,$4C,$4F,$53,$C5   ; $A0 CLOSE
        .byte $47,$45,$D4   ; $A1 GET
        .byte $4E,$45,$D7   ; $A2 NEW
        .byte $54,$41,$42,$A8   ; $A3 TAB(
        .byte $54,$CF   ; $A4 TO
        .byte $46,$CE   ; $A5 FN
        .byte $53,$50,$43,$A8   ; $A6 SPC(
        .byte $54,$48,$45,$CE   ; $A7 THEN
        .byte $4E,$4F,$D4   ; $A8 NOT
        .byte $53,$54,$45,$D0   ; $A9 STEP
        .byte $AB   ; $AA +
        .byte $AD   ; $AB -
        .byte $AA   ; $AC *
        .byte $AF   ; $AD /
        .byte $DE   ; $AE ^
        .byte $41,$4E,$C4   ; $AF AND
        .byte $4F,$D2   ; $B0 OR
        .byte $BE   ; $B1 >
        .byte $BD   ; $B2 =
        .byte $BC   ; $B3 <
        .byte $53,$47,$CE   ; $B4 SGN
        .byte $49,$4E,$D4   ; $B5 INT
        .byte $41,$42,$D3   ; $B6 ABS
        .byte $55,$53,$D2   ; $B7 USR
        .byte $46,$52,$C5   ; $B8 FRE
        .byte $50,$4F,$D3   ; $B9 POS
        .byte $53,$51,$D2   ; $BA SQR
        .byte $52,$4E,$C4   ; $BB RND
        .byte $4C,$4F,$C7   ; $BC LOG
        .byte $45,$58,$D0   ; $BD EXP
        .byte $43,$4F,$D3   ; $BE COS
        .byte $53,$49,$CE   ; $BF SIN
        .byte $54,$41,$CE   ; $C0 TAN
        .byte $41,$54,$CE   ; $C1 ATN
        .byte $50,$45,$45,$CB   ; $C2 PEEK
        .byte $4C,$45,$CE   ; $C3 LEN
        .byte $53,$54,$52,$A4   ; $C4 STR$
        .byte $56,$41,$CC   ; $C5 VAL
        .byte $41,$53,$C3   ; $C6 ASC
        .byte $43,$48,$52,$A4   ; $C7 CHR$
        .byte $4C,$45,$46,$54,$A4   ; $C8 LEFT$
        .byte $52,$49,$47,$48,$54,$A4   ; $C9 RIGHT$
        .byte $4D,$49,$44,$A4   ; $CA MID$
        .byte $47,$CF   ; $CB GO
        .byte $52,$47,$D2   ; $CC RGR
        .byte $52,$43,$4C,$D2   ; $CD RCLR
        .byte $52,$4C,$55,$CD   ; $CE RLUM
        .byte $4A,$4F,$D9   ; $CF JOY
        .byte $52,$44,$4F,$D4   ; $D0 RDOT
        .byte $44,$45,$C3   ; $D1 DEC
        .byte $48,$45,$58,$A4   ; $D2 HEX$
        .byte $45,$52,$52,$A4   ; $D3 ERR$
        .byte $49,$4E,$53,$54,$D2   ; $D4 INSTR
        .byte $45,$4C,$53,$C5   ; $D5 ELSE
        .byte $52,$45,$53,$55,$4D,$C5   ; $D6 RESUME
        .byte $54,$52,$41,$D0   ; $D7 TRAP
        .byte $54,$52,$4F,$CE   ; $D8 TRON
        .byte $54,$52,$4F,$46,$C6   ; $D9 TROFF
        .byte $53,$4F,$55,$4E,$C4   ; $DA SOUND
        .byte $56,$4F,$CC   ; $DB VOL
        .byte $41,$55,$54,$CF   ; $DC AUTO
        .byte $50,$55,$44,$45,$C6   ; $DD PUDEF
        .byte $47,$52,$41,$50,$48,$49,$C3   ; $DE GRAPHIC
        .byte $50,$41,$49,$4E,$D4   ; $DF PAINT
        .byte $43,$48,$41,$D2   ; $E0 CHAR
        .byte $42,$4F,$D8   ; $E1 BOX
        .byte $43,$49,$52,$43,$4C,$C5   ; $E2 CIRCLE
        .byte $47,$53,$48,$41,$50,$C5   ; $E3 GSHAPE
        .byte $53,$53,$48,$41,$50,$C5   ; $E4 SSHAPE
        .byte $44,$52,$41,$D7   ; $E5 DRAW
        .byte $4C,$4F,$43,$41,$54,$C5   ; $E6 LOCATE
        .byte $43,$4F,$4C,$4F,$D2   ; $E7 COLOR
        .byte $53,$43,$4E,$43,$4C,$D2   ; $E8 SCNCLR
        .byte $53,$43,$41,$4C,$C5   ; $E9 SCALE
        .byte $48,$45,$4C,$D0   ; $EA HELP
        .byte $44,$CF   ; $EB DO
        .byte $4C,$4F,$4F,$D0   ; $EC LOOP
        .byte $45,$58,$49,$D4   ; $ED EXIT
        .byte $44,$49,$52,$45,$43,$54,$4F,$52,$D9   ; $EE DIRECTORY
        .byte $44,$53,$41,$56,$C5   ; $EF DSAVE
        .byte $44,$4C,$4F,$41,$C4   ; $F0 DLOAD
        .byte $48,$45,$41,$44,$45,$D2   ; $F1 HEADER
        .byte $53,$43,$52,$41,$54,$43,$C8   ; $F2 SCRATCH
        .byte $43,$4F,$4C,$4C,$45,$43,$D4   ; $F3 COLLECT
        .byte $43,$4F,$50,$D9   ; $F4 COPY
        .byte $52,$45,$4E,$41,$4D,$C5   ; $F5 RENAME
        .byte $42,$41,$43,$4B,$55,$D0   ; $F6 BACKUP
        .byte $44,$45,$4C,$45,$54,$C5   ; $F7 DELETE
        .byte $52,$45,$4E,$55,$4D,$42,$45,$D2   ; $F8 RENUMBER
        .byte $4B,$45,$D9   ; $F9 KEY
        .byte $4D,$4F,$4E,$49,$54,$4F,$D2   ; $FA MONITOR
        .byte $55,$53,$49,$4E,$C7   ; $FB USING
        .byte $55,$4E,$54,$49,$CC   ; $FC UNTIL
        .byte $57,$48,$49,$4C,$C5   ; $FD WHILE
        .byte 0
