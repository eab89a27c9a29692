; The disk statements HEADER, SCRATCH, COLLECT, COPY, RENAME and BACKUP,
; and DS / DS$. Each statement becomes one DOS command on the drive's
; command channel (secondary address 15): N, S, V, C, R and D. Drive
; errors do not stop a program; DS and DS$ read the drive's status line
; (HEADER alone turns a failure into BAD DISK). SCRATCH, HEADER and BACKUP
; ask "ARE YOU SURE?" in direct mode and go on only after a Y.

        .include "ext.inc"
        .import fcerr
        .export st_header, st_scratch, st_collect, st_copy, st_rename
        .export st_backup, f_ds, f_dss

        .segment "CODE"

LISTEN  = $FFB1
SECOND  = $FF93
CIOUT   = $FFA8
UNLSN   = $FFAE
DRVDATA = $FEF0

DCMD    = $027D                 ; the DOS command being built (48 bytes)
DNAME1  = $02B1                 ; 17: first name
DNAME2  = $02C2                 ; 17: second name
DLEN1   = $02D3
DLEN2   = $02D4
DDRV1   = $02D5                 ; drive numbers, '0' or '1'
DDRV2   = $02D6
DUNIT   = $02D7
DID     = $02D8                 ; 2: HEADER's id
DIDF    = $02DA                 ; id given
DPHASE  = $02DB                 ; 0 before TO, 1 after
DCLEN   = $02DC                 ; command length
DSAVST  = $02DD

; ------------------------------------------------------------ parameters
; D, U, ON, I, strings and TO in any order: names and drives before TO go
; to the first set, after TO to the second.
dparms: lda #0
        sta DLEN1
        sta DLEN2
        sta DPHASE
        sta DIDF
        lda #'0'
        sta DDRV1
        sta DDRV2
        lda #8
        sta DUNIT
@l:     jsr CHRGOT
        bne :+
        rts
:       cmp #','
        beq @skip
        cmp #TK_ON
        beq @skip
        cmp #TK_TO
        bne :+
        lda #1
        sta DPHASE
@skip:  jsr CHRGET
        jmp @l
:       cmp #'D'
        beq @drive
        cmp #'U'
        beq @unit
        cmp #'I'
        beq @id
        cmp #'"'
        beq @name
        cmp #'('
        beq @name
        ldx #ER_SN
        BCALL b_error
@drive: jsr CHRGET
        BCALL b_getbyt
        cpx #2
        bcs @fc
        txa
        ora #'0'
        ldx DPHASE
        sta DDRV1,x
        jmp @l
@unit:  jsr CHRGET
        BCALL b_getbyt
        stx DUNIT
        jmp @l
@id:    ldy #1                  ; the two characters after the I, as typed
        jsr INDTXT
        sta DID
        iny
        jsr INDTXT
        sta DID+1
        lda #1
        sta DIDF
        jsr CHRGET
        jsr CHRGET
        jsr CHRGET
        jmp @l
@name:  BCALL b_frmstr
        BCALL b_frefac
        cmp #17
        bcc :+
        lda #16
:       ldx DPHASE
        sta DLEN1,x
        tax
        lda DPHASE
        beq :+
        lda #DNAME2-DNAME1
:       sta PT1
        ldy #0
:       cpx #0
        jeq @l
        jsr INDIN1
        sty PT2
        pha
        tya
        clc
        adc PT1
        tay
        pla
        sta DNAME1,y
        ldy PT2
        iny
        dex
        jmp :-
@fc:    jmp fcerr

; ------------------------------------------------------------ building
cput:   ldx DCLEN
        sta DCMD,x
        inc DCLEN
        rts
cstart: ldx #0
        stx DCLEN
        jmp cput
; "d:" with the drive in A
cdrive: jsr cput
        lda #':'
        jmp cput
cname1: ldx #0
:       cpx DLEN1
        beq @r
        lda DNAME1,x
        jsr cput_x
        inx
        bne :-
@r:     rts
cname2: ldx #0
:       cpx DLEN2
        beq @r
        lda DNAME2,x
        jsr cput_x
        inx
        bne :-
@r:     rts
cput_x: stx PT2
        jsr cput
        ldx PT2
        rts

