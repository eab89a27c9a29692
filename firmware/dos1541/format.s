; Formatting (N with an ID): every track 1-35 written whole, as the drive
; lays a track out when it builds one from an image: per sector a sync,
; the header (the new ID in it), 9 bytes of gap, a sync, a data block of
; 256 zeros and a gap; what the turn leaves over follows the last sector.
; Exactly one turn is written, so nothing of the old track stays. The
; header GCR of the track is made first (ten bytes a sector in the
; writer's buffer); the data block is the same for every sector: the
; group of $07 0 0 0, then 64 groups of four zeros.
;
; A byte goes out at each BYTE READY: a value stored in port A is written
; at every byte boundary until the next store, so a run of one value is a
; store and a count of BYTE READYs. Each change of value is made within a
; few cycles of the last BYTE READY of the run before (26 us a byte in
; zone 3).

        .include "dos.inc"

        .export format_disk
        .import seek, motor_on, enc4, sectors_in

        .segment "CODE2"

FTRK    = BT                    ; the track being formatted
FSECS   = BN                    ; its sectors
FGAP    = BS                    ; its gap after each sector
FREST   = WCNT                  ; the bytes the turn leaves after the last
FSEC    = BK                    ; the sector being written

; The zero group in GCR
Z0 = $52
Z1 = $94
Z2 = $A5
Z3 = $29
Z4 = $4A

; WFT/WFS = the ID as the BAM holds it ($A2, $A3). C clear.
format_disk:
        lda     #$07            ; the first group of every data block
        sta     GIN
        lda     #0
        sta     GIN + 1
        sta     GIN + 2
        sta     GIN + 3
        jsr     enc4
        ldx     #4
:       lda     GOUT,x
        sta     WHDR,x
        dex
        bpl     :-
        lda     #1              ; track 18 last: the BAM and the directory
        sta     FTRK            ; are written on it next, with the head
@track: lda     FTRK            ; still there
        cmp     #18
        beq     :+
        jsr     one_track
:       inc     FTRK
        lda     FTRK
        cmp     #36
        bcc     @track
        lda     #18
        sta     FTRK
        jsr     one_track
        clc
        rts

one_track:
        lda     FTRK            ; the head to the track (job 5: no buffer)
        sta     JOBTS + 2 * 5
        lda     #5
        sta     JOBX
        jsr     motor_on
        jsr     seek
        jsr     headers
        jmp     write_track

; The ten GCR bytes of each sector's header at WBP + 10 s; FSECS, FGAP,
; FREST for the track's zone.
headers:
        jsr     sectors_in
        lda     BN              ; (FSECS is BN)
        ldx     #3              ; the zone: the gap's table entry
        cmp     #21
        beq     @z
        dex
        cmp     #19
        beq     @z
        dex
        cmp     #18
        beq     @z
        dex
@z:     lda     gaps,x
        sta     FGAP
        lda     rests,x
        sta     FREST
        lda     #0
        sta     FSEC
        tay
@sec:   lda     #$08
        sta     GIN
        lda     FSEC
        sta     GIN + 2
        lda     FTRK
        sta     GIN + 3
        eor     GIN + 2
        eor     WFT
        eor     WFS
        sta     GIN + 1
        tya
        pha
        jsr     enc4
        pla
        tay
        ldx     #0
:       lda     GOUT,x
        sta     (WBP),y
        iny
        inx
        cpx     #5
        bne     :-
        lda     WFS             ; then ID2 ID1 $0F $0F
        sta     GIN
        lda     WFT
        sta     GIN + 1
        lda     #$0F
        sta     GIN + 2
        sta     GIN + 3
        tya
        pha
        jsr     enc4
        pla
        tay
        ldx     #0
:       lda     GOUT,x
        sta     (WBP),y
        iny
        inx
        cpx     #5
        bne     :-
        inc     FSEC
        lda     FSEC
        cmp     FSECS
        bne     @sec
        rts

; the gap after each sector and what the turn leaves, zones 0-3 (from the
; track's length at 300 rpm: 6250, 6666, 7142, 7692 bytes)
gaps:   .byte   13, 16, 21, 12
rests:  .byte   11, 6, 17, 6

; One turn of the track in write mode.
write_track:
        lda     #$FF
        sta     DCPA
        sta     DCDDRA
        lda     DCPCR           ; CB2 low: write mode
        and     #$1F
        ora     #$C0
        sta     DCPCR
        clv
        lda     #0
        sta     FSEC
        sta     GCNT            ; the header's place in the buffer
@sec:   lda     #$FF
        sta     DCPA
:       bvc     :-
        clv
        lda     GCNT            ; the header's end, while a sync byte goes
        clc
        adc     #10
        sta     GIN
        ldx     #4
@s1:    bvc     @s1
        clv
        dex
        bne     @s1
        ldy     GCNT
@h:     lda     (WBP),y
        sta     DCPA
:       bvc     :-
        clv
        iny
        cpy     GIN
        bne     @h
        sty     GCNT
        lda     #$55
        sta     DCPA
        ldx     #9
@g1:    bvc     @g1
        clv
        dex
        bne     @g1
        lda     #$FF
        sta     DCPA
        ldx     #5
@s2:    bvc     @s2
        clv
        dex
        bne     @s2
        ldy     #0
@d1:    lda     WHDR,y
        sta     DCPA
:       bvc     :-
        clv
        iny
        cpy     #5
        bne     @d1
        ldx     #64
@d2:    lda     #Z0
        sta     DCPA
:       bvc     :-
        clv
        lda     #Z1
        sta     DCPA
:       bvc     :-
        clv
        lda     #Z2
        sta     DCPA
:       bvc     :-
        clv
        lda     #Z3
        sta     DCPA
:       bvc     :-
        clv
        lda     #Z4
        sta     DCPA
:       bvc     :-
        clv
        dex
        bne     @d2
        lda     #$55
        sta     DCPA
:       bvc     :-
        clv
        inc     FSEC            ; while the gap's first byte goes
        ldx     FGAP
        dex
@g2:    bvc     @g2
        clv
        dex
        bne     @g2
        lda     FSEC
        cmp     FSECS
        beq     :+
        jmp     @sec
:       ldx     FREST           ; the rest of the turn, still $55
@g3:    bvc     @g3
        clv
        dex
        bne     @g3
        lda     DCPCR           ; back to reading
        ora     #$E0
        sta     DCPCR
        lda     #$00
        sta     DCDDRA
        rts
