; Kesto/4 BASIC: LOAD SAVE VERIFY DLOAD DSAVE DIRECTORY OPEN CLOSE, DS/DS$.
;
; All through the KERNAL: SETLFS/SETNAM then LOAD, SAVE or OPEN. The file
; name is copied to the file-name buffer at $025E first, because the KERNAL
; reads it with the ROMs in and a string may lie under them. A LOAD with
; secondary address 0 relocates to the start of BASIC text; afterwards the
; end pointer is set from the KERNAL's end address and the links are
; rebuilt (a program saved at another address lists and runs). In a
; running program LOAD starts the program again with its variables kept,
; as Commodore BASIC does. DIRECTORY reads "$" from the drive and prints
; its lines (blocks, then the text).
;
; DS and DS$ are read from the drive's command channel, and HEADER,
; SCRATCH, COLLECT, COPY, RENAME and BACKUP send it their commands; all of
; them run in the function ROM.

        .include "basic.inc"

        .export st_load, st_save, st_verify, st_open, st_close, st_dload
        .export st_dsave, st_dir, dsnum
        .import error, frmstr, frefac, getbyt, chkcom, linkprg, clearvars
        .import ready, strout, linprt, outch, crdo, outspc, restore_start
        .import stkreset

        .segment "CODE"

dsnum   = WORK+66
FDEV    = WORK+67
FSA     = WORK+68
FLEN    = WORK+69
FLF     = WORK+70


snerr:  ldx #ER_SN
        jmp error

; KERNAL error A as a BASIC error
dioerr: cmp #ER_NOTFOUND
        bne :+
        ldx #62
        stx dsnum
:       tax
        bne :+
        ldx #ER_BREAK
:       jmp error

; file name (optional) into the name buffer and SETNAM
fname:  lda #0
        sta FLEN
        jsr CHRGOT
        beq @set
        cmp #','
        beq @set
        jsr frmstr
        jsr frefac
        cmp #17
        bcc :+
        lda #16
:       sta FLEN
        tax
        beq @set
        ldy #0
@c:     jsr INDIN1
        sta FNBUFR,y
        iny
        dex
        bne @c
@set:   lda FLEN
        ldx #<FNBUFR
        ldy #>FNBUFR
        jmp SETNAM

; OPEN's name stays where the string is, whatever its length: drive
; commands (C0:NEW=A,B, M-W with data) run past the 16 bytes of the name
; buffer, and the KERNAL reads names from RAM under the ROMs
oname:  jsr frmstr
        jsr frefac
        ldx INDEX1
        ldy INDEX1+1
        jmp SETNAM

; ["name"][,device[,secondary]] with the device default in A
fparms: sta FDEV
        lda #0
        sta FSA
        jsr fname
        jsr CHRGOT
        beq @r
        jsr chkcom
        jsr getbyt
        stx FDEV
        jsr CHRGOT
        beq @r
        jsr chkcom
        jsr getbyt
        stx FSA
@r:     rts

; "name"[,Ddrive][,Uunit]
dparms: lda #8
        sta FDEV
        lda #0
        sta FSA
        jsr fname
@l:     jsr CHRGOT
        beq @r
        jsr chkcom
        cmp #'D'
        beq @d
        cmp #'U'
        jne snerr
        jsr CHRGET
        jsr getbyt
        stx FDEV
        jmp @l
@d:     jsr CHRGET
        jsr getbyt
        jmp @l
@r:     rts

msgmode:
        lda #$80
        ldx CURLIN+1
        inx
        beq :+
        lda #0
:       jmp SETMSG

; ------------------------------------------------------------ LOAD VERIFY
st_verify:
        lda #1
        .byte $2C
st_load:
        lda #0
        sta VERCK
        lda #8                  ; no tape to play here: the drive
        jsr fparms
doload: jsr msgmode
        lda #0
        ldx FDEV
        ldy FSA
        jsr SETLFS
        lda VERCK
        ldx TXTTAB
        ldy TXTTAB+1
        jsr LOADSP
        bcc :+
        jmp dioerr
:       stx T1
        sty T2
        lda #0
        sta dsnum
        lda VERCK
        beq @loaded
        jsr READST
        and #$10
        beq @ok
        ldx #ER_VERIFY
        jmp error
@ok:    ldx CURLIN+1
        inx
        bne @r
        lda #<t_ok
        ldy #>t_ok
        jmp strout
@r:     rts
@loaded:
        ldx CURLIN+1
        inx
        bne @prog
        lda T1
        sta VARTAB
        lda T2
        sta VARTAB+1
        jsr linkprg
        jsr clearvars
        jsr stkreset
        jsr restore_start
        lda #0
        sta OLDTXT+1
        jmp ready
