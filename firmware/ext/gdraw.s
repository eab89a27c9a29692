; Drawing primitives of the graphic modes: the point, the line, the
; multiply and the sine table, and the set-up every drawing statement does.
;
; Bitmap layout: 8000 bytes at $2000 in 8 x 8 cells, a cell's eight rows
; one after another, 40 cells to a row of 320 bytes; luminance matrix at
; $1800, colour matrix at $1C00, a byte per cell. A hires pixel is a bit
; (the high bit leftmost), a multicolour pixel a pair of bits whose value
; is the colour source: 0 background, 1 foreground, 2 multicolour 1,
; 3 multicolour 2. Drawing a point gives its cell the current colours
; of sources 1 and 0 (hires) or 1 and 2 (multicolour).
;
; Points are signed 16-bit; anything outside the screen is simply not
; drawn, so lines and circles are clipped point by point and nothing is
; ever written outside the bitmap.

        .include "ext.inc"
        .export plot, getpix, pixaddr, line, gsetup, gsetcol, umul, mulfrac
        .export sincos, clamp0, clamp1, nogrerr, fcerr
        .export rowlo, rowhi, celllo, cellhi, hspan, fmask, setcell, bitmask

        .segment "CODE"

nogrerr:
        ldx #ER_NOGR
        BCALL b_error
fcerr:  ldx #ER_FC
        BCALL b_error

; Every drawing statement starts here (with COLSEL set): error without
; a graphics area, else the mode and the colours of this statement.
gsetup:
        lda MVDFLG
        beq nogrerr
gsetcol:
        lda GRAPHM
        sta MCF
        ldx #<320
        ldy #>320
        asl a
        bcc :+
        ldx #160
        ldy #0
:       stx XLIM
        sty XLIM+1
        lda TED_BG
        bit MCF
        bpl :+
        lda MC1
:       sta PT1                 ; the cell's second colour
        lda FGCOL
        asl a
        asl a
        asl a
        asl a
        sta PT2
        lda PT1
        and #$0F
        ora PT2
        sta CCOL
        lda FGCOL
        lsr a
        lsr a
        lsr a
        lsr a
        and #$07
        sta PT2
        lda PT1
        and #$70
        ora PT2
        sta CLUM
        ldx COLSEL
        bit MCF
        bmi :+
        lda hrpat,x
        sta CVAL
        rts
:       lda mcpat,x
        sta CVAL
        rts
hrpat:  .byte $00, $FF, $FF, $FF
mcpat:  .byte $00, $55, $AA, $FF

; GPTR / CPTR / Y / X for the point PX,PY; C = 1 when it is off the screen.
; X = the pixel's place in its byte (hires 0-7, multicolour 0-3).
pixaddr:
        lda PY+1
        bne @off
        ldy PY
        cpy #200
        bcs @off
        lda PX
        cmp XLIM
        lda PX+1
        sbc XLIM+1
        bcs @off                ; also every negative x
        tya
        lsr a
        lsr a
        lsr a
        tax                     ; cell row
        lda PX+1
        sta PT2
        lda PX
        bit MCF
        bmi @mc
        and #$F8
        clc
        adc rowlo,x
        sta GPTR
        lda PT2
        adc rowhi,x
        sta GPTR+1
        lda PX
        lsr PT2
        ror a
        lsr a
        lsr a                   ; cell column
        clc
        adc celllo,x
        sta CPTR
        lda cellhi,x
        adc #0
        sta CPTR+1
        lda PX
        and #$07
        tax
        tya
        and #$07
        tay
        clc
        rts
@off:   sec
        rts
@mc:    and #$FC
        asl a
        rol PT2
        clc
        adc rowlo,x
        sta GPTR
        lda PT2
        adc rowhi,x
        sta GPTR+1
        lda PX
        lsr a
        lsr a
        clc
        adc celllo,x
        sta CPTR
        lda cellhi,x
        adc #0
        sta CPTR+1
        lda PX
        and #$03
        ora #$08                ; the pair masks follow the bit masks
        tax
        tya
        and #$07
        tay
        clc
        rts

