; Kesto/4 BASIC: the expression evaluator.
;
; Recursive descent over the Commodore precedence, lowest first:
; OR, AND, NOT, relations (= < > and their pairs), + -, * /, unary minus,
; ^ (left to right), then a term. Inside the evaluator TXTPTR points at the
; byte before the part still to be read, so each level starts with CHRGET;
; frmevl steps TXTPTR back once so that statements can call it on the first
; character. A term goes through the IEVAL vector ($030A) so wedges can add
; their own; its default reads numbers, strings, variables (with the
; reserved TI TI$ ST DS DS$ ER EL), parentheses, pi and the functions.
;
; Every level returns with A = the character it stopped at (as CHRGOT
; leaves it), so the level above tests it without reading it again.
;
; The left operand of a binary operator waits on the CPU stack (exponent,
; mantissa, sign and type: 7 bytes); deep nesting stops with FORMULA TOO
; COMPLEX before the stack runs out.

        .include "basic.inc"

        .export frmevl, frmnum, frmstr, chknum, chkstr, chkchr, chkcom
        .export eval_term, parchk, fac_posint, getint16, getadr, getbyt
        .export getbytc, dectxt, fac_u16, comexpr, frmadr, getbytfac, or_lvl
        .import error, ptrget, isletter, fin, movfm_c, movfm_v, movfa, movmf
        .import fadd, fsub, fmul, fdiv, fcmp, negate, round, givayf, givuyf
        .import ubyte_fac, qint, int32_fac, zerofac, fint, signfac, normal
        .import f_sqr, f_exp, f_log, f_sin, f_cos, f_tan, f_atn, f_rnd
        .import k_pi, k_one, strlit, strcmp, concat, frefac
        .import f_len, f_str, f_val, f_asc, f_chr, f_left, f_right, f_mid
        .import f_instr, f_hex, f_dec, f_err, f_fre, f_tis, fpwr
        .import f_joy, f_rclr, f_rlum, nograph, dsnum, fnname

        .segment "CODE"

tmerr:  ldx #ER_TM
        jmp error
snerr:  ldx #ER_SN
        jmp error
fcerr:  ldx #ER_FC
        jmp error

chknum: lda VALTYP
        bne tmerr
        rts
chkstr: lda VALTYP
        beq tmerr
        rts

; current character must be A; step past it
chkchr: sta W1
        jsr CHRGOT
        cmp W1
        bne snerr
        jmp CHRGET
chkcom: lda #','
        bne chkchr

; TXTPTR back by one byte
dectxt: lda TXTPTR
        bne :+
        dec TXTPTR+1
:       dec TXTPTR
        rts

frmnum: jsr frmevl
        jmp chknum
frmstr: jsr frmevl
        jmp chkstr

; evaluate the expression starting at the current character
frmevl: jsr dectxt
        ; fall through

; ------------------------------------------------------------ OR / AND
or_lvl: jsr and_lvl
        jmp @t
@l:     jsr CHRGOT
@t:     cmp #TK_OR
        bne @r
        jsr chknum
        jsr push_fac
        jsr and_lvl
        jsr chknum
        jsr pop_arg
        jsr int_pair
        lda T1
        ora W2
        tay
        lda T2
        ora W3
        jsr givayf
        jmp @l
@r:     rts

and_lvl:
        jsr not_lvl
        jmp @t
@l:     jsr CHRGOT
@t:     cmp #TK_AND
        bne @r
        jsr chknum
        jsr push_fac
        jsr not_lvl
        jsr chknum
        jsr pop_arg
        jsr int_pair
        lda T1
        and W2
        tay
        lda T2
        and W3
        jsr givayf
        jmp @l
@r:     rts

; FAC and ARG to 16-bit integers: FAC in W3:W2, ARG in T2:T1
int_pair:
        jsr getint16
        sta W3
        sty W2
        jsr swap_fa_e
        jsr getint16
        sta T2
        sty T1
        rts
swap_fa_e:
        ldx #5
@l:     lda FACEXP,x
        ldy ARGEXP,x
        sta ARGEXP,x
        sty FACEXP,x
        dex
        bpl @l
        lda #0
        sta FACOV
        rts

not_lvl:
        jsr CHRGET
        cmp #TK_NOT
        beq @not
        jsr dectxt
        jmp rel_lvl
@not:   jsr not_lvl
        jsr not_fac
        jmp CHRGOT
not_fac:
        jsr chknum
        jsr getint16
        eor #$FF
        pha
        tya
        eor #$FF
        tay
        pla
        jmp givayf

; ------------------------------------------------------------ relations
rel_lvl:
        jsr add_lvl
        ldx #0
        stx OPMASK
        beq @t
@l:     lda #0
        sta OPMASK
