// The drawing toolkit on the dummy video driver: rectangles, text and its
// wrap and stop rules, both fonts, the background picture, screenshots.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "front_fixture.h"
#include "ui/psp_font.h"

namespace {

using Screen = FrontTest;

constexpr u16 C = PSP_SDL_YELLOW;

// Fills the screen with a pattern no drawing colour repeats.
void pattern() {
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) *psp_sdl_get_vram_addr(x, y) = u16(x * 7 + y * 331 + 1);
}

TEST_F(Screen, FillRectangleCoversWPlusOneByHPlusOne) {
    psp_sdl_fill_rectangle(0, 0, 10, 3, C, 0);
    EXPECT_EQ(count(C), 11 * 4);
    EXPECT_EQ(count(C, 0, 0, 11, 4), 11 * 4);
    // Any mode but 1 stores.
    psp_sdl_fill_rectangle(100, 100, 2, 2, C, 7);
    EXPECT_EQ(count(C, 100, 100, 103, 103), 9);
}

TEST_F(Screen, XorFillTwiceRestoresAndNeverTouchesTheCorners) {
    pattern();
    std::vector<u16> before(psp_sdl_get_vram_addr(0, 0), psp_sdl_get_vram_addr(0, 0) + 320 * 240);
    psp_sdl_fill_rectangle(5, 6, 20, 10, 0xFFFF, 1);
    for (int y = 6; y <= 16; y++)
        for (int x = 5; x <= 25; x++) {
            bool corner = (x == 5 || x == 25) && (y == 6 || y == 16);
            u16 was = before[y * 320 + x];
            EXPECT_EQ(px(x, y), corner ? was : u16(~was)) << x << "," << y;
        }
    psp_sdl_fill_rectangle(5, 6, 20, 10, 0xFFFF, 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), psp_sdl_get_vram_addr(0, 0)));
}

TEST_F(Screen, DrawRectangleIsTheOutline) {
    psp_sdl_draw_rectangle(10, 20, 5, 3, C, 0);
    // Rows 20 and 23 from x 10 for 5 pixels, columns 10 and 15 from y 20 for 3.
    for (int x = 10; x < 15; x++) EXPECT_TRUE(px(x, 20) == C && px(x, 23) == C) << x;
    for (int y = 20; y < 23; y++) EXPECT_TRUE(px(10, y) == C && px(15, y) == C) << y;
    EXPECT_EQ(count(C), 5 + 5 + 3 + 3 - 1);  // (10, 20) is in a row and a column
    EXPECT_NE(px(15, 23), C);
    // XOR: the corner where the first row meets the first column is
    // XORed twice and keeps its colour.
    psp_sdl_draw_rectangle(10, 20, 5, 3, C, 1);
    EXPECT_EQ(count(PSP_SDL_BLACK), 320 * 240 - 1);
    EXPECT_EQ(px(10, 20), C);
}

TEST_F(Screen, NothingIsDrawnOutsideTheScreen) {
    // Parts outside are left out; they never reach a neighbouring row.
    psp_sdl_fill_rectangle(315, 0, 10, 0, C, 0);
    psp_sdl_fill_rectangle(-5, 100, 7, 2, C, 0);
    psp_sdl_fill_rectangle(310, 235, 100, 100, C, 1);
    psp_sdl_draw_rectangle(-50, 200, 1000, 1000, C, 0);
    EXPECT_EQ(count(C, 0, 1, 5, 2), 0);
    EXPECT_EQ(count(C, 315, 0, 320, 1), 5);
    EXPECT_EQ(count(C, 0, 100, 3, 103), 9);
    EXPECT_EQ(count(C, 315, 99, 320, 100), 0);
    const char *long_name = "A SAVE NAME FAR TOO LONG FOR ANY LINE OF THIS SCREEN, AND THEN SOME MORE OF IT";
    psp_sdl_print(317, 237, long_name, C);
    psp_sdl_fill_print(-3, -4, long_name, C, PSP_SDL_BLUE);
    psp_sdl_back2_print(318, 239, long_name, C);
    psp_sdl_put_char(400, 400, C, C, 'A', 1, 1);
    psp_sdl_back2_rectangle(300, 230, 500, 500);
    SUCCEED();  // the sanitizer run checks every write
}

// The glyph of character c of the current font as 0/1 pixels at (x, y).
bool glyph_at(int x, int y, u8 c, u16 fg) {
    const unsigned char *g = psp_font + c * psp_font_height;
    for (int r = 0; r < psp_font_height; r++)
        for (int k = 0; k < psp_font_width; k++) {
            bool on = (g[r] >> (psp_font_width - 1 - k)) & 1;
            if ((FrontTest::px(x + k, y + r) == fg) != on) return false;
        }
    return true;
}

