// An FLI picture as viewers show one: a hires bitmap whose every line asks
// the TED for a fetch by rewriting the vertical scroll ($FF06), with $FF14
// naming another 2 KiB block of luminances for each line of a row. The
// viewer (ca65) is built here; the picture is checked in this process
// against the bytes it fetched, the runner's screenshot against that.
//
// The row's first line fetches the colour nibbles (codes) from block 0, its
// other seven lines the luminances (attributes) from blocks 1-7, which the
// line after each shows; so row line t shows block t - 1's luminances for
// t >= 2, and lines 0 and 1 those fetched on the row's last line (block 7),
// there being no attribute fetch on a code-fetch line.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "k4_tempdir.h"
#include "machine/cpu.h"
#include "machine/ted_raster.h"
#include "shell/palette.h"

namespace {

const u8 kLum[8] = {0x07, 0x16, 0x25, 0x34, 0x43, 0x52, 0x61, 0x70};

// $FF06 and $FF14 for raster line l (4-203): a code fetch on a row's first
// line (its counter minus one matches the scroll), else an attribute fetch.
u8 ff06_for(int l) {
    return u8(0x38 | (((l - 4) & 7) == 0 ? (l - 1) & 7 : l & 7));
}
u8 ff14_for(int l) {
    return u8(0x40 + 8 * ((l - 4) & 7));
}

// A BASIC line SYS 4109, the picture's data, then the per-line code: one
// 21-cycle block per line (the processor's share of a DMA line), run in the
// window after the previous line's fetches; the TED's hold at each DMA
// keeps it in step.
std::string program() {
    std::string src = R"(
        .segment "CODE"
        .word next, 10
        .byte $9E, "4109", 0
next:   .word 0
start:  sei
        sta $FF3F
        lda #$00                ; bitmap $2000-$3FFF: $F0 (both colours in a cell)
        sta $FB
        lda #$20
        sta $FC
        ldx #$20
        lda #$F0
        jsr fill
        lda #0                  ; blocks $4000 + k * $800: luminances kLum[k],
        sta $FE                 ; codes the position's low byte
blocks: lda $FE
        asl
        asl
        asl
        adc #$40
        sta $FC
        lda #0
        sta $FB
        ldx $FE
        lda lum,x
        ldx #4
        jsr fill
        ldy #0
        ldx #4
codes:  lda $FB
        sta ($FB),y
        inc $FB
        bne codes
        inc $FC
        dex
        bne codes
        inc $FE
        lda $FE
        cmp #8
        bne blocks
        lda #$00
        sta $FF19
        sta $FF15
        lda #$08                ; 40 columns
        sta $FF07
        lda #$08                ; bitmap at $2000, from RAM
        sta $FF12
frame:  lda #$3B                ; hires bitmap, 25 rows, scroll 3
        sta $FF06
        lda #$78                ; block 7 for line 3's fetch
        sta $FF14
hi:     lda $FF1C               ; past line 255, then back at line 0: line 3's
        lsr                     ; low byte comes again in line 259
        bcc hi
lo:     lda $FF1C
        lsr
        bcs lo
        lda #3
wait:   cmp $FF1D
        bne wait
)";
    for (int l = 4; l <= 203; l++) {
        char b[160];
        snprintf(b, sizeof b,
                 "        lda #$%02X\n        sta $FF06\n        lda #$%02X\n        sta $FF14\n"
                 "        nop\n        nop\n        nop\n        bit $EA\n",
                 ff06_for(l), ff14_for(l));
        src += b;
    }
    src += R"(
        jmp frame
; X pages of A from ($FB)
fill:   sty $FD
        ldy #0
fpage:  sta ($FB),y
        iny
        bne fpage
        inc $FC
        dex
        bne fpage
        ldy $FD
        rts
lum:    .byte $07, $16, $25, $34, $43, $52, $61, $70
)";
    return src;
}

