// The on-screen keyboard skins the build draws into the runtime directory:
// twelve RGBA pictures per skin, of the sizes the keyboard cuts them by,
// with a shape made by their alpha, and shifted pictures that say so.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/psp_orbik_chars.h"

namespace {

std::string graphics_dir() { return K4_RUNTIME_DIR "/graphics/"; }

struct Picture {
    int w = 0, h = 0, colour_type = -1, depth = 0;
    std::vector<unsigned char> rgba;
    unsigned char alpha(int x, int y) const { return rgba[size_t(4 * (y * w + x) + 3)]; }
    unsigned px(int x, int y) const {
        const unsigned char *p = &rgba[size_t(4 * (y * w + x))];
        return unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3];
    }
};

bool load(const std::string &path, Picture *out) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    out->w = int(png_get_image_width(png, info));
    out->h = int(png_get_image_height(png, info));
    out->colour_type = png_get_color_type(png, info);
    out->depth = png_get_bit_depth(png, info);
    bool ok = out->colour_type == PNG_COLOR_TYPE_RGB_ALPHA && out->depth == 8;
    if (ok) {
        out->rgba.resize(size_t(4 * out->w * out->h));
        for (int y = 0; y < out->h; y++) png_read_row(png, &out->rgba[size_t(4 * y * out->w)], nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return ok;
}

// The pixels of a rectangle that differ between two pictures.
int differing(const Picture &a, const Picture &b, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) n += a.px(x, y) != b.px(x, y);
    return n;
}

TEST(GeneratedSkins, EachSkinHasTwelveRgbaPicturesOfTheKeyboardsSizes) {
    for (const char *skin : {"default", "contrast"}) {
        Picture p[ORBIK_PICTURES];
        for (int i = 0; i < ORBIK_PICTURES; i++) {
            std::string path = graphics_dir() + skin + guiStrings[i];
            SCOPED_TRACE(path);
            ASSERT_TRUE(load(path, &p[i]));
            bool sheet = i % 3 == 2;
            EXPECT_EQ(p[i].w, sheet ? 3 * ORBIK_TILE : ORBIK_SIZE);
            EXPECT_EQ(p[i].h, sheet ? 3 * ORBIK_TILE : ORBIK_SIZE);
            if (sheet) {
                // Each tile: clear at its corners, opaque over its cell.
                for (int t = 0; t < 9; t++) {
                    int ox = ORBIK_TILE * (t % 3), oy = ORBIK_TILE * (t / 3);
                    EXPECT_EQ(p[i].alpha(ox, oy), 0);
                    EXPECT_EQ(p[i].alpha(ox + 63, oy + 63), 0);
                    EXPECT_GT(p[i].alpha(ox + 20, oy + 20), 128);
                }
            } else {
                EXPECT_EQ(p[i].alpha(0, 0), 0);  // rounded corners
                EXPECT_EQ(p[i].alpha(149, 149), 0);
                EXPECT_GT(p[i].alpha(75, 75), 0);
            }
        }
        for (int group = 0; group < 4; group++) {
            const Picture &centred = p[3 * group], &pushed = p[3 * group + 1];
            EXPECT_GT(differing(centred, pushed, 0, 0, ORBIK_SIZE, ORBIK_SIZE), 0) << skin << " group " << group;
        }
        // The top margin names the layout and says SHIFT while it is held.
        for (int mode = 0; mode < 2; mode++) {
            const Picture &plain = p[6 * mode], &shifted = p[6 * mode + 3];
            EXPECT_GT(differing(plain, shifted, 100, 0, 50, 11), 20) << skin << " mode " << mode;
        }
        EXPECT_GT(differing(p[0], p[6], 0, 0, 60, 11), 20) << skin;
    }
}

}  // namespace