@prog:  ; chained load: start again from the top with the variables where
        ; they are (a longer program runs into them, as on the original)
        jsr linkprg
        lda #TEMPST
        sta TEMPPT
        jsr restore_start
        jsr stkreset
        sec
        lda TXTTAB
        sbc #1
        sta TXTPTR
        lda TXTTAB+1
        sbc #0
        sta TXTPTR+1
        rts

t_ok:   .byte 13,"OK",13,0

st_dload:
        lda #0
        sta VERCK
        jsr dparms
        jmp doload

; ------------------------------------------------------------ SAVE
st_save:
        lda #8                  ; no tape to play here: the drive
        jsr fparms
dosave: jsr msgmode
        lda #0
        ldx FDEV
        ldy FSA
        jsr SETLFS
        lda #TXTTAB
        ldx VARTAB
        ldy VARTAB+1
        jsr SAVESP
        bcc :+
        jmp dioerr
:       lda #0
        sta dsnum
        rts

st_dsave:
        jsr dparms
        jmp dosave

; ------------------------------------------------------------ OPEN CLOSE
st_open:
        jsr getbyt
        stx FLF
        lda #1
        sta FDEV
        lda #$FF
        sta FSA
        lda #0
        sta FLEN
        jsr CHRGOT
        beq @go
        jsr chkcom
        jsr getbyt
        stx FDEV
        jsr CHRGOT
        beq @go
        jsr chkcom
        jsr getbyt
        stx FSA
        jsr CHRGOT
        beq @go
        jsr chkcom
        jsr oname
        jmp @go2
@go:    lda #0
        jsr SETNAM
@go2:   lda FLF
        ldx FDEV
        ldy FSA
        jsr SETLFS
        jsr open0
        bcc :+
        jmp dioerr
:       rts

; OPEN with ST cleared first: the end-of-file bit of an earlier file must
; not stop the first read of this one
open0:  lda #0
        sta STATUS
        jmp OPEN

st_close:
        jsr getbyt
        txa
        clc
        jmp CLOSE

; ------------------------------------------------------------ DIRECTORY
DIRLF   = 127

st_dir: lda #8
        sta FDEV
        ; options and an optional pattern, in any order
        lda #1
        sta FLEN
        lda #'$'
        sta FNBUFR
@opt:   jsr CHRGOT
        beq @go
        cmp #','
        bne :+
        jsr CHRGET
:       cmp #'"'
        beq @pat
        cmp #'D'
        beq @d
        cmp #'U'
        bne @sn
        jsr CHRGET
        jsr getbyt
        stx FDEV
        jmp @opt
@d:     jsr CHRGET
        jsr getbyt
        jmp @opt
@sn:    jmp snerr
@pat:   jsr frmstr
        jsr frefac
        cmp #14
        bcc :+
        lda #13
:       tax
        lda #'0'
        sta FNBUFR+1
        lda #':'
        sta FNBUFR+2
        ldy #0
@pc:    txa
        beq @pe
        jsr INDIN1
        sta FNBUFR+3,y
        iny
        dex
        jmp @pc
@pe:    tya
        clc
        adc #3
        sta FLEN
        jmp @opt
@go:    lda FLEN
        ldx #<FNBUFR
        ldy #>FNBUFR
        jsr SETNAM
        lda #DIRLF
        ldx FDEV
        ldy #0
        jsr SETLFS
        jsr open0
        bcc :+
        jmp dioerr
:       ldx #DIRLF
        jsr CHKIN
        bcs @close
        jsr BASIN               ; load address
        jsr BASIN
        ; the output stays on the screen while the drive is the input
@line:  jsr BASIN               ; link
        sta T1
        jsr BASIN
        ora T1
        sta T1
        jsr READST
        and #$FF
        bne @close
        lda T1
        beq @close
        jsr BASIN               ; blocks
        sta T1
        jsr BASIN
        sta T2
        lda T2
        ldx T1
        jsr linprt
        jsr outspc
@txt:   jsr BASIN
        sta T3
        jsr READST
        and #$FF
        bne @last
        lda T3
        beq @eol
        jsr outch
        jmp @txt
@last:  lda T3
        beq @close
        jsr outch
        jmp @close
@eol:   jsr crdo
        jsr STOPK
        beq @close
        jmp @line
@close: jsr CLRCHN
        lda #DIRLF
        clc
        jsr CLOSE
        lda #0
        sta CHANNL
        rts
