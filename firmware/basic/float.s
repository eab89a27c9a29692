; Kesto/4 BASIC: floating-point arithmetic.
;
; Numbers are the 5-byte Commodore format in memory (exponent with bias
; $80, zero exponent = 0; four mantissa bytes, high first, whose top bit is
; replaced by the sign). Unpacked, FAC ($61-$66) and ARG ($69-$6E) hold the
; exponent, the full mantissa with the top bit set, and a sign byte; FAC
; carries an extra guard byte in $70 and ARG one in $68, so that sums and
; products keep 40 bits until they are rounded on the way back to memory.
;
; The binary operations follow the classic convention: FAC = ARG op FAC.

        .include "basic.inc"

        .export movfm_c, movfm_v, movam_c, movam_v, movmf, movfa, movaf
        .export fadd, fsub, fmul, fdiv, fadd_c, fsub_c, fmul_c, fdiv_c
        .export normal, zerofac, round, negate, fcmp, fcmp_c, signfac
        .export fint, qint, givayf, givuyf, ubyte_fac, int32_fac
        .export swap_fa, mul10, div10, fac_abs
        .export k_one, k_half, k_ten, k_neg1, k_1e9, k_1e8r, k_99r
        .export k_pi2, k_pi, k_2pi, k_quarter, k_1e10
        .import error

        .segment "CODE"

; ------------------------------------------------------------ load / store
; FAC = packed number at A/Y, read directly (ROM constants, low RAM)
movfm_c:
        sta INDEX1
        sty INDEX1+1
        ldy #4
        lda (INDEX1),y
        sta FACLO
        dey
        lda (INDEX1),y
        sta FACMO
        dey
        lda (INDEX1),y
        sta FACMOH
        dey
        lda (INDEX1),y
        sta FACSGN
        ora #$80
        sta FACHO
        dey
        lda (INDEX1),y
        sta FACEXP
        sty FACOV
        rts

; FAC = packed number at A/Y in RAM (variables, possibly under the ROMs)
movfm_v:
        cpy #$80                ; below the ROMs RAM reads directly
        bcc movfm_c
        sta INDEX1
        sty INDEX1+1
        ldy #4
        jsr INDIN1
        sta FACLO
        dey
        jsr INDIN1
        sta FACMO
        dey
        jsr INDIN1
        sta FACMOH
        dey
        jsr INDIN1
        sta FACSGN
        ora #$80
        sta FACHO
        dey
        jsr INDIN1
        sta FACEXP
        sty FACOV
        rts

; ARG = packed number at A/Y (direct)
movam_c:
        sta INDEX1
        sty INDEX1+1
        ldy #4
        lda (INDEX1),y
        sta ARGHO+3
        dey
        lda (INDEX1),y
        sta ARGHO+2
        dey
        lda (INDEX1),y
        sta ARGHO+1
        dey
        lda (INDEX1),y
        sta ARGSGN
        ora #$80
        sta ARGHO
        dey
        lda (INDEX1),y
        sta ARGEXP
        sty ARGOV
        rts

; ARG = packed number at A/Y in RAM
movam_v:
        sta INDEX1
        sty INDEX1+1
        ldy #4
        jsr INDIN1
        sta ARGHO+3
        dey
        jsr INDIN1
        sta ARGHO+2
        dey
        jsr INDIN1
        sta ARGHO+1
        dey
        jsr INDIN1
        sta ARGSGN
        ora #$80
        sta ARGHO
        dey
        jsr INDIN1
        sta ARGEXP
        sty ARGOV
        rts

; store FAC, rounded, as a packed number at X/Y (writes reach RAM anywhere)
movmf:
        jsr round
        stx INDEX1
        sty INDEX1+1
        ldy #4
        lda FACLO
        sta (INDEX1),y
        dey
        lda FACMO
        sta (INDEX1),y
        dey
        lda FACMOH
        sta (INDEX1),y
        dey
        lda FACSGN
        ora #$7F
        and FACHO
        sta (INDEX1),y
        dey
        lda FACEXP
        sta (INDEX1),y
        rts

; ARG = FAC (rounded)
movfa:
        jsr round
        ldx #5
@l:     lda FACEXP,x
        sta ARGEXP,x
        dex
        bpl @l
        lda #0
        sta ARGOV
        rts

; FAC = ARG
movaf:
        ldx #5
@l:     lda ARGEXP,x
        sta FACEXP,x
        dex
        bpl @l
        lda ARGOV
        sta FACOV
        rts

swap_fa:
        ldx #5
