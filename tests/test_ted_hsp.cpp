// A sideways scroll as programs do it: a raster interrupt, steadied on the
// dot counter, writes $FF1E with the published sequence for one step of the
// scroll. The program is assembled here with ca65; the picture of every
// step, shifts 0 to 39, is kesto4-run's screenshot of it started from BASIC,
// and the timing of some is checked on the same program run in this
// process.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/cpu.h"
#include "machine/ted_raster.h"
#include "shell/palette.h"
#include "k4_tempdir.h"

namespace {

// The interrupt comes a few lines early and waits for the line before the
// moved one, so that the processor stalls of lines 99 and 100 (row 12's
// fetches) cannot make it miss the line.
constexpr u32 kIrqLine = 97;
constexpr u32 kMoveLine = 102;
constexpr int kFirstMovedRow = 13;

struct Step {
    int shift;
    std::vector<u8> values;  // $FF1E, one store each
    int gap;                 // cycles between the stores
    int delay;               // cycles from the steadied point to the first store
    std::vector<u32> at;     // beamx of each store on line 102
};

// The values are those of the published routine; its first store comes one
// cycle later per step of the scroll (shift 1 with shift 4, 39 on a path
// of its own). The first move puts the counter at $CA (beamx 12) and the
// next store finds it at $E2 (60), or at $DA (44) for the three stores of 39.
// Shifts 37 and 38 store with 36's timing and move the counter one and two
// cells further back: to $C6 (beamx 4), in the stretch that an untouched
// line runs at double clock, and to $C2 (452), short of the engine's line
// start but past the chip's line increment. The next 6 cycles still take 8
// dots each, and the line goes on: the second store finds $DE (52) and $DA
// (44) on the same line.
const Step kSteps[] = {
    {0, {}, 0, 0, {}},
    {1, {0x29, 0xF1}, 6, 14, {36, 84}},
    {20, {0x35, 0xB1}, 6, 30, {36 + 16 * 8, 60}},
    {37, {0x39, 0x71}, 6, 46, {36 + 32 * 8, 52}},
    {38, {0x3D, 0x71}, 6, 46, {36 + 32 * 8, 44}},
    {39, {0x35, 0x71, 0x5D}, 4, 47, {36 + 35 * 8, 44, 380}},
};

// Every step of the published table. Shifts 1-3 store with shift 4's
// timing; 34-38 store a raster line earlier there (its delay slide ran
// out), at the same place in the line, which here, in the same text row,
// is the same: so from 4 on one cycle later per step, up to 36, and 37-38
// with 36.
Step published_step(int shift) {
    for (const Step &s : kSteps)
        if (s.shift == shift) return s;
    Step s{shift, {}, 6, 0, {}};
    s.delay = 14 + (shift < 4 ? 0 : shift > 36 ? 32 : shift - 4);
    u8 v1 = 0x35, v2 = u8(0xED - 4 * (shift - 5));
    if (shift < 4) v1 = u8(0x29 + 4 * (shift - 1));
    if (shift > 36) v1 = u8(0x39 + 4 * (shift - 37));
    if (shift <= 4) v2 = 0xF1;
    if (shift > 36) v2 = 0x71;
    s.values = {v1, v2};
    return s;
}

std::string delay_code(int cycles) {
    std::string s;
    if (cycles % 2) {
        s += "        bit $EA\n";
        cycles -= 3;
    }
    for (; cycles > 0; cycles -= 2) s += "        nop\n";
    return s;
}

// A BASIC line SYS 4109, then: a text screen whose every matrix position
// has its own code and colour, the raster interrupt, and an idle loop.
std::string program(const Step &s) {
    std::string src = R"(
        .segment "CODE"
        .word next, 10
        .byte $9E, "4109", 0
next:   .word 0
start:  sei
        sta $FF3F               ; all RAM: the vector below is the program's
        lda #<irq
        sta $FFFE
        lda #>irq
        sta $FFFF
        lda #$1B                ; text, 25 rows, vertical scroll 3
        sta $FF06
        lda #$08                ; 40 columns
        sta $FF07
        lda #$04                ; characters from ROM
        sta $FF12
        lda #$D0
        sta $FF13
        lda #$08                ; matrix: colours $0800, codes $0C00
        sta $FF14
        lda #$71
        sta $FF15
        lda #$6E
        sta $FF19
        lda #$03                ; cursor out of sight
        sta $FF0C
        lda #$FF
        sta $FF0D
        ldx #0
fill:   txa
        and #$7F
        sta $0C00,x
        sta $0D00,x
        sta $0E00,x
        sta $0F00,x
        txa
        and #$7F
        sta $0800,x
        eor #$15
        sta $0900,x
        eor #$2A
        sta $0A00,x
        eor #$4C
        sta $0B00,x
        inx
        bne fill
        lda #$02
        sta $FF0A
        lda #)" + std::to_string(kIrqLine) + R"(
        sta $FF0B
        lda #$FF
        sta $FF09
        cli
idle:   jmp idle

irq:    pha
        txa
        pha
        tya
        pha
        lda #)" + std::to_string(kMoveLine - 1) + R"(
wait:   cmp $FF1D
        bne wait                ; leaves in the first cycles of that line
        nop                     ; past the counter's wrap to 0
        nop
        nop
        nop
        nop
        nop
        lda $FF1E               ; one unit of $FF1E >> 2 per cycle:
        lsr                     ; the later the read, the shorter the slide
        lsr
        sta br+1
br:     bpl slide
slide:  .res 24, $C9
        .byte $C5, $EA
)";
    if (!s.values.empty()) {
        static const char *reg[3] = {"a", "x", "y"};
        for (size_t i = 0; i < s.values.size(); i++) {
            char b[64];
            snprintf(b, sizeof b, "        ld%s #$%02X\n", reg[i], s.values[i]);
            src += b;
        }
        src += delay_code(s.delay);
        for (size_t i = 0; i < s.values.size(); i++) {
            src += std::string("        st") + reg[i] + " $FF1E\n";
            if (s.gap == 6 && i + 1 < s.values.size()) src += "        nop\n";
        }
    }
    src += R"(
        lda #$FF
        sta $FF09
        pla
        tay
        pla
        tax
        pla
        rti
)";
    return src;
}

