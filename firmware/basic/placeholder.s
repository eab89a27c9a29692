; Placeholder BASIC until the open firmware lands: an empty bank.
        .segment "CODE"
        .byte   $00