@l:     lda FACEXP,x
        ldy ARGEXP,x
        sta ARGEXP,x
        sty FACEXP,x
        dex
        bpl @l
        lda FACOV
        ldy ARGOV
        sta ARGOV
        sty FACOV
        rts

; ------------------------------------------------------------ rounding
round:
        lda FACEXP
        beq @done
        lda FACOV
        bpl @clr
        inc FACLO
        bne @clr
        inc FACMO
        bne @clr
        inc FACMOH
        bne @clr
        inc FACHO
        bne @clr
        lda #$80
        sta FACHO
        inc FACEXP
        bne @clr
        jmp overflow
@clr:   lda #0
        sta FACOV
@done:  rts

overflow:
        ldx #ER_OV
        jmp error

zerofac:
        lda #0
        sta FACEXP
        sta FACSGN
        sta FACHO
        sta FACMOH
        sta FACMO
        sta FACLO
        sta FACOV
        rts

; normalise FAC's mantissa and guard byte
normal:
        ldx #5
@nb:    lda FACHO
        bne @bits
        lda FACEXP
        sec
        sbc #8
        bcc zerofac
        beq zerofac
        sta FACEXP
        lda FACMOH
        sta FACHO
        lda FACMO
        sta FACMOH
        lda FACLO
        sta FACMO
        lda FACOV
        sta FACLO
        lda #0
        sta FACOV
        dex
        bne @nb
        beq zerofac
@bits:  bmi @ok
@bl:    dec FACEXP
        beq zerofac
        asl FACOV
        rol FACLO
        rol FACMO
        rol FACMOH
        rol FACHO
        bpl @bl
@ok:    rts

negate:
        lda FACEXP
        beq @z
        lda FACSGN
        eor #$FF
        sta FACSGN
@z:     rts

fac_abs:
        lda #0
        sta FACSGN
        rts

; ------------------------------------------------------------ add / subtract
fadd_c: jsr movam_c
        jmp fadd

; FAC = constant - FAC
fsub_c: jsr movam_c
fsub:   lda FACSGN
        eor #$FF
        sta FACSGN
fadd:
        lda ARGEXP
        jeq @ret
        lda FACEXP
        bne @both
        jmp movaf
@both:  sec
        lda FACEXP
        sbc ARGEXP
        bcs @noswap
        jsr swap_fa
        sec
        lda FACEXP
        sbc ARGEXP
@noswap:
        cmp #41
        bcs @ret
        tax
        beq @aligned
@byte:  cpx #8
        bcc @bit
        lda ARGHO+3
        sta ARGOV
        lda ARGHO+2
        sta ARGHO+3
        lda ARGHO+1
        sta ARGHO+2
        lda ARGHO
        sta ARGHO+1
        lda #0
        sta ARGHO
        txa
        sbc #8                  ; carry is set here
        tax
        bne @byte
        beq @aligned
@bit:   lsr ARGHO
        ror ARGHO+1
        ror ARGHO+2
        ror ARGHO+3
        ror ARGOV
        dex
        bne @bit
@aligned:
        lda FACSGN
        eor ARGSGN
        bmi @sub
        clc
        lda FACOV
        adc ARGOV
        sta FACOV
        lda FACLO
        adc ARGHO+3
        sta FACLO
        lda FACMO
        adc ARGHO+2
        sta FACMO
        lda FACMOH
        adc ARGHO+1
        sta FACMOH
        lda FACHO
        adc ARGHO
        sta FACHO
        bcc @ret
        ror FACHO
        ror FACMOH
        ror FACMO
        ror FACLO
        ror FACOV
        inc FACEXP
        bne @ret
        jmp overflow
@ret:   rts
@sub:   sec
        lda FACOV
        sbc ARGOV
        sta FACOV
        lda FACLO
        sbc ARGHO+3
        sta FACLO
        lda FACMO
        sbc ARGHO+2
        sta FACMO
        lda FACMOH
        sbc ARGHO+1
        sta FACMOH
        lda FACHO
        sbc ARGHO
        sta FACHO
        bcs @norm
        ; ARG was the larger: negate the mantissa, take ARG's sign
        sec
        lda #0
        sbc FACOV
        sta FACOV
        lda #0
        sbc FACLO
        sta FACLO
        lda #0
        sbc FACMO
        sta FACMO
        lda #0
        sbc FACMOH
        sta FACMOH
        lda #0
        sbc FACHO
        sta FACHO
        lda FACSGN
        eor #$FF
        sta FACSGN
@norm:  jmp normal

; ------------------------------------------------------------ multiply
fmul_c: jsr movam_c
fmul:
        lda FACEXP
        beq @r
        lda ARGEXP
        bne @go
        jmp zerofac
