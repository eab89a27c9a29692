; The drawing statements: DRAW, BOX, CIRCLE, PAINT, LOCATE, CHAR (graphic
; modes), SSHAPE, GSHAPE, and RDOT's colour source.
;
; Coordinates: "x,y" absolute; a coordinate written with a leading + or -
; is an offset from the pixel cursor (each coordinate on its own);
; "distance;angle" is the point at that distance from the pixel cursor,
; the angle in degrees clockwise from straight up. With SCALE 1 every
; coordinate, offset, distance and radius counts 0-1023 across the
; screen on both axes. Angles are never scaled.

        .include "ext.inc"
        .import plot, getpix, line, gsetup, gsetcol, mulfrac, sincos, umul
        .import fcerr, rowlo, rowhi, celllo, cellhi, hspan, fmask, setcell
        .import bitmask, pixaddr
        .export st_draw, st_box, st_circle, st_paint, st_locate, st_gchar
        .export st_sshape, st_gshape, rdot_src

SEEDP   = $07                   ; 2: PAINT's seed pointer (zero page)
TEDCHR  = $FF13
FMB     = $0A                   ; PAINT: the fill mask of the byte
NBC     = $0B                   ; PAINT: points left in a byte
PPB     = $02E5                 ; PAINT: points a byte (8 or 4)
PPBM    = $02E7                 ; and that less one
RSIN    = $02DE                 ; 3: sine of the rotation (CIRCLE, BOX)
RCOS    = $02E1                 ; 3: its cosine

        .segment "CODE"

; ------------------------------------------------------------ parsing
; colour source 0-3 unless the statement starts with a comma (or TO, or
; ends): then 1
getcs:  lda #1
        sta COLSEL
        jsr CHRGOT
        beq @r
        cmp #','
        beq @r
        cmp #TK_TO
        beq @r
        BCALL b_getbyt
        cpx #4
        bcs @fc
        stx COLSEL
@r:     rts
@fc:    jmp fcerr

; expression to a signed 16-bit A (high) / Y (low)
getval: BCALL b_frmnum
        BCALL b_getint16
        rts

; C = 1 when the character at TXTPTR is a + or - sign
signed: jsr CHRGOT
        cmp #TK_PLUS
        beq @y
        cmp #TK_MINUS
        beq @y
        clc
        rts
@y:     sec
        rts

; a coordinate pair into VX/VY
getpair:
        lda #0
        sta RELF
        jsr signed
        ror RELF                ; bit 7: x relative
        jsr getval
        sta VX+1
        sty VX
        jsr CHRGOT
        cmp #';'
        beq @polar
        BCALL b_chkcom
        jsr signed
        lda RELF
        ror a                   ; bit 7: y relative, bit 6: x
        sta RELF
        jsr getval
        jsr scaley
        sta VY+1
        sty VY
        lda VX+1
        ldy VX
        jsr scalex
        sta VX+1
        sty VX
        bit RELF
        bvc :+
        clc
        lda VX
        adc XPOS
        sta VX
        lda VX+1
        adc XPOS+1
        sta VX+1
:       bit RELF
        bpl :+
        clc
        lda VY
        adc YPOS
        sta VY
        lda VY+1
        adc YPOS+1
        sta VY+1
:       rts
@polar: jsr CHRGET
        jsr getval
        jsr sincos
        lda TSIN
        sta M2
        lda TSIN+1
        sta M2+1
        ldx TSSG
        lda VX+1
        ldy VX
        jsr mulfrac
        jsr scalex
        clc
        tax
        tya
        adc XPOS
        sta PT1
        txa
        adc XPOS+1
        pha
        lda TCOS
        sta M2
        lda TCOS+1
        sta M2+1
        lda TCSG
        eor #$80                ; up is minus y
        tax
        lda VX+1
        ldy VX
        jsr mulfrac
        jsr scaley
        clc
        tax
        tya
        adc YPOS
        sta VY
        txa
        adc YPOS+1
        sta VY+1
        pla
        sta VX+1
        lda PT1
        sta VX
        rts

; logical 0-1023 to pixels when SCALE is on (A/Y in and out)
scalex: ldx #>20480
        bit MCF
        bpl scl
        ldx #>10240
        bne scl
scaley: ldx #>12800
scl:    pha
        lda SCALEM
        beq @off
        stx M2+1
        lda #0
        sta M2
        pla
        sta M1+1                ; |A/Y| x M2 / 65536, cut towards 0, so
        sty M1                  ; that 1023 is the last point, not past it
        sta MSGN
        ora #0
        bpl :+
        lda #0
        sec
        sbc M1
        sta M1
        lda #0
        sbc M1+1
        sta M1+1
:       jsr umul
        ldy PROD+2
        lda PROD+3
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
@off:   pla
        rts

; the next optional argument: C = 0 when there is none (no comma); else
; C = 1 and Z = 1 when it was left out (another comma or the end)
optarg: jsr CHRGOT
        cmp #','
        bne @none
        jsr CHRGET
        beq @skip
        cmp #','
        beq @skip
        lda #1                  ; Z = 0
@skip:  sec
        rts
@none:  clc
        rts

cursor_pa1:
        lda XPOS
        sta PA1X
        lda XPOS+1
        sta PA1X+1
        lda YPOS
        sta PA1Y
        lda YPOS+1
        sta PA1Y+1
        rts
