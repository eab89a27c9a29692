; Stand-ins for the writer's routines until it is part of the DOS: every
; write answers 26 WRITE PROTECT ON and the BAM is never changed.
;
; wr_open (A = file type) sets the status and returns C set on an error;
; wr_byte takes A; wr_close ends the file. bam_alloc / bam_free take A =
; track, X = sector (bam_alloc: C set if the block was in use); bam_next
; finds and allocates the next free block after A/X (C set when the disk
; is full); bam_flush writes the BAM if it changed.

        .include "dos.inc"

        .export wr_open, wr_byte, wr_close, bam_alloc, bam_free, bam_next
        .export bam_flush
        .import set_status

        .segment "CODE2"

wr_open:
        lda     #26
        jsr     set_status
        sec
        rts

bam_alloc:
bam_next:
        sec
wr_byte:
wr_close:
bam_free:
bam_flush:
        rts
