; A fast loader of our own, both sides, as a loader for the Plus/4 does it.
; The installer checks that uploaded code runs (M-R $0300, M-W of a routine
; that stores the inverted byte, M-E, M-R again), then sends the drive code
; in M-Ws of 35 or 32 bytes and starts it with M-E. From then on the drive
; code (fl_drive.inc) owns the drive and the bus until the computer lets
; every line go. Two drive codes: one that reads the disk itself (steps
; the head through VIA2 PB0-1, waits for BYTE READY with BVC, decodes GCR
; with the ROM's tables at $F8A0/$F8C0) and one that only queues jobs for
; the DOS ($80 read with retries, $C0 bump after $02).
;
; The computer clocks every transfer, so the TED's stalls on character
; rows only slow it down; it forces single clock while it loads, so that
; its counted waits are the same on every line. Entries (SYS):
;   8192  install the drive code VARIANT selects (0 own reader, 1 jobs)
;   8195  load the file NAME (NAMELEN) with PROTO (1: 2 bits per ATN edge,
;         2: 1 bit per CLK edge) to the address its first two bytes give
;   8198  let every line go: the drive code gives the drive back
;   8201  ask the drive code to reset the drive (JMP ($FFFC))
;   8204  read the command channel's status line into STTXT
; and at $200F the address of the 2-bit block receiver's first wait.
; Each sets RESULT when done: 1 fine, 2 the file failed (not found or not
; read), 3 the upload check failed.

LISTEN  = $FFB1
SECOND  = $FF93
CIOUT   = $FFA8
UNLSN   = $FFAE
TALK    = $FFB4
TKSA    = $FF96
ACPTR   = $FFA5
UNTLK   = $FFAB
ST      = $90

DDR     = $00
PORT    = $01
P_FREE  = $08           ; every line let go (cassette motor off)
P_PARK  = $0B           ; CLK and DATA pulled; ATN by DDR_PARK
P_WAKE  = $09           ; DATA pulled
DDR_STD = $0F           ; the KERNAL's
DDR_RUN = $1F           ; cassette read an output at 0: bit 4 reads 0
DDR_PARK = $1B          ; ATN an input, which pulls it
P_ATN   = $0C
P_CLK   = $0A

PERM    = $3400         ; 2-bit transfer: the bits as sent -> the byte
BLKBUF  = $3500
VARS    = $3F00
VARIANT = VARS + $00
RESULT  = VARS + $01
ENDADR  = VARS + $02    ; 2: one past the last byte loaded
START   = VARS + $04    ; 2: the load address
PROTO   = VARS + $06
STLEN   = VARS + $07
CNT     = VARS + $08
HDR     = VARS + $09
IDX     = VARS + $0A
T       = VARS + $0B
CLKST   = VARS + $0C
SAVE13  = VARS + $0D
PAIRS   = VARS + $0E
NAMELEN = VARS + $0F
NAME    = VARS + $10    ; 16
STTXT   = VARS + $20    ; 48
MRV     = VARS + $50    ; 4: $0300/$0301 before and after the check
SRC     = VARS + $54    ; 2
DST     = VARS + $56    ; 2
LEFT    = VARS + $58    ; 2
PIECE   = VARS + $5A
TV      = VARS + $5B
TB      = VARS + $5C
REGION  = VARS + $5D

        .org    $2000
        jmp     install
        jmp     load
        jmp     release
        jmp     reset_drive
        jmp     status
        .word   rx2blk + 11     ; $200F: the 2-bit receiver's first wait (tests)

; -- the installer ------------------------------------------------------------

install:
        jsr     mkperm
        lda     #0
        jsr     mr0300
        lda     #$A9            ; M-W $0500: LDA #inverted, STA $0300, RTS
        sta     BLKBUF
        lda     MRV
        eor     #$FF
        sta     BLKBUF + 1
        lda     #$8D
        sta     BLKBUF + 2
        lda     #$00
        sta     BLKBUF + 3
        lda     #$03
        sta     BLKBUF + 4
        lda     #$60
        sta     BLKBUF + 5
        lda     #<BLKBUF
        sta     SRC
        lda     #>BLKBUF
        sta     SRC + 1
        lda     #$00
        sta     DST
        lda     #$05
        sta     DST + 1
        lda     #6
        jsr     mw
        lda     #$00
        ldx     #$05
        jsr     me
        lda     #2
        jsr     mr0300
        lda     MRV
        eor     #$FF
        cmp     MRV + 2
        bne     @fail
        lda     MRV + 1
        cmp     MRV + 3
        beq     @ok
@fail:  jmp     @bad
@ok:
        ldx     VARIANT         ; the drive code in pieces, region by region
        lda     img_first,x
        sta     REGION
@reg:   ldx     REGION
        lda     reg_src,x
        sta     SRC
        lda     reg_src + 3,x
        sta     SRC + 1
        lda     reg_dst,x
        sta     DST
        lda     reg_dst + 3,x
        sta     DST + 1
        lda     reg_len,x
        sta     LEFT
        lda     reg_len + 3,x
        sta     LEFT + 1
        lda     reg_piece,x
        sta     PIECE
@up:    lda     LEFT + 1
        bne     @full
        lda     LEFT
        beq     @sent
        cmp     PIECE
        bcc     @n
@full:  lda     PIECE
@n:     pha
        jsr     mw
        pla
        pha
        clc
        adc     SRC
        sta     SRC
        bcc     :+
        inc     SRC + 1
:       pla
        pha
        clc
        adc     DST
        sta     DST
        bcc     :+
        inc     DST + 1
:       pla
        eor     #$FF
        sec
        adc     LEFT
        sta     LEFT
        bcs     @up
        dec     LEFT + 1
        jmp     @up
@sent:  ldx     REGION
        inc     REGION
        lda     reg_last,x
        beq     @reg
        ldy     VARIANT
        ldx     img_entry + 2,y
        lda     img_entry,y
        jsr     me              ; A = low, X = high
        jsr     park
        lda     #1
        .byte   $2C
@bad:   lda     #3
        sta     RESULT
        rts

; The regions of each drive code: the own reader's decoder lives low in
; the stack page, its main part over buffers 1-4; the job queue's in
; buffers 0-3.
img_first: .byte 0, 2
reg_src:   .byte <gcr_host, <gcr_host2, <job_host, >gcr_host, >gcr_host2, >job_host
reg_dst:   .byte <gcr_org, <gcr_org2, <job_org, >gcr_org, >gcr_org2, >job_org
reg_len:   .byte <GCR_LEN, <GCR_LEN2, <JOB_LEN, >GCR_LEN, >GCR_LEN2, >JOB_LEN
reg_piece: .byte 35, 35, 32
reg_last:  .byte 0, 1, 1
img_entry: .byte <gcr_start, <job_start, >gcr_start, >job_start

; M-R $0300, 2 bytes, to MRV + A.
mr0300: pha
        jsr     cmd15
        lda     #'R'
        jsr     mcmd
        lda     #$00
        jsr     CIOUT
        lda     #$03
        jsr     CIOUT
        lda     #2
        jsr     CIOUT
        jsr     UNLSN
        lda     #8
        jsr     TALK
        lda     #$6F
        jsr     TKSA
        pla
        tax
        jsr     ACPTR
        sta     MRV,x
        jsr     ACPTR
        sta     MRV + 1,x
        jmp     UNTLK

; M-W DST, A bytes from SRC.
mw:     sta     T
        jsr     cmd15
        lda     #'W'
        jsr     mcmd
        lda     DST
        jsr     CIOUT
        lda     DST + 1
        jsr     CIOUT
        lda     T
        jsr     CIOUT
        lda     SRC
        sta     @src + 1
        lda     SRC + 1
        sta     @src + 2
        ldx     #0
@src:   lda     $FFFF,x
        jsr     CIOUT
        inx
        cpx     T
        bne     @src
        jmp     UNLSN

; M-E A (low), X (high).
me:     pha
        txa
        pha
        jsr     cmd15
        lda     #'E'
        jsr     mcmd
        pla
        tax
        pla
        jsr     CIOUT
        txa
        jsr     CIOUT
        jmp     UNLSN

cmd15:  lda     #8
        jsr     LISTEN
        lda     #$6F
        jmp     SECOND

mcmd:   pha
        lda     #'M'
        jsr     CIOUT
        lda     #'-'
        jsr     CIOUT
        pla
        jmp     CIOUT

; The table that sorts the 2-bit transfer's bits back: the four reads put
; DATA/CLK as bits 7/6, 5/4, 3/2, 1/0, a line low for a 1, carrying the
; byte's bits 1/3, 0/2, 5/7, 4/6.
mkperm: ldx     #0
@v:     stx     TV
        lda     #0
        sta     TB
        ldy     #7
@b:     lda     TV
        and     vbits,y
        bne     @n
        lda     TB
        ora     bbits,y
        sta     TB
@n:     dey
        bpl     @b
        lda     TB
        sta     PERM,x
        inx
        bne     @v
        rts
vbits:  .byte   $80, $40, $20, $10, $08, $04, $02, $01
bbits:  .byte   $02, $08, $01, $04, $20, $80, $10, $40

; -- loading ------------------------------------------------------------------

load:   sei
        lda     $FF13
        sta     SAVE13
        ora     #$02            ; single clock
        sta     $FF13
        lda     #2
        sta     HDR
        jsr     wake
        lda     PROTO
        jsr     txb
        lda     NAMELEN
        jsr     txb
        ldx     #0
@nm:    cpx     NAMELEN
        beq     @sent
        lda     NAME,x
        stx     IDX
        jsr     txb
        ldx     IDX
        inx
        bne     @nm
@sent:  jsr     w200
        lda     #P_FREE         ; the drive holds DATA while it works
        sta     PORT
@blk:   bit     PORT            ; DATA let go: a block is ready
        bpl     @blk
        jsr     rxbyte
        sta     CNT
        beq     @fin
        cmp     #$FF
        beq     @fin
        lda     CNT
        sta     LEFT
        lda     PROTO
        cmp     #1
        bne     :+
        jsr     rx2blk
        jmp     @got
:       jsr     rx1blk
@got:
        ldx     #P_ATN          ; the closing edge: more follows
        lda     PROTO
        cmp     #1
        beq     :+
        ldx     #P_CLK
:       stx     PORT
        jsr     w40
        lda     #P_FREE
        sta     PORT
        jsr     store
        jmp     @blk
@fin:   jsr     park            ; the closing edge of the last
        ldx     #1
        lda     CNT
        beq     :+
        inx
:       stx     RESULT
        lda     SAVE13
        sta     $FF13
        cli
        rts

rxbyte: lda     PROTO
        cmp     #1
        beq     rx2
        jmp     rx1

; Two bits per ATN edge. The drive answers an edge within 13 us (a read
; 11 cycles after the edge gets the old pair; 13 is enough); each read
; here comes 15-21 cycles (17-24 us) after its edge, the edges 18, 18 and
; 20 single-clock cycles apart (the drive prepares the next pair in 6, 14
; and 10 cycles after answering) and more between bytes.
rx2:    ldx     #P_ATN
        ldy     #P_FREE
        stx     PORT            ; edge 1
        jsr     w12
        lda     PORT            ; +15
        sty     PORT            ; edge 2, +18
        and     #$C0
        sta     T
        nop
        nop
        nop
        lda     PORT            ; +15
        stx     PORT            ; edge 3, +18
        and     #$C0
        lsr
        lsr
        ora     T
        sta     T
        lda     PORT            ; +17
        sty     PORT            ; edge 4, +20
        and     #$C0
        lsr
        lsr
        lsr
        lsr
        ora     T
        sta     T
        lda     PORT            ; +21
        and     #$C0
        asl
        rol
        rol
        ora     T
        tax
        lda     PERM,x
w12:    rts

; CNT bytes (LEFT counts them) to BLKBUF, as rx2 but without the call:
; 63 cycles from the fourth edge to the next byte's first (the drive
; needs about 30 us there to fetch the next byte).
rx2blk: lda     #<BLKBUF
        sta     @st + 1
        ldx     #P_ATN
        ldy     #P_FREE
@b:     stx     PORT
        jsr     w12
        lda     PORT
        sty     PORT
        and     #$C0
        sta     T
        nop
        nop
        nop
        lda     PORT
        stx     PORT
        and     #$C0
        lsr
        lsr
        ora     T
        sta     T
        lda     PORT
        sty     PORT
        and     #$C0
        lsr
        lsr
        lsr
        lsr
        ora     T
        sta     T
        lda     PORT
        and     #$C0
        asl
        rol
        rol
        ora     T
        tax
        lda     PERM,x
        ldx     #P_ATN
@st:    sta     BLKBUF
        inc     @st + 1
        dec     LEFT
        bne     @b
        rts

; The same one bit per CLK edge: 62 cycles from the eighth edge to the
; next byte's first (the drive fetches and shifts its next byte then).
rx1blk: lda     #<BLKBUF
        sta     @st + 1
        ldx     #P_CLK
        ldy     #P_FREE
@b:     lda     #4
        sta     PAIRS
@p:     stx     PORT
        jsr     w12
        lda     PORT
        asl
        ror     T
        sty     PORT
        jsr     w12
        lda     PORT
        asl
        ror     T
        nop
        nop
        nop
        dec     PAIRS
        bne     @p
        lda     T
        eor     #$FF
@st:    sta     BLKBUF
        inc     @st + 1
        nop
        nop
        nop
        dec     LEFT
        bne     @b
        rts

; One bit per CLK edge on DATA (low = 1), first bit first; 26 cycles to
; the released edge, 41 to the pulled one (the drive shifts its byte
; then), each read 15 cycles after its edge.
rx1:    ldx     #P_CLK
        ldy     #P_FREE
        lda     #4
        sta     PAIRS
@p:     stx     PORT
        jsr     w12
        lda     PORT
        asl
        ror     T
        sty     PORT
        jsr     w12
        lda     PORT
        asl
        ror     T
        nop
        nop
        nop
        dec     PAIRS
        bne     @p
        lda     T
        eor     #$FF
        rts

; A request byte: a CLK edge a bit, DATA pulled for a 1, first bit first,
; slow enough for the drive at either clock.
txb:    sta     T
        ldx     #8
@b:     lda     CLKST
        eor     #$02
        sta     CLKST
        lsr     T
        bcc     :+
        ora     #$01
:       ora     #P_FREE
        sta     PORT
        jsr     w40
        dex
        bne     @b
        rts

w40:    ldy     #16
:       dey
        bne     :-
        rts
w200:   ldy     #0
:       dey
        bne     :-
        rts

; The block in BLKBUF to memory: the file's first two bytes are where.
store:  ldx     #0
@l:     cpx     CNT
        beq     @out
        lda     BLKBUF,x
        ldy     HDR
        beq     @st
        cpy     #2
        bne     @h1
        sta     START
        dec     HDR
        bne     @nx
@h1:    sta     START + 1
        dec     HDR
        lda     START
        sta     @st + 1
        lda     START + 1
        sta     @st + 2
        jmp     @nx
@st:    sta     $FFFF
        inc     @st + 1
        bne     @nx
        inc     @st + 2
@nx:    inx
        jmp     @l
@out:   lda     @st + 1
        sta     ENDADR
        lda     @st + 2
        sta     ENDADR + 1
        rts

; Parked as Krill's loader parks: CLK and DATA pulled by the port, ATN
; by making its pin an input (first CLK, which is the 1-bit transfer's
; closing edge, then ATN, the 2-bit one's).
park:   lda     #P_PARK
        sta     PORT
        lda     #DDR_PARK
        sta     DDR
        rts

; From the park: CLK let go (ATN still held by its pin), then ATN by
; making it an output at 0, with DATA held: the drive code takes the
; request.
wake:   lda     #0
        sta     CLKST
        lda     #P_WAKE
        sta     PORT
        lda     #DDR_RUN
        sta     DDR
        jmp     w200

; -- the other entries ----------------------------------------------------------

release:
        lda     #P_FREE
        sta     PORT
        lda     #DDR_STD
        sta     DDR
        lda     #1
        sta     RESULT
        rts

reset_drive:
        sei
        jsr     wake
        lda     #3
        jsr     txb
        jsr     w200
        jsr     release
        cli
        rts

status: lda     #0
        sta     STLEN
        sta     ST
        lda     #8
        jsr     TALK
        lda     #$6F
        jsr     TKSA
@l:     jsr     ACPTR
        ldx     STLEN
        sta     STTXT,x
        inc     STLEN
        lda     ST
        bne     @e
        cpx     #46
        bcc     @l
@e:     jsr     UNTLK
        lda     #1
        sta     RESULT
        rts

        .assert * <= $2800, error, "host code too long"
        .res    $2800 - *, 0

; -- the drive code that reads the disk itself ---------------------------------------

gcr_host = $2800
gcr_org  = $0120
gcr_host2 = $28B8
gcr_org2  = $0404
job_host = $2E00
job_org  = $0300
        .scope  gcr
RAW     = $0300         ; GCR bytes 0-255, decoded in place to 260 bytes
RAW2    = $0280         ; bytes 256-324: the DOS's own scratch for them
BUFBASE = RAW + 1
g0      = $0100         ; 5: a GCR group (low in the stack page, which
o0      = $0105         ; 4: decoded         the DOS never fills so far;
                        ; the decoder above it up to $01D7)
tries   = $0109
hdrs    = $010A
grp     = $010B
t5      = $010C
stmp    = $010D
sdel    = $010E
PAIRS   = $010F
NAMEBUF = $0110         ; 16
DECHI   = $F8A0         ; the ROM's tables: 5-bit code -> nibble << 4
DECLO   = $F8C0         ; -> nibble
        .org    ::gcr_org
; g0-g4 (eight 5-bit codes, first in the top bits) to o0-o3.
dec5:   lda     g0
        lsr
        lsr
        lsr
        tax
        lda     g0
        and     #$07
        asl
        asl
        sta     t5
        lda     g0 + 1
        rol
        rol
        rol
        and     #$03
        ora     t5
        tay
        lda     DECHI,x
        ora     DECLO,y
        sta     o0
        lda     g0 + 1
        lsr
        and     #$1F
        tax
        lda     g0 + 1
        and     #$01
        asl
        asl
        asl
        asl
        sta     t5
        lda     g0 + 2
        lsr
        lsr
        lsr
        lsr
        ora     t5
        tay
        lda     DECHI,x
        ora     DECLO,y
        sta     o0 + 1
        lda     g0 + 2
        and     #$0F
        asl
        sta     t5
        lda     g0 + 3
        asl
        lda     t5
        adc     #0
        tax
        lda     g0 + 3
        lsr
        lsr
        and     #$1F
        tay
        lda     DECHI,x
        ora     DECLO,y
        sta     o0 + 2
        lda     g0 + 3
        and     #$03
        asl
        asl
        asl
        sta     t5
        lda     g0 + 4
        lsr
        lsr
        lsr
        lsr
        lsr
        ora     t5
        tax
        lda     g0 + 4
        and     #$1F
        tay
        lda     DECHI,x
        ora     DECLO,y
        sta     o0 + 3
        rts

; The next header's first group ($08, checksum, sector, track) to
; o0-o3; C set when no sync came.
hdr5:   jsr     sync
        bcs     @out
        ldy     #0
@h:     bvc     @h
        clv
        lda     $1C01
        sta     g0,y
        iny
        cpy     #5
        bne     @h
        jsr     dec5
        clc
@out:   rts

end1:
        .assert end1 < $01D8, error, "decoder too long"
        .res    $B8 - (end1 - ::gcr_org), 0
        .org    ::gcr_org2
        .include "fl_drive.inc"

img_init:
        lda     #$7F            ; the controller is ours: no job timer
        sta     $1C0E
        lda     #$EE            ; BYTE READY to SO, read mode
        sta     $1C0C
        lda     $1C00           ; motor and LED on
        ora     #$0C
        sta     $1C00
        lda     $22             ; where the DOS left the head (0: not known)
        sta     cur
        rts

img_exit:
        lda     cur
        sta     $22
        lda     $1C04           ; the timer's flag, stale
        lda     #$C0
        sta     $1C0E
        rts

; The sector trk/sec to RAW, decoded. C set when it failed.
read_ts:
        lda     #5
        sta     tries
@try:   jsr     seek
        lda     #48             ; headers to look at: over two turns
        sta     hdrs
@hdr:   dec     hdrs
        beq     @retry
        jsr     hdr5
        bcs     @retry
        lda     o0
        cmp     #$08
        bne     @hdr
        lda     o0 + 3
        cmp     trk
        bne     @wrong
        lda     o0 + 2
        cmp     tsec
        bne     @hdr
        jsr     sync            ; the data block: 256 + 69 GCR bytes
        bcs     @retry
        ldy     #0
@d1:    bvc     @d1
        clv
        lda     $1C01
        sta     RAW,y
        iny
        bne     @d1
@d2:    bvc     @d2
        clv
        lda     $1C01
        sta     RAW2,y
        iny
        cpy     #69
        bne     @d2
        jsr     dec_blk
        bcs     @retry
        rts
@wrong: sta     cur             ; the header says where the head is
@retry: dec     tries
        bne     @try
        sec
        rts

; A sync within about 30 ms, then its end is near: the next BYTE READY
; is the block's first byte. C set when none came.
sync:   ldx     #0
        ldy     #12
@l:     bit     $1C00
        bpl     @f
        dex
        bne     @l
        dey
        bne     @l
        sec
        rts
@f:     lda     $1C01
        clv
        clc
        rts

; The head to trk (to track 1 against the stop first when not known),
; then the zone's bit rate.
seek:   lda     cur
        bne     @known
        jsr     where
        bcc     @known
        ldx     #80
:       lda     #3
        jsr     step
        dex
        bne     :-
        lda     #1
        sta     cur
@known: lda     trk
        sec
        sbc     cur
        beq     @zone
        bcc     @outw
        asl
        tax
:       lda     #1
        jsr     step
        dex
        bne     :-
        beq     @there
@outw:  eor     #$FF
        adc     #1
        asl
        tax
:       lda     #3
        jsr     step
        dex
        bne     :-
@there: lda     trk
        sta     cur
@zone:  ldx     #3
        lda     cur
        cmp     #18
        bcc     @set
        dex
        cmp     #25
        bcc     @set
        dex
        cmp     #31
        bcc     @set
        dex
@set:   txa
        asl
        asl
        asl
        asl
        asl
        sta     stmp
        lda     $1C00
        and     #$9F
        ora     stmp
        sta     $1C00
        rts

; The track under the head from the next good header (in whatever zone
; is set: a wrong bit rate gives no $08 mark). C set when none came.
where:  lda     #8
        sta     hdrs
@next:  dec     hdrs
        beq     @none
        jsr     hdr5
        bcs     @none
        lda     o0
        cmp     #$08
        bne     @next
        lda     o0 + 3
        beq     @next
        cmp     #43
        bcs     @next
        sta     cur
        clc
        rts
@none:  sec
        rts

; A half-track: phase + 1 inward, + 3 outward; about 5 ms for the head.
step:   clc
        adc     $1C00
        and     #$03
        sta     stmp
        lda     $1C00
        and     #$FC
        ora     stmp
        sta     $1C00
        lda     #4
        sta     sdel
        ldy     #0
:       dey
        bne     :-
        dec     sdel
        bne     :-
        rts

; RAW's 65 groups decoded in place (a group is read whole before its 4
; bytes go out, and they go no further than it): $07, 256 bytes, their
; checksum. C set when the mark or the checksum is wrong.
dec_blk:
        lda     #<RAW
        sta     @rd + 1
        sta     @wr + 1
        lda     #>RAW
        sta     @rd + 2
        sta     @wr + 2
        lda     #65
        sta     grp
@g:     ldx     #0
@rd:    lda     RAW
        sta     g0,x
        inc     @rd + 1
        bne     :+
        lda     #<RAW2          ; past the page: on at the overflow
        sta     @rd + 1
        lda     #>RAW2
        sta     @rd + 2
:       inx
        cpx     #5
        bne     @rd
        jsr     dec5
        ldx     #3
@cp:    lda     o0,x
@wr:    sta     RAW,x
        dex
        bpl     @cp
        lda     @wr + 1
        clc
        adc     #4
        sta     @wr + 1
        bcc     :+
        inc     @wr + 2
:       dec     grp
        bne     @g
        lda     RAW
        cmp     #$07
        bne     @bad
        lda     #0
        tax
:       eor     RAW + 1,x
        inx
        bne     :-
        cmp     RAW + 257
        bne     @bad
        clc
        rts
@bad:   sec
        rts

        .endscope
gcr_end:
gcr_start = gcr::start
GCR_LEN = gcr::end1 - gcr_org
GCR_LEN2 = gcr_end - gcr_org2
        .assert gcr_end <= $0800, error, "own-reader drive code too long"
        .res    job_host - gcr_host2 - GCR_LEN2, 0

; -- the drive code that only queues jobs -----------------------------------------

        .org    job_org
        .scope  job
BUFBASE = $0700         ; buffer 4, job 4
tries   = $06EE
PAIRS   = $06EF
NAMEBUF = $06F0         ; 16

        .include "fl_drive.inc"

img_init:
img_exit:
        rts

; The sector trk/sec by job $80 on buffer 4, five tries, a bump ($C0)
; after a header not found. C set when it failed.
read_ts:
        lda     trk
        sta     $0E
        lda     tsec
        sta     $0F
        lda     #5
        sta     tries
@try:   lda     #$80
        jsr     job
        cmp     #$02
        bcc     @ok             ; $01, or $00 as some DOSes answer
        bne     @retry
        lda     #$C0
        jsr     job
@retry: dec     tries
        bne     @try
        sec
        rts
@ok:    clc
        rts

; The job A on buffer 4, served by the DOS's interrupt; A = its result.
job:    sta     $04
        cli
:       lda     $04
        bmi     :-
        sei
        rts
        .endscope
job_end:
job_start = job::start
JOB_LEN = job_end - job_org
        .assert job_end <= NAMEBUF_JOB, error, "job drive code too long"
NAMEBUF_JOB = $06EE
