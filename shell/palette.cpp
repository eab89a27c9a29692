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
}

void palette_window_rgb(const u8 *screen, u8 *rgb) {
    for (int r = 0; r < WINDOW_H; r++) {
        const u8 *src = screen + (WINDOW_ROW0 + r) * SCREEN_W + WINDOW_COL0;
        for (int c = 0; c < WINDOW_W; c++, rgb += 3) rgb565_to_rgb(g_pal[src[c]], rgb);
    }
}
