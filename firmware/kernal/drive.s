; The drive client: the parallel drive at $FEF0 (data), $FEF1 (status)
; and $FEF2 (handshake), device 8.
;
; Each transfer is a command byte to the data port ($81 bus command, $82
; secondary address, $83 data byte, $84 byte request), a wait until the
; drive pulls the handshake to $00, the payload byte (or the reply read
; from the data port), and a release ($00 written to $FEF2, which lets
; the handshake go back to $FF). The probe $55 must come back on the data
; port or the drive is not there. The status port says 0 ok, 2 file not
; found, 3 "that was the last byte".
;
; The bus commands are the Commodore ones (LISTEN $20, TALK $40, UNLISTEN
; $3F, UNTALK $5F; OPEN $F0+sa, CLOSE $E0+sa as secondary addresses), so
; the jump-table entries LISTEN, SECOND, CIOUT, ... map onto them one to
; one. Secondary addresses 0 and 1 are one file each: a read (0) puts the
; whole file or the "$" listing in its buffer at UNLISTEN and replays it
; from the start at every TALK; a write (secondary address 1) is
; collected from the LISTEN after its name until the next UNLISTEN. So
; an open sequential file stays talking or listening from OPEN to CLOSE,
; and CHKIN/CHKOUT/CLRCHN leave the drive alone. Secondary addresses
; 2-14 are channels the drive keeps apart, with their own type, mode and
; position: OPEN sends the whole name ("NAME,S,W" with its suffixes) after
; $F0+sa, CHKIN is TALK $60+sa and CHKOUT LISTEN $60+sa, undone by CLRCHN,
; CLOSE is $E0+sa; CLALL closes them all with $EF. Channel 15 is the
; drive's command channel: the name of its OPEN is sent as a command, so
; is what PRINT# writes to it (run at CLRCHN), and reading it gives the
; drive's status line.

        .include "kernal.inc"
        .macpack longbranch

        .import ser_atncmd, ser_second, ser_tksa, ser_ciout, ser_acptr
        .import ser_unlsn, ser_untlk

; DSKDEV bits
DRV_READ  = $80         ; a read file is open; its LA in DSKDAT
DRV_WRITE = $40         ; a write file is open; its LA in DSKSA
DRV_CMDIN = $20         ; the input channel is the command channel
DRV_EOF   = $10         ; the read file has given its last byte
DRV_CMDOUT = $08        ; the output channel is the command channel
DRV_CHIN  = $04         ; the input channel is a channel 2-14 (talking)
DRV_CHOUT = $02         ; the output channel is a channel 2-14 (listening)

        .segment "CODE2"

; A = command, X = payload. C set (and ST bit 7) if the drive never
; answers. Keeps Y.
drv_cmd:
        sta     DRVDATA
        sty     SAVEY
        ldy     #0
@wait:  lda     DRVHAND
        beq     @ok
        dey
        bne     @wait
        ldy     SAVEY
        lda     STATUS
        ora     #$80
        sta     STATUS
        sec
        rts
@ok:    stx     DRVDATA
        lda     #$00
        sta     DRVHAND
        ldy     SAVEY
        clc
        rts

; Does the parallel drive answer? C clear if so.
par_probe:
        lda     #$55
        sta     DRVDATA
        lda     DRVDATA
        cmp     #$55
        bne     @no
        clc
        rts
@no:    sec
        rts

; Can device 8 be asked? The parallel drive answers at once; without it
; device 8 is on the serial bus, where LISTEN finds out.
drv_probe:
        clc
        rts

; --- the jump-table entries ----------------------------------------------

; LISTEN / TALK: A = device number. Device 8 is the parallel drive when
; it answers; every other device, and 8 without it, is on the serial bus.
; The entries below follow the choice made here (SERFLG bit 7).
listen: ldx     #$20
        .byte   $2C             ; skips the next LDX
talk:   ldx     #$40
        and     #$1F
        sta     SERBYT
        cmp     #8
        bne     @serial
        jsr     par_probe
        bcs     @serial
        lda     SERFLG
        and     #$7F
        sta     SERFLG
        lda     #$81
        jmp     drv_cmd
@serial:
        lda     SERFLG
        ora     #$80
        sta     SERFLG
        txa
        ora     SERBYT
        jmp     ser_atncmd

; SECOND / TKSA: A = secondary address with $60 (or $E0/$F0) in.
second: bit     SERFLG
        bpl     par_sa
        jmp     ser_second
tksa:   bit     SERFLG
        bpl     par_sa
        jmp     ser_tksa
par_sa: tax
        lda     #$82
        jmp     drv_cmd

; CIOUT: A = a data byte. Keeps A, X and Y.
ciout:  bit     SERFLG
        bpl     :+
        jmp     ser_ciout
