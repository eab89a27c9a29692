; Kesto/4 BASIC: variables, arrays and memory moves.
;
; Simple variables sit between VARTAB and ARYTAB, 7 bytes each (two name
; bytes carrying the type in their top bits, then a 5-byte value: a packed
; float, an integer high byte first, or a string descriptor length/address).
; Arrays follow up to STREND: name, total size (low, high), number of
; dimensions, the dimension sizes high byte first with the last dimension
; first, then the elements with the first subscript running fastest.
; An array used without DIM gets 11 elements per dimension.
;
; ptrget parses a name at TXTPTR and leaves VARPNT at the value (creating
; the variable if it is new). All reads go through the RAM fetch routines:
; the variables may lie under the ROMs.

        .include "basic.inc"

        .export ptrget, isletter, memmove, clearvars, memchk, findarr
        .export umul16, FNFLG, fnname
        .import error, frmnum, fac_posint, chkchr, garbage

        .segment "CODE"

; C = 1 if A is a letter
isletter:
        cmp #'A'
        bcc @no
        cmp #'Z'+1
        bcs @no
        sec
        rts
@no:    clc
        rts

; ------------------------------------------------------------ CLR
clearvars:
        lda VARTAB
        ldy VARTAB+1
        sta ARYTAB
        sty ARYTAB+1
        sta STREND
        sty STREND+1
        lda MEMSIZ
        ldy MEMSIZ+1
        sta FRETOP
        sty FRETOP+1
        lda #TEMPST
        sta TEMPPT
        rts

; ------------------------------------------------------------ memory
; move W3:W2 bytes from (INDEX1) to (INDEX2); any overlap
memmove:
        lda W2
        ora W3
        beq @r
        lda INDEX2+1
        cmp INDEX1+1
        bne @cmp
        lda INDEX2
        cmp INDEX1
@cmp:   bcs @back
        ; forward
        ldy #0
@f:     jsr INDIN1
        sta (INDEX2),y
        inc INDEX1
        bne :+
        inc INDEX1+1
:       inc INDEX2
        bne :+
        inc INDEX2+1
:       lda W2
        bne :+
        dec W3
:       dec W2
        lda W2
        ora W3
        bne @f
@r:     rts
@back:  ; point both at their last byte, copy downwards
        clc
        lda INDEX1
        adc W2
        sta INDEX1
        lda INDEX1+1
        adc W3
        sta INDEX1+1
        clc
        lda INDEX2
        adc W2
        sta INDEX2
        lda INDEX2+1
        adc W3
        sta INDEX2+1
        ldy #0
@b:     lda INDEX1
        bne :+
        dec INDEX1+1
:       dec INDEX1
        lda INDEX2
        bne :+
        dec INDEX2+1
:       dec INDEX2
        jsr INDIN1
        sta (INDEX2),y
        lda W2
        bne :+
        dec W3
:       dec W2
        lda W2
        ora W3
        bne @b
        rts

; is there room for STREND to become A (low) / Y (high)? Collects garbage
; once if needed, then OUT OF MEMORY.
memchk:
        sta W2
        sty W3
        jsr @cmp
        bcc @ok
        jsr garbage
        jsr @cmp
        bcc @ok
        ldx #ER_OM
        jmp error
@ok:    rts
@cmp:   lda W3
        cmp FRETOP+1
        bne @c
        lda W2
        cmp FRETOP
@c:     rts                     ; C = 1 when W3:W2 >= FRETOP

; W3:W2 = W3:W2 * T2:T1 (16 bits); carry set on overflow
umul16:
        lda #0
        sta T3
        sta T4
        ldx #16
@l:     asl T3
        rol T4
        bcs @ov
        asl W2
        rol W3
        bcc @n
        clc
        lda T3
        adc T1
        sta T3
        lda T4
        adc T2
        sta T4
        bcs @ov
@n:     dex
        bne @l
        lda T3
        sta W2
        lda T4
        sta W3
        clc
        rts
@ov:    sec
        rts

; ------------------------------------------------------------ names
ptrget:
        jsr CHRGOT
        jsr isletter
        bcs @l1
        ldx #ER_SN
        jmp error
@l1:    sta VARNAM
        lda #0
        sta VARNAM+1
        sta VALTYP
        sta INTFLG
        jsr CHRGET
        bcc @c2
        jsr isletter
        bcc @suf
@c2:    sta VARNAM+1
@skip:  jsr CHRGET
        bcc @skip
        jsr isletter
        bcs @skip
@suf:   cmp #'$'
        bne @int
        lda #$FF
        sta VALTYP
        lda VARNAM+1
        ora #$80
        sta VARNAM+1
        jsr CHRGET
        jmp @arr
@int:   cmp #'%'
        bne @arr
        lda SUBFLG
        bne @snerr              ; FOR and friends want a float
        lda #$80
        sta INTFLG
        ora VARNAM
        sta VARNAM
        lda VARNAM+1
        ora #$80
        sta VARNAM+1
        jsr CHRGET
@arr:   bit FNFLG
        bmi @fn
        cmp #'('
        bne @simple
        jmp array
