; PRINT USING format$; item [, item ...] [;]  (and PRINT# n, USING ...).
;
; The format is scanned from where the last field ended: characters that
; start no field are printed as they stand; at a field the next item is
; printed into it; a format used up starts again from its beginning.
; Fields: # a position; for numbers also , (a comma where digits stand
; left of it), . (the point), $ (the currency sign, fixed, or floating
; next to the first digit when a # stands before it), + or - first or last
; (the sign), ^^^^ after the digits (an exponent); for strings = (centred)
; and > (right-justified) count as positions. A number too big for its
; field fills it with *. PUDEF's characters ($04E7-$04EA: fill, comma,
; point, currency) are the ones printed.

; It lives in the KERNAL's free space (the function ROM's first half is
; full) and is entered from the function ROM's dispatch; its calls into
; BASIC go through the far call like those of the function ROM.

        .include "farcall.inc"
        .export st_using

        .segment "CODE3"

fcerr:  ldx #ER_FC
        BCALL b_error

FMTBUF  = $027D                 ; 40: the format, copied
FMTL    = $02A5
FPOS    = $02A6
FST     = $02A7                 ; the field: FST .. FEN - 1
FEN     = $02A8
DLEN    = $02A9                 ; digits of the number in DIG
DEXP    = $02AA                 ; value = 0.DIG x 10^DEXP
NEG     = $02AB
WRAPS   = $02AC
XSV     = $02AC                 ; (after the field is found)
OUTB    = $02B1                 ; 32: the field being built
DIG     = $02D1                 ; 12: digits (ASCII)
LEAD    = $02DD                 ; sign characters at the field's ends
TRAIL   = $02DE
EXPF    = $02DF                 ; ^^^^ present
BEND    = $02E0                 ; end of the digit part
PTPOS   = $02E1                 ; position of the point (or BEND)
NAF     = $02E2                 ; digits after the point
TMP     = $02E3
NBF     = $02EC                 ; digit positions before the point
INTN    = $02ED                 ; integer digits to place
INTI    = $02EE                 ; next of them (from the right)
PEND    = $02EF                 ; bit 7: floating $ pending, bit 6: minus
EXPV    = $02F0                 ; the exponent shown

PUFILL  = $04E7
PUCOMA  = $04E8
PUDOT   = $04E9
PUMONY  = $04EA

st_using:
        jsr CHRGET
        BCALL b_frmstr
        BCALL b_frefac
        cmp #41
        bcc :+
        lda #40
:       sta FMTL
        tay
:       dey
        bmi :+
        jsr INDIN1
        sta FMTBUF,y
        jmp :-
:       lda #0
        sta FPOS
        lda #';'
        BCALL b_chkchr
@item:  BCALL b_frmevl
        lda #0
        sta WRAPS
        jsr nextfield
        lda VALTYP
        beq :+
        jsr strfield
        jmp @next
:       jsr numfield
@next:  lda FEN
        sta FPOS
        jsr CHRGOT
        cmp #','
        bne :+
        jsr CHRGET
        jmp @item
:       cmp #';'
        bne @end
        jsr CHRGET
        jmp literals
@end:   jsr literals
        lda #$0D
        jmp BSOUT

; the format's characters up to the next field, printed; FST/FEN set
nextfield:
@l:     lda FPOS
        cmp FMTL
        bcc :+
        lda #0
        sta FPOS
        inc WRAPS
        lda WRAPS
        cmp #2
        bcc @l
        jmp fcerr               ; a format without a field
:       jsr isstart
        bcs @field
        ldx FPOS
        lda FMTBUF,x
        jsr BSOUT
        inc FPOS
        jmp @l
@field: ldx FPOS
        stx FST
        inx
@f:     cpx FMTL
        bcs @done
        lda FMTBUF,x
        jsr inbody
        bcc @done
        inx
        cmp #'+'
        beq @done               ; a sign ends the field
        cmp #'-'
        bne @f
@done:  stx FEN
        rts

; trailing characters of the format, up to a field or its end
literals:
:       lda FPOS
        cmp FMTL
        bcs :+
        jsr isstart
        bcs :+
        ldx FPOS
        lda FMTBUF,x
        jsr BSOUT
        inc FPOS
        bne :-
:       rts

; C = 1 when a field starts at FPOS (= and > only for a string)
isstart:
        ldx FPOS
        lda FMTBUF,x
        ldy #fs_end-fs_chars-1
        bit VALTYP
        bmi :+
        ldy #fs_num-fs_chars-1
:       cmp fs_chars,y
        beq @yes
        dey
        bpl :-
        cmp #'.'                ; a point starts one only before a #
        bne @no
        lda FMTBUF+1,x
        inx
        cpx FMTL
        bcs @no
        cmp #'#'
        beq @yes
@no:    clc
        rts
@yes:   sec
        rts
fs_chars:
        .byte "#+-$"
fs_num: .byte "=>"
fs_end:

; C = 1 when A may continue a field
inbody: ldy #fb_end-fb_chars-1
:       cmp fb_chars,y
        beq :+
        dey
        bpl :-
        clc
        rts
:       sec
        rts
