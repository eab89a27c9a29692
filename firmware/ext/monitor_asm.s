; The monitor's assembler and disassembler: the 151 documented opcodes of
; the 6502, in one list that both directions read.
;
; Disassembly lines read ". addr  b0 b1 b2  MNE operand" with the operand
; as the assembler wants it back ($ before every number, two digits for a
; zero-page or immediate byte, four for an address, the target address for
; a branch, nothing for the accumulator), so a listed line entered again
; assembles to the same bytes. The assembler takes "A" after a shift or
; rotate as well, numbers with or without the $, and picks the zero-page
; form for a number of one or two digits where the instruction has one.

        .include "monitor.inc"

        .segment "MONCODE"

; Entered with X at the text behind the address of an A or . line and
; the address in ADR1: the instruction stored there, MNEM, MODE, OPC and
; LEN set. Any fault ends in `error`, with nothing stored.
asm_line:
        ; the object bytes of a listed line: pairs of hex digits followed
        ; by a space or the end
@skip:  lda     BUF,x
        jsr     hexval
        bcs     @mnem
        lda     BUF+1,x
        jsr     hexval
        bcs     @mnem
        lda     BUF+2,x
        beq     @pair
        cmp     #' '
        bne     @mnem
@pair:  inx
        inx
        jsr     skipsp
        jmp     @skip
@mnem:  ldy     #0
        sty     MNEM
@name:  lda     BUF,x
        cmp     mnames,y
        bne     @other
        lda     BUF+1,x
        cmp     mnames+1,y
        bne     @other
        lda     BUF+2,x
        cmp     mnames+2,y
        beq     @known
@other: iny
        iny
        iny
        inc     MNEM
        lda     MNEM
        cmp     #NMNEM
        bcc     @name
        jmp     error
@known: inx
        inx
        inx
        lda     BUF,x
        beq     @opnd
        cmp     #' '
        jne     error
@opnd:  jsr     skipsp
        lda     BUF,x
        bne     @some
        lda     #IMP            ; no operand: implied or accumulator
        jsr     find
        jcc     @emit
        lda     #ACC
        jmp     @only
@some:  cmp     #'#'
        beq     @imm
        cmp     #'('
        beq     @ind
        cmp     #'A'
        bne     @plain
        lda     BUF+1,x
        beq     @acc
        cmp     #' '
        bne     @plain
@acc:   inx
        jsr     endline
        lda     #ACC
        bne     @only
@imm:   inx
        jsr     value
        jsr     endline
        lda     #IMM
        bne     @byte
@ind:   inx
        jsr     value
        lda     BUF,x
        cmp     #','
        beq     @indx
        cmp     #')'
        jne     error
        inx
        lda     BUF,x
        cmp     #','
        beq     @indy
        jsr     endline
        lda     #IND
        bne     @only
@indx:  inx
        jsr     want_x
        lda     #')'
        jsr     want
        jsr     endline
        lda     #INDX
        bne     @byte
@indy:  inx
        jsr     want_y
        jsr     endline
        lda     #INDY
@byte:  ldy     VAL+1           ; these take a byte only
        jne     error
@only:  jsr     find
        jcs     error
        jmp     @emit
@plain: jsr     value
        lda     BUF,x
        cmp     #','
        bne     @noidx
        inx
        lda     BUF,x
        cmp     #'Y'
        beq     @yidx
        jsr     want_x
        jsr     endline
        lda     #ZPX
        ldy     #ABSX
        bne     @size
@yidx:  inx
        jsr     endline
        lda     #ZPY
        ldy     #ABSY
        bne     @size
@noidx: jsr     endline
        lda     #REL            ; a branch takes its target address
        jsr     find
        bcc     @emit
        lda     #ZP
        ldy     #ABS
@size:  sty     CNT             ; the absolute form
        ldy     DIGN
        cpy     #3
        bcs     @long
        jsr     find
        bcc     @emit
@long:  lda     CNT
        jsr     find
        jcs     error
@emit:  sta     OPC
        ldy     MODE
        lda     modelen,y
        sta     LEN
        cpy     #REL
        bne     @store
        lda     ADR1            ; branch offset: target - (address + 2)
        clc
        adc     #2
        sta     TMP
        lda     ADR1+1
        adc     #0
        sta     TMP+1
        lda     VAL
        sec
        sbc     TMP
        sta     VAL
        lda     VAL+1
        sbc     TMP+1
        beq     @fwd
        cmp     #$FF
        jne     error
        lda     VAL
        bmi     @store
        jmp     error
