; Kesto/4 BASIC: numeric functions SQR EXP LOG SIN COS TAN ATN RND.
;
; All work on FAC. SQR refines an estimate by Newton steps (exact squares
; give exact roots); EXP splits x*log2(e) into an integer power of two and
; a fraction whose 2^f comes from a Taylor series; LOG takes the mantissa
; to [0.707,1.414) and sums the series of 2*atanh((m-1)/(m+1)); SIN reduces
; to a quarter turn and sums the odd series; ATN folds |x|>1 and |x|>tan 15
; degrees before its series. RND is a 32-bit xorshift generator with its
; state in the documented seed bytes at $0503.

        .include "basic.inc"

        .export f_sqr, f_exp, f_log, f_sin, f_cos, f_tan, f_atn, f_rnd, fpwr
        .import movfm_c, movam_c, movmf, movfa, fadd, fsub, fmul, fdiv
        .import fadd_c, fsub_c, fmul_c, fdiv_c, fcmp_c, fint, qint, normal
        .import negate, zerofac, givayf, signfac, error, swap_fa, movaf
        .import k_one, k_neg1, k_half, k_quarter, k_pi2

        .segment "CODE"

illq:   ldx #ER_FC
        jmp error

; FAC = polynomial at A/Y in FAC (count, then count+1 coefficients,
; highest power first)
poly:
        sta FBUFPT
        sty FBUFPT+1
        ldx #<TEMPF2
        ldy #>TEMPF2
        jsr movmf
        ldy #0
        lda (FBUFPT),y
        sta SGNFLG
        inc FBUFPT
        bne :+
        inc FBUFPT+1
:       lda FBUFPT
        ldy FBUFPT+1
        jsr movfm_c
@l:     lda FBUFPT
        clc
        adc #5
        sta FBUFPT
        bcc :+
        inc FBUFPT+1
:       lda #<TEMPF2
        ldy #>TEMPF2
        jsr movam_c
        jsr fmul
        lda FBUFPT
        ldy FBUFPT+1
        jsr fadd_c
        dec SGNFLG
        bne @l
        rts

; FAC = x * P(x^2)
poly_odd:
        sta DEFPNT
        sty DEFPNT+1
        ldx #<TEMPF3
        ldy #>TEMPF3
        jsr movmf
        jsr movfa
        jsr fmul
        lda DEFPNT
        ldy DEFPNT+1
        jsr poly
        lda #<TEMPF3
        ldy #>TEMPF3
        jsr movam_c
        jmp fmul

; ------------------------------------------------------------ SQR
f_sqr:
        lda FACEXP
        beq @r
        lda FACSGN
        bmi illq
        ldx #<TEMPF3
        ldy #>TEMPF3
        jsr movmf
        lda FACEXP
        sec
        sbc #$80
        cmp #$80
        ror a
        clc
        adc #$81
        sta FACEXP
        lda #6
        sta W4
@it:    ldx #<TEMPF4
        ldy #>TEMPF4
        jsr movmf
        lda #<TEMPF3
        ldy #>TEMPF3
        jsr movam_c
        jsr fdiv
        lda #<TEMPF4
        ldy #>TEMPF4
        jsr fadd_c
        dec FACEXP
        dec W4
        bne @it
@r:     rts

; ------------------------------------------------------------ EXP
f_exp:
        lda #<k_log2e
        ldy #>k_log2e
        jsr fmul_c
        ldx #<TEMPF3
        ldy #>TEMPF3
        jsr movmf
        jsr fint
        lda FACEXP
        cmp #$88
        bcc @small
        lda FACSGN
        bmi @zero
@ov:    ldx #ER_OV
        jmp error
@zero:  jmp zerofac
@small: ldx #<TEMPF4
        ldy #>TEMPF4
        jsr movmf
        lda #<TEMPF3
        ldy #>TEMPF3
        jsr movam_c
        jsr fsub                ; f = y - int(y), 0 <= f < 1
        lda #<k_ln2
        ldy #>k_ln2
        jsr fmul_c
        lda #<c_exp
        ldy #>c_exp
        jsr poly
        lda #<TEMPF4
        ldy #>TEMPF4
        jsr movam_c             ; ARG = n
        lda ARGEXP
        beq @add0
        ; integer n from ARG: shift its mantissa down
        lda ARGHO
        ldx ARGEXP
@sh:    cpx #$88
        beq @got
        lsr a
        inx
        bne @sh
@got:   ldx ARGSGN
        bpl @add
        eor #$FF
        clc
        adc #1
@add:   clc
        bmi @neg
        adc FACEXP
        bcs @ov
        sta FACEXP
        rts
@neg:   adc FACEXP
        bcc @zero
        beq @zero
        sta FACEXP
@add0:  rts

; ------------------------------------------------------------ LOG
f_log:
        lda FACSGN
        bmi illq2
        lda FACEXP
        beq illq2
        sec
        sbc #$80
        sta W4
        lda #$80
        sta FACEXP
        lda #<k_sqrth
        ldy #>k_sqrth
        jsr fcmp_c
        bpl @ok
        inc FACEXP
        dec W4
@ok:    ldx #<TEMPF3
        ldy #>TEMPF3
        jsr movmf
        lda #<k_one
        ldy #>k_one
        jsr fadd_c
        ldx #<TEMPF4
        ldy #>TEMPF4
        jsr movmf
        lda #<TEMPF3
        ldy #>TEMPF3
        jsr movfm_c
        lda #<k_neg1
        ldy #>k_neg1
        jsr fadd_c
        jsr movfa
        lda #<TEMPF4
        ldy #>TEMPF4
        jsr movfm_c
        jsr fdiv
        lda #<c_log
        ldy #>c_log
        jsr poly_odd
        ldx #<TEMPF4
        ldy #>TEMPF4
        jsr movmf
        lda W4
        ldy W4
        and #$80
        beq :+
        lda #$FF
:       jsr givayf
        lda #<k_ln2
        ldy #>k_ln2
        jsr fmul_c
        lda #<TEMPF4
        ldy #>TEMPF4
        jmp fadd_c
illq2:  jmp illq

; ------------------------------------------------------------ SIN COS TAN
f_cos:
        lda #<k_inv2pi
        ldy #>k_inv2pi
        jsr fmul_c
        lda #<k_quarter
        ldy #>k_quarter
        jsr fadd_c
        jmp sin_turns

f_sin:
        lda #<k_inv2pi
        ldy #>k_inv2pi
        jsr fmul_c
sin_turns:
        ldx #<TEMPF3
        ldy #>TEMPF3
        jsr movmf
        jsr fint
        lda #<TEMPF3
        ldy #>TEMPF3
        jsr movam_c
        jsr fsub                ; fraction of a turn, 0 <= y < 1
        lda #0
        sta TANSGN
        lda #<k_half
        ldy #>k_half
        jsr fcmp_c
        bmi @h
        lda #<k_neghalf
        ldy #>k_neghalf
        jsr fadd_c
        dec TANSGN
@h:     lda #<k_quarter
        ldy #>k_quarter
        jsr fcmp_c
        bmi @q
        beq @q
        lda #<k_half
        ldy #>k_half
        jsr fsub_c
@q:     lda #<k_2pi
        ldy #>k_2pi
        jsr fmul_c
        lda #<c_sin
        ldy #>c_sin
        jsr poly_odd
        lda TANSGN
        beq @r
        jmp negate
@r:     rts

f_tan:
        ldx #<TEMPF4
        ldy #>TEMPF4
        jsr movmf
        jsr f_sin
        ldx #<TEMPF1
        ldy #>TEMPF1
        jsr movmf
        lda #<TEMPF4
        ldy #>TEMPF4
        jsr movfm_c
        jsr f_cos
        lda #<TEMPF1
        ldy #>TEMPF1
        jsr movam_c
        jmp fdiv

; ------------------------------------------------------------ ATN
f_atn:
        lda FACSGN
        sta TANSGN
        lda #0
        sta FACSGN
        sta W4
        lda #<k_one
        ldy #>k_one
        jsr fcmp_c
        bmi @le1
        beq @le1
        lda #<k_one
        ldy #>k_one
        jsr fdiv_c
        inc W4
@le1:   lda #<k_tan15
        ldy #>k_tan15
        jsr fcmp_c
        bmi @ser
        ldx #<TEMPF4
        ldy #>TEMPF4
        jsr movmf
        lda #<k_sqrt3
        ldy #>k_sqrt3
        jsr fadd_c
        ldx #<TEMPF1
        ldy #>TEMPF1
        jsr movmf
        lda #<TEMPF4
        ldy #>TEMPF4
        jsr movfm_c
        lda #<k_sqrt3
        ldy #>k_sqrt3
        jsr fmul_c
        lda #<k_neg1
        ldy #>k_neg1
        jsr fadd_c
        jsr movfa
        lda #<TEMPF1
        ldy #>TEMPF1
        jsr movfm_c
        jsr fdiv
        lda W4
        ora #2
        sta W4