cursor_pa2:
        lda XPOS
        sta PA2X
        lda XPOS+1
        sta PA2X+1
        lda YPOS
        sta PA2Y
        lda YPOS+1
        sta PA2Y+1
        rts
v_pa1:  lda VX
        sta PA1X
        lda VX+1
        sta PA1X+1
        lda VY
        sta PA1Y
        lda VY+1
        sta PA1Y+1
        rts
v_pa2:  lda VX
        sta PA2X
        lda VX+1
        sta PA2X+1
        lda VY
        sta PA2Y
        lda VY+1
        sta PA2Y+1
        rts
; the pixel cursor to X1,Y1 (where a line ended)
x1_cursor:
        lda X1
        sta XPOS
        lda X1+1
        sta XPOS+1
        lda Y1
        sta YPOS
        lda Y1+1
        sta YPOS+1
        rts
; a line from the pixel cursor to VX,VY, which becomes the cursor
line_to_v:
        lda XPOS
        sta X0
        lda XPOS+1
        sta X0+1
        lda YPOS
        sta Y0
        lda YPOS+1
        sta Y0+1
        lda VX
        sta X1
        lda VX+1
        sta X1+1
        lda VY
        sta Y1
        lda VY+1
        sta Y1+1
        jsr line
        jmp x1_cursor

; ------------------------------------------------------------ DRAW
st_draw:
        jsr getcs
        jsr gsetup
        jsr CHRGOT
        cmp #','
        bne @to
        jsr CHRGET
        jsr getpair
        lda VX                  ; a dot at the start
        sta XPOS
        lda VX+1
        sta XPOS+1
        lda VY
        sta YPOS
        lda VY+1
        sta YPOS+1
        jsr line_to_v
@to:    jsr CHRGOT
        cmp #TK_TO
        bne @r
        jsr CHRGET
        jsr getpair
        jsr line_to_v
        jmp @to
@r:     rts

; ------------------------------------------------------------ LOCATE
st_locate:
        lda #1
        sta COLSEL
        jsr gsetup
        jsr getpair
        lda VX
        sta XPOS
        lda VX+1
        sta XPOS+1
        lda VY
        sta YPOS
        lda VY+1
        sta YPOS+1
        rts

; ------------------------------------------------------------ BOX
st_box: jsr getcs
        jsr gsetup
        BCALL b_chkcom
        jsr getpair
        jsr v_pa1
        jsr cursor_pa2
        lda #0
        sta ROTA
        sta ROTA+1
        sta FLAGB
        jsr optarg
        bcc @draw
        beq :+
        jsr getpair
        jsr v_pa2
:       jsr optarg
        bcc @draw
        beq :+
        jsr getval
        sta ROTA+1
        sty ROTA
:       jsr optarg
        bcc @draw
        beq @draw
        BCALL b_getbyt
        cpx #2
        bcs @fc
        stx FLAGB
@draw:  lda ROTA
        ora ROTA+1
        jne @rot
        lda FLAGB
        bne @fill
        ; the four sides
        jsr pa1_x0y0
        lda PA2X
        sta X1
        lda PA2X+1
        sta X1+1
        lda PA1Y
        sta Y1
        lda PA1Y+1
        sta Y1+1
        jsr line
        jsr x1y1_x0y0
        lda PA2Y
        sta Y1
        lda PA2Y+1
        sta Y1+1
        jsr line
        jsr x1y1_x0y0
        lda PA1X
        sta X1
        lda PA1X+1
        sta X1+1
        jsr line
        jsr x1y1_x0y0
        lda PA1Y
        sta Y1
        lda PA1Y+1
        sta Y1+1
        jsr line
        jmp @end
@fc:    jmp fcerr
@fill:  ; the rows of the box that are on the screen, each a span
        jsr @end                ; the cursor on the second corner first
        jsr order
        lda PA1X+1              ; X0 = max(left, 0)
        bpl :+
        lda #0
        sta PA1X
        sta PA1X+1
:       lda PA1Y+1
        bpl :+
        lda #0
        sta PA1Y
        sta PA1Y+1
:       sec                     ; X1 = min(right, XLIM - 1)
        lda PA2X
        sbc XLIM
        lda PA2X+1
        sbc XLIM+1
        bvc :+
        eor #$80
:       bmi :+
        sec
        lda XLIM
        sbc #1
        sta PA2X
        lda XLIM+1
        sbc #0
        sta PA2X+1
:       lda PA2Y                ; bottom = min(bottom, 199)
        cmp #200
        lda PA2Y+1
        sbc #0
        bvc :+
        eor #$80
:       bmi :+
        lda #199
        sta PA2Y
        lda #0
        sta PA2Y+1
:       lda PA2X                ; nothing left when right < left or
        cmp PA1X                ; bottom < top
        lda PA2X+1
        sbc PA1X+1
        bvc :+
        eor #$80
:       bmi @fdone
        lda PA2Y
        cmp PA1Y
        lda PA2Y+1
        sbc PA1Y+1
        bvc :+
        eor #$80
:       bmi @fdone
        lda PA1Y
        sta Y0
@frow:  lda PA1X
        sta X0
        lda PA1X+1
        sta X0+1
        lda PA2X
        sta X1
        lda PA2X+1
        sta X1+1
        jsr hspan
        lda Y0
        cmp PA2Y
        beq @fdone
        inc Y0
        bne @frow
