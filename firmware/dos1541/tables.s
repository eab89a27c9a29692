; The bytes of the drive ROM that loaders read at fixed addresses to tell
; which drive they talk to and to build their GCR tables; see dos1541.cfg
; for where each area lies.

        .segment "SIG"
        ; $C000/$C001: what a 1541 holds there for the probes of loaders;
        ; $C002 is not 'c' (not a 1541-II)
        .byte   $97, $AA, $00

        .segment "SIG4"
        .byte   '4'             ; $E5C6: a 1541-like drive

        .segment "SIGFF"
        .byte   $FF             ; $EAA3

        .segment "GCRENC"
        ; $F77F: nibble -> 5-bit GCR code, right aligned
        .byte   $0A, $0B, $12, $13, $0E, $0F, $16, $17
        .byte   $09, $19, $1A, $1B, $0D, $1D, $1E, $15

        .segment "GCRDEC"
        ; $F8A0: 5-bit code -> nibble << 4; $F8C0: -> nibble. The 16
        ; groups that are not codes give $FF.
        .export gcr_dec_hi, gcr_dec_lo
gcr_dec_hi:
        .byte   $FF, $FF, $FF, $FF, $FF, $FF, $FF, $FF
        .byte   $FF, $80, $00, $10, $FF, $C0, $40, $50
        .byte   $FF, $FF, $20, $30, $FF, $F0, $60, $70
        .byte   $FF, $90, $A0, $B0, $FF, $D0, $E0, $FF
gcr_dec_lo:
        .byte   $FF, $FF, $FF, $FF, $FF, $FF, $FF, $FF
        .byte   $FF, $08, $00, $01, $FF, $0C, $04, $05
        .byte   $FF, $FF, $02, $03, $FF, $0F, $06, $07
        .byte   $FF, $09, $0A, $0B, $FF, $0D, $0E, $FF
