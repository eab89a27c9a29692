; Kesto/4 BASIC: errors, TRAP and RESUME.
;
; Every error arrives with its number in X at `error`, which jumps through
; IERROR ($0300) so that wedges can take over. The default records ER and
; EL ($04EF-$04F1); with a TRAP line set and a program running it jumps
; there instead of reporting (TRAP stays off until RESUME). Otherwise it
; prints "?TEXT  ERROR" (BREAK as "BREAK"), " IN line" when a program ran,
; and returns to READY.

        .include "basic.inc"

        .export error, error_default, errtab, stmt_trap, stmt_resume
        .export outch, crdo, outspc, outqst, intrap
        .import ready_err, linprt, strout, stkreset, goto_linnum, newstt_j
        .import skipstmt, frmadr, nxtline_tx, FNFLG

        .segment "CODE"

RESTXT  = WORK+48               ; 2: statement of the trapped error
RESLIN  = WORK+50               ; 2: its line
intrap  = WORK+52               ; 1 while a trap routine runs
SAVTRAP = WORK+53               ; 2: TRAP line put aside meanwhile

outch:  jmp BSOUT
crdo:   lda #13
        jmp BSOUT
outspc: lda #' '
        jmp BSOUT
outqst: lda #'?'
        jmp BSOUT

error:  jmp (IERROR)

error_default:
        lda #0
        sta FNFLG
        sta DIMFLG              ; a failed DIM must not make later uses DIMs
        stx ERRNUM
        lda CURLIN
        ldy CURLIN+1
        sty ERRLIN+1
        cpy #$FF
        bne :+
        tya                     ; EL is 65535 after a direct-mode error
:       sta ERRLIN
        cpy #$FF
        beq @report
        lda TRAPNO+1
        cmp #$FF
        beq @report
        ; trapped: remember where, then GOTO the trap line
        lda OLDTXT
        sta RESTXT
        lda OLDTXT+1
        sta RESTXT+1
        lda OLDLIN
        sta RESLIN
        lda OLDLIN+1
        sta RESLIN+1
        lda TRAPNO
        sta LINNUM
        sta SAVTRAP
        lda TRAPNO+1
        sta LINNUM+1
        sta SAVTRAP+1
        lda #$FF
        sta TRAPNO+1
        lda #1
        sta intrap
        ldx #$FA
        txs
        lda #TEMPST
        sta TEMPPT
        jsr CLRCHN
        lda #0
        sta CHANNL
        jsr goto_linnum
        jmp newstt_j
@report:
        jsr EXTTEXT             ; an error is read on the text screen
        jsr CLRCHN
        lda #0
        sta CHANNL
        sta intrap
        lda PNTR
        beq :+
        jsr crdo
:       ldx ERRNUM
        cpx #ER_BREAK
        beq @brk
        jsr outqst
        ldx ERRNUM
        jsr @msg
        lda #<t_error
        ldy #>t_error
        jsr strout
        ; no CONT after a real error; the run-time stack is dropped
        lda #0
        sta OLDTXT+1
        jsr stkreset
        jmp @in
@brk:   jsr @msg
@in:    lda CURLIN+1
        cmp #$FF
        beq @done
        lda #<t_in
        ldy #>t_in
        jsr strout
        lda CURLIN+1
        ldx CURLIN
        jsr linprt
@done:  jmp ready_err

@msg:   dex
        txa
        asl a
        tax
        lda errtab,x
        ldy errtab+1,x
        jmp strout

t_error: .byte "  ERROR",0
t_in:   .byte " IN ",0

; ------------------------------------------------------------ TRAP / RESUME
stmt_trap:
        ldx #$FF
        stx TRAPNO+1
        beq @off
        cmp #':'
        beq @off
        jsr frmadr
        lda LINNUM
        sta TRAPNO
        lda LINNUM+1
        sta TRAPNO+1
@off:   rts

stmt_resume:
        pha
        lda intrap
        bne @ok
        ldx #ER_CR
        jmp error
@ok:    lda #0
        sta intrap
        lda SAVTRAP
        sta TRAPNO
        lda SAVTRAP+1
        sta TRAPNO+1
        pla
        beq @same
        cmp #':'
        beq @same
        cmp #TK_NEXT
        beq @next
        ; RESUME line
        jsr frmadr
        jmp goto_linnum
@same:  jsr @back
        rts
@next:  jsr @back
        jmp skipstmt
@back:  lda RESTXT
        sta TXTPTR
        lda RESTXT+1
        sta TXTPTR+1
        lda RESLIN
        sta CURLIN
        lda RESLIN+1
        sta CURLIN+1
        rts

; ------------------------------------------------------------ messages
errtab: .word e1,e2,e3,e4,e5,e6,e7,e8,e9,e10,e11,e12,e13,e14,e15,e16,e17
        .word e18,e19,e20,e21,e22,e23,e24,e25,e26,e27,e28,e29,e30,e31,e32
        .word e33,e34,e35,e36
e1:     .byte "TOO MANY FILES",0
e2:     .byte "FILE OPEN",0
e3:     .byte "FILE NOT OPEN",0
e4:     .byte "FILE NOT FOUND",0
e5:     .byte "DEVICE NOT PRESENT",0
e6:     .byte "NOT INPUT FILE",0
e7:     .byte "NOT OUTPUT FILE",0
e8:     .byte "MISSING FILE NAME",0
e9:     .byte "ILLEGAL DEVICE NUMBER",0
e10:    .byte "NEXT WITHOUT FOR",0
e11:    .byte "SYNTAX",0
e12:    .byte "RETURN WITHOUT GOSUB",0
e13:    .byte "OUT OF DATA",0
e14:    .byte "ILLEGAL QUANTITY",0
e15:    .byte "OVERFLOW",0
e16:    .byte "OUT OF MEMORY",0
e17:    .byte "UNDEF'D STATEMENT",0
e18:    .byte "BAD SUBSCRIPT",0
e19:    .byte "REDIM'D ARRAY",0
e20:    .byte "DIVISION BY ZERO",0
e21:    .byte "ILLEGAL DIRECT",0
e22:    .byte "TYPE MISMATCH",0
e23:    .byte "STRING TOO LONG",0
e24:    .byte "FILE DATA",0
e25:    .byte "FORMULA TOO COMPLEX",0
e26:    .byte "CAN'T CONTINUE",0
e27:    .byte "UNDEF'D FUNCTION",0
e28:    .byte "VERIFY",0
e29:    .byte "LOAD",0
e30:    .byte "BREAK",0
e31:    .byte "CAN'T RESUME",0
e32:    .byte "LOOP NOT FOUND",0
e33:    .byte "LOOP WITHOUT DO",0
e34:    .byte "DIRECT MODE ONLY",0
e35:    .byte "NO GRAPHICS AREA",0
e36:    .byte "BAD DISK",0