@m:     jsr CHRGOT
@t:     cmp #TK_GT
        bcc @done
        cmp #TK_LT+1
        bcs @done
        sbc #TK_GT-1            ; carry clear: 0, 1, 2
        tax
        lda relbit,x
        bit OPMASK
        bne snerr2
        ora OPMASK
        sta OPMASK
        jsr CHRGET
        cmp #TK_GT
        bcc @last
        cmp #TK_LT+1
        bcc @m
@last:  jsr dectxt
        jmp @cmp
@done:  rts
@cmp:   jsr push_fac
        lda OPMASK
        pha
        jsr add_lvl
        pla
        sta OPMASK
        jsr pop_arg
        lda W1                  ; type of the left operand
        cmp VALTYP
        bne tmerr2
        lda VALTYP
        beq @num
        jsr strcmp              ; A = sign of right - left, as fcmp
        jmp @res
@num:   jsr fcmp
@res:   ; A: $FF left > right, 0 equal, 1 left < right
        tax
        inx
        lda cmpbit,x
        and OPMASK
        beq @false
        lda #$FF
        tay
        bne @set
@false: lda #0
        tay
@set:   jsr givayf
        lda #0
        sta VALTYP
        jmp @l
snerr2: jmp snerr
tmerr2: jmp tmerr

relbit: .byte 1,2,4             ; > = <
cmpbit: .byte 1,2,4             ; left>right, equal, left<right

; ------------------------------------------------------------ + -
add_lvl:
        jsr mul_lvl
        jmp @t
@l:     jsr CHRGOT
@t:     cmp #TK_PLUS
        beq @add
        cmp #TK_MINUS
        beq @sub
        rts
@add:   jsr push_fac
        jsr mul_lvl
        jsr pop_arg
        lda W1
        cmp VALTYP
        bne tmerr2
        lda VALTYP
        beq @nadd
        jsr concat
        jmp @l
@nadd:  jsr fadd
        jmp @l
@sub:   jsr chknum
        jsr push_fac
        jsr mul_lvl
        jsr chknum
        jsr pop_arg
        jsr fsub
        jmp @l

; ------------------------------------------------------------ * /
mul_lvl:
        jsr una_lvl
        jmp @t
@l:     jsr CHRGOT
@t:     cmp #TK_MUL
        beq @op
        cmp #TK_DIV
        beq @op
        rts
@op:    pha
        jsr chknum
        jsr push_fac
        jsr una_lvl
        jsr chknum
        jsr pop_arg
        pla
        cmp #TK_MUL
        bne @div
        jsr fmul
        jmp @l
@div:   jsr fdiv
        jmp @l

; ------------------------------------------------------------ unary, ^
una_lvl:
        jsr CHRGET
        cmp #TK_MINUS
        beq @neg
        cmp #TK_PLUS
        beq una_lvl
        jsr dectxt
        jmp pow_lvl
@neg:   jsr una_lvl
        jsr chknum
        jsr negate
        jmp CHRGOT

pow_lvl:
        jsr eval_term
@l:     jsr CHRGOT
        cmp #TK_POW
        bne @r
        jsr chknum
        jsr push_fac
        jsr pow_rhs
        jsr chknum
        jsr pop_arg
        jsr fpwr
        jmp @l
@r:     rts

pow_rhs:
        jsr CHRGET
        cmp #TK_MINUS
        beq @neg
        cmp #TK_PLUS
        beq pow_rhs
        jsr dectxt
        jmp eval_term
@neg:   jsr pow_rhs
        jsr chknum
        jmp negate

; ------------------------------------------------------------ operand stack
push_fac:
        tsx
        cpx #$50
        bcs :+
        ldx #ER_ST
        jmp error
:       lda VALTYP
        bne :+
        jsr round
:       pla
        sta JMPER+1
        pla
        sta JMPER+2
        lda FACSGN
        pha
        lda FACLO
        pha
        lda FACMO
        pha
        lda FACMOH
        pha
        lda FACHO
        pha
        lda FACEXP
        pha
        lda VALTYP
        pha
        lda JMPER+2
        pha
        lda JMPER+1
        pha
        rts

; ARG = operand from the stack, W1 = its type
pop_arg:
        pla
        sta JMPER+1
        pla
        sta JMPER+2
        pla
        sta W1
        pla
        sta ARGEXP
        pla
        sta ARGHO
        pla
        sta ARGHO+1
        pla
        sta ARGHO+2
        pla
        sta ARGHO+3
        pla
        sta ARGSGN
        lda #0
        sta ARGOV
        lda JMPER+2
        pha
        lda JMPER+1
        pha
        rts

; ------------------------------------------------------------ terms
eval_term:
        jmp (IEVAL)

