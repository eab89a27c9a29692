; MID$ on the left of "=": MID$(A$,start[,length])=text puts the text's
; characters in place of the string's, from position start on, as many
; as the text has, the length allows and the string holds; the string
; keeps its length. A string still lying in the program text (a literal
; that was assigned) is first copied into string space, so the program
; itself never changes.

        .include "ext.inc"
        .import fcerr
        .export st_midstr

        .segment "CODE"

MIDV    = $02B5                 ; 2: the variable's descriptor
MIDS    = $02B7                 ; start, 1-255
MIDL    = $02B8                 ; most characters to put
MIDN    = $02B9                 ; characters being put
MIDP    = $02BA                 ; 2: the string's address
DPTR    = $8C                   ; 2

st_midstr:
        jsr CHRGOT
        cmp #'('
        beq :+
        ldx #ER_SN
        BCALL b_error
:       jsr CHRGET
        BCALL b_ptrget
        lda VALTYP
        bne :+
        ldx #ER_TM
        BCALL b_error
:       lda VARPNT
        sta MIDV
        lda VARPNT+1
        sta MIDV+1
        BCALL b_getbytc
        txa
        jeq @fc
        stx MIDS
        lda #255
        sta MIDL
        jsr CHRGOT
        cmp #','
        bne :+
        BCALL b_getbytc
        stx MIDL
:       lda #')'
        BCALL b_chkchr
        lda #TK_EQ
        BCALL b_chkchr
        jsr target
        cmp MIDS                ; the start must lie inside the string
        jcc @fc
        ; a string outside string space is copied into it first
        lda MIDP
        cmp FRETOP
        lda MIDP+1
        sbc FRETOP+1
        bcc @copy
        lda MIDP
        cmp MEMSIZ
        lda MIDP+1
        sbc MEMSIZ+1
        bcc @text
@copy:  jsr target
        BCALL b_getspa
        lda MIDP
        sta INDEX1
        lda MIDP+1
        sta INDEX1+1
        jsr target
        tay
        beq @set
:       dey
        jsr INDIN1
        sta (FRESPC),y
        tya
        bne :-
@set:   lda MIDV
        sta DPTR
        lda MIDV+1
        sta DPTR+1
        ldy #1
        lda FRESPC
        sta (DPTR),y
        iny
        lda FRESPC+1
        sta (DPTR),y
@text:  BCALL b_frmstr
        BCALL b_frefac
        sta MIDN
        jsr target              ; again: the text's evaluation may have
        sec                     ; moved the string
        sbc MIDS
        clc
        adc #1                  ; room from the start to the end
        cmp MIDN
        bcs :+
        sta MIDN
:       lda MIDL
        cmp MIDN
        bcs :+
        sta MIDN
:       clc
        lda MIDP
        adc MIDS
        sta DPTR
        lda MIDP+1
        adc #0
        sta DPTR+1
        lda DPTR                ; DPTR = the string + start - 1
        bne :+
        dec DPTR+1
:       dec DPTR
        ldy #0
@put:   cpy MIDN
        beq @r
        jsr INDIN1
        sta (DPTR),y
        iny
        bne @put
@r:     rts
@fc:    jmp fcerr

; the variable's string: A = its length, MIDP its address
target: lda MIDV
        sta DPTR
        lda MIDV+1
        sta DPTR+1
        ldy #1
        lda #DPTR
        jsr FETCH
        sta MIDP
        iny
        lda #DPTR
        jsr FETCH
        sta MIDP+1
        ldy #0
        lda #DPTR
        jmp FETCH
