// The TED colour palette: 16 colours in 8 luminance levels, computed once
// from a hue angle per colour and a voltage per luminance (init_palette).
//
// p4col_calc holds the 8-bit RGB of every palette index; g_pal the screen's
// 5-6-5 pixel of each. The 5-6-5 conversion lives here, in the core, so that
// the front end's psp_sdl_rgb, its screenshots and kesto4-run's pictures all
// give the same colours.
#pragma once

#include "machine/types.h"

extern u8 p4col_calc[256][3];
extern u16 g_pal[256];

// Fills p4col_calc and g_pal. Idempotent; the tables never change after.
void init_palette();

// The handheld's screen format: 5 bits red, 6 green, 5 blue.
constexpr u16 rgb565(u8 r, u8 g, u8 b) {
    return u16(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Back to 8 bits per component the way screenshots of the screen are made:
// the low bits of each component stay 0.
inline void rgb565_to_rgb(u16 pixel, u8 *rgb) {
    rgb[0] = u8((pixel >> 11) << 3);
    rgb[1] = u8(((pixel >> 5) & 0x3F) << 2);
    rgb[2] = u8((pixel & 0x1F) << 3);
}

// The part of the TED screen buffer the handheld shows.
constexpr int WINDOW_W = 320;
constexpr int WINDOW_H = 240;
constexpr int WINDOW_ROW0 = 36;
constexpr int WINDOW_COL0 = 68;

// The visible window of a screen buffer (456 bytes a row) as 320 x 240
// 5-6-5 pixels, rows WINDOW_W apart: what the handheld shows each frame.
// Two pixels a step through a table of pixel pairs (one halfword load, one
// table load, one word store), since the ARM920T pays an instruction for
// each load and store and the table's few hot lines stay in its cache.
void palette_show_window(const u8 *screen, u16 *dst);

// The visible window of a screen buffer (456 bytes a row) as 320 x 240
// pixels of 3 bytes, through g_pal, exactly as the screen would show them.
void palette_window_rgb(const u8 *screen, u8 *rgb);
