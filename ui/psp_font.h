// The toolkit's two bitmap fonts and the current one.
//
// Glyph c of a table starts at byte c x height; one byte per pixel row, top
// row first, bit (width - 1) the leftmost pixel. The tables are generated
// by the build from Debian's font files (tools/gen_fonts.py): the 6 x 10
// ISO 8859-1 font of the X core fonts and an 8 x 8 console font read
// through its Unicode table in code page 437 order.
#pragma once

constexpr int PSP_FONT_8X8_BYTES = 256 * 8;
constexpr int PSP_FONT_6X10_BYTES = 256 * 10;

extern const unsigned char psp_font_8x8[PSP_FONT_8X8_BYTES];
extern const unsigned char psp_font_6x10[PSP_FONT_6X10_BYTES];

// The font in use: the 8 x 8 one until psp_sdl_init selects the 6 x 10.
extern const unsigned char *psp_font;
extern int psp_font_width;
extern int psp_font_height;