@r:     rts
@go:    lda FACSGN
        eor ARGSGN
        sta FACSGN
        clc
        lda FACEXP
        adc ARGEXP
        sta W2
        lda #0
        adc #0
        sta W3
        ldx #3
@cp:    lda FACHO,x
        sta RESHO,x
        dex
        bpl @cp
        lda FACOV
        sta RESHO+4
        lda #0
        sta FACHO
        sta FACMOH
        sta FACMO
        sta FACLO
        sta FACOV
        ldx #4
@mb:    lda RESHO,x
        bne @bits
        ; a zero multiplier byte: shift the product right 8 bits at once
        lda FACLO
        sta FACOV
        lda FACMO
        sta FACLO
        lda FACMOH
        sta FACMO
        lda FACHO
        sta FACMOH
        lda #0
        sta FACHO
        beq @nextb
@bits:  ldy #8
@mbit:  lsr RESHO,x
        bcc @noadd
        clc
        lda FACLO
        adc ARGHO+3
        sta FACLO
        lda FACMO
        adc ARGHO+2
        sta FACMO
        lda FACMOH
        adc ARGHO+1
        sta FACMOH
        lda FACHO
        adc ARGHO
        sta FACHO
@noadd: ror FACHO
        ror FACMOH
        ror FACMO
        ror FACLO
        ror FACOV
        dey
        bne @mbit
@nextb: dex
        bpl @mb
        ; exponent: ea + eb - $80, one less if the product needs a shift
        lda W2
        sec
        sbc #$80
        sta W2
        lda W3
        sbc #0
        sta W3
        lda FACHO
        bmi setexp
        asl FACOV
        rol FACLO
        rol FACMO
        rol FACMOH
        rol FACHO
decexp: lda W2
        bne @d
        dec W3
@d:     dec W2
; W3:W2 is the signed 16-bit exponent: zero below 1, overflow above 255
setexp: lda W3
        bmi @under
        bne @over
        lda W2
        beq @under
        sta FACEXP
        rts
@under: jmp zerofac
@over:  jmp overflow

; ------------------------------------------------------------ divide
; FAC = constant / FAC
fdiv_c: jsr movam_c
fdiv:
        lda FACEXP
        bne @nz
        ldx #ER_DZ
        jmp error
@nz:    lda ARGEXP
        bne @go
        jmp zerofac
@go:    lda FACSGN
        eor ARGSGN
        sta FACSGN
        lda ARGEXP
        sec
        sbc FACEXP
        sta W2
        lda #0
        sbc #0
        sta W3
        lda W2
        clc
        adc #$81
        sta W2
        lda W3
        adc #0
        sta W3
        ldx #3
@cp:    lda FACHO,x
        sta RESHO,x
        dex
        bpl @cp
        lda #0
        sta W1
        ldx #40
@dl:    sec
        lda ARGHO+3
        sbc RESHO+3
        sta T4
        lda ARGHO+2
        sbc RESHO+2
        sta T3
        lda ARGHO+1
        sbc RESHO+1
        sta T2
        lda ARGHO
        sbc RESHO
        sta T1
        bcs @take
        lda W1
        beq @shift              ; carry clear: quotient bit 0
@take:  lda T4
        sta ARGHO+3
        lda T3
        sta ARGHO+2
        lda T2
        sta ARGHO+1
        lda T1
        sta ARGHO
        sec
@shift: rol FACOV
        rol FACLO
        rol FACMO
        rol FACMOH
        rol FACHO
        asl ARGHO+3
        rol ARGHO+2
        rol ARGHO+1
        rol ARGHO
        lda #0
        rol a
        sta W1
        dex
        bne @dl
        lda FACHO
        bmi @e
        asl FACOV
        rol FACLO
        rol FACMO
        rol FACMOH
        rol FACHO
        jmp decexp
@e:     jmp setexp

; ------------------------------------------------------------ compare
; FAC against the constant at A/Y
fcmp_c: jsr movam_c
; compare FAC with ARG: A = 0 equal, 1 FAC greater, $FF FAC smaller
fcmp:
        lda FACEXP
        bne @f1
        lda ARGEXP
        beq @eq
        lda ARGSGN
        bmi @gt
        bpl @lt
@f1:    lda ARGEXP
        bne @f2
        lda FACSGN
        bmi @lt
        bpl @gt
@f2:    lda FACSGN
        eor ARGSGN
        bpl @same
        lda FACSGN
        bmi @lt
        bpl @gt
@same:  lda FACEXP
        cmp ARGEXP
        bne @diff
        lda FACHO
        cmp ARGHO
        bne @diff
        lda FACMOH
        cmp ARGHO+1
        bne @diff
        lda FACMO
        cmp ARGHO+2
        bne @diff
        lda FACLO
        cmp ARGHO+3
        bne @diff