@fdone: rts
@end:   lda PA2X                ; the cursor on the second corner
        sta XPOS
        lda PA2X+1
        sta XPOS+1
        lda PA2Y
        sta YPOS
        lda PA2Y+1
        sta YPOS+1
        rts
@rot:   jsr rotset
        ; corners relative to the centre, turned, drawn in order
        lda #0
        sta SHI
@corner:
        ldx SHI
        lda cx,x
        tay
        lda PA1X,y
        sta VX
        lda PA1X+1,y
        sta VX+1
        lda cy,x
        tay
        lda PA1X,y
        sta VY
        lda PA1X+1,y
        sta VY+1
        ; minus the centre: (PA1 + PA2) / 2
        jsr centre
        sec
        lda VX
        sbc M1
        sta X1
        lda VX+1
        sbc M1+1
        sta X1+1
        sec
        lda VY
        sbc PROD
        sta Y1
        lda VY+1
        sbc PROD+1
        sta Y1+1
        jsr rotate              ; X1,Y1 turned, plus the centre again
        jsr centre
        clc
        lda X1
        adc M1
        sta X1
        lda X1+1
        adc M1+1
        sta X1+1
        clc
        lda Y1
        adc PROD
        sta Y1
        lda Y1+1
        adc PROD+1
        sta Y1+1
        ldx SHI                 ; corners 1 and 3 kept for the fill
        dex
        beq :+
        dex
        dex
        bne :++
        ldx #C3X-C1X
:       lda X1
        sta C1X,x
        lda X1+1
        sta C1X+1,x
        lda Y1
        sta C1Y,x
        lda Y1+1
        sta C1Y+1,x
:       lda SHI
        beq :+
        jsr line
:       jsr x1y1_x0y0
        lda SHI
        bne :+
        lda X1                  ; the first corner, kept for the last side
        sta VXP
        lda X1+1
        sta VXP+1
        lda Y1
        sta VYP
        lda Y1+1
        sta VYP+1
:       inc SHI
        lda SHI
        cmp #4
        jne @corner
        lda VXP
        sta X1
        lda VXP+1
        sta X1+1
        lda VYP
        sta Y1
        lda VYP+1
        sta Y1+1
        jsr line
        lda FLAGB
        beq :+
        jsr rotfill
:       jmp @end
cx:     .byte 0, 4, 4, 0        ; corner order: x from PA1 or PA2,
cy:     .byte 2, 2, 6, 6        ; y from PA1 or PA2 (offsets from PA1X)

; A turned box filled: the side from corner 0 to corner 1, moved along
; the side from corner 0 to corner 3 one point at a time (x or y, never
; both, so no point between two copies is missed). Boxes more than 8191
; points across are left as outlines.
C1X     = $02BD
C1Y     = $02BF
C3X     = $02C1
C3Y     = $02C3
PSX     = $02C5                 ; steps along the second side: $01 / $FF
PSY     = $02C6
PEE     = $02F0                 ; 2: 2 (ix ady - iy adx)
ADX     = $02CC                 ; 2 (with ADY after it)
ADY     = $02CE                 ; 2
RX      = $02EC                 ; 2: steps left (with RY after it)
RY      = $02EE                 ; 2
PPX     = $02E7                 ; 2: the copy's start
PPY     = $02E9                 ; 2

rotfill:
        ldx #2                  ; v = corner 1 - corner 0, into VXP/VYP;
:       sec                     ; d = corner 3 - corner 0, into ADX/ADY
        lda C3X,x
        sbc VXP,x
        sta ADX,x
        lda C3X+1,x
        sbc VXP+1,x
        sta ADX+1,x
        lda VXP,x
        sta PPX,x
        lda VXP+1,x
        sta PPX+1,x
        sec
        lda C1X,x
        sbc VXP,x
        sta VXP,x
        lda C1X+1,x
        sbc VXP+1,x
        sta VXP+1,x
        dex
        dex
        bpl :-
        ldx #1
:       txa                     ; |d| and its signs
        asl a
        tay
        lda #$01
        sta PSX,x
        lda ADX+1,y
        bpl :+
        lda #$FF
        sta PSX,x
        lda #0
        sec
        sbc ADX,y
        sta ADX,y
        lda #0
        sbc ADX+1,y
        sta ADX+1,y
:       lda ADX+1,y
        cmp #$20
        bcc :+
        rts                     ; too large to fill
:       dex
        bpl :---
        lda ADX
        sta RX
        lda ADX+1
        sta RX+1
        lda ADY
        sta RY
        lda ADY+1
        sta RY+1
        lda #0
        sta PEE
        sta PEE+1
@copy:  lda PPX
        sta X0
        clc
        adc VXP
        sta X1
        lda PPX+1
        sta X0+1
        adc VXP+1
        sta X1+1
        lda PPY
        sta Y0
        clc
        adc VYP
        sta Y1
        lda PPY+1
        sta Y0+1
        adc VYP+1
        sta Y1+1
        jsr line
        lda RX
        ora RX+1
        bne :+
        lda RY
        ora RY+1
        beq @done
        bne @ystep
:       lda RY
        ora RY+1
        beq @xstep
        clc                     ; E + ady - adx < 0: a step in x
        lda PEE
        adc ADY
        tax
        lda PEE+1
        adc ADY+1
        tay
        txa
        sec
        sbc ADX
        tya
        sbc ADX+1
        bpl @ystep
