; The character ROM at $D000-$D7FF: 128 upper-case and graphics glyphs,
; then 128 lower- and upper-case glyphs, 8 bytes each in screen-code
; order. The TED fetches them straight from high ROM bank 0; the glyphs
; are our own and live as a drawing in firmware/charset.txt, which the
; build converts into charset.inc.

        .segment "CHARSET"
        .include "charset.inc"
        .assert * = $D800, error, "character set is 2048 bytes"