; draw PX,PY in the pattern CVAL
plot:   jsr pixaddr
        bcs setr
        lda (GPTR),y
        eor CVAL
        and keepmask,x
        eor CVAL
        sta (GPTR),y
; the colours of the cell at CPTR
setcell:
        ldy #0
        lda CLUM
        sta (CPTR),y
        lda CPTR+1
        pha
        ora #$04                ; $18xx -> $1Cxx
        sta CPTR+1
        lda CCOL
        sta (CPTR),y
        pla
        sta CPTR+1
setr:   rts

; the points X0 .. X1 (X0 <= X1, both on the screen) of row Y0 (on the
; screen), whole bytes at a time where they can
hspan:  lda X0
        sta PX
        lda X0+1
        sta PX+1
        lda Y0
        sta PY
        lda #0
        sta PY+1
@l:     lda X1                  ; done when PX > X1
        cmp PX
        lda X1+1
        sbc PX+1
        bcc setr
        jsr pixaddr
        txa
        and #$07
        bne @one                ; not at the start of a byte
        lda PX                  ; X1 - PX >= points a byte - 1?
        ldx #7
        bit MCF
        bpl :+
        ldx #3
:       stx PT2
        clc
        adc PT2
        sta PT1
        lda PX+1
        adc #0
        sta PT2
        lda X1
        cmp PT1
        lda X1+1
        sbc PT2
        bcc @one
        lda CVAL
        sta (GPTR),y
        jsr setcell
        inc PT1
        bne :+
        inc PT2
:       lda PT1
        sta PX
        lda PT2
        sta PX+1
        jmp @l
@one:   jsr plot
        inc PX
        bne @l
        inc PX+1
        jmp @l

; the fill mask of the byte at (GPTR),Y for PAINT: a pixel's bits set
; when it may be painted (X and Y kept)
fmask:  lda (GPTR),y
        bit MCF
        bmi @mc
        pha
        lda COLSEL
        beq :+
        pla
        eor #$FF                ; painting ink: background pixels
        rts
:       pla
        rts
@mc:    pha
        lda FLAGB
        bne @m1
        pla
        eor CVAL                ; pairs other than the source's
        sta FMT
        lsr a
        ora FMT
        and #$55
        sta FMT
        asl a
        ora FMT
        rts
@m1:    pla                     ; background pairs only
        sta FMT
        lsr a
        ora FMT
        and #$55
        eor #$55
        sta FMT
        asl a
        ora FMT
        rts

; A = colour source of the point PX,PY (0-3; hires 0/1); C = 1 off screen
getpix: jsr pixaddr
        bcs @r
        lda (GPTR),y
        and bitmask,x
        cpx #8
        bcs @mc
        cmp #1                  ; 0 or 1
        lda #0
        rol a
        clc
@r:     rts
@mc:    cpx #$0B
        beq @d
        lsr a
        lsr a
        inx
        bne @mc
@d:     clc
        rts

keepmask:
        .byte $7F, $BF, $DF, $EF, $F7, $FB, $FD, $FE
        .byte $3F, $CF, $F3, $FC
bitmask:
        .byte $80, $40, $20, $10, $08, $04, $02, $01
        .byte $C0, $30, $0C, $03

; keep a coordinate in -16383..16383, so that line arithmetic fits 16 bits
; (A/Y = high/low in and out)
clamp:  cmp #$40
        bcc @r                  ; 0..16383
        cmp #$C0
        bcs @r                  ; -16384..-1
        cmp #$80
        bcs @neg
        lda #$3F
        ldy #$FF
@r:     rts
@neg:   lda #$C0
        ldy #$01
        rts
clamp0: lda X0+1
        ldy X0
        jsr clamp
        sta X0+1
        sty X0
        lda Y0+1
        ldy Y0
        jsr clamp
        sta Y0+1
        sty Y0
        rts
clamp1: lda X1+1
        ldy X1
        jsr clamp
        sta X1+1
        sty X1
        lda Y1+1
        ldy Y1
        jsr clamp
        sta Y1+1
        sty Y1
        rts