@xstep: ldx #0
        jsr pstep
        lda ADY                 ; E += 2 ady
        asl a
        tax
        lda ADY+1
        rol a
        tay
        txa
        clc
        adc PEE
        sta PEE
        tya
        adc PEE+1
        sta PEE+1
        jmp @copy
@ystep: ldx #1
        jsr pstep
        lda ADX                 ; E -= 2 adx
        asl a
        tax
        lda ADX+1
        rol a
        tay
        stx PT1
        sec
        lda PEE
        sbc PT1
        sta PEE
        sty PT1
        lda PEE+1
        sbc PT1
        sta PEE+1
        jmp @copy
@done:  rts

; one step along the second side in x (X = 0) or y (X = 1)
pstep:  txa
        asl a
        tay
        lda PSX,x
        bmi @m
        lda PPX,y
        clc
        adc #1
        sta PPX,y
        bcc @c
        lda PPX+1,y
        adc #0
        sta PPX+1,y
        jmp @c
@m:     lda PPX,y
        sec
        sbc #1
        sta PPX,y
        bcs @c
        lda PPX+1,y
        sbc #0
        sta PPX+1,y
@c:     lda RX,y                ; one step fewer left (RX / RY are apart:
        bne :+                  ; Y picks the pair)
        lda RX+1,y
        sec
        sbc #1
        sta RX+1,y
:       lda RX,y
        sec
        sbc #1
        sta RX,y
        rts

; the centre of the box into M1 (x) and PROD (y)
centre: clc
        lda PA1X
        adc PA2X
        sta M1
        lda PA1X+1
        adc PA2X+1
        cmp #$80
        ror a
        sta M1+1
        ror M1
        clc
        lda PA1Y
        adc PA2Y
        sta PROD
        lda PA1Y+1
        adc PA2Y+1
        cmp #$80
        ror a
        sta PROD+1
        ror PROD
        rts

pa1_x0y0:
        lda PA1X
        sta X0
        lda PA1X+1
        sta X0+1
        lda PA1Y
        sta Y0
        lda PA1Y+1
        sta Y0+1
        rts
x1y1_x0y0:
        lda X1
        sta X0
        lda X1+1
        sta X0+1
        lda Y1
        sta Y0
        lda Y1+1
        sta Y0+1
        rts

; sine and cosine of the rotation ROTA into RSIN / RCOS
rotset: lda ROTA+1
        ldy ROTA
        jsr sincos
        ldx #5
:       lda TSIN,x
        sta RSIN,x
        dex
        bpl :-
        rts