:       sta     SAVEA
        stx     SAVEX
        tax
        lda     #$83
        jsr     drv_cmd
        ldx     SAVEX
        lda     SAVEA
        rts

unlsn:  bit     SERFLG
        bpl     :+
        jmp     ser_unlsn
:       ldx     #$3F
        .byte   $2C
untlk:  ldx     #$5F
        bit     SERFLG
        bpl     :+
        jmp     ser_untlk
:       lda     #$81
        jmp     drv_cmd

; ACPTR: A = the next byte; ST bit 6 after the last one. drv_stbyte
; does the same for the command channel's status line.
drv_stbyte:
        lda     #$85
        bne     par_req
acptr:  bit     SERFLG
        bpl     :+
        jmp     ser_acptr
:       lda     #$84
par_req:
        sta     DRVDATA
        ldx     #0
@wait:  lda     DRVHAND
        beq     @ok
        dex
        bne     @wait
        lda     STATUS
        ora     #$02            ; read timeout
        sta     STATUS
        lda     #$0D
        rts
@ok:    lda     DRVSTAT
        cmp     #2
        bcc     @noeoi
        beq     @past           ; 2: past the end of a channel 2-14
        lda     #$40
        .byte   $2C             ; skips the next LDA
@past:  lda     #$42
        ora     STATUS
        sta     STATUS
@noeoi: lda     DRVDATA
        pha
        lda     #$00
        sta     DRVHAND
        pla
        clc
        rts

; --- helpers ---------------------------------------------------------------

; The file name, up to the first comma, as data bytes.
send_name:
        lda     #FNADR
        sta     KLUDES+6
        ldy     #0
@next:  cpy     FNLEN
        bcs     @done
        jsr     KLUDES
        cmp     #','
        beq     @done
        jsr     ciout
        iny
        jmp     @next
@done:  rts

; Does the name carry ",W" (a write) after a comma? C set if so.
name_is_write:
        lda     #FNADR
        sta     KLUDES+6
        ldy     #0
@find:  cpy     FNLEN
        bcs     @no
        jsr     KLUDES
        iny
        cmp     #','
        bne     @find
@opt:   cpy     FNLEN
        bcs     @no
        jsr     KLUDES
        iny
        cmp     #'W'
        beq     @yes
        jmp     @opt
@no:    clc
        rts
@yes:   sec
        rts

; LISTEN, OPEN (secondary $F0 + A), the name, UNLISTEN. C set, A = error.
open_name:
        pha
        lda     #8
        jsr     listen
        pla
        bcs     @absent
        ora     #$F0
        jsr     second
        jsr     send_name
        jsr     unlsn
        bcs     @absent
        clc
        rts
@absent:
        jmp     err_not_present

; LISTEN, CLOSE (secondary $E0 + A), UNLISTEN.
close_sa:
        pha
        lda     #8
        jsr     listen
        pla
        bcs     @out
        ora     #$E0
        jsr     second
        jsr     unlsn
@out:   rts

; --- OPEN / CLOSE / CHKIN / CHKOUT / BASIN / BSOUT for device 8 ------------

drv_open:
        lda     SA
        cmp     #15
        jeq     @cmd
        lda     FNLEN
        bne     @named
        lda     #8              ; missing file name
        sec
        rts
@named: jsr     drv_probe
        bcc     @there
        jmp     err_not_present
@there: lda     SA
        cmp     #1
        beq     @write
        bcc     @legacy
        cmp     #15
        bcc     @chan
@legacy:
        jsr     name_is_write
        bcs     @write
        lda     #0
        jsr     open_name
        bcs     @out
        lda     DRVSTAT
        cmp     #2
        bne     @found
        ; A missing file opens all the same, as on the serial bus: the
        ; drive's status line says 62, and the first read ends at once.
        lda     #0
        jsr     close_sa
        jsr     @opened
        lda     DSKDEV
        ora     #DRV_EOF
        sta     DSKDEV
        rts
@found: lda     #8
        jsr     talk
        lda     #$60
        jsr     tksa
@opened:
        lda     LA
        sta     DSKDAT
        lda     DSKDEV
        and     #<~(DRV_EOF|DRV_CMDIN)
        ora     #DRV_READ
        sta     DSKDEV
        clc
        rts
@write: lda     #1
        jsr     open_name
        bcs     @out
        lda     #8
        jsr     listen
        lda     #$61
        jsr     second
        lda     LA
        sta     DSKSA
        lda     DSKDEV
        ora     #DRV_WRITE
        sta     DSKDEV
        clc
        rts
@chan:  lda     #$F0            ; OPEN $F0 + sa with the whole name
        jsr     chan_listen
        jsr     name_ciout
        jsr     unlsn
        clc
        rts