; the line from X0,Y0 to X1,Y1, both ends drawn; PX,PY end at X1,Y1.
; A line with both ends beyond the same edge is not walked at all.
line:   jsr clamp0
        jsr clamp1
        lda X0+1                ; both left of the screen
        and X1+1
        bmi @skip
        lda Y0+1                ; both above it
        and Y1+1
        bmi @skip
        lda X0                  ; both right of it
        cmp XLIM
        lda X0+1
        sbc XLIM+1
        bvc :+
        eor #$80
:       bmi @in
        lda X1
        cmp XLIM
        lda X1+1
        sbc XLIM+1
        bvc :+
        eor #$80
:       bpl @skip
@in:    lda Y0                  ; both below it
        cmp #200
        lda Y0+1
        sbc #0
        bvc :+
        eor #$80
:       bmi @walk
        lda Y1
        cmp #200
        lda Y1+1
        sbc #0
        bvc :+
        eor #$80
:       bmi @walk
@skip:  rts
@walk:
        lda X0
        sta PX
        lda X0+1
        sta PX+1
        lda Y0
        sta PY
        lda Y0+1
        sta PY+1
        ldx #$01
        sec
        lda X1
        sbc X0
        sta DX
        lda X1+1
        sbc X0+1
        sta DX+1
        bpl :+
        ldx #$FF
        lda #0
        sec
        sbc DX
        sta DX
        lda #0
        sbc DX+1
        sta DX+1
:       stx SX
        ldx #$01
        sec
        lda Y1
        sbc Y0
        sta DY
        lda Y1+1
        sbc Y0+1
        sta DY+1
        bpl :+
        ldx #$FF
        lda #0
        sec
        sbc DY
        sta DY
        lda #0
        sbc DY+1
        sta DY+1
:       stx SY
        lda DX
        cmp DY
        lda DX+1
        sbc DY+1
        bcc @ymaj
        ; x major: CNT = DX, ERR = DX / 2
        lda DX
        sta CNT
        lda DX+1
        sta CNT+1
        lsr a
        sta ERR+1
        lda DX
        ror a
        sta ERR
@xl:    jsr plot
        lda CNT
        bne :+
        lda CNT+1
        beq @done
        dec CNT+1
:       dec CNT
        jsr stepx
        sec
        lda ERR
        sbc DY
        sta ERR
        lda ERR+1
        sbc DY+1
        sta ERR+1
        bpl @xl
        clc
        lda ERR
        adc DX
        sta ERR
        lda ERR+1
        adc DX+1
        sta ERR+1
        jsr stepy
        jmp @xl
@done:  rts
@ymaj:  lda DY
        sta CNT
        lda DY+1
        sta CNT+1
        lsr a
        sta ERR+1
        lda DY
        ror a
        sta ERR
@yl:    jsr plot
        lda CNT
        bne :+
        lda CNT+1
        beq @done
        dec CNT+1
:       dec CNT
        jsr stepy
        sec
        lda ERR
        sbc DX
        sta ERR
        lda ERR+1
        sbc DX+1
        sta ERR+1
        bpl @yl
        clc
        lda ERR
        adc DY
        sta ERR
        lda ERR+1
        adc DY+1
        sta ERR+1
        jsr stepx
        jmp @yl

stepx:  bit SX
        bmi @m
        inc PX
        bne @r
        inc PX+1
@r:     rts
@m:     lda PX
        bne :+
        dec PX+1
:       dec PX
        rts
stepy:  bit SY
        bmi @m
        inc PY
        bne @r
        inc PY+1
@r:     rts
@m:     lda PY
        bne :+
        dec PY+1
:       dec PY
        rts

; PROD = M1 * M2, unsigned 16 x 16 (M1 is used up)
umul:   lda #0
        sta PROD+2
        sta PROD+3
        ldx #16
@l:     lsr M1+1
        ror M1
        bcc @s
        clc
        lda PROD+2
        adc M2
        sta PROD+2
        lda PROD+3
        adc M2+1
        sta PROD+3
@s:     ror PROD+3
        ror PROD+2
        ror PROD+1
        ror PROD
        dex
        bne @l
        rts