; X1,Y1 turned clockwise by the rotation (x' = x cos - y sin,
; y' = x sin + y cos); DX, DY, ERR, CNT as scratch
rotate: lda RCOS
        sta M2
        lda RCOS+1
        sta M2+1
        ldx RCOS+2
        lda X1+1
        ldy X1
        jsr mulfrac
        sta DX+1
        sty DX
        lda RSIN
        sta M2
        lda RSIN+1
        sta M2+1
        ldx RSIN+2
        lda Y1+1
        ldy Y1
        jsr mulfrac
        sta DY+1
        sty DY
        lda RSIN
        sta M2
        lda RSIN+1
        sta M2+1
        ldx RSIN+2
        lda X1+1
        ldy X1
        jsr mulfrac
        sta ERR+1
        sty ERR
        lda RCOS
        sta M2
        lda RCOS+1
        sta M2+1
        ldx RCOS+2
        lda Y1+1
        ldy Y1
        jsr mulfrac
        sta CNT+1
        sty CNT
        sec
        lda DX
        sbc DY
        sta X1
        lda DX+1
        sbc DY+1
        sta X1+1
        clc
        lda ERR
        adc CNT
        sta Y1
        lda ERR+1
        adc CNT+1
        sta Y1+1
        rts

; ------------------------------------------------------------ CIRCLE
st_circle:
        jsr getcs
        jsr gsetup
        BCALL b_chkcom
        jsr cursor_pa1
        jsr CHRGOT
        cmp #','
        beq :+
        jsr getpair
        jsr v_pa1
:       BCALL b_chkcom
        jsr getval
        sta RXR+1
        sty RXR
        sta RYR+1
        sty RYR
        lda #0
        sta SANG
        sta SANG+1
        sta ROTA
        sta ROTA+1
        sta INCA+1
        lda #<360
        sta EANG
        lda #>360
        sta EANG+1
        lda #2
        sta INCA
        ldx #0                  ; yr, start, end, rotation, step
@arg:   txa
        pha
        jsr optarg
        bcc @args
        beq @next
        jsr getval
        sta PT2
        pla
        pha
        tax
        tya
        sta RYR,x
        lda PT2
        sta RYR+1,x
@next:  pla
        tax
        inx
        inx
        cpx #10
        bne @arg
        beq @go
@args:  pla
@go:    lda RXR+1
        ldy RXR
        jsr scalex
        sta RXR+1
        sty RXR
        lda RYR+1
        ldy RYR
        jsr scaley
        sta RYR+1
        sty RYR
        ; the step: 1-360 degrees
        lda INCA+1
        bmi @one
        bne @big
        lda INCA
        bne @inc
@one:   lda #1
        sta INCA
        lda #0
        sta INCA+1
        beq @inc
@big:   lda INCA
        cmp #<361
        lda INCA+1
        sbc #>361
        bcc @inc
        lda #<360
        sta INCA
        lda #>360
        sta INCA+1
@inc:   ; an end before the start goes round through 0
        lda EANG
        cmp SANG
        lda EANG+1
        sbc SANG+1
        bvc :+
        eor #$80
:       bpl :+
        clc
        lda EANG
        adc #<360
        sta EANG
        lda EANG+1
        adc #>360
        sta EANG+1
:       jsr rotset
        lda SANG
        sta CURA
        lda SANG+1
        sta CURA+1
        jsr vertex
        jsr x1y1_x0y0
        jsr plot_first
@seg:   lda CURA                ; done when the end is reached
        cmp EANG
        lda CURA+1
        sbc EANG+1
        bvc :+
        eor #$80
:       bpl @done
        clc
        lda CURA
        adc INCA
        sta CURA
        lda CURA+1
        adc INCA+1
        sta CURA+1
        lda CURA                ; never past the end
        cmp EANG
        lda CURA+1
        sbc EANG+1
        bvc :+
        eor #$80
:       bmi :+
        lda EANG
        sta CURA
        lda EANG+1
        sta CURA+1
:       lda X0
        pha
        lda X0+1
        pha
        lda Y0
        pha
        lda Y0+1
        pha
        jsr vertex
        pla
        sta Y0+1
        pla
        sta Y0
        pla
        sta X0+1
        pla
        sta X0
        lda X1
        pha
        lda X1+1
        pha
        lda Y1
        pha
        lda Y1+1
        pha
        jsr line
        pla
        sta Y1+1
        pla
        sta Y1
        pla
        sta X1+1
        pla
        sta X1
        jsr x1y1_x0y0
        jmp @seg
@done:  lda X0
        sta XPOS
        lda X0+1
        sta XPOS+1
        lda Y0
        sta YPOS
        lda Y0+1
        sta YPOS+1
        rts

plot_first:
        lda X0
        sta PX
        lda X0+1
        sta PX+1
        lda Y0
        sta PY
        lda Y0+1
        sta PY+1
        jmp plot

; the outline's point at angle CURA into X1,Y1
vertex: lda CURA+1
        ldy CURA
        jsr sincos
        lda TSIN
        sta M2
        lda TSIN+1
        sta M2+1
        ldx TSSG
        lda RXR+1
        ldy RXR
        jsr mulfrac
        sta X1+1
        sty X1
        lda TCOS
        sta M2
        lda TCOS+1
        sta M2+1
        lda TCSG
        eor #$80
        tax
        lda RYR+1
        ldy RYR
        jsr mulfrac
        sta Y1+1
        sty Y1
        lda ROTA
        ora ROTA+1
        beq :+
        jsr rotate
:       clc
        lda X1
        adc PA1X
        sta X1
        lda X1+1
        adc PA1X+1
        sta X1+1
        clc
        lda Y1
        adc PA1Y
        sta Y1
        lda Y1+1
        adc PA1Y+1
        sta Y1+1
        rts

; ------------------------------------------------------------ PAINT
; A span fill: a seed is taken from the stack, its row filled to the
; left and right as far as it goes, and on the rows above and below each
; stretch that can still be filled gets one new seed. The seeds (x low,
; x high, y) live in BASIC's free memory between STREND and the strings
; (below $8000); when it runs out the statement ends with OUT OF MEMORY.
st_paint:
        jsr getcs
        jsr gsetup
        jsr cursor_pa1
        lda #0
        sta FLAGB
        jsr optarg
        bcc @go
        beq :+
        jsr getpair
        jsr v_pa1
:       jsr optarg
        bcc @go
        beq @go
        BCALL b_getbyt
        cpx #2
        jcs @fc
        stx FLAGB
@go:    ldx #8
        bit MCF
        bpl :+
        ldx #4
:       stx PPB
        dex
        stx PPBM
        bit MCF                 ; hires knows only 0 and 1
        bmi :+
        lda COLSEL
        beq :+
        lda #1
        sta COLSEL
:       lda FLAGB
        beq :+
        lda COLSEL              ; background stopping at non-background:
        bne :+                  ; it would never end
        rts
:       lda PA1X
        sta XPOS
        lda PA1X+1
        sta XPOS+1
        lda PA1Y
        sta YPOS
        lda PA1Y+1
        sta YPOS+1
        lda STREND
        sta SEEDP
        lda STREND+1
        sta SEEDP+1
        lda FRETOP
        sec
        sbc #3
        sta SEEDE
        lda FRETOP+1
        sbc #0
        cmp #$80
        bcc :+
        lda #$7F
        ldx #$FD
        stx SEEDE
:       sta SEEDE+1
        lda PA1X
        sta PX
        lda PA1X+1
        sta PX+1
        lda PA1Y
        sta PY
        lda PA1Y+1
        sta PY+1
        jsr push
@pop:   lda SEEDP
        cmp STREND
        bne :+
        lda SEEDP+1
        cmp STREND+1
        bne :+
        rts
:       jsr pop
        jsr fillable
        bcc @pop
@left:  lda PX                  ; to the left end of the stretch: whole
        ora PX+1                ; bytes while they can be painted
        beq @span
        lda PX
        and PPBM
        bne @lpix
        sec
        lda PX
        sbc PPB
        sta PX
        bcs :+
        dec PX+1
:       jsr pixaddr
        jsr fmask
        cmp #$FF
        beq @left
        clc
        lda PX
        adc PPB
        sta PX
        bcc @lpix
        inc PX+1
@lpix:  jsr decpx
        jsr fillable
        bcs @left
        jsr incpx
@span:  lda #0
        sta RVSF                ; bit 7: a seed above is pending, bit 6: below
@fill:  jsr pixaddr
        jcs @pop
        jsr fmask
        sta FMB
        and bitmask,x
        jeq @pop                ; the stretch ends here
        txa
        and #$07
        bne @one
        lda FMB
        cmp #$FF
        bne @one
        lda CVAL                ; a whole byte
        sta (GPTR),y
        jsr setcell
        ldx #$80
        jsr decpy
        jsr nbyte
        jsr incpy
        jsr incpy
        ldx #$40
        jsr nbyte
        jsr decpy
        clc
        lda PX
        adc PPB
        sta PX
        bcc @fill
        inc PX+1
        jmp @fill
@one:   jsr plot
        ldx #$80
        jsr decpy
        jsr neighbour
        jsr incpy
        jsr incpy
        ldx #$40
        jsr neighbour
        jsr decpy
        jsr incpx
        jmp @fill
@fc:    jmp fcerr


; the byte at PX (its first point) of row PY, for the row being filled:
; a seed for a stretch that starts there, by whole bytes where it can
nbyte:  stx PT1
        jsr pixaddr
        bcs @none
        jsr fmask
        cmp #$FF
        beq @full
        cmp #0
        beq @none
        lda PPB                 ; mixed: point by point
        sta NBC
        lda PX
        pha
        lda PX+1
        pha
:       ldx PT1
        jsr neighbour
        jsr incpx
        dec NBC
        bne :-
        pla
        sta PX+1
        pla
        sta PX
        rts
@full:  lda RVSF
        and PT1
        bne @r
        lda RVSF
        ora PT1
        sta RVSF
        jmp push
@none:  lda PT1
        eor #$FF
        and RVSF
        sta RVSF
@r:     rts

; the point PX,PY one row off: a seed when it starts a stretch to fill
; (flag X of RVSF says whether the stretch is already seeded)
neighbour:
        stx PT1
        jsr fillable
        bcc @no
        lda RVSF
        and PT1
        bne @r
        lda RVSF
        ora PT1
        sta RVSF
        jmp push
@no:    lda PT1
        eor #$FF
        and RVSF
        sta RVSF
@r:     rts

; C = 1 when PX,PY may be painted
fillable:
        jsr pixaddr
        bcs @no                 ; off the screen
        jsr fmask
        and bitmask,x
        beq @no
        sec
        rts
@no:    clc
        rts

push:   lda SEEDP
        cmp SEEDE
        lda SEEDP+1
        sbc SEEDE+1
        bcc :+
        ldx #ER_OM
        BCALL b_error
:       ldy #0
        lda PX
        sta (SEEDP),y
        iny
        lda PX+1
        sta (SEEDP),y
        iny
        lda PY
        sta (SEEDP),y
        clc
        lda SEEDP
        adc #3
        sta SEEDP
        bcc :+
        inc SEEDP+1
:       rts
pop:    sec
        lda SEEDP
        sbc #3
        sta SEEDP
        bcs :+
        dec SEEDP+1
:       ldy #0
        lda (SEEDP),y
        sta PX
        iny
        lda (SEEDP),y
        sta PX+1
        iny
        lda (SEEDP),y
        sta PY
        lda #0
        sta PY+1
        rts

incpx:  inc PX
        bne :+
        inc PX+1
:       rts
decpx:  lda PX
        bne :+
        dec PX+1
:       dec PX
        rts
incpy:  inc PY
        bne :+
        inc PY+1
:       rts
decpy:  lda PY
        bne :+
        dec PY+1
:       dec PY
        rts

; ------------------------------------------------------------ CHAR
; CHAR in a graphic mode copies the character patterns into the bitmap
; at text column and row; control characters show as their reversed
; symbols, as in quote mode.
st_gchar:
        jsr getcs
        jsr gsetup
        BCALL b_getbytc
        stx VX                  ; column
        BCALL b_getbytc
        stx VY                  ; row
        BCALL b_chkcom
        BCALL b_frmstr
        lda #0
        sta FLAGB
        jsr CHRGOT
        beq :+
        lda FACMO
        pha
        lda FACLO
        pha
        BCALL b_getbytc
        stx FLAGB
        pla
        sta FACLO
        pla
        sta FACMO
:       BCALL b_frefac
        sta SHL
        lda TEDCHR
        and #$FC
        cmp #$D0
        beq :+
        cmp #$D4
        beq :+
        lda #$D0                ; a character set in RAM: use the ROM's
:       sta CHRPAG
        lda #0
        sta SHI
@ch:    lda SHI
        cmp SHL
        jcs @r
        lda VY
        cmp #25
        jcs @r
        ldy SHI
        jsr INDIN1
        jsr scrcode
        sta PT1
        lda #0
        sta M1+1
        lda PT1
        and #$7F
        asl a
        rol M1+1
        asl a
        rol M1+1
        asl a
        rol M1+1
        sta M1
        lda M1+1
        clc
        adc CHRPAG
        sta M1+1
        lda #0                  ; inverted: reversed code, reverse flag,
        bit PT1                 ; background source in hires
        bpl :+
        eor #$FF
:       ldx FLAGB
        beq :+
        eor #$FF
:       bit MCF
        bmi :+
        ldx COLSEL
        bne :+
        eor #$FF
:       sta PT2
        ldx VY
        lda VX
        asl a
        asl a
        asl a
        php
        clc
        adc rowlo,x
        sta GPTR
        lda rowhi,x
        adc #0
        plp
        adc #0
        sta GPTR+1
        ; the cell's colours (bitmap cell = text cell)
        lda VX
        clc
        adc celllo,x
        sta CPTR
        lda cellhi,x
        adc #0
        sta CPTR+1
        ldy #0
        lda CLUM
        sta (CPTR),y
        lda CPTR+1
        ora #$04
        sta CPTR+1
        lda CCOL
        sta (CPTR),y
        ldy #7
:       lda (M1),y
        eor PT2
        sta (GPTR),y
        dey
        bpl :-
        inc SHI
        inc VX
        lda VX
        cmp #40
        jcc @ch
        lda #0
        sta VX
        inc VY
        jmp @ch
@r:     rts

; PETSCII A to a screen code (bit 7 = reversed)
scrcode:
        cmp #$20
        bcs :+
        ora #$80                ; control codes: reversed @ A B ...
        rts
:       cmp #$40
        bcc @r
        cmp #$60
        bcs :+
        and #$3F                ; $40-$5F
        rts
:       cmp #$80
        bcs :+
        and #$5F                ; $60-$7F -> $40-$5F
        rts
:       cmp #$A0
        bcs :+
        ora #$40                ; $80-$9F: reversed $40-$5F
        rts
:       cmp #$C0
        bcs :+
        sbc #$3F                ; $A0-$BF -> $60-$7F (carry clear)
        rts
:       cmp #$FF
        bne :+
        lda #$5E
        rts
:       and #$7F                ; $C0-$FE -> $40-$7E
@r:     rts

; ------------------------------------------------------------ shapes
; A shape string holds the area's rows top to bottom, each packed from
; the left into whole bytes (8 hires or 4 multicolour pixels a byte,
; the high bits first), then width - 1 and height - 1 as 16-bit numbers,
; low byte first.

; normalised corners: PA1 top left, PA2 bottom right
order:  lda PA2X
        cmp PA1X
        lda PA2X+1
        sbc PA1X+1
        bvc :+
        eor #$80
:       bpl :+
        ldx #0
        jsr swap
:       lda PA2Y
        cmp PA1Y
        lda PA2Y+1
        sbc PA1Y+1
        bvc :+
        eor #$80
:       bpl :+
        ldx #2
        jmp swap
:       rts
swap:   lda PA1X,x
        ldy PA2X,x
        sta PA2X,x
        tya
        sta PA1X,x
        lda PA1X+1,x
        ldy PA2X+1,x
        sta PA2X+1,x
        tya
        sta PA1X+1,x
        rts

; bytes a row takes for width - 1 in SHW: into PT1 (C = 1 when over 255)
rowbytes:
        lda SHW
        sta M1
        lda SHW+1
        sta M1+1
        inc M1
        bne :+
        inc M1+1
:       ldx #3                  ; pixels per byte: 8 = 2^3, 4 = 2^2
        bit MCF
        bpl :+
        dex
:       lda M1
        clc
        adc pxmask,x
        sta M1
        bcc :+
        inc M1+1
:
@sh:    lsr M1+1
        ror M1
        dex
        bne @sh
        lda M1+1
        cmp #1
        lda M1
        sta PT1
        rts
pxmask: .byte 0, 0, 3, 7

; SSHAPE A$,x1,y1[,x2,y2]
st_sshape:
        BCALL b_ptrget
        lda VALTYP
        bne :+
        ldx #ER_TM
        BCALL b_error
:       lda VARPNT
        pha
        lda VARPNT+1
        pha
        lda #1
        sta COLSEL
        jsr gsetup
        BCALL b_chkcom
        jsr getpair
        jsr v_pa1
        jsr cursor_pa2
        jsr optarg
        bcc :+
        beq :+
        jsr getpair
        jsr v_pa2
:       jsr order
        jsr shsize
        lda PT2                 ; length
        sta SHL
        BCALL b_getspa
        ; the rows, read point by point
        lda #0
        sta SHI
        lda PA1Y
        sta PY
        lda PA1Y+1
        sta PY+1
        lda SHH
        sta CNT
        lda SHH+1
        sta CNT+1
@row:   lda PA1X
        sta PX
        lda PA1X+1
        sta PX+1
        lda SHW
        sta DX
        lda SHW+1
        sta DX+1
@byte:  lda #0
        sta PT1                 ; the byte being packed
        ldx #8
        bit MCF
        bpl :+
        ldx #4
:       stx ERR                 ; points left in this byte
@pt:    jsr getpix
        bcc :+
        lda #0
:       sta ERR+1
        bit MCF
        bpl @hr
        asl PT1
        asl PT1
        lda PT1
        ora ERR+1
        sta PT1
        jmp @nx
@hr:    lsr ERR+1
        rol PT1
@nx:    jsr incpx
        lda DX
        ora DX+1
        beq @last
        lda DX
        bne :+
        dec DX+1
:       dec DX
        dec ERR
        bne @pt
        jsr putbyte
        jmp @byte
@last:  dec ERR                 ; the row's last byte, filled up from the left
        beq @put
        bit MCF
        bpl :+
        asl PT1
        asl PT1
        jmp @last
:       asl PT1
        jmp @last
@put:   jsr putbyte
        jsr incpy
        lda CNT
        ora CNT+1
        beq @tail
        lda CNT
        bne :+
        dec CNT+1
:       dec CNT
        jmp @row
@tail:  ldx #0
:       lda SHW,x
        sta PT1
        jsr putbyte
        inx
        cpx #4
        bne :-
        lda SHL
        BCALL b_mktemp
        pla
        sta VARPNT+1
        pla
        sta VARPNT
        BCALL b_storevar
        rts

putbyte:
        ldy SHI
        lda PT1
        sta (FRESPC),y
        inc SHI
        rts

; width - 1, height - 1 of PA1..PA2 into SHW/SHH, the string length into
; PT2 (STRING TOO LONG above 255)
shsize: sec
        lda PA2X
        sbc PA1X
        sta SHW
        lda PA2X+1
        sbc PA1X+1
        sta SHW+1
        sec
        lda PA2Y
        sbc PA1Y
        sta SHH
        lda PA2Y+1
        sbc PA1Y+1
        sta SHH+1
        jsr rowbytes
        bcs @ls
        lda SHH+1
        bne @ls
        lda PT1
        sta M2
        lda #0
        sta M2+1
        ldx SHH
        inx
        beq @ls
        stx M1
        sta M1+1
        jsr umul
        lda PROD+1
        bne @ls
        lda PROD
        clc
        adc #4
        bcs @ls
        sta PT2
        rts
@ls:    ldx #ER_LS
        BCALL b_error

; GSHAPE A$[,[x,y][,mode]]
st_gshape:
        BCALL b_frmstr
        BCALL b_frefac
        sta SHL
        lda INDEX1
        sta SEEDS
        lda INDEX1+1
        sta SEEDS+1
        lda #1
        sta COLSEL
        jsr gsetup
        jsr cursor_pa1
        lda #0
        sta FLAGB
        jsr optarg
        bcc @go
        beq :+
        jsr getpair
        jsr v_pa1
:       jsr optarg
        bcc @go
        beq @go
        BCALL b_getbyt
        cpx #5
        jcs @fc
        stx FLAGB
@go:    lda SEEDS
        sta INDEX1
        lda SEEDS+1
        sta INDEX1+1
        lda SHL
        cmp #5
        jcc @fc
        ldy SHL                 ; the size from the last four bytes
        ldx #3
:       dey
        jsr INDIN1
        sta SHW,x
        dex
        bpl :-
        jsr rowbytes
        jcs @fc
        lda PT1
        sta M2
        lda #0
        sta M2+1
        lda SHH+1
        jne @fc
        ldx SHH
        inx
        jeq @fc
        stx M1
        sta M1+1
        jsr umul
        lda PROD+1
        bne @fc
        lda SHL
        sec
        sbc #4
        cmp PROD
        bcc @fc
        ; draw
        lda #0
        sta SHI
        lda PA1Y
        sta PY
        lda PA1Y+1
        sta PY+1
        lda SHH
        sta CNT
@row:   lda PA1X
        sta PX
        lda PA1X+1
        sta PX+1
        lda SHW
        sta DX
        lda SHW+1
        sta DX+1
@byte:  ldy SHI
        jsr INDIN1
        sta PT1
        inc SHI
        ldx #8
        bit MCF
        bpl :+
        ldx #4
:       stx ERR
@pt:    lda #0
        bit MCF
        bpl :+
        asl PT1
        rol a
:       asl PT1
        rol a
        jsr gput
        jsr incpx
        lda DX
        ora DX+1
        beq @eol
        lda DX
        bne :+
        dec DX+1
:       dec DX
        dec ERR
        bne @pt
        beq @byte
@eol:   jsr incpy
        lda CNT
        beq @done
        dec CNT
        jmp @row
@done:  rts
@fc:    jmp fcerr

; put shape value A at PX,PY, combined with the screen by the mode
gput:   sta ERR+1
        jsr getpix
        bcs @r                  ; off the screen
        ldx FLAGB
        beq @put
        dex
        bne :+
        lda #3                  ; inverted: 0 <-> 3, 1 <-> 2 (hires 0 <-> 1)
        bit MCF
        bmi @inv
        lda #1
@inv:   eor ERR+1
        jmp @put0
:       dex
        bne :+
        ora ERR+1
        jmp @put0
:       dex
        bne :+
        and ERR+1
        jmp @put0
:       eor ERR+1
        jmp @put0
@put:   lda ERR+1
@put0:  tax
        bit MCF
        bmi :+
        lda hrval,x
        bne @set
        beq @set
:       lda mcval,x
@set:   sta CVAL
        jmp plot
@r:     rts
hrval:  .byte $00, $FF
mcval:  .byte $00, $55, $AA, $FF

; RDOT(2): the colour source of the point under the pixel cursor
rdot_src:
        jsr gsetcol
        lda XPOS
        sta PX
        lda XPOS+1
        sta PX+1
        lda YPOS
        sta PY
        lda YPOS+1
        sta PY+1
        jsr getpix
        bcc :+
        lda #0
:       rts
