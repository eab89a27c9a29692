; GRAPHIC, SCNCLR and SCALE.
;
; The first GRAPHIC 1-4 takes the graphics area from BASIC: $1800-$3FFF
; must be free, so the program and its variables move up by $3000
; (normally from $1001 to $4001) and stay there until GRAPHIC CLR moves
; them back. It may happen inside a running program, so every pointer
; into the moved block follows it: the program pointers, the text
; pointers BASIC keeps (the statement, CONT, DATA, RESUME), the frames of
; FOR, GOSUB and DO, the descriptors of strings that still lie in the
; program text (simple variables, array elements, temporaries) and the
; DEF FN entries.

        .include "ext.inc"
        .import gsetup, gsetcol, fcerr
        .export st_graphic, st_scnclr, st_scale, gclear, set_mode

        .segment "CODE"

MLO     = $02B5                 ; 2: the block that moves: MLO .. MHI - 1
MHI     = $02B7
DELTA   = $02B9                 ; page offset: $30 up, $D0 down
GMODE   = $02BA
GCLR    = $02BB
FPTR    = $8E                   ; 2

st_graphic:
        cmp #TK_CLR
        bne @mode
        jsr CHRGET
        lda MVDFLG
        beq @text
        lda #$D0
        jsr move_prog
        lda #0
        sta MVDFLG
@text:  lda #0
        sta GRAPHM
        jmp k_ted_mode
@mode:  BCALL b_getbyt
        cpx #5
        bcs @fc
        stx GMODE
        lda #0
        sta GCLR
        jsr CHRGOT
        beq @go
        BCALL b_getbytc
        cpx #2
        bcs @fc
        stx GCLR
@go:    lda GMODE
        beq @set
        lda MVDFLG
        bne @set
        ; room: the block moves up by $3000 under the strings
        lda STREND+1
        clc
        adc #$30
        bcs @om
        sta PT1
        lda STREND
        cmp FRETOP
        lda PT1
        sbc FRETOP+1
        bcc @room
@om:
        ldx #ER_OM
        BCALL b_error
@fc:    jmp fcerr
@room:  lda #$30
        jsr move_prog
        lda #$FF
        sta MVDFLG
@set:   ldx GMODE
        jsr set_mode
        lda GCLR
        beq gclear_r
        lda GMODE
        bne gclear_home
        lda #$93
        jmp BSOUT
gclear_home:
        jsr gclear
        lda GRAPHM
        and #$40
        beq gclear_r
        lda #$93                ; split: the text window is cleared too,
        jsr BSOUT               ; the cursor at the start of its first row
        ldx #20
        ldy #0
        clc
        jsr PLOT
gclear_r:
        rts

; mode X (0-4): GRAPHM and the TED
set_mode:
        lda mode_bytes,x
        sta GRAPHM
        jmp k_ted_mode
mode_bytes:
        .byte $00, $20, $60, $A0, $E0

; bitmap cleared to the background, every cell given the current
; colours, the pixel cursor home
gclear:
        lda #1
        sta COLSEL
        jsr gsetcol
        lda #0
        sta XPOS
        sta XPOS+1
        sta YPOS
        sta YPOS+1
        sta FPTR
        lda #$20
        sta FPTR+1
        ldx #$20                ; $2000-$3FFF
        lda #0
        tay
@b:     sta (FPTR),y
        iny
        bne @b
        inc FPTR+1
        dex
        bne @b
        ldy #0                  ; the matrices, $1800-$1BFF and $1C00-$1FFF
@m:     lda CLUM
        sta $1800,y
        sta $1900,y
        sta $1A00,y
        sta $1B00,y
        lda CCOL
        sta $1C00,y
        sta $1D00,y
        sta $1E00,y
        sta $1F00,y
        iny
        bne @m
        rts

; SCNCLR: the screen of the current mode; in a split screen also the
; text window, with the cursor home in it as GRAPHIC n,1 leaves it
st_scnclr:
        lda GRAPHM
        and #$20
        beq @text
        lda MVDFLG
        bne gclear_home
@text:  lda #$93
        jmp BSOUT

st_scale:
        BCALL b_getbyt
        cpx #2
        bcs @fc
        stx SCALEM
        rts
@fc:    jmp fcerr

; ---------------------------------------------------------------------
; Move TXTTAB-1 .. STREND-1 by A pages ($30 or $D0) and fix the pointers.
move_prog:
        sta DELTA
        sec
        lda TXTTAB
        sbc #1
        sta MLO
        sta INDEX1
        sta INDEX2
        lda TXTTAB+1
        sbc #0
        sta MLO+1
        sta INDEX1+1
        clc
        adc DELTA
        sta INDEX2+1
        lda STREND
        sta MHI
        sec
        sbc MLO
        sta W2
        lda STREND+1
        sta MHI+1
        sbc MLO+1
        sta W3
        BCALL b_memmove
        ; pointers in the zero page and in system RAM
        ldx #0