; the command to the drive's channel 15
csend:  lda STATUS
        sta DSAVST
        lda #0
        sta STATUS
        lda DUNIT
        jsr LISTEN
        lda STATUS
        bmi @absent
        lda #$FF
        jsr SECOND
        ldx #0
:       cpx DCLEN
        beq :+
        lda DCMD,x
        jsr CIOUT
        inx
        bne :-
:       jsr UNLSN
        lda DSAVST
        sta STATUS
        rts
@absent:
        lda DSAVST
        sta STATUS
        ldx #ER_NODEV
        BCALL b_error

needname:
        lda DLEN1
        bne :+
        ldx #ER_NONAME
        BCALL b_error
:       rts

; in direct mode: "ARE YOU SURE?" and a line from the keyboard; C = 1
; unless it starts with Y (then the caller stops)
confirm:
        lda CURLIN+1
        cmp #$FF
        bne @yes
        jsr PRIMM
        .byte $0D, "ARE YOU SURE? ", 0
        jsr BASIN
        sta PT1
:       cmp #$0D
        beq :+
        jsr BASIN
        jmp :-
:       lda #$0D
        jsr BSOUT
        lda PT1
        cmp #'Y'
        beq @yes
        sec
        rts
@yes:   clc
        rts

; ------------------------------------------------------------ statements
st_scratch:
        jsr dparms
        jsr needname
        jsr confirm
        bcs @r
        lda #'S'
        jsr cstart
        lda DDRV1
        jsr cdrive
        jsr cname1
        jmp csend
@r:     rts

st_rename:
        jsr dparms
        jsr needname
        lda #'R'
        jsr cstart
        lda DDRV1
        jsr cdrive
        jsr cname2
        lda #'='
        jsr cput
        jsr cname1
        jmp csend

st_copy:
        jsr dparms
        lda #'C'
        jsr cstart
        lda DDRV2
        jsr cdrive
        jsr cname2
        lda #'='
        jsr cput
        lda DDRV1
        jsr cdrive
        jsr cname1
        jmp csend

st_collect:
        jsr dparms
        lda #'V'
        jsr cstart
        lda DDRV1
        jsr cput
        jmp csend

st_backup:
        jsr dparms
        jsr confirm
        bcs @r
        lda #'D'
        jsr cstart
        lda DDRV2
        jsr cput
        lda #'='
        jsr cput
        lda DDRV1
        jsr cput
        jmp csend
@r:     rts

st_header:
        jsr dparms
        jsr needname
        jsr confirm
        bcs @r
        lda #'N'
        jsr cstart
        lda DDRV1
        jsr cdrive
        jsr cname1
        lda DIDF
        beq :+
        lda #','
        jsr cput
        lda DID
        jsr cput
        lda DID+1
        jsr cput
:       jsr csend
        jsr stread              ; a failure is a BAD DISK
        cmp #2
        bcc @r
        ldx #ER_BADDISK
        BCALL b_error
@r:     rts

; ------------------------------------------------------------ DS, DS$
; The status line is read from its start (the drive gives it again and
; again until the next command); ST is left as it was.
rewind: lda #$86
        sta DRVDATA
        rts

; A = the status number's first digit (0-9); X = the whole number
stread: jsr rewind
        jsr stbyte
        and #$0F
        sta PT1
        jsr stbyte
        and #$0F
        sta PT2
        jsr rewind
        lda PT1                 ; x 10 + the second digit
        asl a
        asl a
        adc PT1
        asl a
        adc PT2
        tax
        lda PT1
        rts

stbyte: lda STATUS
        pha
        jsr k_drv_stbyte
        tax
        pla
        sta STATUS
        txa
        rts

f_ds:   jsr k_drv_probe
        ldy #0
        bcs :+
        jsr stread
        txa
        tay
:       lda #0
        sta VALTYP
        BCALL b_ubyte_fac
        rts

f_dss:  lda #0
        sta SHL
        jsr k_drv_probe
        bcs @make
        jsr rewind              ; the length, up to the CR
:       jsr stbyte
        cmp #$0D
        beq :+
        inc SHL
        lda SHL
        cmp #40
        bcc :-
:       lda SHL
        BCALL b_getspa
        jsr rewind
        ldy #0
:       cpy SHL
        beq :+
        jsr stbyte
        sta (FRESPC),y
        iny
        bne :-
:       jsr rewind
@make:  lda SHL
        BCALL b_mktemp
        rts
