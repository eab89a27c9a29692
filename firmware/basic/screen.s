; Kesto/4 BASIC: SCNCLR COLOR CHAR KEY VOL SOUND PUDEF, JOY RCLR RLUM.
;
; Colours are BASIC's numbers 1-16 (chroma + 1) with a luminance 0-7; the
; sources are 0 background ($FF15), 1 foreground ($86, also the text
; colour $053B), 2 multicolour 1 ($85, per cell in the bitmap), 3
; multicolour 2 ($FF16), 4 border ($FF19). SOUND uses the TED's two voices (voice
; 3 is the noise of voice 2) and leaves the duration in $04FC-$04FF for the
; KERNAL's interrupt to count down; a SOUND on a busy voice waits for it,
; unless the counter stands still (then nobody counts and waiting would
; never end). The graphics statements run in the function ROM.

        .include "basic.inc"

        .export st_sound, st_vol, st_color, st_scnclr, st_char, st_key
        .export nograph, st_pudef, f_joy, f_rclr, f_rlum
        .import error, getbyt, getbytc, chkcom, frmadr, frmstr, frefac
        .import outch, print_str, parchk, chknum, getbytfac, ubyte_fac
        .import strout, crdo, linprt

        .segment "CODE"

fcerr:  ldx #ER_FC
        jmp error

nograph:
        ldx #ER_NOGR
        jmp error

st_scnclr:
        lda #147
        jmp outch

; register address of colour source X (0-4): INDEX1
colsrc: cpx #5
        bcs fcerr
        lda srclo,x
        sta INDEX1
        lda srchi,x
        sta INDEX1+1
        rts
srclo:  .byte <TED_BG, <$86, <$85, <$FF16, <TED_BORD
srchi:  .byte >TED_BG, >$86, >$85, >$FF16, >TED_BORD

ARG1    = WORK+72                ; statement arguments kept apart from the
ARG2    = WORK+73                ; evaluator's scratch cells
ARG3    = WORK+74
ARG4    = WORK+75

st_color:
        jsr getbyt
        stx ARG1
        jsr getbytc
        dex
        cpx #16
        bcs fcerr
        stx ARG2
        lda #$70                ; luminance left out: the brightest, 7
        sta ARG3
        jsr CHRGOT
        beq :+
        jsr getbytc
        cpx #8
        bcs fcerr
        txa
        asl a
        asl a
        asl a
        asl a
        sta ARG3
:       ldx ARG1
        jsr colsrc
        lda ARG2
        ora ARG3
        ldy #0
        sta (INDEX1),y
        dex
        bne :+
        sta COLOR               ; the foreground is the text colour too
:       rts

f_rclr: jsr parchk
        jsr chknum
        jsr getbytfac
        jsr colsrc
        ldy #0
        lda (INDEX1),y
        and #$0F
        tay
        iny
        bne rbyte
f_rlum: jsr parchk
        jsr chknum
        jsr getbytfac
        jsr colsrc
        ldy #0
        lda (INDEX1),y
        lsr a
        lsr a
        lsr a
        lsr a
        and #7
        tay
rbyte:  lda #0
        sta VALTYP
        jmp ubyte_fac

; JOY(n): 0 centre, 1-8 clockwise from up, +128 fire
f_joy:  jsr parchk
        jsr chknum
        jsr getbytfac
        cpx #1
        beq :+
        cpx #2
        jne fcerr
:       lda joysel-1,x
        sei
        ldx #$FF
        stx $FD30
        sta $FF08
        lda $FF08
        cli
        eor #$FF
        sta T1
        and #$0F
        tax
        lda joydir,x
        sta T2
        lda T1
        and #$C0
        beq :+
        lda #$80
:       ora T2
        tay
        bne rbyte
        beq rbyte
joysel: .byte $FB,$FD
; index: bit0 up, bit1 down, bit2 left, bit3 right
joydir: .byte 0,1,5,0,7,8,6,7,3,2,4,3,0,1,5,0

st_char:
        ; CHAR [mode],column,row,"text"[,reverse]
        cmp #','
        beq :+
        jsr getbyt
:       jsr getbytc
        stx ARG1                ; column
        jsr getbytc
        stx ARG2                ; row
        lda #0
        sta ARG3
        jsr chkcom
        jsr frmstr
        jsr CHRGOT
        beq :+
        lda FACMO
        pha
        lda FACLO
        pha
        jsr getbytc
        stx ARG3
        pla
        sta FACLO
        pla
        sta FACMO
:       ldx ARG2
        ldy ARG1
        clc
        jsr PLOT
        lda ARG3
        beq :+
        lda #$12
        jsr outch
