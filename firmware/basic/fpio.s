; Kesto/4 BASIC: numbers in and out of text.
;
; fin reads a number at TXTPTR (through CHRGET, so it works on program text,
; the input buffer and, for VAL, on a string anywhere in RAM). Up to ten
; digits are gathered as an exact 32-bit integer; the decimal exponent is
; then applied with exact powers of ten, in steps of ten digits, so that
; literals like 3.14159265 or .1 come out within one rounding.
;
; fout formats FAC the way Commodore BASIC prints: a sign position (space or
; minus), at most nine significant digits without trailing zeros, no leading
; zero before the point, and the exponent form d.ddddE+nn outside
; 0.01 <= |x| < 999999999.5. The text goes to FBUFFR ($0100), ending in 0.

        .include "basic.inc"

        .export fin, fout, linprt, strout, prtnum
        .import movfm_c, movam_c, movmf, movfa, fmul, fdiv, fcmp_c, fadd_c
        .import fmul_c, qint, int32_fac, mul10, div10, zerofac, negate
        .import k_one, k_half, k_1e9, k_1e10, k_1e8r, k_99r, givuyf
        .import outch

        .segment "CODE"

; ------------------------------------------------------------ input
; a digit beyond what 32 bits hold: only the decimal exponent counts it;
; the first one rounds the digits kept
fdrop:  lda CHARAC
        bne @pt
        inc CHARAC
        lda W1
        cmp #5
        bcc @pt
        inc RESHO+3
        bne @pt
        inc RESHO+2
        bne @pt
        inc RESHO+1
        bne @pt
        inc RESHO
@pt:    lda FINPT
        bne @r
        inc W4
@r:     rts

fin:
        lda #0
        sta W4
        sta FINSGN
        sta FINPT
        sta CHARAC              ; no digit dropped yet
        sta RESHO
        sta RESHO+1
        sta RESHO+2
        sta RESHO+3
        jsr CHRGOT
        cmp #'-'
        beq @neg
        cmp #TK_MINUS
        bne @pl
@neg:   dec FINSGN
        bne @next
@pl:    cmp #'+'
        beq @next
        cmp #TK_PLUS
        bne @cur
@next:  jsr CHRGET
        jmp @loop0
@cur:   jsr CHRGOT
@loop0: bcs @nodig
        ; a digit
        sbc #'0'-1              ; carry clear: subtract '0'
        sta W1
        lda RESHO
        cmp #$19
        bcc @acc
        jsr fdrop
        jmp @next
@acc:
        ; N = N*10 + d
        lda RESHO+3
        sta T4
        lda RESHO+2
        sta T3
        lda RESHO+1
        sta T2
        lda RESHO
        sta T1
        ldx #2
@sh:    asl RESHO+3
        rol RESHO+2
        rol RESHO+1
        rol RESHO
        dex
        bne @sh
        clc
        lda RESHO+3
        adc T4
        sta RESHO+3
        lda RESHO+2
        adc T3
        sta RESHO+2
        lda RESHO+1
        adc T2
        sta RESHO+1
        lda RESHO
        adc T1
        sta RESHO
        asl RESHO+3
        rol RESHO+2
        rol RESHO+1
        rol RESHO
        lda RESHO+3
        clc
        adc W1
        sta RESHO+3
        bcc @nc
        inc RESHO+2
        bne @nc
        inc RESHO+1
        bne @nc
        inc RESHO
@nc:    lda FINPT
        beq @next
        dec W4
        jmp @next
@nodig: cmp #'.'
        bne @noe0
        lda FINPT
        bne @build
        dec FINPT
        jne @next
@noe0:  cmp #'E'
        bne @build
        ; exponent
        lda #0
        sta T1                  ; exponent value
        sta T2                  ; its sign
        jsr CHRGET
        cmp #'-'
        beq @eneg
        cmp #TK_MINUS
        bne @epl
@eneg:  dec T2
        bne @enext
@epl:   cmp #'+'
        beq @enext
        cmp #TK_PLUS
        beq @enext
        jsr CHRGOT              ; CHRGET's carry again: "1E" ends here
        jmp @eloop
@enext: jsr CHRGET
@eloop: bcs @eend
        sbc #'0'-1
        sta W1
        lda T1
        cmp #13
        bcs @enext              ; saturate: already far out of range
        asl a
        asl a
        adc T1
        asl a
        adc W1
        sta T1
        jmp @enext