; the default term (IEVAL's target)
        .export term_default
term_default:
        tsx
        cpx #$40
        bcs :+
        ldx #ER_ST
        jmp error
:       lda #0
        sta VALTYP
        jsr CHRGET
        bcs @nn
@fin:   jmp fin
@nn:    cmp #'.'
        beq @fin
        jsr isletter
        bcc @nv
        jmp varterm
@nv:    cmp #'"'
        bne @nq
        jmp strlit
@nq:    cmp #'('
        bne @np
        jsr or_lvl
        lda #')'
        jmp chkchr
@np:    cmp #TK_MINUS
        bne @nm
        jsr una_lvl
        jsr chknum
        jmp negate
@nm:    cmp #TK_PLUS
        beq term_default
        cmp #TK_NOT
        bne @nn2
        jsr rel_lvl
        jmp not_fac
@nn2:   cmp #TK_PI
        bne @npi
        lda #<k_pi
        ldy #>k_pi
        jsr movfm_c
        jmp CHRGET
@npi:   cmp #TK_SGN
        bcc @sn
        cmp #$D5
        bcs @sn
        ; a function token
        sbc #TK_SGN-1           ; carry clear
        asl a
        tax
        lda functab+1,x
        pha
        lda functab,x
        pha
        rts
@sn:    cmp #TK_FN
        bne @sn2
        jmp fn_call
@sn2:   jmp snerr

; FN name(argument): the parameter takes the argument for as long as the
; function's expression is evaluated, then gets its old value back
fn_call:
        jsr CHRGET
        jsr fnname
        ldy #1
        lda #VARPNT
        jsr FETCH
        bne :+
        ldx #ER_UF
        jmp error
:       lda VARPNT
        pha
        lda VARPNT+1
        pha
        jsr CHRGOT
        cmp #'('
        beq :+
        jmp snerr
:       jsr or_lvl
        lda #')'
        jsr chkchr
        jsr chknum
        pla
        sta DEFPNT+1
        pla
        sta DEFPNT
        ldy #0
        lda #DEFPNT
        jsr FETCH
        sta W2
        iny
        lda #DEFPNT
        jsr FETCH
        sta W3
        iny
        lda #DEFPNT
        jsr FETCH
        sta INDEX2
        iny
        lda #DEFPNT
        jsr FETCH
        sta INDEX2+1
        pha
        lda INDEX2
        pha
        ldy #0
@sv:    jsr INDIN2
        pha
        iny
        cpy #5
        bne @sv
        lda TXTPTR
        pha
        lda TXTPTR+1
        pha
        ldx INDEX2
        ldy INDEX2+1
        jsr movmf
        lda W2
        sta TXTPTR
        lda W3
        sta TXTPTR+1
        jsr frmnum
        pla
        sta TXTPTR+1
        pla
        sta TXTPTR
        ldx #4
@pl:    pla
        sta RESHO,x
        dex
        bpl @pl
        pla
        sta INDEX2
        pla
        sta INDEX2+1
        ldy #4
@wr:    lda RESHO,y
        sta (INDEX2),y
        dey
        bpl @wr
        jmp CHRGOT

; ( expression ) after a function token
parchk: jsr CHRGET
        cmp #'('
        bne @sn
        jsr or_lvl
        lda #')'
        jmp chkchr
@sn:    jmp snerr

; ',' then an expression (TXTPTR on the comma)
comexpr:
        jsr CHRGOT
        cmp #','
        bne @sn
        jmp or_lvl
@sn:    jmp snerr

functab:
        .word fn_sgn-1, fn_int-1, fn_abs-1, fn_usr-1, f_fre-1, fn_pos-1
        .word fn_sqr-1, fn_rnd-1, fn_log-1, fn_exp-1, fn_cos-1, fn_sin-1
        .word fn_tan-1, fn_atn-1, fn_peek-1, f_len-1, f_str-1, f_val-1
        .word f_asc-1, f_chr-1, f_left-1, f_right-1, f_mid-1, snerr-1
        .word EXTRGR-1, f_rclr-1, f_rlum-1, f_joy-1, EXTRDOT-1, f_dec-1
        .word f_hex-1, f_err-1, f_instr-1

; numeric functions of one argument
numarg: jsr parchk
        jmp chknum

fn_sgn: jsr numarg
        jsr signfac
        tay
        lda #0
        cpy #$FF
        bne :+
        lda #$FF
:       jmp givayf
fn_int: jsr numarg
        jmp fint
fn_abs: jsr numarg
        lda #0
        sta FACSGN
        rts
fn_usr: jsr numarg
        jsr USRPOK
        lda #0
        sta VALTYP
        rts
fn_pos: jsr parchk
        sec
        jsr PLOT
        lda #0
        sta VALTYP
        jmp ubyte_fac
fn_sqr: jsr numarg
        jmp f_sqr
fn_rnd: jsr numarg
        jmp f_rnd
fn_log: jsr numarg
        jmp f_log
fn_exp: jsr numarg
        jmp f_exp
fn_cos: jsr numarg
        jmp f_cos
fn_sin: jsr numarg
        jmp f_sin
fn_tan: jsr numarg
        jmp f_tan
fn_atn: jsr numarg
        jmp f_atn
fn_peek:
        jsr numarg
        jsr fac_u16
        ldy #0
        lda #LINNUM
        jsr FETCH
        tay
        jmp ubyte_fac
; ------------------------------------------------------------ variables
varterm:
        jsr ptrget
        lda COUNT
        bne @plain              ; array elements are never reserved
        lda VARNAM+1
        beq @plain              ; nor one-letter names (the usual loop ones)
        ; the reserved variables
        ldx #0
@rv:    lda rsvtab,x
        beq @plain
        cmp VARNAM
        bne @nx
        lda rsvtab+1,x
        cmp VARNAM+1
        beq @rsv
@nx:    inx
        inx
        inx
        bne @rv
@rsv:   lda rsvtab+2,x
        tax
        lda rsvjmp+1,x
        pha
        lda rsvjmp,x
        pha
        rts
@plain: lda VALTYP
        beq @num
        lda VARPNT
        sta FACMO
        lda VARPNT+1
        sta FACLO
        rts
@num:   bit INTFLG
        bpl @flt
        ldy #0
        lda #VARPNT
        jsr FETCH
        pha
        iny
        lda #VARPNT
        jsr FETCH
        tay
        pla
        jsr givayf
        lda #0
        sta VALTYP
        rts
@flt:   lda VARPNT
        ldy VARPNT+1
        jmp movfm_v

rsvtab: .byte 'T','I',0
        .byte 'T','I'+$80,2
        .byte 'S','T',4
        .byte 'D','S',6
        .byte 'D','S'+$80,8
        .byte 'E','R',10
        .byte 'E','L',12
        .byte 0
rsvjmp: .word rv_ti-1, f_tis-1, rv_st-1, EXTDS-1, EXTDSS-1, rv_er-1, rv_el-1

rv_ti:  sei
        lda TIME
        sta FACHO
        lda TIME+1
        sta FACMOH
        lda TIME+2
        sta FACMO
        cli
        lda #0
        sta FACLO
        sta FACSGN
        sta FACOV
        sta VALTYP
        lda #$98
        sta FACEXP
        jmp normal
rv_st:  jsr READST
        tay
        lda #0
        sta VALTYP
        jmp ubyte_fac
rv_er:  ldy ERRNUM
        lda #0
        sta VALTYP
        jmp ubyte_fac
rv_el:  lda ERRLIN+1
        ldy ERRLIN
        ldx #0
        stx VALTYP
        jmp givuyf

; ------------------------------------------------------------ conversions
; FAC to a signed 16-bit integer A (high) / Y (low), truncated
getint16:
        lda FACSGN
        pha
        jsr qint
        pla
        bcs @fc
        sta FACSGN
        lda FACHO
        ora FACMOH
        bne @fc
        lda FACSGN
        bmi @neg
        lda FACMO
        bmi @fc
        ldy FACLO
        rts
@neg:   ; magnitude up to 32768
        lda FACMO
        cmp #$80
        bcc @ok
        bne @fc
        lda FACLO
        bne @fc
        lda #$80
        ldy #0
        rts
@ok:    sec
        lda #0
        sbc FACLO
        tay
        lda #0
        sbc FACMO
        rts
@fc:    jmp fcerr

; FAC to 0..32767 in A (high) / Y (low)
fac_posint:
        lda FACSGN
        bmi @fc
        jsr getint16
        rts
@fc:    jmp fcerr

; FAC to an unsigned 16-bit address in LINNUM (negative values wrap as
; 65536 + x, the way programs write POKE -2,x is not accepted: error)
fac_u16:
        lda FACSGN
        bmi @fc
        jsr qint
        bcs @fc
        lda FACHO
        ora FACMOH
        bne @fc
        lda FACMO
        sta LINNUM+1
        lda FACLO
        sta LINNUM
        rts
@fc:    jmp fcerr

; expression to an address in LINNUM
frmadr: jsr frmnum
getadr: jmp fac_u16

; expression to a byte in X
getbyt: jsr frmnum
getbytfac:
        jsr fac_u16
        lda LINNUM+1
        bne @fc
        ldx LINNUM
        rts
@fc:    jmp fcerr

; ',' then a byte expression into X
getbytc:
        jsr chkcom
        jmp getbyt