@cmd:   lda     FNLEN           ; OPEN 15,8,15,"command"
        beq     :+
        jsr     drv_probe
        bcs     @absent
        jsr     dos_listen
        jsr     name_ciout
        jsr     unlsn
:       clc
@out:   rts
@absent:
        jmp     err_not_present

; LISTEN with the command channel as the secondary address
dos_listen:
        lda     #$FF
; LISTEN with A as the secondary address
chan_listen:
        pha
        lda     #8
        jsr     listen
        pla
        ora     SA
        jmp     second

; Is SA a channel 2-14? C set if so.
is_chan:
        lda     SA
        cmp     #15
        bcs     @no
        cmp     #2
        rts
@no:    clc
        rts

; the file name, byte by byte to the drive
name_ciout:
        lda     #FNADR
        sta     KLUDES+6
        ldy     #0
@n:     cpy     FNLEN
        bcs     @done
        jsr     KLUDES
        jsr     ciout
        iny
        bne     @n
@done:  rts

; CLRCHN: a command sent by PRINT# to channel 15 runs now; a channel
; 2-14 stops talking or listening.
drv_clrchn:
        lda     DSKDEV
        and     #DRV_CHIN
        beq     :+
        eor     DSKDEV
        sta     DSKDEV
        jsr     untlk
:       lda     DSKDEV
        and     #DRV_CMDOUT|DRV_CHOUT
        beq     :+
        eor     DSKDEV
        sta     DSKDEV
        jsr     unlsn
:       rts

; LA/SA of the file being closed are set.
drv_close:
        jsr     is_chan
        bcc     :+
        lda     SA
        jmp     close_sa
:       lda     SA
        cmp     #15
        beq     @done
        lda     DSKDEV
        and     #DRV_READ
        beq     @write
        lda     LA
        cmp     DSKDAT
        bne     @write
        jsr     untlk
        lda     #0
        jsr     close_sa
        lda     DSKDEV
        and     #<~(DRV_READ|DRV_EOF)
        sta     DSKDEV
        rts
@write: lda     DSKDEV
        and     #DRV_WRITE
        beq     @done
        lda     LA
        cmp     DSKSA
        bne     @done
        jsr     unlsn
        lda     #1
        jsr     close_sa
        lda     DSKDEV
        and     #<~DRV_WRITE
        sta     DSKDEV
@done:  clc
        rts

drv_close_all:
        lda     DSKDEV
        and     #DRV_READ
        beq     @w
        lda     DSKDAT
        sta     LA
        lda     #0
        sta     SA
        jsr     drv_close
@w:     lda     DSKDEV
        and     #DRV_WRITE
        beq     @done
        lda     DSKSA
        sta     LA
        lda     #1
        sta     SA
        jsr     drv_close
@done:  lda     #15             ; and the channels 2-14
        jsr     close_sa
        lda     #0
        sta     DSKDEV
        rts

drv_chkin:
        lda     DSKDEV
        and     #<~DRV_CMDIN
        sta     DSKDEV
        jsr     is_chan
        bcc     :+
        lda     #8              ; TALK, $60 + sa
        jsr     talk
        bcs     @absent
        lda     #$60
        ora     SA
        jsr     tksa
        lda     #DRV_CHIN
        bne     @set
:       lda     SA
        cmp     #15
        beq     @cmd
        lda     DSKDEV
        and     #DRV_READ
        beq     @not
        lda     LA
        cmp     DSKDAT
        bne     @not
        clc
        rts
@cmd:   lda     #DRV_CMDIN
@set:   ora     DSKDEV
        sta     DSKDEV
        clc
        rts
@not:   lda     #6
        sec
        rts
@absent:
        jmp     err_not_present

drv_chkout:
        lda     DSKDEV
        and     #<~DRV_CMDOUT
        sta     DSKDEV
        jsr     is_chan
        bcc     :+
        jsr     drv_probe
        bcs     @out
        lda     #$60            ; LISTEN $60 + sa
        jsr     chan_listen
        lda     #DRV_CHOUT
        bne     @set
:       lda     SA
        cmp     #15
        beq     @cmd
        lda     DSKDEV
        and     #DRV_WRITE
        beq     @not
        lda     LA
        cmp     DSKSA
        bne     @not
        clc
        rts
@cmd:   jsr     drv_probe
        bcs     @out
        jsr     dos_listen
        lda     #DRV_CMDOUT
@set:   ora     DSKDEV
        sta     DSKDEV
        clc
@out:   rts
@not:   lda     #7
        sec
        rts

; BASIN from device 8.
drv_getbyte:
        lda     DSKDEV
        and     #DRV_CMDIN
        bne     @cmd
        lda     DSKDEV
        and     #DRV_CHIN
        beq     :+
        jmp     acptr
:       lda     DSKDEV
        and     #DRV_EOF
        bne     @past
        jsr     acptr
        pha
        lda     STATUS
        and     #$42
        beq     @ok
        lda     DSKDEV
        ora     #DRV_EOF
        sta     DSKDEV