@eend:  lda T2
        bpl @epos
        lda W4
        sec
        sbc T1
        sta W4
        jmp @build
@epos:  lda W4
        clc
        adc T1
        sta W4
@build: lda RESHO
        sta FACHO
        lda RESHO+1
        sta FACMOH
        lda RESHO+2
        sta FACMO
        lda RESHO+3
        sta FACLO
        lda FINSGN
        sta FACSGN
        jsr int32_fac
        ; apply the decimal exponent W4 in chunks of at most 10
@pow:   lda FACEXP
        beq @done
        lda W4
        beq @done
        bpl @pp
        eor #$FF
        clc
        adc #1
@pp:    cmp #11
        bcc @k
        lda #10
@k:     sta W1                  ; chunk size k
        ldx #<TEMPF1
        ldy #>TEMPF1
        jsr movmf
        lda #<k_one
        ldy #>k_one
        jsr movfm_c
        lda W1
        pha
@mk:    jsr mul10
        pla
        sec
        sbc #1
        pha
        bne @mk
        pla
        lda W4
        bmi @divide
        sec
        sbc W1
        sta W4
        lda #<TEMPF1
        ldy #>TEMPF1
        jsr movam_c
        jsr fmul
        jmp @pow
@divide:
        clc
        adc W1
        sta W4
        lda #<TEMPF1
        ldy #>TEMPF1
        jsr movam_c
        jsr fdiv
        jmp @pow
@done:  jmp CHRGOT

; ------------------------------------------------------------ output
fout:
        lda #' '
        ldx FACSGN
        bpl @s
        lda #'-'
@s:     sta FBUFFR
        lda #1
        sta FBIX
        lda FACEXP
        bne @nz
        lda #'0'
        jsr @put
        jmp @end
@nz:    lda #0
        sta FACSGN
        sta W4
        ; whole numbers below 2^30 (loop counters, line numbers) take the
        ; short way: their digits come straight from the integer
        lda FACEXP
        cmp #$9F
        bcs @c1
        ldx #<TEMPF1
        ldy #>TEMPF1
        jsr movmf
        jsr qint
        lda W1
        bne @noint
        lda FACHO
        cmp #$3B
        bcs @noint
        jsr digits
        ldx #0
@lz:    lda DIGBUF,x
        cmp #'0'
        bne @lzd
        inx
        bne @lz
@lzd:   txa
        eor #$FF
        clc
        adc #1
        sta W4                  ; minus the leading zeros
        ldy #0
@shl:   lda DIGBUF,x
        sta DIGBUF,y
        iny
        inx
        cpx #9
        bcc @shl
        lda #'0'
@fill:  cpy #9
        jcs @sig
        sta DIGBUF,y
        iny
        bne @fill
@noint: lda #<TEMPF1
        ldy #>TEMPF1
        jsr movfm_c
@c1:    lda #<k_1e10
        ldy #>k_1e10
        jsr fcmp_c
        bmi @c2
        jsr movfa
        lda #<k_1e9
        ldy #>k_1e9
        jsr movfm_c
        jsr fdiv
        lda W4
        clc
        adc #9
        sta W4
        jmp @c1
@c2:    lda #<k_one
        ldy #>k_one
        jsr fcmp_c
        bpl @f1
        lda #<k_1e9
        ldy #>k_1e9
        jsr fmul_c
        lda W4
        sec
        sbc #9
        sta W4
        jmp @c2
@f1:    lda #<k_1e8r
        ldy #>k_1e8r
        jsr fcmp_c
        bpl @f2
        jsr mul10
        dec W4
        jmp @f1
@f2:    lda #<k_99r
        ldy #>k_99r
        jsr fcmp_c
        bmi @f3
        jsr div10
        inc W4
        jmp @f2
@f3:    lda #<k_half
        ldy #>k_half
        jsr fadd_c
        jsr qint
        ; rounding may reach 1e9: then it is 1e8 one place up
        lda FACHO
        cmp #$3B
        bcc @dig
        bne @up
        lda FACMOH
        cmp #$9A
        bcc @dig
        bne @up
        lda FACMO
        cmp #$CA
        bcc @dig
