// The palette: the listed colours (their rounding and limits), the mirrored
// upper half, and the 5-6-5 pixels shared by the screen and screenshots.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/palette.h"

namespace {

TEST(Palette, ListedColours) {
    init_palette();
    struct {
        int index;
        u8 r, g, b;
    } cases[] = {
        {0x01, 33, 33, 33},                                               // Y just below 34, truncated
        {0x11, 46, 46, 46},    {0x71, 238, 238, 238}, {0x02, 93, 6, 16},  // red
        {0x72, 255, 210, 220},                                            // red limited to 255
        {0x03, 0, 61, 51},                                                // cyan: negative red limited to 0
        {0x77, 251, 245, 162},                                            // yellow
    };
    for (const auto &c : cases) {
        EXPECT_EQ(p4col_calc[c.index][0], c.r) << std::hex << c.index;
        EXPECT_EQ(p4col_calc[c.index][1], c.g) << std::hex << c.index;
        EXPECT_EQ(p4col_calc[c.index][2], c.b) << std::hex << c.index;
    }
}

TEST(Palette, BlackAtEveryLuminanceAndUpperHalfRepeats) {
    init_palette();
    for (int l = 0; l < 8; l++)
        for (int half : {0, 0x80}) {
            int e = half + 16 * l;
            EXPECT_EQ(p4col_calc[e][0] | p4col_calc[e][1] | p4col_calc[e][2], 0) << e;
        }
    for (int e = 0; e < 128; e++) {
        EXPECT_EQ(memcmp(p4col_calc[e], p4col_calc[e + 128], 3), 0) << e;
        EXPECT_EQ(g_pal[e], g_pal[e + 128]) << e;
    }
}

TEST(Palette, ScreenPixelsAre565) {
    init_palette();
    EXPECT_EQ(rgb565(255, 255, 255), 0xFFFF);
    EXPECT_EQ(rgb565(255, 0, 0), 0xF800);
    EXPECT_EQ(rgb565(0, 255, 0), 0x07E0);
    EXPECT_EQ(rgb565(0, 0, 255), 0x001F);
    EXPECT_EQ(g_pal[0x72], rgb565(255, 210, 220));
    // a screenshot keeps the screen's bits and leaves the low bits 0
    u8 rgb[3];
    rgb565_to_rgb(g_pal[0x77], rgb);
    EXPECT_EQ(rgb[0], 251 & 0xF8);
    EXPECT_EQ(rgb[1], 245 & 0xFC);
    EXPECT_EQ(rgb[2], 162 & 0xF8);
}

}  // namespace