@fn:    lda VARNAM              ; FN name: a simple variable of its own type
        ora #$80
        sta VARNAM
        jmp @simple
@snerr: ldx #ER_SN
        jmp error

@simple:
        lda #0
        sta COUNT
        lda VARTAB
        sta LOWTR
        lda VARTAB+1
        sta LOWTR+1
@find:  lda LOWTR+1
        cmp ARYTAB+1
        bne :+
        lda LOWTR
        cmp ARYTAB
:       bcs @new
        ldy #0
        bit LOWTR+1
        bpl @lo
        jsr INDLOW
        cmp VARNAM
        bne @nx
        iny
        jsr INDLOW
        jmp @cmp2
@lo:    lda (LOWTR),y           ; below the ROMs: no banking needed
        cmp VARNAM
        bne @nx
        iny
        lda (LOWTR),y
@cmp2:  cmp VARNAM+1
        beq @found
@nx:    clc
        lda LOWTR
        adc #7
        sta LOWTR
        bcc @find
        inc LOWTR+1
        bne @find
@new:   ; make room: arrays move up by seven bytes
        clc
        lda STREND
        adc #7
        pha
        lda STREND+1
        adc #0
        tay
        pla
        jsr memchk
        lda ARYTAB
        sta INDEX1
        sta LOWTR
        lda ARYTAB+1
        sta INDEX1+1
        sta LOWTR+1
        clc
        lda ARYTAB
        adc #7
        sta INDEX2
        lda ARYTAB+1
        adc #0
        sta INDEX2+1
        sec
        lda STREND
        sbc ARYTAB
        sta W2
        lda STREND+1
        sbc ARYTAB+1
        sta W3
        jsr memmove
        clc
        lda ARYTAB
        adc #7
        sta ARYTAB
        bcc :+
        inc ARYTAB+1
:       clc
        lda STREND
        adc #7
        sta STREND
        bcc :+
        inc STREND+1
:       ldy #0
        lda VARNAM
        sta (LOWTR),y
        iny
        lda VARNAM+1
        sta (LOWTR),y
        lda #0
@z:     iny
        sta (LOWTR),y
        cpy #6
        bne @z
@found: clc
        lda LOWTR
        adc #2
        sta VARPNT
        lda LOWTR+1
        adc #0
        sta VARPNT+1
        jmp CHRGOT

; VARPNT = the FN variable named at TXTPTR
fnname: lda #$80
        sta FNFLG
        jsr ptrget
        lda #0
        sta FNFLG
        jmp CHRGOT

FNFLG   = WORK+76

; ------------------------------------------------------------ arrays
SUBS    = WORK                  ; up to 8 subscripts, 16 bytes
SIZES   = WORK+16               ; dimension sizes while an array is made
MAXDIM  = 8

array:
        lda DIMFLG
        pha
        lda VALTYP
        pha
        lda INTFLG
        pha
        lda VARNAM
        pha
        lda VARNAM+1
        pha
        lda #0
        sta DIMFLG              ; arrays inside the subscripts are no DIM
        pha
@sub:   jsr CHRGET
        jsr frmnum
        jsr fac_posint          ; A = high, Y = low, 0..32767
        sta W1
        pla
        tax
        lda W1
        pha
        tya
        pha
        inx
        txa
        pha
        jsr CHRGOT
        cmp #','
        beq @sub
        lda #')'
        jsr chkchr
        pla
        sta COUNT
        cmp #MAXDIM+1
        bcc :+
        ldx #ER_BS
        jmp error
:       asl a
        tax
@pop:   pla
        sta SUBS-2,x            ; low
        pla
        sta SUBS-1,x            ; high
        dex
        dex
        bne @pop
        pla
        sta VARNAM+1
        pla
        sta VARNAM
        pla
        sta INTFLG
        pla
        sta VALTYP
        pla
        sta DIMFLG
        jsr findarr
        bcs @have
        jmp mkarray
@have:  lda DIMFLG
        beq :+
        ldx #ER_DD
        jmp error
:       ; LOWTR = array header
        ldy #4
        jsr INDLOW
        cmp COUNT
        beq elemaddr
bserr:  ldx #ER_BS
        jmp error

; VARPNT = element of the array at LOWTR for the subscripts in SUBS
elemaddr:
        ; offset = i_n; for k = n-1..1: offset = offset*d_k + i_k
        lda COUNT
        asl a
        tax
        lda SUBS-2,x
        sta W2
        lda SUBS-1,x
        sta W3
        ldy #5                  ; header: d_n
        jsr chkbound
@ol:    dex
        dex
        beq @done
        iny
        iny
        jsr INDLOW
        sta T2
        iny
        jsr INDLOW
        sta T1
        dey
        tya
        pha
        txa
        pha
        jsr umul16
        bcs bserr
        pla
        tax
        pla
        tay
        clc
        lda W2
        adc SUBS-2,x
        sta W2
        lda W3
        adc SUBS-1,x
        sta W3
        jsr chkbound2
        jmp @ol
