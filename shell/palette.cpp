// init_palette(): the TED's 121 colours through a YUV-to-RGB conversion.
//
// Every rounding step matters for the exact byte values: pi is taken as
// 3.14159265, the cosine and sine are rounded to single precision before the
// scaling by 45, and every component is limited to 0-255 and truncated. White
// at luminance 0 is therefore 33, not 34: Y lands just below 34.
#include "shell/palette.h"

#include <cmath>
#include <cstring>

#include "machine/tedmem.h"

u8 p4col_calc[256][3];
u16 g_pal[256];

namespace {
// Indexed by two screen bytes as a little-endian halfword: the first pixel's
// 5-6-5 value in the low half, the second's in the high half, so that one
// little-endian word store puts both in place.
u32 loc_pairs[65536];
}  // namespace

namespace {

const short HUE[16] = {0, 0, 103, 283, 53, 241, 347, 167, 123, 148, 195, 83, 265, 323, 355, 213};
const double luma[9] = {2.0, 2.4, 2.55, 2.7, 2.9, 3.3, 3.6, 4.1, 4.8};

u8 limit(double v) {
    if (v < 0) return 0;
    if (v > 255) return 255;
    return u8(v);
}

}  // namespace

void init_palette() {
    memset(p4col_calc, 0, sizeof p4col_calc);
    for (int c = 1; c < 16; c++) {
        double u = 0, v = 0;
        if (c != 1) {
            double a = HUE[c] * 3.14159265 / 180;
            u = 45 * double(float(cos(a)));
            v = 45 * double(float(sin(a)));
        }
        for (int l = 0; l < 8; l++) {
            double yl = (luma[l + 1] - 2.0) * 255.0 / 3.0;
            u8 rgb[3] = {limit(yl + 1.367 * v), limit(yl - 0.336 * u - 0.698 * v), limit(yl + 1.732 * u)};
            memcpy(p4col_calc[16 * l + c], rgb, 3);
            memcpy(p4col_calc[128 + 16 * l + c], rgb, 3);
        }
    }
    for (int e = 0; e < 256; e++) g_pal[e] = rgb565(p4col_calc[e][0], p4col_calc[e][1], p4col_calc[e][2]);
    for (u32 i = 0; i < 65536; i++) loc_pairs[i] = u32(g_pal[i & 0xFF]) | u32(g_pal[i >> 8]) << 16;
}

void palette_show_window(const u8 *screen, u16 *dst) {
    static_assert(WINDOW_W % 32 == 0 && WINDOW_COL0 % 4 == 0 && SCREEN_W % 4 == 0,
                  "rows go in steps of sixteen pixel pairs from an even byte");
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pair table is little-endian");
    // Both sides are read and written as the wider type; the screen buffer
    // and every frame buffer the front end gets are word-aligned.
    typedef u16 __attribute__((may_alias)) two_bytes;
    typedef u32 __attribute__((may_alias)) two_pixels;
    const two_bytes *src = reinterpret_cast<const two_bytes *>(screen + WINDOW_ROW0 * SCREEN_W + WINDOW_COL0);
    two_pixels *out = reinterpret_cast<two_pixels *>(dst);
    const u32 *pairs = loc_pairs;
    for (int row = 0; row < WINDOW_H; row++) {
#pragma GCC unroll 16
        for (int col = 0; col < WINDOW_W / 2; col++) out[col] = pairs[src[col]];
        src += SCREEN_W / 2;
        out += WINDOW_W / 2;
    }
}

void palette_window_rgb(const u8 *screen, u8 *rgb) {
    for (int r = 0; r < WINDOW_H; r++) {
        const u8 *src = screen + (WINDOW_ROW0 + r) * SCREEN_W + WINDOW_COL0;
        for (int c = 0; c < WINDOW_W; c++, rgb += 3) rgb565_to_rgb(g_pal[src[c]], rgb);
    }
}