@fwd:   lda     VAL
        jmi     error
@store: ldy     #0
        lda     OPC
        sta     (ADR1),y
        lda     LEN
        cmp     #2
        bcc     @done
        iny
        lda     VAL
        sta     (ADR1),y
        lda     LEN
        cmp     #3
        bcc     @done
        iny
        lda     VAL+1
        sta     (ADR1),y
@done:  rts

; A number at X, with or without $ before it: VAL, DIGN.
value:  lda     BUF,x
        cmp     #'$'
        bne     @dig
        inx
@dig:   jsr     getdig
        jcs     error
        rts

want_y: lda     #'Y'
        .byte   $2C
want_x: lda     #'X'
want:   cmp     BUF,x
        jne     error
        inx
        rts

; A = mode: C clear and A = the opcode of MNEM in that mode, if it has
; one. MODE = the mode asked for; X kept.
find:   sta     MODE
        ldy     #0
@look:  lda     opnames,y
        cmp     MNEM
        bne     @next
        lda     opmodes,y
        cmp     MODE
        bne     @next
        lda     opcodes,y
        clc
        rts
@next:  iny
        cpy     #NOPS
        bcc     @look
        rts                     ; C set

; A = first character: the instruction at ADR1 as one line, without its
; end. MNEM, MODE, OPC and LEN set; ADR1 kept.
disline:
        jsr     CHROUT
        jsr     space
        ldx     #ADR1
        lda     1,x
        jsr     hexout
        lda     0,x
        jsr     hexout
        jsr     space
        jsr     space
        lda     ADR1
        sta     FETPTR
        lda     ADR1+1
        sta     FETPTR+1
        ldy     #0
        jsr     peek
        sta     OPC
        ldx     #0
@look:  cmp     opcodes,x
        beq     @found
        inx
        cpx     #NOPS
        bcc     @look
        lda     #NMNEM          ; not documented: ???
        sta     MNEM
        lda     #IMP
        sta     MODE
        beq     @len
@found: lda     opnames,x
        sta     MNEM
        lda     opmodes,x
        sta     MODE
@len:   ldx     MODE
        lda     modelen,x
        sta     LEN
        ldy     #0              ; the bytes, in columns of three
@bytes: cpy     LEN
        bcs     @blank
        jsr     peek
        sta     BYTES,y
        jsr     hexout
        jsr     space
        iny
        bne     @bytes
@blank: cpy     #3
        bcs     @mnem
        jsr     space
        jsr     space
        jsr     space
        iny
        bne     @blank
@mnem:  jsr     space
        lda     MNEM
        asl
        adc     MNEM            ; x 3
        tax
        lda     mnames,x
        jsr     CHROUT
        lda     mnames+1,x
        jsr     CHROUT
        lda     mnames+2,x
        jsr     CHROUT
        ldx     MODE
        cpx     #IMM
        bcc     @done           ; implied, accumulator: nothing more
        jsr     space
        lda     opnd_pre,x
        beq     @dollar
        jsr     CHROUT
@dollar:
        lda     #'$'
        jsr     CHROUT
        cpx     #REL
        beq     @branch
        lda     modelen,x
        cmp     #3
        bcc     @one
        lda     BYTES+2
        jsr     hexout
@one:   lda     BYTES+1
        jsr     hexout
        lda     opnd_post,x
        tax
@post:  lda     post_text,x
        beq     @done
        jsr     CHROUT
        inx
        bne     @post
@branch:
        lda     ADR1            ; the target: address + 2 + offset
        clc
        adc     #2
        sta     TMP
        lda     ADR1+1
        adc     #0
        sta     TMP+1
        lda     BYTES+1
        bpl     @plus
        dec     TMP+1
@plus:  clc
        adc     TMP
        sta     TMP
        lda     TMP+1
        adc     #0
        jsr     hexout
        lda     TMP
        jsr     hexout
@done:  rts

; --- tables ----------------------------------------------------------------

modelen:
        .byte   1, 1, 2, 2, 2, 2, 3, 3, 3, 2, 2, 3, 2
; per mode: the character before the $, and the text after the number
opnd_pre:
        .byte   0, 0, '#', 0, 0, 0, 0, 0, 0, '(', '(', '(', 0
opnd_post:
        .byte   0, 0, p_none, p_none, p_x, p_y, p_none, p_x, p_y, p_xi, p_iy, p_i, 0
post_text:
p_none = * - post_text
        .byte   0
p_x = * - post_text
        .byte   ",X", 0