@done:  ; element size
        jsr elsize
        sta T1
        lda #0
        sta T2
        jsr umul16
        lda COUNT
        asl a
        adc #5
        adc W2
        sta W2
        bcc :+
        inc W3
:       clc
        lda LOWTR
        adc W2
        sta VARPNT
        lda LOWTR+1
        adc W3
        sta VARPNT+1
        jmp CHRGOT

; subscript SUBS[x] against the dimension at header offset Y
chkbound:
        jsr INDLOW              ; high
        sta T2
        iny
        jsr INDLOW
        sta T1
        dey
chkb:   lda SUBS-1,x
        cmp T2
        bne :+
        lda SUBS-2,x
        cmp T1
:       jcs bserr
        rts
chkbound2:
        ; the dimension just read for this subscript is in T2:T1 still?
        ; umul16 keeps T1/T2: compare the subscript with it
        jmp chkb

; A = element size for the current type
elsize:
        lda #5
        bit INTFLG
        bpl :+
        lda #2
:       bit VALTYP
        bpl :+
        lda #3
:       rts

; find array VARNAM; C = 1 and LOWTR = header if it exists
findarr:
        lda ARYTAB
        sta LOWTR
        lda ARYTAB+1
        sta LOWTR+1
@l:     lda LOWTR+1
        cmp STREND+1
        bne :+
        lda LOWTR
        cmp STREND
:       bcc @chk
        clc
        rts
@chk:   ldy #0
        jsr INDLOW
        cmp VARNAM
        bne @nx
        iny
        jsr INDLOW
        cmp VARNAM+1
        bne @nx
        sec
        rts
@nx:    ldy #2
        jsr INDLOW
        pha
        iny
        jsr INDLOW
        tay
        pla
        clc
        adc LOWTR
        sta LOWTR
        tya
        adc LOWTR+1
        sta LOWTR+1
        jmp @l

; create array VARNAM at STREND with the subscripts in SUBS as sizes
; (DIM: subscript + 1) or 11 each (first use)
mkarray:
        lda STREND
        sta LOWTR
        lda STREND+1
        sta LOWTR+1
        ; sizes replace the subscripts in SUBS: for DIM size = sub+1
        ldx #0
@sz:    lda DIMFLG
        bne @dim
        lda #11
        sta T1
        lda #0
        sta T2
        beq @st
@dim:   clc
        lda SUBS,x
        adc #1
        sta T1
        lda SUBS+1,x
        adc #0
        sta T2
@st:    lda T1
        sta SIZES,x            ; sizes kept aside (SIZES is free here)
        lda T2
        sta SIZES+1,x
        inx
        inx
        txa
        lsr a
        cmp COUNT
        bne @sz
        ; element count * size
        jsr elsize
        sta W2
        lda #0
        sta W3
        ldx #0
@m:     lda SIZES,x
        sta T1
        lda SIZES+1,x
        sta T2
        txa
        pha
        jsr umul16
        pla
        tax
        jcs @om
        inx
        inx
        txa
        lsr a
        cmp COUNT
        bne @m
        ; plus header
        lda COUNT
        asl a
        adc #5
        adc W2
        sta W2
        bcc :+
        inc W3
        jeq @om
:       ; new STREND
        clc
        lda STREND
        adc W2
        sta T3
        lda STREND+1
        adc W3
        jcs @om
        tay
        lda T3
        pha
        tya
        pha
        lda W2
        pha
        lda W3
        pha
        lda T3
        jsr memchk
        lda STREND
        sta LOWTR
        lda STREND+1
        sta LOWTR+1
        pla
        sta W3
        pla
        sta W2
        pla
        sta STREND+1
        pla
        sta STREND
        ; header
        ldy #0
        lda VARNAM
        sta (LOWTR),y
        iny
        lda VARNAM+1
        sta (LOWTR),y
        iny
        lda W2
        sta (LOWTR),y
        iny
        lda W3
        sta (LOWTR),y
        iny
        lda COUNT
        sta (LOWTR),y
        ; dimensions, last first
        asl a
        tax
@dl:    iny
        lda SIZES-1,x
        sta (LOWTR),y
        iny
        lda SIZES-2,x
        sta (LOWTR),y
        dex
        dex
        bne @dl
        ; zero the elements
        iny
        tya
        clc
        adc LOWTR
        sta INDEX1
        lda LOWTR+1
        adc #0
        sta INDEX1+1
        ; INDEX1 .. STREND
        ldy #0
@zl:    lda INDEX1
        cmp STREND
        bne @zw
        lda INDEX1+1
        cmp STREND+1
        beq @zd
@zw:    tya
        sta (INDEX1),y
        inc INDEX1
        bne @zl
        inc INDEX1+1
        bne @zl
@zd:    lda DIMFLG
        bne @dimd
        jmp elemaddr_chk
@dimd:  jmp CHRGOT
@om:    ldx #ER_OM
        jmp error

elemaddr_chk:
        ldy #4
        jsr INDLOW
        cmp COUNT
        beq :+
        jmp bserr
:       jmp elemaddr
