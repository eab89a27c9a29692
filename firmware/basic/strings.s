; Kesto/4 BASIC: strings, their functions and the garbage collector.
;
; A string value is a 3-byte descriptor (length, address low, high). Results
; of string expressions live in the three temporary descriptors at $19-$21
; (TEMPPT = next free, LASTPT = last used); FAC's $64/$65 point at the
; descriptor of the current string value. New strings are taken from the
; top of memory downwards (FRETOP); when that meets STREND the collector
; compacts the strings still referenced by a simple variable, an array
; element or a temporary to the top again, in time linear in the number
; of strings (a two-byte trailer per string, see the collector; FRE counts
; it: a string costs its length + 2). Each string in string space has
; exactly one owner (assignment copies), so compaction never needs to know
; about sharing. String functions always allocate before they look at their
; arguments' addresses, because a collection may move those strings.

        .include "basic.inc"

        .export strlit, mktemp, getspa, frefac, fretmp, concat, strcmp
        .export garbage, strscan, copystr, copyrom, mkstr_rom
        .export f_len, f_str, f_val, f_asc, f_chr, f_left, f_right, f_mid
        .export f_instr, f_hex, f_dec, f_err, f_fre, f_tis
        .import error, chkstr, chknum, chkchr, chkcom, parchk, comexpr
        .import getbytfac, fac_u16, givuyf, ubyte_fac, fout, fin, zerofac
        .import errtab, or_lvl

        .segment "CODE"

GSLEN   = WORK+32               ; length asked of getspa
GCFLAG  = WORK+33
GCTOP   = WORK+34               ; 2: compaction boundary
GCEND   = WORK+36               ; 2: end of the area being scanned
STRPOS  = WORK+38               ; scratch for MID$/INSTR
STRN    = WORK+39
STRL    = WORK+40
CATL    = WORK+41               ; 2: left descriptor of a concatenation

lserr:  ldx #ER_LS
        jmp error
fcerr:  ldx #ER_FC
        jmp error

; ------------------------------------------------------------ temporaries
; new temporary: length A, address FRESPC; FAC points at it
mktemp:
        ldx TEMPPT
        cpx #TEMPSTE
        bne @ok
        ldx #ER_ST
        jmp error
@ok:    sta 0,x
        lda FRESPC
        sta 1,x
        lda FRESPC+1
        sta 2,x
        stx FACMO
        stx LASTPT
        lda #0
        sta FACLO
        sta LASTPT+1
        inx
        inx
        inx
        stx TEMPPT
        lda #$FF
        sta VALTYP
        rts

; string of FAC: A = length, INDEX1 = address; its temporary is released
frefac: lda FACMO
        ldy FACLO
; same for the descriptor at A/Y
fretmp: sta DSCPNT
        sty DSCPNT+1
        ldy #0
        lda #DSCPNT
        jsr FETCH
        pha
        iny
        lda #DSCPNT
        jsr FETCH
        sta INDEX1
        iny
        lda #DSCPNT
        jsr FETCH
        sta INDEX1+1
        lda DSCPNT+1
        bne @r
        lda DSCPNT
        cmp LASTPT
        bne @r
        sta TEMPPT
        sec
        sbc #3
        sta LASTPT
@r:     pla
        rts

; room for A bytes of string: FRESPC = their address (A kept). Two more
; bytes go above them: the trailer the collector reads (length, $FF).
getspa:
        sta GSLEN
        lda #0
        sta GCFLAG
@try:   sec
        lda FRETOP
        sbc #2
        sta FRESPC
        lda FRETOP+1
        sbc #0
        sta FRESPC+1
        bcc @gc
        lda FRESPC
        sbc GSLEN
        tax
        lda FRESPC+1
        sbc #0
        bcc @gc
        cmp STREND+1
        bcc @gc
        bne @ok
        cpx STREND
        bcc @gc
@ok:    pha
        ldy #0
        lda GSLEN
        sta (FRESPC),y
        iny
        lda #$FF
        sta (FRESPC),y
        pla
        stx FRETOP
        sta FRETOP+1
        stx FRESPC
        sta FRESPC+1
        lda GSLEN
        rts