TEST_F(Screen, TextAdvancesWrapsAndStops) {
    psp_sdl_print(10, 10, "AB", C);
    EXPECT_TRUE(glyph_at(10, 10, 'A', C));
    EXPECT_TRUE(glyph_at(16, 10, 'B', C));
    psp_sdl_clear_screen(PSP_SDL_BLACK);
    // From 308 the next x, 314, is 320 - 6: back to 308, one line down; once
    // y is 240 - 6 or more the text stops.
    psp_sdl_print(308, 220, "ABC", C);
    EXPECT_TRUE(glyph_at(308, 220, 'A', C));
    EXPECT_TRUE(glyph_at(308, 230, 'B', C));
    EXPECT_EQ(count(C, 314, 0, 320, 240), 0);
    EXPECT_EQ(count(C), count(C, 308, 220, 314, 240));
    // An empty text draws nothing; a 53-character line of the help viewer
    // ends exactly at the wrap point.
    psp_sdl_clear_screen(PSP_SDL_BLACK);
    psp_sdl_print(0, 0, "", C);
    EXPECT_EQ(count(C), 0);
    psp_sdl_print(0, 0, std::string(53, 'W').c_str(), C);
    EXPECT_EQ(count(C, 0, 10, 320, 240), 0);
    EXPECT_TRUE(glyph_at(52 * 6, 0, 'W', C));
}

TEST_F(Screen, OpaqueTextAndTheDrawFlags) {
    psp_sdl_fill_print(0, 0, "I", C, PSP_SDL_BLUE);
    EXPECT_EQ(count(C, 0, 0, 6, 10) + count(PSP_SDL_BLUE, 0, 0, 6, 10), 60);
    psp_sdl_clear_screen(PSP_SDL_RED);
    psp_sdl_put_char(0, 0, C, PSP_SDL_BLUE, 'I', 0, 1);
    EXPECT_EQ(count(C), 0);
    EXPECT_EQ(count(PSP_SDL_RED, 0, 0, 6, 10) + count(PSP_SDL_BLUE, 0, 0, 6, 10), 60);
    EXPECT_GT(count(PSP_SDL_RED, 0, 0, 6, 10), 0);
}

TEST_F(Screen, CharacterC1IsGlyph193OfEachFont) {
    // 8 x 8: code page 437's box piece, a bar from the top onto a full row.
    psp_sdl_select_font_8x8();
    const unsigned char *g = psp_font_8x8 + 0xC1 * 8;
    EXPECT_EQ(g[4], 0xFF);
    for (int r = 0; r < 4; r++) EXPECT_TRUE(g[r] && g[r] == g[0] && (g[r] & 0x18)) << r;
    for (int r = 5; r < 8; r++) EXPECT_EQ(g[r], 0) << r;
    psp_sdl_print(0, 0, "\xC1", C);
    EXPECT_TRUE(glyph_at(0, 0, 0xC1, C));
    // 6 x 10: ISO 8859-1's capital A with acute: an accent over an A.
    psp_sdl_select_font_6x10();
    const unsigned char *a = psp_font_6x10 + 'A' * 10, *aa = psp_font_6x10 + 0xC1 * 10;
    EXPECT_NE(aa[0], 0);
    EXPECT_EQ(a[0], 0);
    for (int r = 5; r < 8; r++) EXPECT_EQ(aa[r], a[r]) << r;
    for (int r = 0; r < 10; r++) EXPECT_EQ(aa[r] & ~0x3F, 0) << r;
    psp_sdl_clear_screen(PSP_SDL_BLACK);
    psp_sdl_print(0, 0, "\xC1", C);
    EXPECT_TRUE(glyph_at(0, 0, 0xC1, C));
    EXPECT_EQ(psp_font_width, 6);
    EXPECT_EQ(psp_font_height, 10);
}

// A background picture of w x h in one colour, as ./background.jpg (SDL_image
// knows a file by its content, so a BMP will do).
// A PNG named background.jpg: the picture is taken by its content.
void write_background(int w, int h, u8 r, u8 g, u8 b) {
    std::vector<u8> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&img, "background.jpg", 0, rgb.data(), 0, nullptr));
}

void drop_background() {
    if (back2_surface) SDL_FreeSurface(back2_surface);
    back2_surface = nullptr;
}

TEST_F(Screen, WithoutABackgroundTheMenusDrawOnBlack) {
    drop_background();
    pattern();
    psp_sdl_blit_background();
    EXPECT_EQ(count(PSP_SDL_BLACK), 320 * 240);
    pattern();
    psp_sdl_back2_print(0, 0, "I", C);
    EXPECT_EQ(count(C, 0, 0, 6, 10) + count(PSP_SDL_BLACK, 0, 0, 6, 10), 60);
    psp_sdl_back2_rectangle(20, 20, 9, 4);
    EXPECT_EQ(count(PSP_SDL_BLACK, 20, 20, 30, 25), 50);
}