; A/Y (signed high/low) times the fraction M2 / 65536, whose sign is
; bit 7 of X, rounded: the result in A/Y
mulfrac:
        stx MSGN
        sta M1+1
        sty M1
        ora #0
        bpl :+
        lda #0
        sec
        sbc M1
        sta M1
        lda #0
        sbc M1+1
        sta M1+1
        lda MSGN
        eor #$80
        sta MSGN
:       jsr umul
        lda PROD+1
        asl a                   ; rounding bit
        lda PROD+2
        adc #0
        tay
        lda PROD+3
        adc #0
        bit MSGN
        bpl @r
        sta PT2
        tya
        eor #$FF
        clc
        adc #1
        tay
        lda PT2
        eor #$FF
        adc #0
@r:     rts

; sine and cosine of the angle A/Y (degrees, signed high/low) into
; TSIN/TSSG and TCOS/TCSG
sincos: sta PT2
        sty PT1
@neg:   lda PT2
        bpl @pos
        clc
        lda PT1
        adc #<360
        sta PT1
        lda PT2
        adc #>360
        sta PT2
        jmp @neg
@pos:   lda PT1
        cmp #<360
        lda PT2
        sbc #>360
        bcc @ok
        sta PT2
        lda PT1
        sbc #<360
        sta PT1
        jmp @pos
@ok:    ldx #0
        jsr @one                ; sine of a
        clc
        lda PT1
        adc #90
        sta PT1
        bcc :+
        inc PT2
:       lda PT1
        cmp #<360
        lda PT2
        sbc #>360
        bcc :+
        sta PT2
        lda PT1
        sbc #<360
        sta PT1
:       ldx #3                  ; cosine = sine of a + 90
; |sin| of PT2:PT1 (0-359) into TSIN+X, its sign into TSSG+X
@one:   lda #0
        sta TSSG,x
        lda PT1
        sta M1
        lda PT2
        sta M1+1
        lda M1
        cmp #<180
        lda M1+1
        sbc #>180
        bcc :+
        sta M1+1                ; 180-359: negative, a - 180
        lda M1
        sbc #<180
        sta M1
        lda #$80
        sta TSSG,x
:       lda M1                  ; 0-179 (fits a byte)
        cmp #91
        bcc :+
        lda #180
        sec
        sbc M1
:       asl a
        tay
        lda sintab,y
        sta TSIN,x
        lda sintab+1,y
        sta TSIN+1,x
        rts

; sin(d) x 65536 for d = 0-90 degrees (90 held at 65535), rounded
sintab:
        .word $0000, $0478, $08EF, $0D66, $11DC, $1650, $1AC2, $1F33
        .word $23A1, $280C, $2C74, $30D9, $353A, $3996, $3DEF, $4242
        .word $4690, $4AD9, $4F1C, $5358, $578F, $5BBE, $5FE6, $6407
        .word $6820, $6C31, $7039, $7439, $782F, $7C1C, $8000, $83DA
        .word $87A9, $8B6D, $8F27, $92D6, $9679, $9A11, $9D9C, $A11B
        .word $A48E, $A7F3, $AB4C, $AE97, $B1D5, $B505, $B827, $BB3A
        .word $BE3F, $C135, $C41B, $C6F3, $C9BB, $CC73, $CF1C, $D1B4
        .word $D43C, $D6B3, $D91A, $DB6F, $DDB4, $DFE7, $E209, $E419
        .word $E617, $E804, $E9DE, $EBA6, $ED5C, $EEFF, $F090, $F20E
        .word $F378, $F4D0, $F615, $F747, $F865, $F970, $FA68, $FB4C
        .word $FC1C, $FCD9, $FD82, $FE18, $FE99, $FF07, $FF60, $FFA6
        .word $FFD8, $FFF6, $FFFF

; start of each cell row in the bitmap and in the luminance matrix
rowlo:
        .repeat 25, r
        .byte <($2000 + r * 320)
        .endrep
rowhi:
        .repeat 25, r
        .byte >($2000 + r * 320)
        .endrep
celllo:
        .repeat 25, r
        .byte <($1800 + r * 40)
        .endrep
cellhi:
        .repeat 25, r
        .byte >($1800 + r * 40)
        .endrep
