; The 6502 hardware vectors and the RAM vector table $0312-$0331.
;
; RESET points at the $FFF6 slot of the jump table, IRQ/BRK at the
; always-visible entry $FCB3. The 7501/8501 has no NMI line: the NMI
; vector holds the cold start's address, the operand of the RESET slot's
; JMP. The RAM vectors' defaults keep the three values
; programs hard-code: ITIME $CE42, CINV $CE0E and ISTOP $F265; the rest
; point straight at this KERNAL's routines. RESTOR copies the defaults in,
; VECTOR copies a caller's table in or the current one out.

        .include "kernal.inc"
        .macpack longbranch

        .segment "VECTORS"
        .word   cold_start      ; $FFFA NMI, and the operand of the JMP at $FFF9
        .word   $FFF6           ; $FFFC RESET
        .word   $FCB3           ; $FFFE IRQ/BRK

        .segment "CODE3"

vec_defaults:
        .word   $CE42           ; ITIME
        .word   $CE0E           ; CINV
        .word   mon_break       ; CBINV: the monitor shows the registers
        .word   open            ; IOPEN
        .word   close           ; ICLOSE
        .word   chkin           ; ICHKIN
        .word   chkout          ; ICKOUT
        .word   clrchn          ; ICLRCH
        .word   basin           ; IBASIN
        .word   bsout           ; IBSOUT
        .word   $F265           ; ISTOP
        .word   getin           ; IGETIN
        .word   clall           ; ICLALL
        .word   brk_entry       ; USRCMD
        .word   load_body       ; ILOAD
        .word   save_body       ; ISAVE
VECLEN = * - vec_defaults
        .assert VECLEN = 32, error, "vector table is 16 words"
        .global load_body, save_body, brk_entry, mon_break

; RESTOR: defaults into $0312-$0331.
restor: ldx     #VECLEN-1
@loop:  lda     vec_defaults,x
        sta     VECTAB,x
        dex
        bpl     @loop
        rts

; VECTOR: C clear loads the 32 bytes at X/Y into the table, C set copies
; the table out to X/Y. The address is kept in TMP2 as documented.
vector: stx     TMP2
        sty     TMP2+1
        ldy     #VECLEN-1
@loop:  bcs     @out
        lda     (TMP2),y
        sta     VECTAB,y
        bcc     @next
@out:   lda     VECTAB,y
        sta     (TMP2),y
@next:  dey
        bpl     @loop
        rts