TEST_F(Screen, ASmallBackgroundRestoresWhatItHoldsAndBlackElsewhere) {
    drop_background();
    write_background(100, 50, 0, 255, 255);
    psp_sdl_load_background();
    ASSERT_NE(back2_surface, nullptr);
    pattern();
    psp_sdl_blit_background();
    EXPECT_EQ(count(PSP_SDL_CYAN), 100 * 50);
    EXPECT_EQ(count(PSP_SDL_BLACK), 320 * 240 - 100 * 50);
    pattern();
    psp_sdl_back2_rectangle(90, 40, 19, 19);  // 20 x 20, a quarter inside
    EXPECT_EQ(count(PSP_SDL_CYAN, 90, 40, 110, 60), 100);
    EXPECT_EQ(count(PSP_SDL_BLACK, 90, 40, 110, 60), 300);
    pattern();
    psp_sdl_back2_put_char(97, 45, C, 'I');
    int fg = count(C, 97, 45, 103, 55);
    EXPECT_GT(fg, 0);
    EXPECT_EQ(fg + count(PSP_SDL_CYAN, 97, 45, 103, 55) + count(PSP_SDL_BLACK, 97, 45, 103, 55), 60);
    EXPECT_EQ(count(PSP_SDL_CYAN, 100, 45, 103, 55), 0);
    drop_background();
}

// A PNG's pixels as 8-bit RGB; empty if it cannot be read.
std::vector<u8> read_png(const std::string &path, int *w, int *h) {
    std::vector<u8> out;
    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return out;
    img.format = PNG_FORMAT_RGB;
    out.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) out.clear();
    *w = int(img.width);
    *h = int(img.height);
    return out;
}

TEST_F(Screen, ElevenScreenshotsCycleThroughTenFilesWithTheScreensPixels) {
    dir.mkdir("scr");
    for (int n = 0; n < 11; n++) {
        EXPECT_EQ(ZEFT.psp_screenshot_id, n % 10);
        psp_sdl_clear_screen(psp_sdl_rgb(n * 20, 255 - n * 20, 100));
        psp_sdl_save_screenshot();
    }
    EXPECT_EQ(ZEFT.psp_screenshot_id, 1);
    for (int n = 0; n < 10; n++) EXPECT_TRUE(k4_exists(dir.file("scr/screenshot_" + std::to_string(n) + ".png"))) << n;
    EXPECT_FALSE(k4_exists(dir.file("scr/screenshot_10.png")));
    int w, h;
    auto shot0 = read_png(dir.file("scr/screenshot_0.png"), &w, &h);
    ASSERT_EQ(shot0.size(), 320u * 240 * 3);
    u8 rgb[3];
    rgb565_to_rgb(psp_sdl_rgb(200, 55, 100), rgb);  // the eleventh
    EXPECT_TRUE(shot0[0] == rgb[0] && shot0[1] == rgb[1] && shot0[2] == rgb[2]);

    // Every pixel, each component widened with its low bits 0.
    pattern();
    ZEFT.psp_screenshot_id = 4;
    psp_sdl_save_screenshot();
    auto shot = read_png(dir.file("scr/screenshot_4.png"), &w, &h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    for (int i = 0; i < 320 * 240; i++) {
        rgb565_to_rgb(px(i % 320, i / 320), rgb);
        ASSERT_TRUE(memcmp(&shot[i * 3], rgb, 3) == 0) << i;
    }
}

TEST_F(Screen, WithoutScrNothingIsWrittenAnywhere) {
    psp_sdl_save_screenshot();
    psp_sdl_save_png(dir.file("no/such/dir/x.png").c_str());
    EXPECT_EQ(ZEFT.psp_screenshot_id, 1);
    EXPECT_FALSE(k4_exists(dir.file("scr")));
    EXPECT_FALSE(k4_exists(dir.file("screenshot_0.png")));
    // A home directory too long for the path: dropped, not cut to another.
    memset(ZEFT.zeft_home_dir, 'a', sizeof ZEFT.zeft_home_dir - 1);
    ZEFT.zeft_home_dir[sizeof ZEFT.zeft_home_dir - 1] = 0;
    psp_sdl_save_screenshot();
    EXPECT_EQ(ZEFT.psp_screenshot_id, 2);
}

TEST_F(Screen, StringFillWithSpace) {
    struct { const char *in; int n; const char *out; } cases[] = {
        {"abc", 6, "abc   "}, {"abcdef", 3, "abc"}, {"abc", 3, "abc"}, {"", 2, "  "}, {"abc", 0, ""},
    };
    for (auto &c : cases) {
        char buf[32];
        snprintf(buf, sizeof buf, "%s", c.in);
        string_fill_with_space(buf, c.n);
        EXPECT_STREQ(buf, c.out) << c.in << " " << c.n;
    }
}

TEST_F(Screen, DebugTextStartsAtTenTen) {
    psp_debug("x");
    EXPECT_EQ(count(PSP_SDL_WHITE, 0, 0, 320, 10), 0);
    EXPECT_EQ(count(PSP_SDL_WHITE, 0, 0, 10, 240), 0);
    EXPECT_GT(count(PSP_SDL_WHITE, 10, 10, 320, 20), 0);
}

}  // namespace
