; The keyboard: the scan of the 8 x 8 matrix, the PETSCII decode with
; SHIFT, Commodore and CONTROL, key repeat, the keyboard queue at $0527
; (count in $EF), the function keys and their default texts, DEFKEY.
;
; SCNKEY runs from the system IRQ once a frame. A select byte goes to the
; keyboard latch $FD30 with the joystick latch $FF08 held at $FF, so the
; byte read back from $FF08 is the keyboard alone (0 bit = key down). A
; key's matrix code is 8 x data bit + select line; SHIFT is 57, Commodore
; 47, CONTROL 23, RUN/STOP 63. Of the other keys down, the highest code
; counts. A function key does not enter the queue: its text is handed out
; by GETIN/BASIN ($055D characters left, $055E next index) before the
; queue.

        .include "kernal.inc"
        .macpack longbranch

REPEAT_DELAY = 16       ; frames before a held key repeats
REPEAT_RATE  = 4        ; frames between repeats
KEY_S        = 41       ; matrix code of S

        .segment "LOWCODE"

selbits: .byte  $FE, $FD, $FB, $F7, $EF, $DF, $BF, $7F

scnkey: lda     #$FF
        sta     TEDKBD
        lda     #0
        sta     SHFLAG
        lda     #$40
        sta     KEYNEW
        lda     #$00            ; any key at all?
        sta     KEYLATCH
        lda     TEDKBD
        cmp     #$FF
        beq     @scanned
        ldx     #0
@row:   lda     selbits,x
        sta     KEYLATCH
        lda     TEDKBD
        eor     #$FF
        sta     KSTMP
        txa
        tay
@bit:   lsr     KSTMP
        bcc     @nobit
        jsr     note_key
@nobit: tya
        clc
        adc     #8
        tay
        lda     KSTMP
        bne     @bit
        inx
        cpx     #8
        bne     @row
@scanned:
        lda     #$FF
        sta     KEYLATCH
        ; Commodore + SHIFT pressed together switch the character set.
        lda     SHFLAG
        and     #3
        cmp     #3
        bne     @nocase
        lda     LSTSHF
        and     #3
        cmp     #3
        beq     @nocase
        bit     MODE
        bmi     @nocase
        lda     TEDCHR
        eor     #$04
        sta     TEDCHR
@nocase:
        lda     SHFLAG
        sta     LSTSHF
        lda     KEYNEW
        cmp     #$40
        bne     @down
        sta     SFDX
        rts
@down:  cmp     SFDX
        beq     @held
        sta     SFDX
        sta     LSTX
        lda     #REPEAT_DELAY
        sta     DELAY
        lda     #REPEAT_RATE
        sta     KOUNT
        jmp     decode
@held:  bit     STPFLG          ; no repeats of CTRL-S into the pause
        bmi     @norep
        bit     RPTFLG
        bvs     @norep
        lda     DELAY
        beq     @rate
        dec     DELAY
        rts
@rate:  dec     KOUNT
        bne     @norep
        lda     #REPEAT_RATE
        sta     KOUNT
        lda     NDX             ; repeats only into an empty queue
        bne     @norep
        jsr     decode_char
        cmp     #$FF
        beq     @norep
        cmp     #$83            ; function keys and SHIFT-RUN/STOP never repeat
        bcc     @any
        cmp     #$8D
        bcc     @norep
@any:   bit     RPTFLG
        bmi     @queue
        ldx     #rep_keys_end-rep_keys-1
@rk:    cmp     rep_keys,x
        beq     @queue
        dex
        bpl     @rk
@norep: rts
@queue: jmp     put_queue

rep_keys: .byte $20, $14, $94, $11, $91, $1D, $9D
rep_keys_end:

; Y = matrix code of a key that is down. Keeps X and Y.
note_key:
        cpy     #57
        beq     @shift
        cpy     #47
        beq     @cbm
        cpy     #23
        beq     @ctrl
        sty     KEYNEW
        rts
@shift: lda     #1
        bne     @flag
@cbm:   lda     #2
        bne     @flag
@ctrl:  lda     #4
@flag:  ora     SHFLAG
        sta     SHFLAG
        rts

; The PETSCII code of key SFDX under the current shift keys, $FF none.
decode_char:
        lda     SHFLAG
        and     #7
        tax
        lda     table_lo,x
        sta     KEYTAB
        lda     table_hi,x
        sta     KEYTAB+1
        ldy     SFDX
        lda     (KEYTAB),y
        rts

; A new key: a character into the queue, a function key's text, or the
; SHIFT-RUN/STOP boot text. CTRL-S (unless $07F7 forbids it) pauses the
; screen output instead; the next key ends the pause and goes nowhere.
decode: bit     STPFLG
        bpl     @ctrl_s
        lda     #0
        sta     STPFLG
        rts
@ctrl_s:
        lda     SHFLAG
        and     #4
        beq     @char
        lda     SFDX
        cmp     #KEY_S
        bne     @char
        lda     SPAUSE
        bne     @char
        lda     #$80
        sta     STPFLG
        rts