@ok:    pla
        clc
        rts
@past:  lda     STATUS
        ora     #$42
        sta     STATUS
        lda     #$0D
        clc
        rts
@cmd:   jsr     par_probe
        bcs     @serst
        jsr     drv_stbyte
        clc
        rts
@serst: lda     #8              ; one byte of the status line per TALK
        jsr     talk
        bcs     @past
        lda     #$6F
        jsr     tksa
        jsr     acptr
        pha
        jsr     untlk
        pla
        clc
        rts

; BSOUT to device 8: keeps A, X and Y.
drv_putbyte:
        pha
        lda     DSKDEV
        and     #DRV_CMDOUT
        bne     @skip
        pla
        jmp     ciout
@skip:  pla
        jmp     ciout           ; a command byte: runs at CLRCHN

; --- LOAD and SAVE ------------------------------------------------------

name_out:
        lda     #FNADR
        sta     KLUDES+6
        ldy     #0
@n:     cpy     FNLEN
        bcs     @done
        jsr     KLUDES
        jsr     $FFD2
        iny
        jmp     @n
@done:  rts

; LOAD from the drive: secondary address 0 loads to MEMUSS, else to the
; file's own address. X/Y and EAL = the end + 1.
drv_load:
        lda     FNLEN
        bne     @named
        lda     #8
        sec
        rts
@named: jsr     drv_probe
        bcc     @there
        jmp     err_not_present
@there: bit     MSGFLG
        bpl     @quiet1
        jsr     primm
        .byte   $0D, "SEARCHING FOR ", 0
        jsr     name_out
@quiet1:
        lda     #0
        jsr     open_name
        jcs     @ret
        lda     DRVSTAT
        cmp     #2
        jeq     @notfound
        lda     #8
        jsr     talk
        lda     #$60
        jsr     tksa
        jsr     acptr
        sta     EAL
        jsr     acptr
        sta     EAL+1
        lda     STATUS
        and     #$42
        jne     @short
        lda     SA
        bne     @own
        lda     MEMUSS
        sta     EAL
        lda     MEMUSS+1
        sta     EAL+1
@own:   lda     EAL
        sta     STAL
        lda     EAL+1
        sta     STAL+1
        bit     MSGFLG
        bpl     @bytes
        lda     VERFCK
        bne     @vmsg
        jsr     primm
        .byte   $0D, "LOADING", 0
        jmp     @bytes
@vmsg:  jsr     primm
        .byte   $0D, "VERIFYING", 0
@bytes: lda     #EAL
        sta     KLUDES+6
@next:  jsr     acptr
        ldy     #0
        ldx     VERFCK
        bne     @verify
        sta     (EAL),y         ; RAM, even under the ROM
        jmp     @adv
@verify:
        sta     SAVEA
        jsr     KLUDES
        cmp     SAVEA
        beq     @adv
        lda     STATUS
        ora     #$10
        sta     STATUS
@adv:   inc     EAL
        bne     @eoi
        inc     EAL+1
        beq     @full           ; past $FFFF: a drive that never says "last"
@eoi:   lda     STATUS
        and     #$42
        beq     @next
        jsr     untlk
@full:  jsr     untlk
        lda     #0
        jsr     close_sa
        lda     STATUS
        and     #$BD            ; the end is no error
        sta     STATUS
        ldx     EAL
        ldy     EAL+1
        clc
@ret:   rts
@short: jsr     untlk
@notfound:
        lda     #0
        jsr     close_sa
        lda     #4
        sec
        rts

; SAVE to the drive: STAL .. EAL-1, with STAL as the file's address.
drv_save:
        lda     FNLEN
        bne     @named
        lda     #8
        sec
        rts
@named: jsr     drv_probe
        bcc     @there
        jmp     err_not_present
@there: bit     MSGFLG
        bpl     @quiet
        jsr     primm
        .byte   $0D, "SAVING ", 0
        jsr     name_out
@quiet: lda     #1
        jsr     open_name
        bcs     @ret
        lda     #8
        jsr     listen
        lda     #$61
        jsr     second
        lda     STAL
        sta     MEMUSS
        jsr     ciout
        lda     STAL+1
        sta     MEMUSS+1
        jsr     ciout
        lda     #MEMUSS
        sta     KLUDES+6
        ldy     #0
@next:  lda     MEMUSS
        cmp     EAL
        lda     MEMUSS+1
        sbc     EAL+1
        bcs     @end
        jsr     KLUDES
        jsr     ciout
        inc     MEMUSS
        bne     @next
        inc     MEMUSS+1
        jmp     @next
@end:   jsr     unlsn
        lda     #1
        jsr     close_sa
        clc
@ret:   rts
