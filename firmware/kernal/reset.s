; Cold start and the initialisation entries IOINIT, RAMTAS and the TED
; video set-up that CINT also uses.
;
; The reset vector reaches cold_start through the $FFF6 slot with the ROM
; on. The cold start has no memory test (the autostart types RUN ten
; frames after a reset, so the KERNAL must be reading its keyboard queue
; well before that): it sets up the TED as a PAL Plus/4 comes up (40 x 25
; text, attributes $0800, screen $0C00, characters from ROM $D000,
; background $71, border $6E, black text), clears the system RAM, fills in
; the RAM vectors, the function keys, the colour-key table, the RAM
; routines of pages 4 and 7 and the RAM-banked IRQ path, registers ROM
; modules, turns the raster IRQ on and starts BASIC if the low ROM holds
; a module header (a JMP at $8000), else the KERNAL's own prompt.

        .include "kernal.inc"
        .macpack longbranch

        .segment "CODE"

cold_start:
        sei
        cld
        ldx     #$FF
        txs
        sta     BANKSEL         ; system banks: BASIC low, KERNAL high
        jsr     ioinit
        jsr     ramtas
        jsr     restor
        jsr     install_ram
        jsr     cint
        jsr     find_modules
        lda     #0
        sta     CURBNK
        sta     BANKSEL
        jsr     mon_at_reset    ; RUN/STOP held: the monitor instead
        cli
        lda     $8000
        cmp     #$4C
        bne     @own
        jmp     $8000
@own:   jmp     prompt_start
        .global prompt_start, mon_at_reset

; Warm start: BASIC's, or the KERNAL prompt.
warm_start:
        ldx     #$FF
        txs
        lda     $8000
        cmp     #$4C
        bne     @own
        jmp     $8003
@own:   jmp     prompt_loop

; IOINIT ($FF84): processor port, keyboard latch, TED timers, sound and
; interrupts, and the video registers.
ioinit: lda     #$0F            ; serial and cassette lines are outputs
        sta     PDIR
        lda     #$08            ; cassette motor off, serial lines released
        sta     PORT
        lda     #$FF
        sta     KEYLATCH
        sta     TEDKBD
        lda     #0
        sta     TED+$00         ; the low-byte writes stop the timers
        sta     TED+$02
        sta     TED+$04
        sta     TED+$11         ; sound off, volume 0
        lda     #$02            ; the raster IRQ only, compare bit 8 = 0
        sta     TEDIMR
        lda     #$CC            ; just below the text area
        sta     TEDRAS
        lda     #$FF
        sta     TEDIRQ
ted_video:
        lda     #$1B            ; screen on, 25 rows, text, y-scroll 3
        sta     TED+$06
        lda     #$08            ; 40 columns, 128 characters + reverse, PAL
        sta     TED+$07
        lda     #$04            ; characters from ROM
        sta     TED+$12
        lda     #$D0            ; character base $D000
        sta     TEDCHR
        lda     #$08            ; attributes $0800, screen codes $0C00
        sta     TED+$14
        lda     #$71
        sta     TED+$15
        lda     #$6E
        sta     TED+$19
        rts

; RAMTAS ($FF87): clears the zero page and pages 2-7 (not the stack),
; sets the memory bounds, the keyboard defaults, the function keys and
; the colour keys.
ramtas: lda     #0
        ldx     #2
@zp:    sta     $00,x
        inx
        bne     @zp
@pages: sta     $0200,x
        sta     $0300,x
        sta     $0400,x
        sta     $0500,x
        sta     $0600,x
        sta     $0700,x
        inx
        bne     @pages
        ldx     #$22
@p1:    sta     $0100,x
        dex
        bpl     @p1
        lda     #<$1000
        sta     MEMSTR
        lda     #>$1000
        sta     MEMSTR+1
        lda     #<$FD00
        sta     MSIZ
        lda     #>$FD00
        sta     MSIZ+1
        lda     #>SCREEN
        sta     HIBASE
        lda     #10
        sta     XMAX
        lda     #$80
        sta     RPTFLG
        lda     #$40
        sta     SFDX
        lda     #$FF
        sta     STKEY
        ldx     #57