@z:     lda ptrlist,x
        sta FPTR
        lda ptrlist+1,x
        sta FPTR+1
        txa
        pha
        jsr fixptr
        pla
        tax
        inx
        inx
        cpx #ptrcount*2
        bne @z
        ; the program's own four pointers move in any case
        ldx #6
@p:     lda TXTTAB+1,x
        clc
        adc DELTA
        sta TXTTAB+1,x
        dex
        dex
        bpl @p
        ; temporaries in use
        ldx #TEMPST
@t:     cpx TEMPPT
        bcs @tdone
        inx
        stx FPTR
        lda #0
        sta FPTR+1
        txa
        pha
        jsr fixptr
        pla
        clc
        adc #2
        tax
        bne @t
@tdone: ; frames of FOR, GOSUB and DO, from TOS up to the top of the stack
        lda TOS
        sta FPTR
        lda TOS+1
        sta FPTR+1
@f:     lda FPTR
        cmp #<STKTOP
        lda FPTR+1
        sbc #>STKTOP
        bcs @fdone
        ldy #0
        lda (FPTR),y
        ldx #5
        cmp #TK_FOR
        bne :+
        ldx #18
        jsr inc_fptr            ; the variable at +1
        jsr fixptr
        jsr dec_fptr
:       lda FPTR
        pha
        lda FPTR+1
        pha
        txa
        sec
        sbc #2                  ; the text pointer: the frame's last two bytes
        jsr add_fptr
        jsr fixptr
        pla
        sta FPTR+1
        pla
        sta FPTR
        txa
        jsr add_fptr
        jmp @f
@fdone: ; simple variables (already moved: from the new VARTAB)
        lda VARTAB
        sta FPTR
        lda VARTAB+1
        sta FPTR+1
@v:     lda FPTR
        cmp ARYTAB
        lda FPTR+1
        sbc ARYTAB+1
        bcs @vdone
        jsr varkind
        beq @vnext              ; a number
        bmi @vfn
        lda #3                  ; string: the address at +3
        jsr add_fptr
        jsr fixptr
        lda #4
        jmp @vadv
@vfn:   lda #2                  ; DEF FN: text at +2, parameter at +4
        jsr add_fptr
        jsr fixptr
        lda #2
        jsr add_fptr
        jsr fixptr
        lda #3
        jmp @vadv
@vnext: lda #7
@vadv:  jsr add_fptr
        jmp @v
@vdone: ; arrays
        lda ARYTAB
        sta FPTR
        lda ARYTAB+1
        sta FPTR+1
@a:     lda FPTR
        cmp STREND
        lda FPTR+1
        sbc STREND+1
        bcs @adone
        ldy #2
        jsr fetchf
        sta SEEDE               ; the array's end
        iny
        jsr fetchf
        sta SEEDE+1
        clc
        lda SEEDE
        adc FPTR
        sta SEEDE
        lda SEEDE+1
        adc FPTR+1
        sta SEEDE+1
        jsr varkind
        beq @askip
        bmi @askip
        ldy #4                  ; string array: skip name, size, dimensions
        jsr fetchf
        asl a
        clc
        adc #5
        jsr add_fptr
@ael:   lda FPTR
        cmp SEEDE
        lda FPTR+1
        sbc SEEDE+1
        bcs @askip
        jsr inc_fptr
        jsr fixptr
        lda #2
        jsr add_fptr
        jmp @ael
@askip: lda SEEDE
        sta FPTR
        lda SEEDE+1
        sta FPTR+1
        jmp @a
@adone: rts

; the type of the variable at FPTR: Z = 1 number, N = 1 DEF FN, else string
varkind:
        ldy #0
        jsr fetchf
        and #$80
        sta PT1
        iny
        jsr fetchf
        and #$80
        beq @nostr
        lda PT1
        bne @num                ; both set: integer
        lda #1                  ; string
        rts
@nostr: lda PT1
        beq @num                ; neither: float
        lda #$80                ; DEF FN
        rts
@num:   lda #0
        rts

fetchf: lda #FPTR
        jmp FETCH

inc_fptr:
        lda #1
add_fptr:
        clc
        adc FPTR
        sta FPTR
        bcc :+
        inc FPTR+1
:       rts
dec_fptr:
        lda FPTR
        bne :+
        dec FPTR+1
:       dec FPTR
        rts

; the pointer at FPTR moves by DELTA pages if it points into the block
fixptr: ldy #0
        jsr fetchf
        sta PT1
        iny
        jsr fetchf
        sta PT2
        lda PT1
        cmp MLO
        lda PT2
        sbc MLO+1
        bcc @r
        lda PT1
        cmp MHI
        lda PT2
        sbc MHI+1
        bcs @r
        lda PT2
        clc
        adc DELTA
        ldy #1
        sta (FPTR),y
@r:     rts

ptrlist:
        .word TXTPTR, OLDTXT, DATPTR, b_STMTTXT, ERRTXT, VARPNT, FORPNT
        .word DEFPNT, FNDPNT, INPPTR
ptrcount = (* - ptrlist) / 2