@up:    lda #$05
        sta FACHO
        lda #$F5
        sta FACMOH
        lda #$E1
        sta FACMO
        lda #$00
        sta FACLO
        inc W4
@dig:   jsr digits
@sig:

        ; number of significant digits
        ldx #8
@tz:    lda DIGBUF,x
        cmp #'0'
        bne @tze
        dex
        bne @tz
@tze:   inx
        stx W1                  ; nd
        lda W4
        clc
        adc #8
        sta W4                  ; decimal exponent of the first digit
        bmi @small
        cmp #9
        bcs @sci
        ; fixed, |x| >= 1
        ldx #0
@ip:    lda DIGBUF,x
        jsr @put
        inx
        cpx W4
        bcc @ip
        beq @ip
        cpx W1
        jcs @end
        lda #'.'
        jsr @put
@fp:    lda DIGBUF,x
        jsr @put
        inx
        cpx W1
        bcc @fp
        bcs @end
@small: cmp #$FE
        bcc @sci
        pha
        lda #'.'
        jsr @put
        pla
        cmp #$FF
        beq @s1
        lda #'0'
        jsr @put
@s1:    ldx #0
@sp:    lda DIGBUF,x
        jsr @put
        inx
        cpx W1
        bcc @sp
        bcs @end
@sci:   lda DIGBUF
        jsr @put
        ldx #1
        cpx W1
        bcs @ex
        lda #'.'
        jsr @put
@sf:    lda DIGBUF,x
        jsr @put
        inx
        cpx W1
        bcc @sf
@ex:    lda #'E'
        jsr @put
        lda W4
        bmi @en
        lda #'+'
        jsr @put
        lda W4
        jmp @ed
@en:    lda #'-'
        jsr @put
        lda W4
        eor #$FF
        clc
        adc #1
@ed:    ldx #'0'-1
        sec
@e10:   inx
        sbc #10
        bcs @e10
        adc #10+'0'
        pha
        txa
        jsr @put
        pla
        jsr @put
@end:   lda #0
        jsr @put
        lda #<FBUFFR
        ldy #>FBUFFR
        rts
@put:   ldy FBIX
        sta FBUFFR,y
        inc FBIX
        rts

; the 32-bit integer in FACHO..FACLO (below 1e9) as nine digits in DIGBUF
digits: ldx #0
@dl:    ldy #'0'-1
@ds:    iny
        sec
        lda FACLO
        sbc pow10+3,x
        sta FACLO
        lda FACMO
        sbc pow10+2,x
        sta FACMO
        lda FACMOH
        sbc pow10+1,x
        sta FACMOH
        lda FACHO
        sbc pow10,x
        sta FACHO
        bcs @ds
        clc
        lda FACLO
        adc pow10+3,x
        sta FACLO
        lda FACMO
        adc pow10+2,x
        sta FACMO
        lda FACMOH
        adc pow10+1,x
        sta FACMOH
        lda FACHO
        adc pow10,x
        sta FACHO
        txa
        lsr a
        lsr a
        tax
        tya
        sta DIGBUF,x
        inx
        txa
        asl a
        asl a
        tax
        cpx #36
        bne @dl
        rts

pow10:  .byte $05,$F5,$E1,$00   ; 100000000
        .byte $00,$98,$96,$80   ; 10000000
        .byte $00,$0F,$42,$40   ; 1000000
        .byte $00,$01,$86,$A0   ; 100000
        .byte $00,$00,$27,$10   ; 10000
        .byte $00,$00,$03,$E8   ; 1000
        .byte $00,$00,$00,$64   ; 100
        .byte $00,$00,$00,$0A   ; 10
        .byte $00,$00,$00,$01   ; 1

; print the unsigned 16-bit number A (high) / X (low), no sign position
linprt:
        pha
        txa
        tay
        pla
        jsr givuyf
        jsr fout
        lda #<(FBUFFR+1)
        ldy #>(FBUFFR+1)
        ; fall into strout

; print the zero-terminated text at A/Y (ROM or low RAM)
strout:
        sta INDEX2
        sty INDEX2+1
        ldy #0
@l:     lda (INDEX2),y
        beq @r
        jsr outch
        iny
        bne @l
@r:     rts

; print FAC as PRINT does (sign position, digits)
prtnum:
        jsr fout
        jmp strout