@gc:    lda GCFLAG
        bne @om
        inc GCFLAG
        jsr garbage
        jmp @try
@om:    ldx #ER_OM
        jmp error

; copy A bytes from (INDEX1) in RAM to (INDEX2); INDEX2 advances
copystr:
        tax
        beq @r
        tay
        jsr RCOPY
        txa
        clc
        adc INDEX2
        sta INDEX2
        bcc @r
        inc INDEX2+1
@r:     rts

; same from ROM or low RAM
copyrom:
        tax
        beq @r
        ldy #0
@l:     lda (INDEX1),y
        sta (INDEX2),y
        iny
        dex
        bne @l
@r:     rts

; temporary string copied from A bytes at (INDEX1) in ROM / low RAM
mkstr_rom:
        pha
        lda INDEX1
        pha
        lda INDEX1+1
        pha
        tsx
        lda $0103,x
        jsr getspa
        pla
        sta INDEX1+1
        pla
        sta INDEX1
        lda FRESPC
        sta INDEX2
        lda FRESPC+1
        sta INDEX2+1
        pla
        pha
        jsr copyrom
        pla
        jmp mktemp

; ------------------------------------------------------------ literals
; string at TXTPTR+1 up to a quote (or CHARAC/ENDCHR, or 0): a temporary
; pointing into the text. TXTPTR ends after it.
strlit:
        lda #'"'
        sta CHARAC
        sta ENDCHR
        lda TXTPTR
        clc
        adc #1
        sta FRESPC
        lda TXTPTR+1
        adc #0
        sta FRESPC+1
        jsr strscan
        pha
        ; TXTPTR = FRESPC + length (the terminator)
        clc
        adc FRESPC
        sta TXTPTR
        lda FRESPC+1
        adc #0
        sta TXTPTR+1
        jsr CHRGOT0
        cmp #'"'
        bne :+
        jsr CHRGET
:       pla
        jmp mktemp

CHRGOT0:
        ldy #0
        jmp INDTXT

; A = number of bytes at (FRESPC) before 0, CHARAC or ENDCHR
strscan:
        ldy #0
@l:     lda #FRESPC
        jsr FETCH
        beq @e
        cmp CHARAC
        beq @e
        cmp ENDCHR
        beq @e
        iny
        bne @l
        dey
@e:     tya
        rts

; ------------------------------------------------------------ concatenate
; FAC = string in ARG ($6C/$6D descriptor) + string in FAC
concat:
        lda ARGHO+2
        sta OPPTR
        sta CATL
        lda ARGHO+3
        sta OPPTR+1
        sta CATL+1
        ldy #0
        lda #OPPTR
        jsr FETCH
        sta STRL
        lda #FACMO
        jsr FETCH
        sta STRN
        clc
        adc STRL
        bcc :+
        jmp lserr
:       jsr getspa
        lda FRESPC
        sta INDEX2
        lda FRESPC+1
        sta INDEX2+1
        lda FRESPC
        pha
        lda FRESPC+1
        pha
        ; right first: it is the newer temporary
        jsr frefac
        lda INDEX1
        pha
        lda INDEX1+1
        pha
        lda CATL
        ldy CATL+1
        jsr fretmp
        jsr copystr
        pla
        sta INDEX1+1
        pla
        sta INDEX1
        lda STRN
        jsr copystr
        pla
        sta FRESPC+1
        pla
        sta FRESPC
        lda STRL
        clc
        adc STRN
        jmp mktemp

; ------------------------------------------------------------ compare
; ARG string (left) against FAC string (right): A = 1 right greater,
; 0 equal, $FF right smaller
strcmp:
        jsr frefac
        sta STRN
        lda INDEX1
        sta INDEX2
        lda INDEX1+1
        sta INDEX2+1
        lda ARGHO+2
        ldy ARGHO+3
        jsr fretmp
        sta STRL
        ldy #0