p_y = * - post_text
        .byte   ",Y", 0
p_xi = * - post_text
        .byte   ",X)", 0
p_iy = * - post_text
        .byte   "),Y", 0
p_i = * - post_text
        .byte   ")", 0

; the mnemonics, three letters each in the order of their numbers, and
; "???" for the bytes that are no documented opcode
.enum
        M_ADC
        M_AND
        M_ASL
        M_BCC
        M_BCS
        M_BEQ
        M_BIT
        M_BMI
        M_BNE
        M_BPL
        M_BRK
        M_BVC
        M_BVS
        M_CLC
        M_CLD
        M_CLI
        M_CLV
        M_CMP
        M_CPX
        M_CPY
        M_DEC
        M_DEX
        M_DEY
        M_EOR
        M_INC
        M_INX
        M_INY
        M_JMP
        M_JSR
        M_LDA
        M_LDX
        M_LDY
        M_LSR
        M_NOP
        M_ORA
        M_PHA
        M_PHP
        M_PLA
        M_PLP
        M_ROL
        M_ROR
        M_RTI
        M_RTS
        M_SBC
        M_SEC
        M_SED
        M_SEI
        M_STA
        M_STX
        M_STY
        M_TAX
        M_TAY
        M_TSX
        M_TXA
        M_TXS
        M_TYA
        NMNEM
.endenum
mnames:
        .byte   "ADC", "AND", "ASL", "BCC", "BCS", "BEQ", "BIT", "BMI"
        .byte   "BNE", "BPL", "BRK", "BVC", "BVS", "CLC", "CLD", "CLI"
        .byte   "CLV", "CMP", "CPX", "CPY", "DEC", "DEX", "DEY", "EOR"
        .byte   "INC", "INX", "INY", "JMP", "JSR", "LDA", "LDX", "LDY"
        .byte   "LSR", "NOP", "ORA", "PHA", "PHP", "PLA", "PLP", "ROL"
        .byte   "ROR", "RTI", "RTS", "SBC", "SEC", "SED", "SEI", "STA"
        .byte   "STX", "STY", "TAX", "TAY", "TSX", "TXA", "TXS", "TYA"
        .byte   "???"

