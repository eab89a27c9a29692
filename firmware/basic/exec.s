; Kesto/4 BASIC: the statement loop and the control-flow statements.
;
; newstt runs a program (or the direct line in the buffer) statement by
; statement: it notes where each statement starts (for CONT, RESUME and
; DO), tests the STOP key, and at the end of a line follows the link to
; the next one. Each statement goes through IGONE ($0308); its default
; dispatches keyword tokens through stmttab (entered with the character
; after the token in A, as CHRGET leaves it) and takes anything else as an
; assignment.
;
; FOR, GOSUB and DO keep their frames on the BASIC run-time stack at
; $06EC-$07AF (TOS at $7C/$7D grows down):
;   GOSUB 5 bytes: token, line, text pointer
;   DO    5 bytes: token, line, text pointer of the DO statement
;   FOR  18 bytes: token, variable, step (packed), step sign, limit
;                  (packed), line, text pointer after the FOR statement

        .include "basic.inc"

        .export exec_direct, newstt_j, gone_default, goto_linnum, skipstmt
        .export let_stmt, datan, remn, addy, stkpush, esc_exec, stmttab
        .export nxtline_tx, snerr_x, storevar, STMTTXT
        .import error, ready, frmevl, frmnum, frmadr, getbyt, getbytc
        .import chkchr, chkcom, ptrget, linget, fndlin, runclr, scratch
        .import restore_start, movfm_v, movam_c, movmf, fadd, fcmp_c
        .import signfac, getint16, movfm_c, k_one, frefac, getspa, copystr
        .import fretmp, linprt, outch, stmt_trap, stmt_resume
        .import st_print, st_printn, st_input, st_inputn, st_get, st_read
        .import st_cmd, st_list, st_load, st_save, st_verify, st_open
        .import st_close, st_dload, st_dsave, st_dir, st_sound, st_vol
        .import st_color, st_scnclr, st_char, st_key, nograph, st_pudef
        .import set_tis, st_delete, fnname, st_help

        .segment "CODE"

STMTTXT = WORK+56               ; 2: start of the current statement
TRCFLG  = $02EB                 ; TRON flag

snerr_x:
        ldx #ER_SN
        jmp error

exec_direct:
        lda #TEMPST             ; an error may have left temporaries behind
        sta TEMPPT
        lda #<(BUF-1)
        sta TXTPTR
        lda #>(BUF-1)
        sta TXTPTR+1
stmt_go:
        jsr CHRGET
        jsr gone
newstt_j:
        lda TXTPTR
        sta STMTTXT
        lda TXTPTR+1
        sta STMTTXT+1
        lda CURLIN+1
        cmp #$FF
        beq @d
        lda TXTPTR
        sta OLDTXT
        lda TXTPTR+1
        sta OLDTXT+1
        lda CURLIN
        sta OLDLIN
        lda CURLIN+1
        sta OLDLIN+1
@d:     jsr STOPK
        bne @run
        ldx #ER_BREAK
        jmp error
@run:   lda #TEMPST
        sta TEMPPT
        ldy #0
        jsr INDTXT
        beq @eol
        cmp #':'
        beq stmt_go
        jmp snerr_x
@eol:   ldy #2
        jsr INDTXT
        bne :+
        jmp ready
:       iny
        jsr INDTXT
        sta CURLIN
        iny
        jsr INDTXT
        sta CURLIN+1
        lda #$80
        sta RUNMOD
        clc
        lda TXTPTR
        adc #4
        sta TXTPTR
        bcc :+
        inc TXTPTR+1
:       lda TRCFLG
        beq stmt_go
        lda #'['
        jsr outch
        lda CURLIN+1
        ldx CURLIN
        jsr linprt
        lda #']'
        jsr outch
        jmp stmt_go

gone:   jmp (IGONE)