int run(const std::string &cmd) {
    int st = system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The program as a .prg at $1001, or empty if it did not assemble.
std::vector<u8> assemble(const K4TempDir &dir, const Step &s) {
    std::ofstream(dir.file("p.s")) << program(s);
    std::ofstream(dir.file("p.cfg")) << "MEMORY { HDR: start = $0FFF, size = 2, file = %O; "
                                        "RAM: start = $1001, size = $2000, file = %O; }\n"
                                        "SEGMENTS { HEADER: load = HDR; CODE: load = RAM; }\n";
    std::ofstream(dir.file("h.s")) << ".segment \"HEADER\"\n.word $1001\n";
    std::string d = dir.path();
    if (run("cd " + d + " && ca65 -o p.o p.s && ca65 -o h.o h.s && ld65 -C p.cfg -o p.prg h.o p.o") != 0) return {};
    std::ifstream f(dir.file("p.prg"), std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(f), {});
}

// Runs the real processor under the raster engine and notes what the frame
// looks like from the processor's side: line starts, cycles, and where each
// $FF1E store found the counter.
struct Probe {
    MEM *m = nullptr;
    CPU *cpu = nullptr;
    long starts = 0, cycles = 0;
    u32 last = 0;
    std::vector<std::pair<u32, u32>> stores;  // (line, beamx)
    void process() {
        if (m->beamy != last) starts++;
        last = m->beamy;
        cycles++;
        const u8 before = m->ram[0xFF1E];
        const u32 y = m->beamy, x = m->beamx;
        cpu->process();
        if (m->ram[0xFF1E] != before) stores.push_back({y, x});
    }
    void stopcycle() { cpu->stopcycle(); }
};

TEST(TedHsp, StoresLandWhereTheScrollNeedsThemAndTheFrameKeepsItsLength) {
    K4TempDir dir;
    ASSERT_TRUE(dir.ok());
    long plain_cycles = 0;
    for (const Step &s : kSteps) {
        std::vector<u8> prg = assemble(dir, s);
        ASSERT_GT(prg.size(), 2u) << "ca65/ld65 (Debian package cc65) could not build the program";
        auto m = std::make_unique<MEM>();
        auto cpu = std::make_unique<CPU>(m.get());
        m->cpu = cpu.get();
        for (size_t i = 2; i < prg.size(); i++) m->ram[0x0FFF + i] = prg[i];
        cpu->pc = 4109;
        cpu->cycle = 1;
        Probe probe;
        probe.m = m.get();
        probe.cpu = cpu.get();
        for (int f = 0; f < 3; f++) ted::run_frame(*m, probe);
        for (int f = 0; f < 4; f++) {
            probe.stores.clear();
            probe.starts = probe.cycles = 0;
            ted::run_frame(*m, probe);
            EXPECT_EQ(probe.starts, 312) << "shift " << s.shift;
            ASSERT_EQ(probe.stores.size(), s.values.size()) << "shift " << s.shift;
            for (size_t i = 0; i < s.at.size(); i++) {
                EXPECT_EQ(probe.stores[i].first, kMoveLine) << "shift " << s.shift << " store " << i;
                EXPECT_EQ(probe.stores[i].second, s.at[i]) << "shift " << s.shift << " store " << i;
            }
            if (s.shift == 0) plain_cycles = probe.cycles;
            // the moved line is one cell short: a frame 8 dots shorter, one
            // or two cycles fewer for the processor, 50 frames a second as
            // before
            EXPECT_LE(plain_cycles - probe.cycles, 2) << "shift " << s.shift;
            EXPECT_GE(plain_cycles - probe.cycles, 0) << "shift " << s.shift;
        }
    }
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

// The screenshots after the program ran from BASIC, one per step of the
// table: with shift 0 the untouched screen; with shift n every text row
// from 13 on shows the matrix n positions earlier (the text n cells further
// right, the first n cells from the end of the row above), and all else is
// the same picture.
TEST(TedHsp, ScreenshotShowsTheTextMovedByTheShift) {
    K4TempDir dir;
    ASSERT_TRUE(dir.ok());
    auto shot = [&](const Step &s, std::vector<u8> &rgb) {
        std::vector<u8> prg = assemble(dir, s);
        ASSERT_GT(prg.size(), 2u) << "ca65/ld65 (Debian package cc65) could not build the program";
        ASSERT_EQ(run("cd " + dir.path() + " && " K4_RUN_PATH " --load p.prg --frames 60 --screenshot a.png"), 0);
        ASSERT_TRUE(read_png(dir.file("a.png"), rgb));
    };
    std::vector<u8> plain;
    shot(published_step(0), plain);
    // the window's row of raster line l (lines 296-311, then 0-223)
    auto px = [](const std::vector<u8> &rgb, int x, int line) { return &rgb[size_t(((line + 16) * WINDOW_W + x) * 3)]; };
    for (int shift = 1; shift < 40; shift++) {
        const Step s = published_step(shift);
        std::vector<u8> got;
        shot(s, got);
        int bad = 0;
        for (int line = 0; line < 224; line++) {
            if (line == int(kMoveLine)) continue;
            const int row = (line - 4) >> 3;
            for (int x = 0; x < WINDOW_W; x++) {
                int wline = line, wx = x;
                if (line >= 4 && line < 204 && row >= kFirstMovedRow) {
                    const int p = 40 * row + x / 8 - s.shift;
                    wline = line + 8 * (p / 40 - row);
                    wx = 8 * (p % 40) + x % 8;
                }
                if (memcmp(px(got, x, line), px(plain, wx, wline), 3) != 0 && bad++ < 5)
                    ADD_FAILURE() << "shift " << s.shift << ": line " << line << " pixel " << x;
            }
        }
    }
}

// A program that lands the counter past the line increment over and over
// keeps one raster line going: every call still returns, and the picture
// stays inside the screen buffer (the sanitizer build checks the writes).
TEST(TedHsp, LineKeptGoingForEverStaysInTheScreen) {
    auto m = std::make_unique<MEM>();
    auto cpu = std::make_unique<CPU>(m.get());
    m->cpu = cpu.get();
    // sei; display on; lda #$3D; loop: sta $FF1E; jmp loop
    const u8 code[] = {0x78, 0xA9, 0x1B, 0x8D, 0x06, 0xFF, 0xA9, 0x3D, 0x8D, 0x1E, 0xFF, 0x4C, 0x08, 0x10};
    memcpy(m->ram + 0x1000, code, sizeof code);
    cpu->pc = 0x1000;
    cpu->cycle = 1;
    for (int f = 0; f < 4; f++) m->ted_process();
    const u32 line = m->beamy;
    for (int f = 0; f < 4; f++) {
        m->ted_process();
        EXPECT_EQ(m->beamy, line);
        EXPECT_GE(m->scrptr, m->screen);
        EXPECT_LT(m->scrptr, m->screen + SCREEN_W * SCREEN_H);
        EXPECT_LE(std::abs(m->hdrift), 4 * SCREEN_W);
    }
}

}  // namespace