@l:     cpy STRL
        beq @lend
        cpy STRN
        beq @gt0
        jsr INDIN1
        sta W1
        jsr INDIN2
        cmp W1
        beq @nx
        bcs @rg
@rs:    lda #$FF
        rts
@nx:    iny
        bne @l
@lend:  cpy STRN
        beq @eq
@rg:    lda #1
        rts
@gt0:   jmp @rs
@eq:    lda #0
        rts

; ------------------------------------------------------------ collector
; Every string in string space is followed by a two-byte trailer: its
; length and $FF. The collector first walks all descriptors (temporaries,
; simple variables, array elements) and writes, into the trailer of each
; string one of them owns, that descriptor's address instead (its high
; byte is never $FF: descriptors live below the I/O area). Then one walk
; from MEMSIZ down reads the trailers: $FF means garbage of the given
; length, anything else names the owner, whose length and new address
; follow. Live strings move up (towards MEMSIZ), so a move never
; overwrites a string not yet visited, and get their $FF trailer back.
; Both walks are linear in the number of strings.
garbage:
        ; temporaries
        ldx #TEMPST
@t:     cpx TEMPPT
        bcs @tv
        stx INDEX2
        lda #0
        sta INDEX2+1
        txa
        pha
        jsr gc_mark
        pla
        clc
        adc #3
        tax
        bne @t
@tv:    ; simple variables
        lda VARTAB
        sta INDEX2
        lda VARTAB+1
        sta INDEX2+1
@v:     lda INDEX2+1
        cmp ARYTAB+1
        bne :+
        lda INDEX2
        cmp ARYTAB
:       bcs @arr
        ldy #0
        jsr INDIN2
        bmi @vn
        iny
        jsr INDIN2
        bpl @vn
        ; a string variable: its descriptor is at +2
        jsr add2
        jsr gc_mark
        lda #5
        bne @vadd
@vn:    lda #7
@vadd:  clc
        adc INDEX2
        sta INDEX2
        bcc @v
        inc INDEX2+1
        bne @v
@arr:   ; arrays: INDEX2 runs over the headers
@a:     lda INDEX2+1
        cmp STREND+1
        bne :+
        lda INDEX2
        cmp STREND
:       bcc @a1
        jmp gc_sweep
@a1:    ldy #2
        jsr INDIN2
        clc
        adc INDEX2
        sta GCEND
        iny
        jsr INDIN2
        adc INDEX2+1
        sta GCEND+1
        ldy #0
        jsr INDIN2
        bmi @anext
        iny
        jsr INDIN2
        bpl @anext
        ; string array: elements after 5 + 2 * dimensions
        ldy #4
        jsr INDIN2
        asl a
        adc #5
        adc INDEX2
        sta INDEX2
        bcc @el
        inc INDEX2+1
@el:    lda INDEX2+1
        cmp GCEND+1
        bne :+
        lda INDEX2
        cmp GCEND
:       bcs @anext
        jsr gc_mark
        lda #3
        clc
        adc INDEX2
        sta INDEX2
        bcc @el
        inc INDEX2+1
        bne @el
@anext: lda GCEND
        sta INDEX2
        lda GCEND+1
        sta INDEX2+1
        jmp @a

; INDEX1 runs down over the old string space, GCTOP down over the new one
gc_sweep:
        lda MEMSIZ
        sta INDEX1
        sta GCTOP
        lda MEMSIZ+1
        sta INDEX1+1
        sta GCTOP+1
@s:     lda INDEX1+1
        cmp FRETOP+1
        bne :+
        lda INDEX1
        cmp FRETOP
:       beq @done
        bcs @next
@done:  lda GCTOP
        sta FRETOP
        lda GCTOP+1
        sta FRETOP+1
        rts
@next:  lda #2
        jsr sub1
        ldy #1
        jsr INDIN1
        tax
        dey
        jsr INDIN1
        cpx #$FF
        bne @live
        jsr sub1                ; garbage: skip it
        jmp @s
