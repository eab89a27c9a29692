; The function ROM's entry points, at fixed places for the KERNAL's far
; calls: $8000 a BASIC statement (its token in K4TOK), $8003 the functions
; RGR (X = 0) and RDOT (X = 1). $8006-$8009 are kept clear so that no
; module signature ("CBM" at $8007) can appear.

        .include "ext.inc"
        .import ext_statement, ext_function

        .segment "EXTHDR"
        jmp ext_statement
        jmp ext_function
        .byte 0, 0, 0, 0