@char:  jsr     decode_char
        cmp     #$FF
        beq     @none
        cmp     #$83
        beq     @boot
        cmp     #$85
        bcc     put_queue
        cmp     #$8D
        bcs     put_queue
        sbc     #$84            ; carry clear: A - $85
        tax
        ldy     fkey_index,x
        lda     KEYLEN,y
        beq     @none
        sta     KYNDX
        lda     #0
        clc
@sum:   dey
        bmi     @start
        adc     KEYLEN,y
        jmp     @sum
@start: sta     KEYIDX
@none:  rts
@boot:  ldx     #0
@b:     lda     boot_text,x
        jsr     put_queue
        inx
        cpx     #boot_text_end-boot_text
        bne     @b
        rts

boot_text:
        .byte   "D", $CC, $22, "*", $0D, "RUN", $0D
boot_text_end:

; $85-$8C (F1 F3 F5 F7 F2 F4 F6 HELP) to the key's slot in $055F.
fkey_index: .byte 0, 2, 4, 6, 1, 3, 5, 7

; A = character into the keyboard queue unless it is full. Keeps X.
put_queue:
        ldy     NDX
        cpy     XMAX
        bcs     @full
        sta     KEYD,y
        inc     NDX
@full:  rts

; Z set when neither function-key text nor a queued key is waiting.
kbd_has:
        lda     NDX
        ora     KYNDX
        rts

; GETIN from the keyboard and cc65's KBDREAD ($D8C1): the next character,
; function-key text first; 0 when nothing is waiting. C clear.
kbd_get:
        php
        sei
        lda     KYNDX
        beq     @queue
        ldx     KEYIDX
        lda     KEYTXT,x
        inc     KEYIDX
        dec     KYNDX
        jmp     @out
@queue: lda     NDX
        beq     @out
        lda     KEYD
        pha
        ldx     #0
@shift: cpx     #9
        bcs     @done
        lda     KEYD+1,x
        sta     KEYD,x
        inx
        jmp     @shift
@done:  dec     NDX
        pla
@out:   plp
        clc
        rts

table_lo:
        .byte   <keys_plain, <keys_shift, <keys_cbm, <keys_shift
        .byte   <keys_ctrl, <keys_ctrl, <keys_ctrl, <keys_ctrl
table_hi:
        .byte   >keys_plain, >keys_shift, >keys_cbm, >keys_shift
        .byte   >keys_ctrl, >keys_ctrl, >keys_ctrl, >keys_ctrl

; Decode tables by matrix code (8 x data bit + select line). $FF: no
; character. $85-$8C: the function keys F1 F3 F5 F7 F2 F4 F6 HELP.
;                 line 0  line 1 line 2 line 3 line 4 line 5 line 6 line 7
keys_plain:
        .byte   $14,    "3",   "5",   "7",   "9",   $11,   $9D,   "1"     ; bit 0
        .byte   $0D,    "W",   "R",   "Y",   "I",   "P",   "*",   $13     ; bit 1
        .byte   $5C,    "A",   "D",   "G",   "J",   "L",   ";",   $FF     ; bit 2
        .byte   $8C,    "4",   "6",   "8",   "0",   $91,   $1D,   "2"     ; bit 3
        .byte   $85,    "Z",   "C",   "B",   "M",   ".",   $1B,   " "     ; bit 4
        .byte   $89,    "S",   "F",   "H",   "K",   ":",   "=",   $FF     ; bit 5
        .byte   $86,    "E",   "T",   "U",   "O",   "-",   "+",   "Q"     ; bit 6
        .byte   "@",    $FF,   "X",   "V",   "N",   ",",   "/",   $03     ; bit 7
; SHIFT and Commodore: shifted keys and the keycaps' graphics.
keys_shift:
        .byte   $94,    "#",   "%",   "'",   ")",   $11,   $9D,   "!"
        .byte   $8D,    $D7,   $D2,   $D9,   $C9,   $D0,   $C0,   $93
        .byte   $A9,    $C1,   $C4,   $C7,   $CA,   $CC,   "]",   $FF
        .byte   $88,    "$",   "&",   "(",   "0",   $91,   $1D,   $22
        .byte   $8A,    $DA,   $C3,   $C2,   $CD,   ">",   $1B,   $A0
        .byte   $87,    $D3,   $C6,   $C8,   $CB,   "[",   "=",   $FF
        .byte   $8B,    $C5,   $D4,   $D5,   $CF,   $DD,   $DB,   $D1
        .byte   $BA,    $FF,   $D8,   $D6,   $CE,   "<",   "?",   $83
keys_cbm:
        .byte   $94,    $96,   $98,   $9A,   $FF,   $11,   $9D,   $81
        .byte   $8D,    $B3,   $B2,   $B7,   $A2,   $AF,   $DF,   $93
        .byte   $A8,    $B0,   $AC,   $A5,   $B5,   $B6,   "]",   $FF
        .byte   $88,    $97,   $99,   $9B,   $FF,   $91,   $1D,   $95
        .byte   $8A,    $AD,   $BC,   $BF,   $A7,   ">",   $1B,   $A0
        .byte   $87,    $AE,   $BB,   $B4,   $A1,   "[",   "=",   $FF
        .byte   $8B,    $B1,   $A3,   $B8,   $B9,   $DC,   $A6,   $AB
        .byte   $A4,    $FF,   $BD,   $BE,   $AA,   "<",   "?",   $83