@live:  sta DEFPNT
        stx DEFPNT+1
        lda #DEFPNT
        jsr FETCH               ; Y = 0: the owner's length
        sta W1
        jsr sub1
        ; new place: GCTOP - length - 2
        sec
        lda GCTOP
        sbc #2
        tax
        lda GCTOP+1
        sbc #0
        sta GCTOP+1
        txa
        sec
        sbc W1
        sta GCTOP
        sta INDEX2
        bcs :+
        dec GCTOP+1
:       lda GCTOP+1
        sta INDEX2+1
        cmp INDEX1+1            ; A = INDEX2+1
        bne :+
        lda INDEX2
        cmp INDEX1
        beq @kept               ; no garbage below it yet: it stays
:       ldy W1
        jsr RCOPY               ; top byte first: safe for an upward move
@kept:
        ; the trailer again, at the new place
        clc
        lda INDEX2
        adc W1
        sta OPPTR
        lda INDEX2+1
        adc #0
        sta OPPTR+1
        ldy #0
        lda W1
        sta (OPPTR),y
        iny
        lda #$FF
        sta (OPPTR),y
        lda INDEX2
        sta (DEFPNT),y
        iny
        lda INDEX2+1
        sta (DEFPNT),y
        jmp @s

; INDEX1 -= A
sub1:   sta W2
        sec
        lda INDEX1
        sbc W2
        sta INDEX1
        bcs :+
        dec INDEX1+1
:       rts

add2:   clc
        lda INDEX2
        adc #2
        sta INDEX2
        bcc :+
        inc INDEX2+1
:       rts

; descriptor INDEX2 owns a string in string space: its trailer names it
gc_mark:
        ldy #0
        bit INDEX2+1
        bpl @lo
        jsr INDIN2
        beq @r
        sta W4
        iny
        jsr INDIN2
        sta T1
        iny
        jsr INDIN2
        jmp @got
@lo:    lda (INDEX2),y          ; descriptors below the ROMs: read directly
        beq @r
        sta W4
        iny
        lda (INDEX2),y
        sta T1
        iny
        lda (INDEX2),y
@got:   sta T2
        ; below FRETOP: not in string space
        cmp FRETOP+1
        bne :+
        lda T1
        cmp FRETOP
:       bcc @r
        clc
        lda T1
        adc W4
        sta OPPTR
        lda T2
        adc #0
        sta OPPTR+1
        ; only a trailer still free is taken: a second owner of the
        ; same string (which assignment never makes) is not recorded
        ldy #1
        lda #OPPTR
        jsr FETCH
        cmp #$FF
        bne @r
        lda INDEX2+1
        sta (OPPTR),y
        dey
        lda INDEX2
        sta (OPPTR),y
@r:     rts

; ------------------------------------------------------------ functions
f_len:  jsr strarg
        jsr frefac
        tay
retbyte:
        lda #0
        sta VALTYP
        jmp ubyte_fac

f_asc:  jsr strarg
        jsr frefac
        tax
        beq @z
        ldy #0
        jsr INDIN1
        tay
        jmp retbyte
@z:     ldy #0
        jmp retbyte

strarg: jsr parchk
        jmp chkstr

f_chr:  jsr parchk
        jsr chknum
        jsr getbytfac
        txa
        pha
        lda #1
        jsr getspa
        pla
        ldy #0
        sta (FRESPC),y
        lda #1
        jmp mktemp

f_str:  jsr parchk
        jsr chknum
        jsr fout
        ldy #0
:       lda FBUFFR,y
        beq :+
        iny
        bne :-
:       tya
        ldx #<FBUFFR
        stx INDEX1
        ldx #>FBUFFR
        stx INDEX1+1
        jmp mkstr_rom

f_val:  jsr strarg
        jsr frefac
        tax
        bne @go
        lda #0
        sta VALTYP
        jmp zerofac
