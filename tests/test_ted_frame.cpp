// Whole frames as the user sees them: the visible window of a known screen
// set-up through the palette against a picture drawn here from the same
// set-up, and kesto4-run's --screenshot PNG against the same machine run in
// this process.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "machine/cpu.h"
#include "shell/palette.h"
#include "k4_tempdir.h"
#include "ted_fixture.h"

using namespace tedtest;

namespace {

std::vector<u8> window_of(const MEM &m) {
    std::vector<u8> rgb(WINDOW_W * WINDOW_H * 3);
    palette_window_rgb(m.screen, rgb.data());
    return rgb;
}

// The text_screen() picture drawn from its description: the window shows
// raster lines 296-311 and 0-223 and pixels 68-387; text rows 0-24 fill
// lines 4-203, the rest is border.
std::vector<u8> reference_picture(u8 border, u8 background) {
    std::vector<u8> rgb;
    for (int r = 0; r < WINDOW_H; r++) {
        int line = (260 + WINDOW_ROW0 + r) % 312;
        for (int c = 0; c < WINDOW_W; c++) {
            u8 index = border;
            if (line >= 4 && line < 204) {
                int row = (line - 4) / 8, col = c / 8;
                u8 code = u8((row * 7 + col) & 0x7F), attr = u8(0x10 + (row + col) % 15 + 1);
                bool set = glyph(code, (line - 4) % 8) & (0x80 >> (c % 8));
                index = set ? attr : background;
            }
            u8 px[3];
            rgb565_to_rgb(rgb565(p4col_calc[index][0], p4col_calc[index][1], p4col_calc[index][2]), px);
            rgb.insert(rgb.end(), px, px + 3);
        }
    }
    return rgb;
}

struct Idle {
    void process() {}
    void stopcycle() {}
};

TEST(TedFrame, TextScreenMatchesReferencePicture) {
    init_palette();
    auto m = text_screen();
    Idle idle;
    ted::run_frame(*m, idle);  // the first call starts in the middle of line 260
    ted::run_frame(*m, idle);
    EXPECT_TRUE(window_of(*m) == reference_picture(0x2E, 0x61));
}

// The engine paints the window with its own inlined copies of the mode
// painters: every mode, with and without a horizontal scroll, over random
// memory, checked line by line against the pixel rules with the state each
// line set up (captured at its first cycle).
TEST(TedFrame, EveryModeInTheEngineMatchesThePixelRules) {
    struct Case {
        Mode mode;
        u8 ff06, ff07, ff12, ff13;
    } cases[] = {
        {HI, 0x1B, 0x08, 0x00, 0x20}, {RV, 0x1B, 0x88, 0x00, 0x20},    {MC, 0x1B, 0x18, 0x00, 0x20},
        {MC, 0x1B, 0x98, 0x00, 0x20}, {EC, 0x5B, 0x08, 0x00, 0x20},    {HB, 0x3B, 0x08, 0x10, 0x20},
        {MB, 0x3B, 0x18, 0x18, 0x20}, {BLACK, 0x7B, 0x08, 0x00, 0x20}, {ILL, 0x1B, 0x08, 0x04, 0x20},
        {HI, 0x1B, 0x08, 0x04, 0xD0},  // characters from ROM
    };
    struct LineState {
        bool seen;
        i32 x, charline, charrow;
        u8 *grram, *colorram;
        u8 chr[41], clr[41], next[41];
        u8 linedma;
    };
    static LineState ls[312];
    std::mt19937 rng(99);
    for (const auto &c : cases)
        for (int hs : {0, 5}) {
            auto m = std::make_unique<MEM>();
            auto cpu = std::make_unique<CPU>(m.get());
            m->cpu = cpu.get();
            cpu->opcode = 0x6C;
            for (int i = 0; i < 0x10000; i++) m->ram[i] = u8(rng());
            for (int i = 0; i < ROMBANK; i++) m->romhi[0][i] = u8(rng());
            m->wrt(0xFF06, c.ff06);
            m->wrt(0xFF07, u8(c.ff07 | hs));
            m->wrt(0xFF12, c.ff12);
            m->wrt(0xFF13, c.ff13);
            m->wrt(0xFF14, 0x08);
            for (u32 r = 0xFF15; r <= 0xFF19; r++) m->wrt(r, u8(rng()));
            m->wrt(0xFF0C, 0);
            m->wrt(0xFF0D, 45);  // cursor in row 1
            m->flashcnt = 0x10;  // blink phase on from the first frame
            for (int i = 0; i < 40; i += 3) m->ram[0x0800 + 40 + i] |= 0x80;  // some flashing cells
            Recorder rec(m.get());
            u32 last = 999;
            rec.hook = [&](MEM &mm) {
                if (mm.beamy == last) return;  // the line's first cycle comes before its first group
                last = mm.beamy;
                LineState &s = ls[mm.beamy % 312];
                s = {true, ted::x, ted::charline, mm.charrow, ted::grram, ted::colorram, {}, {}, {}, 0};
                s.linedma = mm.linedma;
                for (int k = -1; k < 40; k++)
                    s.chr[k + 1] = mm.chrbuf[k], s.clr[k + 1] = mm.clrbuf[k], s.next[k + 1] = mm.clrnext[k];
            };
            rec.frame();
            memset(ls, 0, sizeof ls);
            last = 999;
            rec.frame();
            int bad = 0;
            for (int line = 4; line < 204; line++) {
                const LineState &s = ls[line];
                ASSERT_TRUE(s.seen) << line;
                ted::charline = s.charline;
                ted::grram = s.grram;
                ted::colorram = s.colorram;
                m->charrow = s.charrow;
                m->linedma = s.linedma;
                for (int k = -1; k < 40; k++)
                    m->chrbuf[k] = s.chr[k + 1], m->clrbuf[k] = s.clr[k + 1], m->clrnext[k] = s.next[k + 1];
                const u8 *row = m->screen + (line + 52) % 312 * SCREEN_W;
                for (int col = 68; col < 388; col++) {
                    u8 want = model_pixel(*m, c.mode, s.x + col - 68, cpu->opcode);
                    if (row[col] != want && bad++ < 5)
                        ADD_FAILURE()
                            << "mode " << c.mode << " ff07 " << int(c.ff07) << " hscroll " << hs << " line "
                            << line << " pixel " << col << ": " << int(row[col]) << " want " << int(want);
                }
            }
        }
}

int run(const std::string &cmd) {
    int st = system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool read_png(const std::string &path, std::vector<u8> &rgb) {
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    bool plain = img.width == WINDOW_W && img.height == WINDOW_H && img.format == PNG_FORMAT_RGB;
    img.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(img));
    bool ok = png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr);
    return plain && ok;
}

// The runner's picture is what 50 frames of a freshly reset machine show;
// the same machine is built here in the same empty directory (no ROM files,
// so both use the built-in firmware).
TEST(TedFrame, RunnerScreenshotShowsTheEmulatedWindow) {
    K4TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string png = dir.path() + "/a.png";
    ASSERT_EQ(run("cd " + dir.path() + " && " K4_RUN_PATH " --frames 50 --screenshot a.png"), 0);
    std::vector<u8> got;
    ASSERT_TRUE(read_png(png, got)) << "a 320 x 240 8-bit RGB picture";

    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    auto m = std::make_unique<MEM>();
    auto cpu = std::make_unique<CPU>(m.get());
    ASSERT_EQ(chdir(cwd), 0);
    m->cpu = cpu.get();
    init_palette();
    for (int f = 0; f < 50; f++) m->ted_process();
    EXPECT_TRUE(got == window_of(*m));

    // A picture that could never be written is refused before the run.
    EXPECT_EQ(run(K4_RUN_PATH " --frames 1 --screenshot " + dir.path() + "/no/such/dir/a.png 2>/dev/null"), 2);
    EXPECT_EQ(run(K4_RUN_PATH " --screenshot 2>/dev/null"), 2);
}

}  // namespace
