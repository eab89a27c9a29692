// Pictures from disk: only PNG and JPEG, known by content, with the size
// read from the header and bounded before anything is decoded.
#include <png.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "front_fixture.h"
#include "ui/psp_picture.h"

namespace {

typedef std::vector<u8> bytes;

bytes png_header(u32 w, u32 h) {
    bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (u32 v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(u8(v >> s));
    b.insert(b.end(), {8, 6, 0, 0, 0});
    return b;
}

// SOI, an APP0 segment, then a start of frame of the given kind.
bytes jpeg_header(u8 sof, unsigned w, unsigned h) {
    bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 6, 'J', 'F', 'I', 'F', 0xFF, 0xFF, sof, 0, 11, 8};
    b.insert(b.end(), {u8(h >> 8), u8(h), u8(w >> 8), u8(w), 1, 1, 0x11, 0});
    return b;
}

bytes real_png(int w, int h) {
    std::vector<u8> rgb(size_t(w) * h * 3, 0x80);
    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGB;
    png_alloc_size_t n = 0;
    png_image_write_to_memory(&img, nullptr, &n, 0, rgb.data(), 0, nullptr);
    bytes out(n);
    if (!png_image_write_to_memory(&img, out.data(), &n, 0, rgb.data(), 0, nullptr)) out.clear();
    out.resize(n);
    return out;
}

bytes cut(bytes b, size_t n) {
    b.resize(n);
    return b;
}

struct Pictures : FrontTest {};

TEST_F(Pictures, HeadersGiveKindAndSize) {
    struct {
        const char *what;
        bytes b;
        int kind, w, h;
    } cases[] = {
        {"png", png_header(150, 150), PICTURE_PNG, 150, 150},
        {"png huge", png_header(10000, 10000), PICTURE_PNG, 10000, 10000},
        {"png zero", png_header(0, 5), 0, 0, 0},
        {"png cut", cut(png_header(3, 3), 20), 0, 0, 0},
        {"jpeg baseline", jpeg_header(0xC0, 320, 240), PICTURE_JPEG, 320, 240},
        {"jpeg progressive", jpeg_header(0xC2, 64, 48), PICTURE_JPEG, 64, 48},
        {"jpeg huffman table only", jpeg_header(0xC4, 64, 48), 0, 0, 0},
        {"jpeg no height (DNL)", jpeg_header(0xC0, 64, 0), 0, 0, 0},
        {"bmp", {'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 40, 0}, 0, 0, 0},
        {"pcx", {0x0A, 5, 1, 8, 0, 0, 0, 0, 99, 0, 99, 0, 72, 0, 72, 0}, 0, 0, 0},
        {"tiff", {'I', 'I', 42, 0, 8, 0, 0, 0}, 0, 0, 0},
        {"empty", {}, 0, 0, 0},
    };
    for (auto &c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(psp_picture_probe(c.b.data(), c.b.size(), &w, &h), c.kind) << c.what;
        if (c.kind) {
            EXPECT_TRUE(w == c.w && h == c.h) << c.what << " " << w << "x" << h;
        }
    }
}

TEST_F(Pictures, OnlyPngAndJpegWithinTheBoundAreDecoded) {
    const char *why = nullptr;
    bytes good = real_png(20, 10);
    ASSERT_FALSE(good.empty());
    SDL_Surface *s = psp_picture_decode(good.data(), good.size(), 64, 64, &why);
    ASSERT_NE(s, nullptr) << why;
    EXPECT_TRUE(s->w == 20 && s->h == 10);
    SDL_FreeSurface(s);
    EXPECT_EQ(psp_picture_decode(good.data(), good.size(), 19, 64, &why), nullptr);
    EXPECT_STREQ(why, "picture too large");
    bytes huge = png_header(10000, 10000);
    EXPECT_EQ(psp_picture_decode(huge.data(), huge.size(), PICTURE_MAX_SIDE, PICTURE_MAX_SIDE, &why),
              nullptr);
    EXPECT_STREQ(why, "picture too large");
    // A chunk length past the end (once a hang in the decoder, which
    // skipped two gigabytes that are not there) and a file cut short.
    bytes long_chunk = good;
    long_chunk[33] = 0x7F;  // the chunk after IHDR
    EXPECT_EQ(psp_picture_decode(long_chunk.data(), long_chunk.size(), 64, 64, &why), nullptr);
    EXPECT_STREQ(why, "damaged picture");
    EXPECT_EQ(psp_picture_decode(good.data(), good.size() - 3, 64, 64, &why), nullptr);
    // A header that lies about the size is caught after decoding.
    bytes lying = good;
    lying[19] = 21;  // width 21 in IHDR, the CRC now wrong as well
    EXPECT_EQ(psp_picture_decode(lying.data(), lying.size(), 64, 64, &why), nullptr);

    // A BMP (which SDL_image would decode) named like a PNG, a FIFO, a
    // missing file: refused.
    SDL_Surface *bmp = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    SDL_SaveBMP(bmp, "bmp.png");
    SDL_FreeSurface(bmp);
    EXPECT_EQ(psp_picture_load("bmp.png", 64, 64, &why), nullptr);
    EXPECT_STREQ(why, "not a PNG or JPEG picture");
    ASSERT_EQ(mkfifo("fifo.png", 0600), 0);
    EXPECT_EQ(psp_picture_load("fifo.png", 64, 64, &why), nullptr);
    EXPECT_STREQ(why, "not a picture file");
    EXPECT_EQ(psp_picture_load("missing.png", 64, 64, &why), nullptr);
    // The build's own pictures load.
    s = psp_picture_load(K4_RUNTIME_DIR "/background.jpg", PICTURE_MAX_SIDE, PICTURE_MAX_SIDE, &why);
    ASSERT_NE(s, nullptr) << why;
    EXPECT_TRUE(s->w == 320 && s->h == 240);
    SDL_FreeSurface(s);
    s = psp_picture_load(K4_RUNTIME_DIR "/graphics/default/keys.png", PICTURE_MAX_SIDE, PICTURE_MAX_SIDE,
                         &why);
    ASSERT_NE(s, nullptr) << why;
    SDL_FreeSurface(s);
}

// The menus' background when the file is no PNG or JPEG: black, as without one.
TEST_F(Pictures, ABackgroundOfAnotherKindIsNotUsed) {
    if (back2_surface) SDL_FreeSurface(back2_surface);
    back2_surface = nullptr;
    SDL_Surface *bmp = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    SDL_FillRect(bmp, nullptr, SDL_MapRGB(bmp->format, 0, 255, 255));
    SDL_SaveBMP(bmp, "background.jpg");
    SDL_FreeSurface(bmp);
    testing::internal::CaptureStderr();
    psp_sdl_load_background();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(back2_surface, nullptr);
    EXPECT_NE(err.find("background.jpg not used: not a PNG or JPEG picture"), std::string::npos) << err;
}

}  // namespace