fb_chars:
        .byte "#,.$^+-"
fb_end:

; ------------------------------------------------------------ strings
strfield:
        BCALL b_frefac
        sta TMP                 ; length of the text
        sec
        lda FEN
        sbc FST
        sta NBF                 ; width
        lda TMP
        cmp NBF
        bcc :+
        lda NBF
        sta TMP                 ; cut to the field
:       ldx FST
        lda FMTBUF,x
        ldy #0                  ; spaces before the text
        cmp #'>'
        bne :+
        sec
        lda NBF
        sbc TMP
        tay
        jmp @pad
:       cmp #'='
        bne @pad
        sec
        lda NBF
        sbc TMP
        lsr a
        tay
@pad:   sty INTN
        sty INTI
:       dey
        bmi :+
        lda #' '
        jsr BSOUT
        jmp :-
:       ldy #0
:       cpy TMP
        beq :+
        jsr INDIN1
        jsr BSOUT
        iny
        bne :-
:       clc                     ; spaces after it
        lda INTN
        adc TMP
        sta INTN
:       lda INTN
        cmp NBF
        bcs :+
        lda #' '
        jsr BSOUT
        inc INTN
        bne :-
:       rts

; ------------------------------------------------------------ numbers
numfield:
        lda FACSGN
        sta NEG
        lda #0
        sta FACSGN
        BCALL b_fout
        jsr digits
        ; the field's parts
        ldx FST
        lda #0
        sta LEAD
        sta TRAIL
        sta EXPF
        lda FMTBUF,x
        cmp #'+'
        beq :+
        cmp #'-'
        bne :++
:       sta LEAD
        inx
:       stx TMP                 ; start of the digit part
        ldy FEN
        dey
        cpy TMP
        bcc :++
        lda FMTBUF,y
        cmp #'+'
        beq :+
        cmp #'-'
        bne :++
:       sta TRAIL
        dey
:       iny                     ; Y = end of the body
        sty BEND
        ; ^^^^ at the end of the body
        tya
        sec
        sbc #4
        bcc @noexp
        cmp TMP
        bcc @noexp
        tax
        ldy #3
:       lda FMTBUF,x
        cmp #'^'
        bne @noexp
        inx
        dey
        bpl :-
        lda BEND
        sec
        sbc #4
        sta BEND
        lda #1
        sta EXPF
@noexp: ; the point, the digit positions before and after it
        lda #0
        sta NBF
        sta NAF
        ldx TMP
        stx PTPOS
:       cpx BEND
        bcs @pdone
        lda FMTBUF,x
        cmp #'.'
        beq @pt
        cmp #','
        beq :+
        inc NBF                 ; # or $
:       inx
        stx PTPOS
        jmp :--
@pt:    stx PTPOS
        inx
:       cpx BEND
        bcs @pdone
        lda FMTBUF,x
        cmp #'#'
        bne :+
        inc NAF
:       inx
        bne :--
@pdone: ; the digits to show
        lda EXPF
        beq @fixed
        lda DLEN                ; scientific: NBF-1 (room for a sign) or
        bne :+                  ; NBF digits before the point
        lda #0
        sta DEXP
:       ldx NBF
        lda NEG
        bpl :+
        lda LEAD
        ora TRAIL
        bne :+
        dex
:       txa
        bne :+
        jmp overflow
:       stx INTN
        clc
        txa
        adc NAF
        jsr roundat
        lda DLEN
        beq :+
        sec
        lda DEXP
        sbc INTN
:       sta EXPV
        ldx INTN
        jsr padto
        jmp @place
@fixed: clc
        lda DEXP
        adc NAF
        jsr roundat
        lda DEXP                ; integer digits: DEXP of them (at least
        bmi :+                  ; one, a 0)
        bne :++
:       lda #0
        sta DEXP
        jsr zerofront
        lda #1
:       sta INTN
        clc
        adc NAF
        tax
        jsr padto
@place: ; build the field in OUTB, right to left for the integer part
        ldx FST
        ldy #0
:       cpx FEN
        bcs :+
        lda PUFILL
        sta OUTB,y
        inx
        iny
        bne :-
:       lda #0
        sta PEND
        lda NEG
        bpl :+
        lda LEAD
        ora TRAIL
        bne :+
        lda #$40
        sta PEND                ; a minus before the digits
:       lda INTN
        sta INTI
        ; a $ after a # floats
        ldx TMP
        dex
:       inx
        cpx PTPOS
        bcs @nofloat
        lda FMTBUF,x
        cmp #'$'
        bne :-
        cpx TMP
        beq @fixdol             ; the $ first: it stays where it is
        lda PEND
        ora #$80
        sta PEND
        jmp @nofloat
@fixdol:
        txa
        sec
        sbc FST
        tay
        lda PUMONY
        sta OUTB,y
@nofloat:
        ldx PTPOS
@slot:  dex
        bmi @slotsdone
        cpx TMP
        bcc @slotsdone
        txa
        sec
        sbc FST
        tay
        lda FMTBUF,x
        cmp #','
        beq @comma
        cmp #'$'
        bne @digit
        bit PEND                ; a fixed $: already in place
        bmi @digit
        jmp @slot