@eq:    lda #0
        rts
@diff:  bcc @mlt
        lda FACSGN
        bmi @lt
@gt:    lda #1
        rts
@mlt:   lda FACSGN
        bmi @gt
@lt:    lda #$FF
        rts

; A = sign of FAC: 1, 0 or $FF
signfac:
        lda FACEXP
        beq @z
        lda FACSGN
        bmi @n
        lda #1
        rts
@n:     lda #$FF
@z:     rts

; ------------------------------------------------------------ integers
; FAC = truncation of FAC towards zero as a 32-bit magnitude in
; FACHO..FACLO (sign left in FACSGN); W1 <> 0 if fraction bits were lost.
; Carry set if the magnitude does not fit 32 bits.
qint:
        lda #0
        sta W1
        lda FACEXP
        bne @nz
        ldx #3
@z:     sta FACHO,x
        dex
        bpl @z
        clc
        rts
@nz:    cmp #$A1
        bcc @fits
        rts                     ; carry set: too big
@fits:  lda FACOV
        sta W1
        lda #$A0
        sec
        sbc FACEXP
        tax
        beq @done
@byte:  cpx #8
        bcc @bit
        lda FACLO
        ora W1
        sta W1
        lda FACMO
        sta FACLO
        lda FACMOH
        sta FACMO
        lda FACHO
        sta FACMOH
        lda #0
        sta FACHO
        txa
        sec
        sbc #8
        tax
        bne @byte
        beq @done
@bit:   lsr FACHO
        ror FACMOH
        ror FACMO
        ror FACLO
        bcc @nb
        lda #1
        ora W1
        sta W1
@nb:    dex
        bne @bit
@done:  clc
        rts

; FAC = largest integer not above FAC (INT)
fint:
        jsr round
        lda FACEXP
        cmp #$A0
        bcs @r
        jsr qint
        lda FACSGN
        bpl @pos
        lda W1
        beq @pos
        inc FACLO
        bne @pos
        inc FACMO
        bne @pos
        inc FACMOH
        bne @pos
        inc FACHO
@pos:   lda #$A0
        sta FACEXP
        lda #0
        sta FACOV
        jmp normal
@r:     rts

; FAC = signed 16-bit integer A (high) / Y (low)
givayf:
        sta FACHO
        sty FACMOH
        ldx #0
        stx FACSGN
        tax
        bpl givp2
        dec FACSGN
        sec
        lda #0
        sbc FACMOH
        sta FACMOH
        lda #0
        sbc FACHO
        sta FACHO
givp2:  ldx #$90
givx:   stx FACEXP
        lda #0
        sta FACMO
        sta FACLO
        sta FACOV
        jmp normal

; FAC = unsigned 16-bit A (high) / Y (low)
givuyf:
        sta FACHO
        sty FACMOH
        ldx #0
        stx FACSGN
        beq givp2

; FAC = byte Y
ubyte_fac:
        lda #0
        sta FACSGN
        sty FACHO
        sta FACMOH
        ldx #$88
        bne givx

; FAC = 32-bit magnitude already in FACHO..FACLO, sign in FACSGN
int32_fac:
        lda #$A0
        sta FACEXP
        lda #0
        sta FACOV
        jmp normal

; FAC = FAC * 10
mul10:  lda #<k_ten
        ldy #>k_ten
        jmp fmul_c

; FAC = FAC / 10
div10:  jsr movfa
        lda #<k_ten
        ldy #>k_ten
        jsr movfm_c
        jmp fdiv

; ------------------------------------------------------------ constants
k_one:  .byte $81,$00,$00,$00,$00
k_neg1: .byte $81,$80,$00,$00,$00
k_half: .byte $80,$00,$00,$00,$00
k_quarter: .byte $7F,$00,$00,$00,$00
k_ten:  .byte $84,$20,$00,$00,$00
k_1e9:  .byte $9E,$6E,$6B,$28,$00       ; 1000000000
k_1e10: .byte $A2,$15,$02,$F9,$00       ; 10000000000
k_1e8r: .byte $9B,$3E,$BC,$1F,$FE       ; 99999999.95
k_99r:  .byte $9E,$6E,$6B,$27,$FE       ; 999999999.5
k_pi2:  .byte $81,$49,$0F,$DA,$A2       ; pi/2
k_pi:   .byte $82,$49,$0F,$DA,$A2       ; pi
k_2pi:  .byte $83,$49,$0F,$DA,$A2       ; 2 pi
