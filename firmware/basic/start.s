; Kesto/4 BASIC: module header, cold and warm start, banner.
;
; The KERNAL's reset sets up the machine and jumps to $8000 (cold start);
; $8003 is the warm start. The cold start installs what BASIC owns in RAM:
; the vectors $0300-$0311, the CHRGET/fetch routines of page 4 (laid out
; at their documented addresses: the STA $FF3E patch point at $0481 with
; processing going on at $0484, the bank byte of FETCH at $0499), the USR
; jump and the RND seed; then it clears the program, prints the banner with
; the free bytes (program text from $1001 to $FCFF: 60671) and READY.
; It takes well under a frame.

        .include "basic.inc"

        .export cold, warm
        .import ready, scratch, strout, linprt, error_default, main_default
        .import crunch_default, qplop_default, gone_default, term_default
        .import esc_none, esc_list, esc_exec, intrap, dsnum, FNFLG

        .segment "HEADER"
        jmp cold
        jmp warm
        .byte $00, "CBM"        ; module number 0: not an autostart module

        .segment "CODE"

cold:   cld
        ldx #$FA
        txs
        ; page 4 routines and PRINT USING symbols
        ldx #ramend-ramimg-1
@r:     lda ramimg,x
        sta CHRGET,x
        dex
        bpl @r
        ldx #rcend-rcimg-1
@c:     lda rcimg,x
        sta RCOPY,x
        dex
        bpl @c
        ; BASIC's RAM vectors
        ldx #vecend-vecimg-1
@v:     lda vecimg,x
        sta IERROR,x
        dex
        bpl @v
        lda #$4C
        sta USRPOK
        sta JMPER
        lda #<illq
        sta USRPOK+1
        lda #>illq
        sta USRPOK+2
        ldx #4
@s:     lda seed,x
        sta RNDX,x
        dex
        bpl @s
        lda #$FF
        sta ERRLIN
        sta ERRLIN+1
        sta TRAPNO+1
        lda #0
        sta ERRNUM
        sta intrap
        sta dsnum
        sta FNFLG
        sta AUTINC
        sta AUTINC+1
        sta CHANNL
        sta SYSA
        sta SYSX
        sta SYSY
        sta SYSP
        lda #<$1001
        sta TXTTAB
        lda #>$1001
        sta TXTTAB+1
        lda #<$FD00
        sta MEMSIZ
        lda #>$FD00
        sta MEMSIZ+1
        lda #0
        sta $1000
        jsr scratch
        lda #<banner
        ldy #>banner
        jsr strout
        sec
        lda MEMSIZ
        sbc TXTTAB
        tax
        lda MEMSIZ+1
        sbc TXTTAB+1
        jsr linprt
        lda #<banner2
        ldy #>banner2
        jsr strout
        lda #$A5
        sta DEJAVU
        jmp ready

warm:   cld
        ldx #$FA
        txs
        jsr CLRCHN
        lda #0
        sta CHANNL
        jmp ready

illq:   ldx #ER_FC
        jmp (IERROR)

banner: .byte " KESTO/4 BASIC V3.5 ",0
banner2: .byte " BYTES FREE",13,0

seed:   .byte $80,$4F,$C7,$52,$58

; vectors $0300-$0311
vecimg: .word error_default, main_default, crunch_default, qplop_default
        .word gone_default, term_default, esc_none, esc_list, esc_exec
vecend:

; The string copy of strings.s: Y bytes from (INDEX1) to (INDEX2), the
; last one first (so an upward move may overlap), RAM banked in for the
; whole block instead of for every byte; X is kept. It has to run from RAM:
; the ROM it would be fetched from is switched out meanwhile.
rcimg:
        .org RCOPY
        sei
        sta $FF3F
@l:     dey
        lda (INDEX1),y
        sta (INDEX2),y
        tya
        bne @l
        sta $FF3E
        cli
        rts
        .reloc
rcend:

; image of $0473-$04EA
ramimg:
        .org $0473
r_chrget:
        inc TXTPTR
        bne r_chrgot
        inc TXTPTR+1
r_chrgot:
        sei
        sta $FF3F
        ldy #0
        lda (TXTPTR),y
        .assert * = $0481, error, "CHRGOT patch point"
        sta $FF3E
        cli
        .assert * = $0485, error, "QNUM"
        cmp #':'
        bcs @q
        cmp #' '
        beq r_chrget
        sec
        sbc #'0'
        sec
        sbc #$D0
@q:     rts
        .assert * = $0494, error, "FETCH"
        sta $049C
        sei
        sta $FF3F
        lda ($00),y
        sta $FF3E
        cli
        rts
        .assert * = $04A2, error, "ZERO"
        .byte 0,0,0
        .repeat 6, i
        sei
        sta $FF3F
        .if i = 0
        lda (TXTPTR),y
        .elseif i = 1
        lda (INDEX1),y
        .elseif i = 2
        lda (INDEX2),y
        .elseif i = 3
        lda (ARISGN),y
        .elseif i = 4
        lda ($5F),y
        .else
        lda (FACMO),y
        .endif
        sta $FF3E
        cli
        rts
        .endrepeat
        .assert * = $04E7, error, "PUDEF symbols"
        .byte " ,.$"
        .reloc
ramend:
