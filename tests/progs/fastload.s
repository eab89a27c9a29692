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
        .include "fl_gcr.inc"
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
        .include "fl_job.inc"
        .endscope
job_end:
job_start = job::start
JOB_LEN = job_end - job_org
        .assert job_end <= NAMEBUF_JOB, error, "job drive code too long"
NAMEBUF_JOB = $06EE