@go:    sta STRN
        lda TXTPTR
        pha
        lda TXTPTR+1
        pha
        lda INDEX1
        sta TXTPTR
        lda INDEX1+1
        sta TXTPTR+1
        ; the byte after the string becomes 0 for a while
        ldy STRN
        jsr INDIN1
        pha
        lda INDEX1
        pha
        lda INDEX1+1
        pha
        lda #0
        sta (INDEX1),y
        sta VALTYP
        jsr fin
        pla
        sta INDEX1+1
        pla
        sta INDEX1
        pla
        ldy STRN
        sta (INDEX1),y
        pla
        sta TXTPTR+1
        pla
        sta TXTPTR
        lda #0
        sta VALTYP
        rts

; LEFT$( RIGHT$( MID$( : string argument, then numbers
strnum: jsr parchk0
        jsr chkstr
        pla
        tax
        pla
        tay
        lda FACMO
        pha
        lda FACLO
        pha
        tya
        pha
        txa
        pha
        jsr comexpr
        jsr chknum
        jsr getbytfac
        stx STRN
        rts
; like parchk but leaves the closing parenthesis for the caller
parchk0:
        jsr CHRGET
        cmp #'('
        beq :+
        ldx #ER_SN
        jmp error
:       jmp or_lvl

f_left: jsr strnum
        lda #')'
        jsr chkchr
        pla
        sta DSCPNT+1
        pla
        sta DSCPNT
        lda #0
        sta STRPOS
        beq substr

f_right:
        jsr strnum
        lda #')'
        jsr chkchr
        pla
        sta DSCPNT+1
        pla
        sta DSCPNT
        ldy #0
        lda #DSCPNT
        jsr FETCH
        sec
        sbc STRN
        bcs :+
        lda #0
:       sta STRPOS
        jmp substr

f_mid:  jsr strnum
        ldx STRN
        beq @fc
        dex
        stx STRPOS
        lda #255
        sta STRN
        jsr CHRGOT
        cmp #','
        bne @cl
        jsr comexpr
        jsr chknum
        jsr getbytfac
        stx STRN
@cl:    lda #')'
        jsr chkchr
        pla
        sta DSCPNT+1
        pla
        sta DSCPNT
        jmp substr
@fc:    jmp fcerr

; temporary of up to STRN bytes from position STRPOS of descriptor DSCPNT
substr: ldy #0
        lda #DSCPNT
        jsr FETCH
        sta STRL
        sec
        sbc STRPOS
        bcs :+
        lda #0
:       cmp STRN
        bcs :+
        sta STRN
:       lda DSCPNT
        pha
        lda DSCPNT+1
        pha
        lda STRN
        jsr getspa
        pla
        tay
        pla
        jsr fretmp
        lda STRPOS
        clc
        adc INDEX1
        sta INDEX1
        bcc :+
        inc INDEX1+1
:       lda FRESPC
        sta INDEX2
        lda FRESPC+1
        sta INDEX2+1
        lda STRN
        jsr copystr
        lda STRN
        jmp mktemp

; INSTR(a$, b$ [, start])
f_instr:
        jsr parchk0
        jsr chkstr
        lda FACMO
        pha
        lda FACLO
        pha
        jsr comexpr
        jsr chkstr
        lda FACMO
        pha
        lda FACLO
        pha
        lda #1
        sta STRPOS
        jsr CHRGOT
        cmp #','
        bne @cl
        jsr comexpr
        jsr chknum
        jsr getbytfac
        txa
        beq @fc
        stx STRPOS
@cl:    lda #')'
        jsr chkchr
        pla
        tay
        pla
        jsr fretmp              ; b$
        sta STRN
        lda INDEX1
        sta INDEX2
        lda INDEX1+1
        sta INDEX2+1
        pla
        tay
        pla
        jsr fretmp              ; a$
        sta STRL
        ; positions p = STRPOS-1 .. STRL-STRN
        lda STRN
        beq @none
        dec STRPOS
@try:   lda STRPOS
        clc
        adc STRN
        bcs @none
        cmp STRL
        beq :+
        bcs @none
:       ; compare b$ with a$ at STRPOS
        lda INDEX1
        pha
        lda INDEX1+1
        pha
        clc
        lda INDEX1
        adc STRPOS
        sta INDEX1
        bcc :+
        inc INDEX1+1
:       ldy #0
@c:     jsr INDIN1
        sta W1
        jsr INDIN2
        cmp W1
        bne @no
        iny
        cpy STRN
        bne @c
        pla
        pla
        ldy STRPOS
        iny
        jmp retbyte
@no:    pla
        sta INDEX1+1
        pla
        sta INDEX1
        inc STRPOS
        jmp @try
@none:  ldy #0
        jmp retbyte
@fc:    jmp fcerr

; HEX$(n): four hexadecimal digits
f_hex:  jsr parchk
        jsr chknum
        jsr fac_u16
        lda #4
        jsr getspa
        ldy #0
        lda LINNUM+1
        jsr @byte
        lda LINNUM
        jsr @byte
        lda #4
        jmp mktemp
@byte:  pha
        lsr a
        lsr a
        lsr a
        lsr a
        jsr @dig
        pla
        and #$0F
@dig:   cmp #10
        bcc :+
        adc #6                  ; carry set: +7
:       adc #'0'
        sta (FRESPC),y
        iny
        rts

; DEC(s$): value of a hexadecimal string
f_dec:  jsr strarg
        jsr frefac
        sta STRN
        lda #0
        sta LINNUM
        sta LINNUM+1
        ldy #0
@l:     cpy STRN
        beq @done
        jsr INDIN1
        sec
        sbc #'0'
        bcc @fc
        cmp #10
        bcc @d
        sbc #7
        cmp #10
        bcc @fc
        cmp #16
        bcs @fc
@d:     ldx #4
@sh:    asl LINNUM
        rol LINNUM+1
        bcs @fc
        dex
        bne @sh
        ora LINNUM
        sta LINNUM
        iny
        bne @l
@done:  lda #0
        sta VALTYP
        lda LINNUM+1
        ldy LINNUM
        jmp givuyf
@fc:    jmp fcerr

; ERR$(n): text of error n
f_err:  jsr parchk
        jsr chknum
        jsr getbytfac
        txa
        beq @fc
        cpx #ER_BADDISK+1
        bcs @fc
        dex
        txa
        asl a
        tax
        lda errtab,x
        sta INDEX1
        lda errtab+1,x
        sta INDEX1+1
        ldy #0
:       lda (INDEX1),y
        beq :+
        iny
        bne :-
:       tya
        jmp mkstr_rom
@fc:    jmp fcerr

; FRE(x): bytes between the arrays and the strings, after a collection
f_fre:  jsr parchk
        lda VALTYP
        beq :+
        jsr frefac
:       jsr garbage
        sec
        lda FRETOP
        sbc STREND
        tay
        lda FRETOP+1
        sbc STREND+1
        ldx #0
        stx VALTYP
        jmp givuyf

; TI$: the jiffy clock as HHMMSS
f_tis:  lda #6
        jsr getspa
        sei
        lda TIME
        sta T1
        lda TIME+1
        sta T2
        lda TIME+2
        sta T3
        cli
        lda #60
        jsr div24               ; seconds
        lda #60
        jsr div24
        pha                     ; SS
        lda #60
        jsr div24
        pha                     ; MM
        lda T3                  ; HH (< 24)
        ldy #0
        jsr @two
        pla
        jsr @two
        pla
        jsr @two
        lda #6
        jmp mktemp
@two:   ldx #'0'-1
        sec
:       inx
        sbc #10
        bcs :-
        adc #'0'+10
        pha
        txa
        sta (FRESPC),y
        iny
        pla
        sta (FRESPC),y
        iny
        rts

; T1:T2:T3 (high..low) divided by A; remainder in A
div24:  sta W1
        lda #0
        ldx #24
@l:     asl T3
        rol T2
        rol T1
        rol a
        cmp W1
        bcc :+
        sbc W1
        inc T3
:       dex
        bne @l
        rts

; DS$: the disk status as the drive would word it

