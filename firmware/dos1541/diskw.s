; Writing sectors: job $90 (write the job's buffer to its track/sector,
; then verify it) and $A0 (verify only).
;
; The buffer is GCR-encoded in place first (its 325 bytes run on into
; OVERFL), since at 26 us a byte there is no time to encode while the
; head moves. The header is found by comparing its first five GCR bytes
; ($08, checksum, sector, track) with what we expect, byte by byte as they
; pass, so that the count of the bytes after it stays exact: the other
; five header bytes and the 9-byte gap go by, and the write starts where
; the data block's sync was, as the original DOS does it. After the job the
; buffer is decoded back and holds the data again.

        .include "dos.inc"

        .export write_sector, verify_sector, enc4
        .import wait_sync, find_any, decode_block

GCRENC  = $F77F                 ; the encode table loaders read (tables.s)

        .segment "CODE2"

; Job $90. A = the result.
write_sector:
        lda     DCPB            ; PB4 low: the disk is protected
        and     #$10
        bne     :+
        lda     #J_WPROT
        rts
:       jsr     prepare
        bcs     @out
        jsr     find_hdr
        bcc     :+
@out:   rts
:       lda     #$FF            ; the sync, once port A drives the head
        sta     DCPA
        lda     DCPCR           ; CB2 low: write mode
        and     #$1F
        ora     #$C0
        tax
        ldy     #14             ; the header's last five bytes, the gap
@gap:   bvc     @gap
        clv
        dey
        bne     @gap
        lda     #$FF
        sta     DCDDRA
        stx     DCPCR
        ldx     #5              ; five bytes of sync
@sync:  bvc     @sync
        clv
        dex
        bne     @sync
@d1:    lda     (PTR),y         ; each byte goes out at the next BYTE READY
        sta     DCPA
:       bvc     :-
        clv
        iny
        bne     @d1
@d2:    lda     OVERFL,y
        sta     DCPA
:       bvc     :-
        clv
        iny
        cpy     #69
        bne     @d2
        lda     DCPCR           ; back to reading
        ora     #$E0
        sta     DCPCR
        lda     #$00
        sta     DCDDRA
        jmp     check

; Job $A0. A = the result.
verify_sector:
        jsr     prepare
        bcc     check
        rts
check:  jsr     verify_gcr
        pha
        jsr     decode_block    ; the data back in the buffer
        pla
@out:   rts

; The disk's ID from any header of the track (the sector's header holds
; it), the header looked for, the buffer encoded. C set, A = the result,
; when no header came.
prepare:
        jsr     find_any
        cmp     #J_OK
        beq     :+
        sec
        rts
:       lda     #$08
        sta     GIN
        lda     JOBX
        asl
        tax
        lda     JOBTS + 1,x
        sta     GIN + 2
        lda     JOBTS,x
        sta     GIN + 3
        eor     GIN + 2
        eor     HDRID
        eor     HDRID + 1
        sta     GIN + 1
        jsr     enc4
        ldx     #4
:       lda     GOUT,x
        sta     WHDR,x
        dex
        bpl     :-
        jsr     encode_block
        clc
        rts

; Waits for the header of WHDR: returns as its fifth byte has passed (C
; clear), or C set with A = the result.
find_hdr:
        lda     #100            ; syncs to look behind: over two turns
        sta     GCNT
@next:  dec     GCNT
        beq     @nohdr
        jsr     wait_sync
        bcs     @nosync
        ldy     #0
@cmp:   bvc     @cmp
        clv
        lda     DCPA
        cmp     WHDR,y
        bne     @next
        iny
        cpy     #5
        bne     @cmp
        clc
        rts
@nohdr: lda     #J_NOHDR
        sec
        rts
@nosync:
        lda     #J_NOSYN
        sec
        rts

; The sector's data block against the GCR in the buffer and OVERFL. A =
; the result.
verify_gcr:
        jsr     find_hdr
        bcs     @out
        jsr     wait_sync
        bcs     @nodat
        ldy     #0
@v1:    bvc     @v1
        clv
        lda     DCPA
        cmp     (PTR),y
        bne     @bad
        iny
        bne     @v1
@v2:    bvc     @v2
        clv
        lda     DCPA
        cmp     OVERFL,y
        bne     @bad
        iny
        cpy     #69
        bne     @v2
        lda     #J_OK
@out:   rts
@bad:   lda     #J_VERIFY
        rts
@nodat: lda     #J_NODAT
        rts