; every documented opcode: its byte, mnemonic and addressing mode
.macro  oplist m
        m       $69, M_ADC, IMM
        m       $65, M_ADC, ZP
        m       $75, M_ADC, ZPX
        m       $6D, M_ADC, ABS
        m       $7D, M_ADC, ABSX
        m       $79, M_ADC, ABSY
        m       $61, M_ADC, INDX
        m       $71, M_ADC, INDY
        m       $29, M_AND, IMM
        m       $25, M_AND, ZP
        m       $35, M_AND, ZPX
        m       $2D, M_AND, ABS
        m       $3D, M_AND, ABSX
        m       $39, M_AND, ABSY
        m       $21, M_AND, INDX
        m       $31, M_AND, INDY
        m       $0A, M_ASL, ACC
        m       $06, M_ASL, ZP
        m       $16, M_ASL, ZPX
        m       $0E, M_ASL, ABS
        m       $1E, M_ASL, ABSX
        m       $90, M_BCC, REL
        m       $B0, M_BCS, REL
        m       $F0, M_BEQ, REL
        m       $24, M_BIT, ZP
        m       $2C, M_BIT, ABS
        m       $30, M_BMI, REL
        m       $D0, M_BNE, REL
        m       $10, M_BPL, REL
        m       $00, M_BRK, IMP
        m       $50, M_BVC, REL
        m       $70, M_BVS, REL
        m       $18, M_CLC, IMP
        m       $D8, M_CLD, IMP
        m       $58, M_CLI, IMP
        m       $B8, M_CLV, IMP
        m       $C9, M_CMP, IMM
        m       $C5, M_CMP, ZP
        m       $D5, M_CMP, ZPX
        m       $CD, M_CMP, ABS
        m       $DD, M_CMP, ABSX
        m       $D9, M_CMP, ABSY
        m       $C1, M_CMP, INDX
        m       $D1, M_CMP, INDY
        m       $E0, M_CPX, IMM
        m       $E4, M_CPX, ZP
        m       $EC, M_CPX, ABS
        m       $C0, M_CPY, IMM
        m       $C4, M_CPY, ZP
        m       $CC, M_CPY, ABS
        m       $C6, M_DEC, ZP
        m       $D6, M_DEC, ZPX
        m       $CE, M_DEC, ABS
        m       $DE, M_DEC, ABSX
        m       $CA, M_DEX, IMP
        m       $88, M_DEY, IMP
        m       $49, M_EOR, IMM
        m       $45, M_EOR, ZP
        m       $55, M_EOR, ZPX
        m       $4D, M_EOR, ABS
        m       $5D, M_EOR, ABSX
        m       $59, M_EOR, ABSY
        m       $41, M_EOR, INDX
        m       $51, M_EOR, INDY
        m       $E6, M_INC, ZP
        m       $F6, M_INC, ZPX
        m       $EE, M_INC, ABS
        m       $FE, M_INC, ABSX
        m       $E8, M_INX, IMP
        m       $C8, M_INY, IMP
        m       $4C, M_JMP, ABS
        m       $6C, M_JMP, IND
        m       $20, M_JSR, ABS
        m       $A9, M_LDA, IMM
        m       $A5, M_LDA, ZP
        m       $B5, M_LDA, ZPX
        m       $AD, M_LDA, ABS
        m       $BD, M_LDA, ABSX
        m       $B9, M_LDA, ABSY
        m       $A1, M_LDA, INDX
        m       $B1, M_LDA, INDY
        m       $A2, M_LDX, IMM
        m       $A6, M_LDX, ZP
        m       $B6, M_LDX, ZPY
        m       $AE, M_LDX, ABS
        m       $BE, M_LDX, ABSY
        m       $A0, M_LDY, IMM
        m       $A4, M_LDY, ZP
        m       $B4, M_LDY, ZPX
        m       $AC, M_LDY, ABS
        m       $BC, M_LDY, ABSX
        m       $4A, M_LSR, ACC
        m       $46, M_LSR, ZP
        m       $56, M_LSR, ZPX
        m       $4E, M_LSR, ABS
        m       $5E, M_LSR, ABSX
        m       $EA, M_NOP, IMP
        m       $09, M_ORA, IMM
        m       $05, M_ORA, ZP
        m       $15, M_ORA, ZPX
        m       $0D, M_ORA, ABS
        m       $1D, M_ORA, ABSX
        m       $19, M_ORA, ABSY
        m       $01, M_ORA, INDX
        m       $11, M_ORA, INDY
        m       $48, M_PHA, IMP
        m       $08, M_PHP, IMP
        m       $68, M_PLA, IMP
        m       $28, M_PLP, IMP
        m       $2A, M_ROL, ACC
        m       $26, M_ROL, ZP
        m       $36, M_ROL, ZPX
        m       $2E, M_ROL, ABS
        m       $3E, M_ROL, ABSX
        m       $6A, M_ROR, ACC
        m       $66, M_ROR, ZP
        m       $76, M_ROR, ZPX
        m       $6E, M_ROR, ABS
        m       $7E, M_ROR, ABSX
        m       $40, M_RTI, IMP
        m       $60, M_RTS, IMP
        m       $E9, M_SBC, IMM
        m       $E5, M_SBC, ZP
        m       $F5, M_SBC, ZPX
        m       $ED, M_SBC, ABS
        m       $FD, M_SBC, ABSX
        m       $F9, M_SBC, ABSY
        m       $E1, M_SBC, INDX
        m       $F1, M_SBC, INDY
        m       $38, M_SEC, IMP
        m       $F8, M_SED, IMP
        m       $78, M_SEI, IMP
        m       $85, M_STA, ZP
        m       $95, M_STA, ZPX
        m       $8D, M_STA, ABS
        m       $9D, M_STA, ABSX
        m       $99, M_STA, ABSY
        m       $81, M_STA, INDX
        m       $91, M_STA, INDY
        m       $86, M_STX, ZP
        m       $96, M_STX, ZPY
        m       $8E, M_STX, ABS
        m       $84, M_STY, ZP
        m       $94, M_STY, ZPX
        m       $8C, M_STY, ABS
        m       $AA, M_TAX, IMP
        m       $A8, M_TAY, IMP
        m       $BA, M_TSX, IMP
        m       $8A, M_TXA, IMP
        m       $9A, M_TXS, IMP
        m       $98, M_TYA, IMP
.endmacro
.macro  op_code o, n, d
        .byte   o
.endmacro
.macro  op_name o, n, d
        .byte   n
.endmacro
.macro  op_mode o, n, d
        .byte   d
.endmacro
opcodes:
        oplist  op_code
NOPS = * - opcodes
        .assert NOPS = 151, error, "151 documented opcodes"
opnames:
        oplist  op_name
opmodes:
        oplist  op_mode