@comma: lda INTI
        beq @slot               ; no digit to its left: fill
        lda PUCOMA
        sta OUTB,y
        jmp @slot
@digit: lda INTI
        beq :+
        dec INTI
        stx XSV
        ldx INTI
        lda DIG,x
        ldx XSV
        sta OUTB,y
        jmp @slot
:       bit PEND
        bpl :+
        lda PUMONY
        sta OUTB,y
        lda PEND
        and #$7F
        sta PEND
        jmp @slot
:       bvc @slot
        lda #'-'
        sta OUTB,y
        lda #0
        sta PEND
        jmp @slot
@slotsdone:
        lda INTI                ; anything left over does not fit
        ora PEND
        beq :+
        jmp overflow
:       ; the point and the digits after it
        ldx PTPOS
        cpx BEND
        bcs @ends
        txa
        sec
        sbc FST
        tay
        lda PUDOT
        sta OUTB,y
        lda INTN
        sta INTI
:       inx
        iny
        cpx BEND
        bcs @ends
        lda FMTBUF,x
        cmp #'#'
        bne :-
        stx XSV
        ldx INTI
        lda DIG,x
        inc INTI
        ldx XSV
        sta OUTB,y
        jmp :-
@ends:  lda EXPF                ; E+nn
        beq :+
        lda BEND
        sec
        sbc FST
        tay
        lda #'E'
        sta OUTB,y
        lda EXPV
        ldx #'+'
        cmp #$80
        bcc @ep
        eor #$FF
        adc #0                  ; (C set: + 1)
        ldx #'-'
@ep:    pha
        txa
        sta OUTB+1,y
        pla
        ldx #'0'-1
        sec
@e10:   inx
        sbc #10
        bcs @e10
        adc #'0'+10
        sta OUTB+3,y
        txa
        sta OUTB+2,y
:       ldx LEAD                ; the sign characters
        beq :++
        lda #'+'
        cpx #'+'
        beq :+
        lda #' '
:       bit NEG
        bpl :+
        lda #'-'
:       ldx LEAD
        beq :+
        sta OUTB
:       ldx TRAIL
        beq @out
        lda #'+'
        cpx #'+'
        beq :+
        lda #' '
:       bit NEG
        bpl :+
        lda #'-'
:       pha
        lda FEN
        sec
        sbc FST
        tay
        dey
        pla
        sta OUTB,y
@out:   ldx FST
        ldy #0
:       cpx FEN
        bcs :+
        lda OUTB,y
        jsr BSOUT
        inx
        iny
        bne :-
:       rts

overflow:
        ldx FST
:       cpx FEN
        bcs :+
        lda #'*'
        jsr BSOUT
        inx
        bne :-
:       rts

; fout's text at $0100 to DIG / DLEN / DEXP
digits: lda #0
        sta DLEN
        sta DEXP
        sta TMP                 ; 1 after the point
        ldx #1                  ; past the sign
@l:     lda FBUFFR,x
        beq @done
        inx
        cmp #'.'
        bne :+
        lda #1
        sta TMP
        bne @l
:       cmp #'E'
        beq @exp
        cmp #'0'
        bcc @l
        cmp #'9'+1
        bcs @l
        ldy DLEN
        bne @keep
        cmp #'0'
        bne @keep
        lda TMP                 ; a leading zero after the point
        beq @l
        dec DEXP
        jmp @l
@keep:  cpy #11
        bcs :+
        sta DIG,y
        inc DLEN
:       lda TMP
        bne @l
        inc DEXP
        jmp @l
@exp:   lda FBUFFR,x            ; sign, two digits
        sta TMP
        lda FBUFFR+1,x
        and #$0F
        asl a
        sta PEND
        asl a
        asl a
        adc PEND
        sta PEND
        lda FBUFFR+2,x
        and #$0F
        adc PEND
        ldx TMP
        cpx #'-'
        bne :+
        eor #$FF
        sec
        adc #0
        clc
:       adc DEXP
        sta DEXP
@done:  rts

; keep A digits (signed), rounded
roundat:
        cmp #$80
        bcc :+
        lda #0                  ; nothing left
        sta DLEN
        rts
:       cmp DLEN
        bcc :+
        tax                     ; pad with zeros
        jmp padto
:       tax
        lda DIG,x
        stx DLEN
        cmp #'5'
        bcc @r
@c:     dex                     ; carry up
        bmi @top
        lda DIG,x
        cmp #'9'
        bne :+
        lda #'0'
        sta DIG,x
        jmp @c
:       inc DIG,x
@r:     rts
@top:   jsr zerofront
        lda #'1'
        sta DIG
        inc DEXP
        rts

; one more digit in front: a 0 (DLEN + 1)
zerofront:
        ldx DLEN
:       dex
        bmi :+
        lda DIG,x
        sta DIG+1,x
        jmp :-
:       lda #'0'
        sta DIG
        inc DLEN
        rts

; DIG padded with zeros to X digits
padto:  cpx DLEN
        bcc :+
        beq :+
        ldy DLEN
        lda #'0'
        sta DIG,y
        inc DLEN
        jmp padto
:       rts