; The 256 bytes at (PTR) as the 325 GCR bytes of a data block ($07, the
; bytes, their checksum, 0, 0), in place: at (PTR) and on in OVERFL.
; From the last group back: group g reads bytes 4g-1 .. 4g+2 and writes
; 5g .. 5g+4, which never reaches what a lower group still has to read.
encode_block:
        lda     #0
        tay
:       eor     (PTR),y
        iny
        bne     :-
        sta     GIN + 1         ; the checksum: group 64, the first one made
        lda     #64
        sta     GCNT
@grp:   lda     GCNT
        beq     @first
        cmp     #64
        beq     @last
        asl
        asl
        tay
        dey
        ldx     #0
:       lda     (PTR),y
        sta     GIN,x
        iny
        inx
        cpx     #4
        bne     :-
        beq     @enc
@first: lda     #$07
        sta     GIN
        ldy     #0
        ldx     #1
:       lda     (PTR),y
        sta     GIN,x
        iny
        inx
        cpx     #4
        bne     :-
        beq     @enc
@last:  ldy     #$FF
        lda     (PTR),y
        sta     GIN
        lda     #0
        sta     GIN + 2
        sta     GIN + 3
@enc:   jsr     enc4
        lda     #0              ; WTMP = 5g
        sta     WTMP + 1
        lda     GCNT
        asl
        rol     WTMP + 1
        asl
        rol     WTMP + 1
        clc
        adc     GCNT
        sta     WTMP
        bcc     :+
        inc     WTMP + 1
:       ldx     #0
@out:   lda     GOUT,x
        ldy     WTMP + 1
        bne     @ovf
        ldy     WTMP
        sta     (PTR),y
        jmp     @nx
@ovf:   ldy     WTMP
        sta     OVERFL,y
@nx:    inc     WTMP
        bne     :+
        inc     WTMP + 1
:       inx
        cpx     #5
        bne     @out
        dec     GCNT
        bpl     @grp
        rts

; GIN (4 bytes) to GOUT (5 GCR bytes), high nibble first: the eight
; 5-bit codes c0-c7 packed as
;   c0 c0 c0 c0 c0 c1 c1 c1 | c1 c1 c2 c2 c2 c2 c2 c3 | c3 c3 c3 c3 c4 c4 c4 c4
;   c4 c5 c5 c5 c5 c5 c6 c6 | c6 c6 c6 c7 c7 c7 c7 c7
; (about 200 cycles a group; the block takes some 13 ms).
enc4:   lda     GIN             ; c0 c1
        lsr
        lsr
        lsr
        lsr
        tax
        lda     GCRENC,x
        asl
        asl
        asl
        sta     GOUT
        lda     GIN
        and     #$0F
        tax
        lda     GCRENC,x        ; c1: 3 bits to GOUT, 2 to GOUT+1
        tay
        lsr
        lsr
        ora     GOUT
        sta     GOUT
        tya
        ror                     ; the low 2 bits to the top of GOUT+1
        ror
        ror
        and     #$C0
        sta     GOUT + 1
        lda     GIN + 1         ; c2 c3
        lsr
        lsr
        lsr
        lsr
        tax
        lda     GCRENC,x
        asl
        ora     GOUT + 1
        sta     GOUT + 1
        lda     GIN + 1
        and     #$0F
        tax
        lda     GCRENC,x        ; c3: 1 bit to GOUT+1, 4 to GOUT+2
        tay
        lsr
        lsr
        lsr
        lsr
        ora     GOUT + 1
        sta     GOUT + 1
        tya
        asl
        asl
        asl
        asl
        sta     GOUT + 2
        lda     GIN + 2         ; c4 c5
        lsr
        lsr
        lsr
        lsr
        tax
        lda     GCRENC,x        ; c4: 4 bits to GOUT+2, 1 to GOUT+3
        tay
        lsr
        ora     GOUT + 2
        sta     GOUT + 2
        tya
        lsr
        lda     #0
        ror
        sta     GOUT + 3
        lda     GIN + 2
        and     #$0F
        tax
        lda     GCRENC,x
        asl
        asl
        ora     GOUT + 3
        sta     GOUT + 3
        lda     GIN + 3         ; c6 c7
        lsr
        lsr
        lsr
        lsr
        tax
        lda     GCRENC,x        ; c6: 2 bits to GOUT+3, 3 to GOUT+4
        tay
        lsr
        lsr
        lsr
        ora     GOUT + 3
        sta     GOUT + 3
        tya
        asl
        asl
        asl
        asl
        asl
        sta     GOUT + 4
        lda     GIN + 3
        and     #$0F
        tax
        lda     GCRENC,x
        ora     GOUT + 4
        sta     GOUT + 4
        rts
