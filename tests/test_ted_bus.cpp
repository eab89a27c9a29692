// What the TED and the processor leave on the bus: reads that no chip
// answers, and the TED's own fetches from ROM and from nowhere.
#include <gtest/gtest.h>

#include <memory>

#include "machine/cpu.h"
#include "peripherals/diskio.h"
#include "ted_fixture.h"

using namespace tedtest;

namespace {

// Reads of the bank latch $FDD0 in every cycle of a frame of the test text
// screen: in a display line each read in the fetch stretch finds the glyph
// byte the TED fetched in the half cycle before (column by column; on a
// DMA line the first cycle after the fetches finds column 39's), elsewhere
// and in the border (double clock, nothing fetched) the address's high byte $FD.
TEST(TedBus, UnansweredReadsSeeWhatTheTedFetched) {
    auto m = text_screen();
    Recorder rec(m.get());
    struct Seen {
        u32 line, beamx;
        u8 value;
    };
    std::vector<Seen> seen;
    rec.hook = [&](MEM &mm) { seen.push_back({mm.beamy, mm.beamx, mm.read(0xFDD0)}); };
    rec.frame();
    seen.clear();
    rec.frame();
    int fetch_reads = 0, border = 0;
    for (const Seen &s : seen) {
        const u32 slot = s.beamx >> 2;
        SCOPED_TRACE(testing::Message() << "line " << s.line << " beamx " << s.beamx);
        if (s.line >= 204 || s.line == 0) {
            EXPECT_EQ(s.value, 0xFD);
            border++;
            continue;
        }
        const int row = (int(s.line) - 4) >> 3, cl = (int(s.line) - 4) & 7;
        if (s.line < 4) continue;
        if (slot >= 13 && slot <= 91 && (slot & 1)) {
            // the pattern fetch of column c sits at slot 12 + 2c
            const int c = int(slot - 13) / 2;
            EXPECT_EQ(s.value, glyph((row * 7 + c) & 0x7F, cl)) << "column " << c;
            fetch_reads++;
        } else {
            EXPECT_EQ(s.value, 0xFD)
                << "outside the fetches: refresh and idle slots keep the processor's byte";
        }
    }
    EXPECT_GT(fetch_reads, 100 * 35) << "reads inside the fetch stretch of the normal lines";
    EXPECT_GT(border, 100 * 100);

    // The values vary, which is what programs that test for an emulator look
    // at: 256 reads ORed are not 0, and not all equal.
    u8 any = 0;
    bool differ = false;
    for (const Seen &s : seen) any |= s.value, differ |= s.value != seen[0].value;
    EXPECT_NE(any, 0);
    EXPECT_TRUE(differ);
}

// The chips that answer keep their answers; the rest of $FD00-$FEFF floats.
TEST(TedBus, ConnectedRegistersReadAsBefore) {
    auto m = std::make_unique<MEM>();
    for (u32 a = 0xFD00; a < 0xFF00; a++) m->ram[a] = u8(a * 3 + 1);
    for (u32 a = 0xFD00; a < 0xFF00; a++) {
        const bool latch = a < 0xFD20 || (a >= 0xFD30 && a < 0xFD40);
        const bool drive = a >= 0xFEF0;
        const u8 want = latch ? u8(a * 3 + 1) : drive ? ReadParallelIEC(a) : u8(a >> 8);
        EXPECT_EQ(m->read(a), want) << std::hex << a;
    }
    m->wrt(0xFD30, 0x7F);
    EXPECT_EQ(m->read(0xFD30), 0x7F) << "keyboard latch";
    m->wrt(0xFDD5, 0x12);
    EXPECT_EQ(m->read(0xFDD5), 0xFD) << "the bank latch is written only";
}

// A hires screen with its bitmap at $2000 or $A000, fetched from RAM or (with
// $FF12 bit 2) from ROM, and its video matrix at $8000, with the processor
// seeing ROM ($FF3E) or RAM ($FF3F) there; the processor loops on a JMP.
// RAM, the low ROM bank 0 and the high one hold different bytes throughout.
// The picture: the matrix from ROM while ROM is mapped in, else from RAM;
// the bitmap from RAM without bit 2, from the ROM bank with it at $A000, and
// at $2000, where no ROM answers, the bus: the matrix byte the TED fetched
// just before on the two DMA lines of a row, the JMP opcode on the others.
TEST(TedBus, FetchesFromRomAndFromNowhere) {
    for (int combo = 0; combo < 8; combo++) {
        const u32 bitmap = combo & 1 ? 0xA000 : 0x2000;
        const bool from_rom = combo & 2, rom_mapped = combo & 4;
        SCOPED_TRACE(testing::Message()
                     << "bitmap $" << std::hex << bitmap << (from_rom ? " from ROM" : " from RAM")
                     << (rom_mapped ? ", ROM mapped in" : ", RAM mapped in"));
        auto m = std::make_unique<MEM>();
        auto cpu = std::make_unique<CPU>(m.get());
        m->cpu = cpu.get();
        for (u32 a = 0; a < 0x10000; a++) m->ram[a] = u8((a * 7) ^ (a >> 8));
        for (u32 i = 0; i < u32(ROMBANK); i++) {
            m->romlo[0][i] = u8((i * 13) ^ (i >> 7) ^ 0x5A);
            m->romhi[0][i] = u8((i * 11) ^ (i >> 6) ^ 0xA5);
        }
        m->ram[0x1000] = 0x4C;  // JMP $1000
        m->ram[0x1001] = 0x00;
        m->ram[0x1002] = 0x10;
        cpu->pc = 0x1000;
        cpu->cycle = 1;
        m->wrt(0xFDD0, 0);
        m->wrt(rom_mapped ? 0xFF3E : 0xFF3F, 0);
        m->wrt(0xFF06, 0x3B);  // hires bitmap, 25 rows, scroll 3
        m->wrt(0xFF07, 0x08);
        m->wrt(0xFF12, u8((bitmap >> 10) | (from_rom ? 0x04 : 0)));
        m->wrt(0xFF14, 0x80);
        m->wrt(0xFF19, 0x00);
        for (int f = 0; f < 2; f++) m->ted_process();
        auto matrix = [&](u32 a) { return rom_mapped ? m->romlo[0][a - 0x8000] : m->ram[a]; };
        int bad = 0;
        for (int line = 4; line < 204; line++) {
            const int row = (line - 4) >> 3, cl = (line - 4) & 7;
            const u8 *px = m->screen + (line + 52) % 312 * SCREEN_W + 68;
            for (int c = 0; c < 40; c++) {
                const u32 p = u32(40 * row + c);
                const u8 lum = matrix(0x8000 + p), col = matrix(0x8400 + p);
                const u32 ba = bitmap + u32(320 * row + 8 * c + cl);
                u8 bits;
                if (!from_rom)
                    bits = m->ram[ba];
                else if (bitmap >= 0x8000)
                    bits = m->romlo[0][ba - 0x8000];
                else if (cl == 7)  // the attribute fetch, of the next row
                    bits = matrix(0x8000 + ((p + 40) & 0x3FF));
                else if (cl == 0)  // the code fetch
                    bits = col;
                else
                    bits = 0x4C;
                const u8 one = u8((lum << 4) + (col >> 4)), zero = u8((col & 0x0F) + (lum & 0xF0));
                for (int i = 0; i < 8; i++) {
                    const u8 want = (bits & (0x80 >> i)) ? one : zero;
                    if (px[8 * c + i] != want && bad++ < 3)
                        ADD_FAILURE() << "line " << line << " column " << c << " pixel " << i << ": "
                                      << int(px[8 * c + i]) << " want " << int(want);
                }
            }
        }
        EXPECT_EQ(bad, 0);
    }
}

}  // namespace