int run(const std::string &cmd) {
    int st = system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::vector<u8> assemble(const K4TempDir &dir) {
    std::ofstream(dir.file("p.s")) << program();
    std::ofstream(dir.file("p.cfg")) << "MEMORY { HDR: start = $0FFF, size = 2, file = %O; "
                                        "RAM: start = $1001, size = $1000, file = %O; }\n"
                                        "SEGMENTS { HEADER: load = HDR; CODE: load = RAM; }\n";
    std::ofstream(dir.file("h.s")) << ".segment \"HEADER\"\n.word $1001\n";
    std::string d = dir.path();
    if (run("cd " + d + " && ca65 -o p.o p.s && ca65 -o h.o h.s && ld65 -C p.cfg -o p.prg h.o p.o") != 0)
        return {};
    std::ifstream f(dir.file("p.prg"), std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(f), {});
}

// The real processor under the raster engine, with each line's cycles and
// every change of $FF14 (line by line a different block, so every block's
// store shows) noted.
struct Rec {
    MEM *m = nullptr;
    CPU *cpu = nullptr;
    long cycles[312] = {}, held[312] = {};
    std::vector<std::pair<u32, u8>> changes;  // (line, new value)
    u8 last = 0;
    void process() {
        cycles[m->beamy % 312]++;
        const u32 y = m->beamy;
        cpu->process();
        if (m->ram[0xFF14] != last) changes.push_back({y, m->ram[0xFF14]});
        last = m->ram[0xFF14];
    }
    void stopcycle() {
        held[m->beamy % 312]++;
        cpu->stopcycle();
    }
};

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

TEST(TedFli, EveryLineShowsItsOwnFetchAndTheLoopKeepsToItsLines) {
    K4TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::vector<u8> prg = assemble(dir);
    ASSERT_GT(prg.size(), 2u) << "ca65/ld65 (Debian package cc65) could not build the program";
    auto m = std::make_unique<MEM>();
    auto cpu = std::make_unique<CPU>(m.get());
    m->cpu = cpu.get();
    for (size_t i = 2; i < prg.size(); i++) m->ram[0x0FFF + i] = prg[i];
    cpu->pc = 4109;
    cpu->cycle = 1;
    for (int f = 0; f < 30; f++) m->ted_process();

    // The picture: each line the luminances its row's fetches brought.
    int bad = 0;
    for (int line = 4; line < 204; line++) {
        const int row = (line - 4) >> 3, t = (line - 4) & 7;
        const u8 lum = kLum[t >= 2 ? t - 1 : 7];
        const u8 *px = m->screen + (line + 52) % 312 * SCREEN_W + 68;
        for (int c = 0; c < 40; c++) {
            const u8 col = u8(40 * row + c);  // the codes of block 0
            const u8 one = u8((lum << 4) + (col >> 4)), zero = u8((col & 0x0F) + (lum & 0xF0));
            for (int i = 0; i < 8; i++) {
                const u8 want = i < 4 ? one : zero;
                if (px[8 * c + i] != want && bad++ < 5)
                    ADD_FAILURE() << "line " << line << " column " << c << " pixel " << i << ": "
                                  << int(px[8 * c + i]) << " want " << int(want);
            }
        }
    }
    EXPECT_EQ(bad, 0);

    // The loop: the store for line l lands in line l - 1, after that line's
    // fetches; every line of the picture is a DMA line and gives the
    // processor what a row's own DMA lines give it (21 cycles and 3 held).
    Rec rec;
    rec.m = m.get();
    rec.cpu = cpu.get();
    rec.last = m->ram[0xFF14];
    ted::run_frame(*m, rec);
    ASSERT_EQ(rec.changes.size(), 200u);
    for (int l = 4; l <= 203; l++) {
        EXPECT_EQ(rec.changes[size_t(l - 4)].first, u32(l - 1)) << "store for line " << l;
        EXPECT_EQ(rec.changes[size_t(l - 4)].second, ff14_for(l)) << "store for line " << l;
    }
    for (int l = 3; l <= 203; l++) {
        EXPECT_EQ(rec.cycles[l], 21) << "line " << l;
        EXPECT_EQ(rec.held[l], 3) << "line " << l;
    }

    // The runner, started from BASIC, shows the same picture.
    ASSERT_EQ(run("cd " + dir.path() + " && " K4_RUN_PATH " --load p.prg --frames 80 --screenshot a.png"), 0);
    std::vector<u8> got;
    ASSERT_TRUE(read_png(dir.file("a.png"), got));
    init_palette();
    std::vector<u8> want(size_t(WINDOW_W * WINDOW_H * 3));
    palette_window_rgb(m->screen, want.data());
    EXPECT_TRUE(got == want);
}

}  // namespace