@ser:   lda #<c_atn
        ldy #>c_atn
        jsr poly_odd
        lda W4
        and #2
        beq @n6
        lda #<k_pi6
        ldy #>k_pi6
        jsr fadd_c
@n6:    lda W4
        and #1
        beq @sg
        lda #<k_pi2
        ldy #>k_pi2
        jsr fsub_c
@sg:    lda TANSGN
        bpl @r
        jmp negate
@r:     rts

; ------------------------------------------------------------ RND
f_rnd:
        jsr signfac
        beq @clock
        bpl @next
        ; negative: reseed from the argument
        lda FACHO
        eor FACEXP
        sta RNDX
        lda FACMOH
        sta RNDX+1
        lda FACMO
        sta RNDX+2
        lda FACLO
        sta RNDX+3
        jmp @fix
@clock: lda TIME+2
        eor RNDX
        sta RNDX
        lda $FF1E               ; raster column
        eor RNDX+1
        sta RNDX+1
        lda $FF00               ; timer 1
        eor RNDX+2
        sta RNDX+2
        lda $FF1D
        eor RNDX+3
        sta RNDX+3
@fix:   lda RNDX
        ora RNDX+1
        ora RNDX+2
        ora RNDX+3
        bne @next
        inc RNDX+3
@next:  ; x ^= x << 13
        jsr @copy
        ldx #13
        jsr @shl
        jsr @xor
        ; x ^= x >> 17
        jsr @copy
        ldx #17
@r1:    lsr T1
        ror T2
        ror T3
        ror T4
        dex
        bne @r1
        jsr @xor
        ; x ^= x << 5
        jsr @copy
        ldx #5
        jsr @shl
        jsr @xor
        lda RNDX
        sta FACHO
        lda RNDX+1
        sta FACMOH
        lda RNDX+2
        sta FACMO
        lda RNDX+3
        sta FACLO
        lda #0
        sta FACSGN
        sta FACOV
        lda #$80
        sta FACEXP
        jmp normal
@copy:  ldx #3
@c:     lda RNDX,x
        sta T1,x
        dex
        bpl @c
        rts
@shl:   asl T4
        rol T3
        rol T2
        rol T1
        dex
        bne @shl
        rts
@xor:   ldx #3
@x:     lda RNDX,x
        eor T1,x
        sta RNDX,x
        dex
        bpl @x
        rts

; ------------------------------------------------------------ ^
; FAC = ARG ^ FAC. Whole exponents below 256 multiply exactly (so 2^10
; is 1024, and negative bases work); others go through EXP(y*LOG(x)).
fpwr:
        jsr swap_fa
        ldx #<TEMPF2
        ldy #>TEMPF2
        jsr movmf               ; base
        jsr movaf
        lda FACEXP
        bne @nz
        lda #<k_one
        ldy #>k_one
        jmp movfm_c
@nz:    ldx #<TEMPF1
        ldy #>TEMPF1
        jsr movmf               ; exponent
        jsr fint
        lda #<TEMPF1
        ldy #>TEMPF1
        jsr fcmp_c
        jne @real
        lda FACEXP
        cmp #$89
        jcs @real
        lda FACSGN
        sta TANSGN
        jsr qint
        lda FACLO
        sta W4
        ; sign of the result: negative base and odd exponent
        lda TEMPF2+1
        and #$80
        beq :+
        lda W4
        lsr a
        lda #0
        bcc :+
        lda #$FF
:       sta SGNFLG
        lda TEMPF2+1
        and #$7F
        sta TEMPF2+1
        lda #<k_one
        ldy #>k_one
        jsr movfm_c
        ldx #<TEMPF4
        ldy #>TEMPF4
        jsr movmf
@loop:  lsr W4
        bcc @nom
        lda #<TEMPF4
        ldy #>TEMPF4
        jsr movfm_c
        lda #<TEMPF2
        ldy #>TEMPF2
        jsr fmul_c
        ldx #<TEMPF4
        ldy #>TEMPF4
        jsr movmf