; CONTROL: letters $01-$1A, the colours on 1-8, RVS on 9 and 0, flash on
; comma and period.
keys_ctrl:
        .byte   $FF,    $1C,   $9C,   $1F,   $12,   $FF,   $FF,   $90     ; CTRL-3 -5 -7 -9 -1
        .byte   $FF,    $17,   $12,   $19,   $09,   $10,   $FF,   $FF
        .byte   $FF,    $01,   $04,   $07,   $0A,   $0C,   $FF,   $FF
        .byte   $FF,    $9F,   $1E,   $9E,   $92,   $FF,   $FF,   $05     ; CTRL-4 -6 -8 -0 -2
        .byte   $FF,    $1A,   $03,   $02,   $0D,   $84,   $FF,   $FF
        .byte   $FF,    $13,   $06,   $08,   $0B,   $FF,   $FF,   $FF
        .byte   $FF,    $05,   $14,   $15,   $0F,   $FF,   $FF,   $11
        .byte   $FF,    $FF,   $18,   $16,   $0E,   $82,   $FF,   $FF

; ---------------------------------------------------------------------
; DEFKEY ($FF49): key number (0-7: F1 F2 F3 F4 F5 F6 F7 HELP) in $76, text
; at ($22), length in A. The texts stay packed in order; C set (and
; nothing changed) when they would not fit the 128 bytes.
DK_START = SEDT1        ; offset of the key's text
DK_OLD   = SEDT3        ; its old length
DK_TOTAL = LINTMP       ; bytes of all texts

defkey: sta     SAVEA
        ldx     KEYNUM
        cpx     #8
        jcs     @fail
        lda     #0
        sta     DK_START
        sta     DK_TOTAL
        ldy     #0
@sum:   lda     KEYLEN,y
        cpy     KEYNUM
        bcs     @after
        clc
        adc     DK_START
        sta     DK_START
        lda     KEYLEN,y
@after: clc
        adc     DK_TOTAL
        sta     DK_TOTAL
        iny
        cpy     #8
        bne     @sum
        lda     KEYLEN,x
        sta     DK_OLD
        lda     DK_TOTAL        ; new total = total - old + new
        sec
        sbc     DK_OLD
        clc
        adc     SAVEA
        bcs     @fail
        cmp     #129
        bcs     @fail
        sta     SAVEY
        ; move the texts behind this key to their new place
        lda     SAVEA
        cmp     DK_OLD
        beq     @copy
        bcc     @down
        ; longer: move up, from the end backwards
        lda     DK_START
        clc
        adc     DK_OLD
        sta     SAVEY           ; first byte behind the old text
        ldx     DK_TOTAL
@up:    cpx     SAVEY
        beq     @copy
        dex
        lda     KEYTXT,x
        pha
        txa
        sec
        sbc     DK_OLD
        clc
        adc     SAVEA
        tay
        pla
        sta     KEYTXT,y
        jmp     @up
@down:  lda     DK_START        ; shorter: move down, from the front
        clc
        adc     DK_OLD
        tax                     ; first byte behind the old text
        lda     DK_START
        clc
        adc     SAVEA
        tay                     ; its new place
@dn:    cpx     DK_TOTAL
        bcs     @copy
        lda     KEYTXT,x
        sta     KEYTXT,y
        inx
        iny
        jmp     @dn
@copy:  ldx     DK_START
        ldy     #0
@c:     cpy     SAVEA
        beq     @len
        lda     (INDEX1),y
        sta     KEYTXT,x
        inx
        iny
        jmp     @c
@len:   ldx     KEYNUM
        lda     SAVEA
        sta     KEYLEN,x
        lda     #0
        sta     KYNDX
        clc
        rts
@fail:  sec
        rts

; ---------------------------------------------------------------------
; The default function-key texts, in the RAM layout of $055F: eight
; lengths, then the texts packed. Programs copy these 58 bytes from
; $F3D2 to restore the keys.
        .segment "F3PAGE"
f3_base:
        .res    $D2 - (* - f3_base), $00
        .assert * = $F3D2, error, "function-key table moved"
fkey_defaults:
        .byte   7, 6, 10, 7, 6, 4, 5, 5
        .byte   "GRAPHIC"
        .byte   "DLOAD", $22
        .byte   "DIRECTORY", $0D
        .byte   "SCNCLR", $0D
        .byte   "DSAVE", $22
        .byte   "RUN", $0D
        .byte   "LIST", $0D
        .byte   "HELP", $0D
FKEY_DEFLEN = * - fkey_defaults
        .assert FKEY_DEFLEN = 58, error, "function-key table is 58 bytes"

        .segment "CODE3"

; The colour keys' attributes (colour + 16 x luminance), copied to $0113.
colkey_defaults:
        .byte   $00, $71, $32, $63, $44, $35, $46, $77
        .byte   $48, $29, $5A, $6B, $5C, $6D, $2E, $5F