gone_default:
        jsr CHRGOT
        beq @r
        cmp #$80
        jcc let_stmt
        cmp #$FE
        bcs @esc
        sta K4TOK
        asl a
        tay
        lda stmttab+1,y
        pha
        lda stmttab,y
        pha
        jmp CHRGET
@esc:   jmp (IESCEX)
@r:     rts

esc_exec:
        jmp snerr_x

stmttab:
        .word st_end-1, st_for-1, st_next-1, datan-1            ; $80
        .word st_inputn-1, st_input-1, st_dim-1, st_read-1      ; $84
        .word let_stmt-1, st_goto-1, st_run-1, st_if-1          ; $88
        .word st_restore-1, st_gosub-1, st_return-1, remn-1     ; $8C
        .word st_stop-1, st_on-1, st_wait-1, st_load-1          ; $90
        .word st_save-1, st_verify-1, st_def-1, st_poke-1       ; $94
        .word st_printn-1, st_print-1, st_cont-1, st_list-1     ; $98
        .word st_clr-1, st_cmd-1, st_sys-1, st_open-1           ; $9C
        .word st_close-1, st_get-1, st_new-1                    ; $A0
        .repeat $CA-$A3
        .word snerr_x-1                                         ; $A3-$C9
        .endrepeat
        .word EXTSTMT-1                                         ; $CA MID$ =

        .word st_go-1                                           ; $CB
        .repeat $D5-$CC
        .word snerr_x-1                                         ; $CC-$D4
        .endrepeat
        .word remn-1, st_resume-1, st_trap-1, st_tron-1         ; $D5
        .word st_troff-1, st_sound-1, st_vol-1, st_auto-1       ; $D9
        .word st_pudef-1, EXTSTMT-1, EXTSTMT-1, EXTSTMT-1       ; $DD
        .word EXTSTMT-1, EXTSTMT-1, EXTSTMT-1, EXTSTMT-1        ; $E1
        .word EXTSTMT-1, EXTSTMT-1, st_color-1, EXTSTMT-1       ; $E5
        .word EXTSTMT-1, st_help-1, st_do-1, st_loop-1          ; $E9
        .word st_exit-1, st_dir-1, st_dsave-1, st_dload-1       ; $ED
        .word EXTSTMT-1, EXTSTMT-1, EXTSTMT-1, EXTSTMT-1        ; $F1
        .word EXTSTMT-1, EXTSTMT-1, st_delete-1, EXTSTMT-1      ; $F5
        .word st_key-1, $FF52-1, snerr_x-1, snerr_x-1           ; $F9 (MONITOR: the KERNAL's)
        .word snerr_x-1                                         ; $FD

; ------------------------------------------------------------ text scanning
; Y = offset from TXTPTR to the end of the statement: ':' outside quotes,
; or 0. DATA, and skipping in general.
datlen: ldy #0
        sty W1
@l:     jsr INDTXT
        beq @e
        cmp #'"'
        bne @nq
        lda W1
        eor #$FF
        sta W1
        jmp @nx
@nq:    ldx W1
        bne @nx
        cmp #':'
        beq @e
@nx:    iny
        bne @l
@e:     rts

; DATA: step to the end of the statement
datan:  jsr datlen
addy:   tya
        clc
        adc TXTPTR
        sta TXTPTR
        bcc :+
        inc TXTPTR+1
:       rts

; REM, ELSE reached after THEN: step to the end of the line
remn:   ldy #0
@l:     jsr INDTXT
        beq addy
        iny
        bne @l
        beq addy

; TXTPTR at a 0 ending a line: step into the next line (CURLIN too).
; C = 1 at the end of the program.
nxtline_tx:
        ldy #2
        jsr INDTXT
        bne :+
        sec
        rts
:       iny
        jsr INDTXT
        sta CURLIN
        iny
        jsr INDTXT
        sta CURLIN+1
        lda #4
        clc
        adc TXTPTR
        sta TXTPTR
        bcc :+
        inc TXTPTR+1
:       clc
        rts

; TXTPTR at the end of a statement: skip the next one (RESUME NEXT)
skipstmt:
        ldy #0
        jsr INDTXT
        bne @in
        jsr nxtline_tx
        bcs @r
@in:    jsr CHRGET
        cmp #TK_REM
        beq @rem
        jmp datan
@rem:   jmp remn
@r:     rts

; ------------------------------------------------------------ run-time stack
; A bytes more on the run-time stack (TOS moves down), OUT OF MEMORY if full
stkpush:
        sta W1
        sec
        lda TOS
        sbc W1
        tax
        lda TOS+1
        sbc #0
        cmp #>STKBOT
        bcc @om
        bne @ok
        cpx #<STKBOT
        bcc @om
@ok:    stx TOS
        sta TOS+1
        rts
@om:    ldx #ER_OM
        jmp error

; size of the frame at (FNDPNT)
frmsize:
        ldy #0
        lda (FNDPNT),y
        cmp #TK_FOR
        beq @f
        lda #5
        rts
@f:     lda #18
        rts

; FNDPNT += frame size; C = 1 when the top of the stack area is reached
nextfrm:
        jsr frmsize
        clc
        adc FNDPNT
        sta FNDPNT
        bcc :+
        inc FNDPNT+1
:       lda FNDPNT+1
        cmp #>STKTOP
        bne :+
        lda FNDPNT
        cmp #<STKTOP
:       rts

; FNDPNT = TOS; C = 1 if the stack is empty
topfrm: lda TOS
        sta FNDPNT
        lda TOS+1
        sta FNDPNT+1
        cmp #>STKTOP
        bne :+
        lda FNDPNT
        cmp #<STKTOP
:       rts

; ------------------------------------------------------------ END STOP CONT
st_end: jsr savecont
        jmp ready

st_stop:
        jsr savecont
        ldx #ER_BREAK
        jmp error

savecont:
        lda CURLIN+1
        cmp #$FF
        beq @r
        lda TXTPTR
        sta OLDTXT
        lda TXTPTR+1
        sta OLDTXT+1
        lda CURLIN
        sta OLDLIN
        lda CURLIN+1
        sta OLDLIN+1
@r:     rts

st_cont:
        lda OLDTXT+1
        bne @ok
        ldx #ER_CN
        jmp error
@ok:    sta TXTPTR+1
        lda OLDTXT
        sta TXTPTR
        lda OLDLIN
        sta CURLIN
        lda OLDLIN+1
        sta CURLIN+1
        rts

; ------------------------------------------------------------ RUN NEW CLR
st_run: bne @line
        jsr runclr
        sec
        lda TXTTAB
        sbc #1
        sta TXTPTR
        lda TXTTAB+1
        sbc #0
        sta TXTPTR+1
        lda #$FF
        sta TRAPNO+1
        rts
@line:  jsr linget
        jsr runclr
        lda #$FF
        sta TRAPNO+1
        jmp goto_linnum

st_new: bne @sn
        jsr scratch
        jmp ready
@sn:    jmp snerr_x

st_clr: jmp runclr

st_tron:
        lda #$FF
        .byte $2C
st_troff:
        lda #0
        sta TRCFLG
        rts

; AUTO [step]: number each new line entered, 0 or nothing switches it off
st_auto:
        jsr linget
        lda LINNUM
        sta AUTINC
        lda LINNUM+1
        sta AUTINC+1
        rts

; ------------------------------------------------------------ GOTO GOSUB
st_go:  cmp #TK_TO
        bne snerr2
        jsr CHRGET
st_goto:
        bcs snerr2
        jsr linget
goto_linnum:
        jsr fndlin
        bcs @f
        ldx #ER_US
        jmp error
@f:     sec
        lda LOWTR
        sbc #1
        sta TXTPTR
        lda LOWTR+1
        sbc #0
        sta TXTPTR+1
        rts
snerr2: jmp snerr_x

st_gosub:
        bcs snerr2
        jsr linget
        jsr gosub_push
        jmp goto_linnum

gosub_push:
        lda #5
        jsr stkpush
        ldy #0
        lda #TK_GOSUB
pushpos:
        sta (TOS),y
        iny
; The current line and text pointer into the frame at Y onward.
storepos:
        lda CURLIN
        sta (TOS),y
        iny
        lda CURLIN+1
        sta (TOS),y
        iny
        lda TXTPTR
        sta (TOS),y
        iny
        lda TXTPTR+1
        sta (TOS),y
        rts

st_return:
        jsr topfrm
        bcs @rg
@l:     ldy #0
        lda (FNDPNT),y
        cmp #TK_GOSUB
        beq @f
        jsr nextfrm
        bcc @l
@rg:    ldx #ER_RG
        jmp error
@f:     jsr popto               ; TOS past this frame, restore position
        rts

; restore CURLIN/TXTPTR from the frame at FNDPNT and drop it and all above
popto:  ldy #1
        lda (FNDPNT),y
        sta CURLIN
        iny
        lda (FNDPNT),y
        sta CURLIN+1
        iny
        lda (FNDPNT),y
        sta TXTPTR
        iny
        lda (FNDPNT),y
        sta TXTPTR+1
dropfrm:
        clc
        lda FNDPNT
        adc #5
        sta TOS
        lda FNDPNT+1
        adc #0
        sta TOS+1
        rts

; ------------------------------------------------------------ ON
st_on:  jsr getbyt
        stx COUNT
        jsr CHRGOT
        cmp #TK_GOTO
        beq @ok
        cmp #TK_GOSUB
        bne snerr2
@ok:    pha
@item:  jsr CHRGET
        bcs snerr3
        jsr linget
        dec COUNT
        beq @chosen
        jsr CHRGOT
        cmp #','
        beq @item
        pla
        rts
@chosen:
        jsr datan
        pla
        cmp #TK_GOSUB
        bne @goto
        jsr gosub_push
@goto:  jmp goto_linnum
snerr3: jmp snerr_x

; ------------------------------------------------------------ IF
st_if:  jsr frmevl
        lda VALTYP
        beq @num
        jsr frefac
        jmp @t
@num:   lda FACEXP
@t:     pha
        jsr CHRGOT
        cmp #TK_GOTO
        beq @k
        cmp #TK_THEN
        beq @k
        pla
        jmp snerr_x
@k:     pla
        beq @false
@true:  jsr CHRGET
        bcs @stmt
        jsr linget
        jmp goto_linnum
@stmt:  jmp gone
@false: ; look for ELSE in the rest of the line
        ldy #0
        sty W1
@l:     jsr INDTXT
        beq @eol
        cmp #'"'
        bne @nq
        lda W1
        eor #$FF
        sta W1
        jmp @nx
@nq:    ldx W1
        bne @nx
        cmp #TK_ELSE
        beq @else
@nx:    iny
        bne @l
@eol:   jmp addy
@else:  jsr addy
        jmp @true

; ------------------------------------------------------------ FOR NEXT
st_for: lda #$80
        sta SUBFLG
        jsr let_stmt
        lda #0
        sta SUBFLG
        lda VALTYP
        beq :+
        ldx #ER_TM
        jmp error
:       lda VARPNT
        sta FORPNT
        lda VARPNT+1
        sta FORPNT+1
        ; an open loop of the same variable ends here, with all inside it
        jsr topfrm
        bcs @new
@fl:    ldy #0
        lda (FNDPNT),y
        cmp #TK_GOSUB
        beq @new
        cmp #TK_FOR
        bne @fn
        iny
        lda (FNDPNT),y
        cmp FORPNT
        bne @fn
        iny
        lda (FNDPNT),y
        cmp FORPNT+1
        bne @fn
        clc
        lda FNDPNT
        adc #18
        sta TOS
        lda FNDPNT+1
        adc #0
        sta TOS+1
        jmp @new
@fn:    jsr nextfrm
        bcc @fl
@new:   lda #18
        jsr stkpush
        ldy #0
        lda #TK_FOR
        sta (TOS),y
        iny
        lda FORPNT
        sta (TOS),y
        iny
        lda FORPNT+1
        sta (TOS),y
        lda #TK_TO
        jsr chkchr
        jsr frmnum
        clc
        lda TOS
        adc #9
        tax
        lda TOS+1
        adc #0
        tay
        jsr movmf
        jsr CHRGOT
        cmp #TK_STEP
        bne @one
        jsr CHRGET
        jsr frmnum
        jmp @st
@one:   lda #<k_one
        ldy #>k_one
        jsr movfm_c
@st:    jsr signfac
        ldy #8
        sta (TOS),y
        clc
        lda TOS
        adc #3
        tax
        lda TOS+1
        adc #0
        tay
        jsr movmf
        ldy #14
        jmp storepos

st_next:
        bne @var
        lda #0                  ; no variable: the innermost loop
        sta FORPNT+1
        beq @s
@var:   jsr ptrget
        lda VARPNT
        sta FORPNT
        lda VARPNT+1
        sta FORPNT+1
@s:     jsr topfrm
        bcs @nf
@l:     ldy #0
        lda (FNDPNT),y
        cmp #TK_GOSUB
        beq @nf
        cmp #TK_FOR
        bne @skip
        lda FORPNT+1
        beq @found
        iny
        lda (FNDPNT),y
        cmp FORPNT
        bne @skip
        iny
        lda (FNDPNT),y
        cmp FORPNT+1
        beq @found
@skip:  jsr nextfrm
        bcc @l
@nf:    ldx #ER_NF
        jmp error
@found: lda FNDPNT
        sta TOS
        lda FNDPNT+1
        sta TOS+1
        ldy #1
        lda (TOS),y
        sta FORPNT
        iny
        lda (TOS),y
        sta FORPNT+1
        lda FORPNT
        ldy FORPNT+1
        jsr movfm_v
        clc
        lda TOS
        adc #3
        ldy TOS+1
        bcc :+
        iny
:       jsr movam_c
        jsr fadd
        ldx FORPNT
        ldy FORPNT+1
        jsr movmf
        clc
        lda TOS
        adc #9
        ldy TOS+1
        bcc :+
        iny
:       jsr fcmp_c
        ldy #8
        cmp (TOS),y
        beq @done
        ldy #14
        lda (TOS),y
        sta CURLIN
        iny
        lda (TOS),y
        sta CURLIN+1
        iny
        lda (TOS),y
        sta TXTPTR
        iny
        lda (TOS),y
        sta TXTPTR+1
        rts
@done:  clc
        lda TOS
        adc #18
        sta TOS
        bcc :+
        inc TOS+1
:       jsr CHRGOT
        cmp #','
        bne @r
        jsr CHRGET
        jmp st_next
@r:     rts

; ------------------------------------------------------------ DO LOOP EXIT
st_do:  lda #5
        jsr stkpush
        ldy #0
        lda #TK_DO
        sta (TOS),y
        iny
        lda CURLIN
        sta (TOS),y
        iny
        lda CURLIN+1
        sta (TOS),y
        iny
        lda STMTTXT
        sta (TOS),y
        iny
        lda STMTTXT+1
        sta (TOS),y
        jsr CHRGOT
        beq @r
        jsr cond
        bne @r
        ; the loop does not run at all
        clc
        lda TOS
        adc #5
        sta TOS
        bcc :+
        inc TOS+1
:       jmp findloop
@r:     rts

; WHILE/UNTIL expr: A <> 0 when the loop goes on
cond:   cmp #TK_WHILE
        beq @ok
        cmp #TK_UNTIL
        beq @ok
        jmp snerr_x
@ok:    pha
        jsr CHRGET
        jsr frmevl
        lda VALTYP
        beq @n
        jsr frefac
        jmp @v
@n:     lda FACEXP
@v:     beq :+
        lda #1
:       sta W1
        pla
        cmp #TK_UNTIL
        bne @w
        lda W1
        eor #1
        rts
@w:     lda W1
        rts

; FNDPNT = the innermost DO frame (FOR frames above it are dropped)
finddo: jsr topfrm
        bcs @lw
@l:     ldy #0
        lda (FNDPNT),y
        cmp #TK_DO
        beq @f
        cmp #TK_GOSUB
        beq @lw
        jsr nextfrm
        bcc @l
@lw:    ldx #ER_LWD
        jmp error
@f:     rts

st_loop:
        jsr finddo
        jsr CHRGOT
        beq @again
        jsr cond
        bne @again
        jmp dropfrm
@again: jmp popto

st_exit:
        jsr finddo
        jsr dropfrm
        ; fall into findloop

; step past the LOOP that closes the current DO level
findloop:
        lda #0
        sta COUNT
@stmt:  ldy #0
        jsr INDTXT
        bne @colon
        jsr nxtline_tx
        bcc @colon
        ldx #ER_LNF
        jmp error
@colon: jsr CHRGET
        cmp #TK_DO
        bne @nd
        inc COUNT
        bne @skip
@nd:    cmp #TK_LOOP
        bne @nl
        lda COUNT
        beq @found
        dec COUNT
        jmp @skip
@nl:    cmp #TK_REM
        bne @skip
        jsr remn
        jmp @stmt
@skip:  jsr datan
        jmp @stmt
@found: jsr CHRGET
        jmp datan

; ------------------------------------------------------------ LET
let_stmt:
        jsr ptrget
        lda COUNT
        bne @ok
        ; reserved names: only TI$ takes a value
        lda VARNAM
        cmp #'T'
        bne @r1
        lda VARNAM+1
        cmp #'I'+$80
        bne @r0
        jmp set_tis
@r0:    cmp #'I'
        beq letsnr
        bne @ok
@r1:    ldx #4
@r2:    lda VARNAM
        cmp rsvn,x
        bne @r3
        lda VARNAM+1
        and #$7F
        cmp rsvn+5,x
        beq letsnr
@r3:    dex
        bpl @r2
@ok:    lda VARPNT
        pha
        lda VARPNT+1
        pha
        lda VALTYP
        pha
        lda INTFLG
        pha
        lda #TK_EQ
        jsr chkchr
        jsr frmevl
        pla
        sta INTFLG
        pla
        cmp VALTYP
        beq :+
        pla
        pla
        ldx #ER_TM
        jmp error
:       pla
        sta VARPNT+1
        pla
        sta VARPNT
; store FAC (or the string FAC points at) into the variable at VARPNT
storevar:
        lda VALTYP
        bne letstr
        bit INTFLG
        bpl @flt
        jsr getint16
        pha
        tya
        ldy #1
        sta (VARPNT),y
        pla
        dey
        sta (VARPNT),y
        rts
@flt:   ldx VARPNT
        ldy VARPNT+1
        jmp movmf
letsnr:   jmp snerr_x

rsvn:   .byte 'S','D','E','E','T'       ; ST DS ER EL and (TI handled above)
        .byte 'T','S','R','L','I'

; string assignment: descriptor at FACMO/FACLO into the variable at VARPNT
letstr: lda FACLO
        bne @var
        lda FACMO
        cmp #TEMPST
        bcc @var
        cmp #TEMPSTE
        bcs @var
        jsr frefac
        sta STRN2
        lda INDEX1+1
        cmp FRETOP+1
        bne :+
        lda INDEX1
        cmp FRETOP
:       bcs @store              ; a fresh string: the variable owns it
        bcc @text
@var:   jsr frefac
        sta STRN2
        lda INDEX1+1
        cmp FRETOP+1
        bne :+
        lda INDEX1
        cmp FRETOP
:       bcs @copy
@text:  ; in program text it can be shared; in the input buffer it is copied
        lda INDEX1+1
        cmp #>BUF
        beq @copy
        cmp #>(BUF+$FF)
        beq @copy
@store: ldy #0
        lda STRN2
        sta (VARPNT),y
        iny
        lda INDEX1
        sta (VARPNT),y
        iny
        lda INDEX1+1
        sta (VARPNT),y
        rts
@copy:  lda STRN2
        jsr getspa
        ; the source may have moved: read its descriptor again
        ldy #1
        lda #DSCPNT
        jsr FETCH
        sta INDEX1
        iny
        lda #DSCPNT
        jsr FETCH
        sta INDEX1+1
        lda FRESPC
        sta INDEX2
        lda FRESPC+1
        sta INDEX2+1
        lda STRN2
        jsr copystr
        lda FRESPC
        sta INDEX1
        lda FRESPC+1
        sta INDEX1+1
        jmp @store

STRN2   = WORK+58

; ------------------------------------------------------------ DEF FN
; The FN variable holds the address of the expression text and of the
; parameter variable.
st_def: ldx CURLIN+1
        inx
        bne :+
        ldx #ER_ID
        jmp error
:       lda #TK_FN
        jsr chkchr
        jsr fnname
        lda VARPNT
        pha
        lda VARPNT+1
        pha
        lda #'('
        jsr chkchr
        jsr ptrget
        lda VALTYP
        ora INTFLG
        beq :+
        ldx #ER_TM
        jmp error
:       lda #')'
        jsr chkchr
        lda #TK_EQ
        jsr chkchr
        pla
        sta DEFPNT+1
        pla
        sta DEFPNT
        ldy #0
        lda TXTPTR
        sta (DEFPNT),y
        iny
        lda TXTPTR+1
        sta (DEFPNT),y
        iny
        lda VARPNT
        sta (DEFPNT),y
        iny
        lda VARPNT+1
        sta (DEFPNT),y
        jmp datan

; ------------------------------------------------------------ DIM
st_dim: lda #$FF
        sta DIMFLG
        jsr ptrget
        lda #0
        sta DIMFLG
        jsr CHRGOT
        cmp #','
        bne @r
        jsr CHRGET
        jmp st_dim
@r:     rts

; ------------------------------------------------------------ POKE SYS WAIT
st_poke:
        jsr frmadr
        lda LINNUM
        pha
        lda LINNUM+1
        pha
        jsr getbytc
        pla
        sta LINNUM+1
        pla
        sta LINNUM
        txa
        ldy #0
        sta (LINNUM),y
        rts

st_sys: jsr frmadr
        lda LINNUM
        sta JMPER+1
        lda LINNUM+1
        sta JMPER+2
        lda #$4C
        sta JMPER
        lda SYSP
        pha
        lda SYSA
        ldx SYSX
        ldy SYSY
        plp
        jsr JMPER
        php
        sta SYSA
        stx SYSX
        sty SYSY
        pla
        sta SYSP
        cld
        rts

st_wait:
        jsr frmadr
        lda LINNUM
        pha
        lda LINNUM+1
        pha
        jsr getbytc
        txa
        pha
        lda #0
        sta T2
        jsr CHRGOT
        beq :+
        jsr getbytc
        stx T2
:       pla
        sta T1
        pla
        sta LINNUM+1
        pla
        sta LINNUM
        ldy #0
@w:     lda #LINNUM
        jsr FETCH
        eor T2
        and T1
        beq @w
        rts

; ------------------------------------------------------------ RESTORE
st_restore:
        bne @line
        jmp restore_start
@line:  jsr linget
        jsr fndlin
        bcs @f
        ldx #ER_US
        jmp error
@f:     sec
        lda LOWTR
        sbc #1
        sta DATPTR
        lda LOWTR+1
        sbc #0
        sta DATPTR+1
        rts

; ------------------------------------------------------------ TRAP RESUME
st_trap = stmt_trap
st_resume = stmt_resume