:       jsr print_str
        lda ARG3
        beq :+
        lda #$92
        jsr outch
:       rts

st_vol: jsr getbyt
        cpx #9
        jcs fcerr
        stx T1
        lda TED_SND
        and #$F0
        ora T1
        sta TED_SND
        rts

st_sound:
        jsr getbyt
        dex
        cpx #3
        jcs fcerr2
        stx VOICNO
        jsr chkcom
        jsr frmadr
        lda LINNUM+1
        cmp #4
        jcs fcerr2
        lda LINNUM
        pha
        lda LINNUM+1
        pha
        jsr chkcom
        jsr frmadr
        ; wait while the voice still sounds
        ldx VOICNO
        beq :+
        ldx #1
:       stx T4
        lda #0
        sta T3
@w:     lda SNDDUR,x
        ora SNDDUR+2,x
        beq @free
        lda SNDDUR,x
        cmp T1
        beq @same
        sta T1
        lda TIME+2
        sta T2
        jmp @w
@same:  lda TIME+2
        sec
        sbc T2
        cmp #3
        bcc @w
@free:  pla
        sta T2                  ; frequency high
        pla
        sta T1                  ; frequency low
        sei
        ldx T4
        lda LINNUM
        sta SNDDUR,x
        lda LINNUM+1
        sta SNDDUR+2,x
        lda VOICNO
        bne @v2
        lda T1
        sta TED_V1LO
        lda TED_V1HI
        and #$FC
        ora T2
        sta TED_V1HI
        lda TED_SND
        ora #$10
        bne @set
@v2:    lda T1
        sta TED_V2LO
        lda TED_V2HI
        and #$FC
        ora T2
        sta TED_V2HI
        lda VOICNO
        cmp #2
        beq @noise
        lda TED_SND
        and #$BF
        ora #$20
        bne @set
@noise: lda TED_SND
        and #$DF
        ora #$40
@set:   sta TED_SND
        cli
        rts
fcerr2: jmp fcerr

; KEY: list the keys; KEY n,"text": define one
FKLEN   = $055F
FKTXT   = $0567
KEYBUF  = $0333                 ; tape buffer: room for a copy of the text

st_key: jne @def
        ldx #0
        stx T1                  ; key
        stx T2                  ; offset into the texts
@ll:    lda #<t_key
        ldy #>t_key
        jsr strout
        lda #0
        ldx T1
        inx
        jsr linprt
        lda #','
        jsr outch
        ldx T1
        lda FKLEN,x
        sta T3
        lda #0
        sta T4                  ; 1 inside quotes
@kc:    lda T3
        beq @kend
        ldx T2
        lda FKTXT,x
        cmp #13
        beq @cr
        cmp #34
        beq @cr
        pha
        lda T4
        bne :+
        jsr @plus
        lda #34
        jsr outch
        inc T4
:       pla
        jsr outch
        jmp @kn
@cr:    pha
        lda T4
        beq :+
        lda #34
        jsr outch
        lda #0
        sta T4
:       jsr @plus
        lda #<t_chr
        ldy #>t_chr
        jsr strout
        pla
        tax
        lda #0
        jsr linprt
        lda #')'
        jsr outch
@kn:    inc T2
        dec T3
        jmp @kc
@kend:  lda T4
        beq :+
        lda #34
        jsr outch
:       ldx T1
        lda FKLEN,x
        bne :+
        lda #34
        jsr outch
        jsr outch
:       jsr crdo
        inc T1
        lda T1
        cmp #8
        jne @ll
        rts
; "+" between the parts of a text (not before the first)
@plus:  ldx T1
        lda FKLEN,x
        cmp T3
        beq :+
        lda #'+'
        jsr outch
:       rts
@def:   jsr getbyt
        dex
        cpx #8
        jcs fcerr2
        stx KEYNUM
        jsr chkcom
        jsr frmstr
        jsr frefac
        tax
        sta T1
        beq @cp0
        ldy #0
@cp:    jsr INDIN1
        sta KEYBUF,y
        iny
        dex
        bne @cp
@cp0:   lda #<KEYBUF
        sta INDEX1
        lda #>KEYBUF
        sta INDEX1+1
        lda T1
        jsr DEFKEY
        bcc :+
        ldx #ER_OM
        jmp error
:       rts

t_key:  .byte "KEY ",0
t_chr:  .byte "CHR$(",0

; PUDEF "abcd": the PRINT USING fill, comma, point and money symbols
st_pudef:
        jsr frmstr
        jsr frefac
        tax
        beq @fc
        cpx #5
        bcs @fc
        ldy #0
@l:     jsr INDIN1
        sta $04E7,y
        iny
        dex
        bne @l
        rts
@fc:    jmp fcerr