@fk:    lda     fkey_defaults,x
        sta     KEYLEN,x
        dex
        bpl     @fk
        ldx     #15
@ck:    lda     colkey_defaults,x
        sta     COLKEY,x
        dex
        bpl     @ck
        rts

; The RAM routines: page 4 (CHRGET and the banked fetches), the fetch at
; $07D9, the USR jump, and the RAM-banked IRQ path with its RAM vector.
install_ram:
        ldx     #RAM4_LEN-1
@p4:    lda     ram4_image,x
        sta     CHRGET,x
        dex
        bpl     @p4
        ldx     #KLUDES_LEN-1
@p7:    lda     kludes_image,x
        sta     KLUDES,x
        dex
        bpl     @p7
        lda     #$4C
        sta     USRPOK
        lda     #<nop_rts
        sta     USRPOK+1
        lda     #>nop_rts
        sta     USRPOK+2
        ldx     #<(ram_irq_len-1)
@irq:   lda     ram_irq_image,x ; reads ROM, writes the RAM under it
        sta     ram_irq_image,x
        dex
        bpl     @irq
        lda     #<ram_irq_image
        sta     $FFFE
        lda     #>ram_irq_image
        sta     $FFFF
        rts

; --- page 4 --------------------------------------------------------------
; Run from RAM: each one selects RAM ($FF3F) for one read and the ROM
; ($FF3E) again. CHRGET/CHRGOT leave Y = 0.
ram4_image:
        .org    CHRGET
chrget: inc     TXTPTR
        bne     chrgot
        inc     TXTPTR+1
        .assert * = $0479, error, "CHRGOT moved"
chrgot: sta     RAMON
        ldy     #0
        lda     (TXTPTR),y
        nop
        .assert * = $0481, error, "CHRGOT patch point moved"
        sta     ROMON
        .assert * = $0484, error, "QNUM moved"
qnum:   cmp     #':'            ; C clear for a digit, Z set for ':' or 0
        bcs     @done
        cmp     #' '
        beq     chrget
        sec
        sbc     #'0'
        sec
        sbc     #$100-'0'
@done:  rts
        .res    $0494 - *, $EA
        .assert * = $0494, error, "FETCH moved"
; A = zero-page address of a pointer, Y = index.
fetch:  sta     fetch_op+1
        nop
        sta     RAMON           ; its low byte at $0499: POKE 1177,62 reads ROM
fetch_op:
        lda     ($00),y
        sta     ROMON
        rts
        .res    $04A2 - *, $EA
        .byte   0, 0, 0         ; ZERO
.macro  indirect zp
        sta     RAMON
        lda     (zp),y
        sta     ROMON
        rts
        nop
        nop
.endmacro
        .assert * = $04A5, error, "INDTXT moved"
        indirect TXTPTR         ; INDTXT $04A5
        indirect $22            ; INDIN1 $04B0
        indirect $24            ; INDIN2 $04BB
        indirect $6F            ; INDST1 $04C6
        indirect $5F            ; INDLOW $04D1
        indirect $64            ; INDFMO $04DC
        .assert * = $04E7, error, "PUDEF moved"
        .byte   " ,.$"          ; PRINT USING fill, comma, point, money
        .reloc
RAM4_LEN = $04EB - $0473

; --- $07D9 --------------------------------------------------------------
; A RAM byte at (zp),Y with the zero-page address at $07DF; the KERNAL
; itself reads file names and saved memory through it.
kludes_image:
        .org    KLUDES
        php
        sei
        sta     RAMON
        .assert * = $07DE, error, "KLUDES operand moved"
        lda     ($00),y
        sta     ROMON
        plp
        rts
        .reloc
KLUDES_LEN = 12