@nom:   lda W4
        beq @fin
        lda #<TEMPF2
        ldy #>TEMPF2
        jsr movfm_c
        jsr movfa
        jsr fmul
        ldx #<TEMPF2
        ldy #>TEMPF2
        jsr movmf
        jmp @loop
@fin:   lda #<TEMPF4
        ldy #>TEMPF4
        jsr movfm_c
        lda TANSGN
        bpl :+
        lda #<k_one
        ldy #>k_one
        jsr fdiv_c
:       lda SGNFLG
        beq :+
        jmp negate
:       rts
@real:  lda #<TEMPF2
        ldy #>TEMPF2
        jsr movfm_c
        lda FACEXP
        beq @r
        lda FACSGN
        bpl :+
        jmp illq
:       jsr f_log
        lda #<TEMPF1
        ldy #>TEMPF1
        jsr fmul_c
        jmp f_exp
@r:     rts

; ------------------------------------------------------------ constants
k_log2e:  .byte $81,$38,$AA,$3B,$29
k_ln2:    .byte $80,$31,$72,$17,$F8
k_sqrth:  .byte $80,$35,$04,$F3,$34
k_sqrt3:  .byte $81,$5D,$B3,$D7,$43
k_pi6:    .byte $80,$06,$0A,$91,$C1
k_tan15:  .byte $7F,$09,$30,$A2,$F5
k_inv2pi: .byte $7E,$22,$F9,$83,$6E
k_2pi:    .byte $83,$49,$0F,$DA,$A2
k_neghalf: .byte $80,$80,$00,$00,$00

c_exp:  .byte 11
        .byte $67,$57,$32,$2B,$40   ; 1/11!
        .byte $6B,$13,$F2,$7D,$BC   ; 1/10!
        .byte $6E,$38,$EF,$1D,$2B   ; 1/9!
        .byte $71,$50,$0D,$00,$D0   ; 1/8!
        .byte $74,$50,$0D,$00,$D0   ; 1/7!
        .byte $77,$36,$0B,$60,$B6   ; 1/6!
        .byte $7A,$08,$88,$88,$89   ; 1/5!
        .byte $7C,$2A,$AA,$AA,$AB   ; 1/4!
        .byte $7E,$2A,$AA,$AA,$AB   ; 1/3!
        .byte $80,$00,$00,$00,$00   ; 1/2!
        .byte $81,$00,$00,$00,$00   ; 1/1!
        .byte $81,$00,$00,$00,$00   ; 1/0!

c_sin:  .byte 7
        .byte $58,$D7,$3F,$9F,$3A   ; -1/15!
        .byte $60,$30,$92,$30,$9D   ; +1/13!
        .byte $67,$D7,$32,$2B,$40   ; -1/11!
        .byte $6E,$38,$EF,$1D,$2B   ; +1/9!
        .byte $74,$D0,$0D,$00,$D0   ; -1/7!
        .byte $7A,$08,$88,$88,$89   ; +1/5!
        .byte $7E,$AA,$AA,$AA,$AB   ; -1/3!
        .byte $81,$00,$00,$00,$00   ; +1/1!

c_atn:  .byte 8
        .byte $7C,$70,$F0,$F0,$F1   ; +1/17
        .byte $7D,$88,$88,$88,$89   ; -1/15
        .byte $7D,$1D,$89,$D8,$9E   ; +1/13
        .byte $7D,$BA,$2E,$8B,$A3   ; -1/11
        .byte $7D,$63,$8E,$38,$E4   ; +1/9
        .byte $7E,$92,$49,$24,$92   ; -1/7
        .byte $7E,$4C,$CC,$CC,$CD   ; +1/5
        .byte $7F,$AA,$AA,$AA,$AB   ; -1/3
        .byte $81,$00,$00,$00,$00   ; +1/1

c_log:  .byte 6
        .byte $7E,$1D,$89,$D8,$9E   ; 2/13
        .byte $7E,$3A,$2E,$8B,$A3   ; 2/11
        .byte $7E,$63,$8E,$38,$E4   ; 2/9
        .byte $7F,$12,$49,$24,$92   ; 2/7
        .byte $7F,$4C,$CC,$CC,$CD   ; 2/5
        .byte $80,$2A,$AA,$AA,$AB   ; 2/3
        .byte $82,$00,$00,$00,$00   ; 2/1
