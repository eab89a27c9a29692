// The memory map: ROM/RAM switching, bank selection, the TED register file
// (write side effects and read-back masks) and the lookup tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "machine/cpu.h"
#include "machine/tedmem.h"
#include "k4_tempdir.h"

namespace {

// A fresh machine with recognisable ROM banks: every byte of bank n of the
// low ROM is 0x10 + n, of the high ROM 0x20 + n.
std::unique_ptr<MEM> fresh() {
    auto m = std::make_unique<MEM>();
    for (int b = 0; b < 4; b++) {
        memset(m->romlo[b], 0x10 + b, ROMBANK);
        memset(m->romhi[b], 0x20 + b, ROMBANK);
    }
    m->wrt(0xFDD0, 0);
    return m;
}

TEST(MemMap, ReadDecodingFollowsRamMode) {
    auto m = fresh();
    m->ram[0x8000] = 0xA1;
    m->ram[0xC000] = 0xA2;
    m->ram[0xFC10] = 0xA3;
    m->ram[0xFFFC] = 0xA4;
    struct { u32 addr; u8 rom, ram; } cases[] = {
        {0x7FFF, 0x00, 0x00},  // below ROM: RAM pattern either way (odd: 0xFF)
        {0x8000, 0x10, 0xA1},
        {0xBFFF, 0x10, 0xFF},
        {0xC000, 0x20, 0xA2},
        {0xFBFF, 0x20, 0xFF},
        {0xFC10, 0x20, 0xA3},
        {0xFFFC, 0x20, 0xA4},
    };
    m->ram[0x7FFF] = 0;
    for (auto &c : cases) {
        m->wrt(0xFF3E, 0);
        EXPECT_EQ(m->read(c.addr), c.rom) << std::hex << c.addr;
        m->wrt(0xFF3F, 0);
        EXPECT_EQ(m->read(c.addr), c.ram) << std::hex << c.addr;
    }
}

TEST(MemMap, RomVisibleStatusInFF13) {
    auto m = fresh();
    m->wrt(0xFF3F, 0);
    EXPECT_EQ(m->read(0xFF13) & 1, 0);
    m->wrt(0xFF3E, 0);
    EXPECT_EQ(m->read(0xFF13) & 1, 1);
    // a write of $FF13 keeps the status bit whatever bit 0 it carries
    m->wrt(0xFF13, 0x00);
    EXPECT_EQ(m->read(0xFF13) & 1, 1);
}

TEST(MemMap, WritesUnderRomLandInRam) {
    auto m = fresh();
    m->wrt(0x8000, 0x5A);
    m->wrt(0xE000, 0x5B);
    EXPECT_EQ(m->read(0x8000), 0x10);
    m->wrt(0xFF3F, 0);
    EXPECT_EQ(m->read(0x8000), 0x5A);
    EXPECT_EQ(m->read(0xE000), 0x5B);
}

TEST(MemMap, BankSelectAndFC00Page) {
    auto m = fresh();
    m->ram[0xFDD5] = 0x42;
    m->wrt(0xFDD5, 0x77);  // low bank 1, high bank 1
    EXPECT_EQ(m->ram[0xFDD5], 0x42) << "bank select stores nothing";
    EXPECT_EQ(m->read(0x8000), 0x11);
    EXPECT_EQ(m->read(0xC000), 0x21);
    EXPECT_EQ(m->read(0xFF40), 0x21);
    EXPECT_EQ(m->read(0xFC00), 0x20) << "$FC00 page is always high bank 0";
    m->wrt(0xFDDE, 0);  // low 2, high 3
    EXPECT_EQ(m->read(0x8000), 0x12);
    EXPECT_EQ(m->read(0xC000), 0x23);
    m->ram[0xFDD3] = 0x42;
    m->wrt(0xFDD3, 0x99);
    EXPECT_EQ(m->ram[0xFDD3], 0x42);
}

// Reads go through a per-page map that is rebuilt only when rammode or the
// banks change; every way of changing them must leave it agreeing with the
// decoding rules at every address. The I/O pages $FE00-$FF3F are the
// decoder's and are checked apart (they must not be short-cut to RAM).
u8 decoded(const MEM &m, u32 a, int lo, int hi) {
    if (a < 0x8000 || (a >= 0xFD00 && a < 0xFE00) || m.rammode) return m.ram[a];  // $FD: the latches
    if (a < 0xC000) return m.romlo[lo][a - 0x8000];
    if (a >= 0xFC00 && a < 0xFD00) return m.romhi[0][a & 0x3FFF];
    return m.romhi[hi][a & 0x3FFF];
}

int map_mismatches(MEM &m, int lo, int hi) {
    int bad = 0;
    for (u32 a = 0; a < 0x10000; a++) {
        if (a >= 0xFE00 && a < 0xFF40) continue;
        // what answers in $FD00-$FDFF (the rest is open bus, TedBus)
        if ((a >> 8) == 0xFD && a >= 0xFD20 && (a & 0xFFF0) != 0xFD30) continue;
        bad += m.read(a) != decoded(m, a, lo, hi);
    }
    m.beamy = 0x123;
    m.ram[0xFF1D] = 0x00;
    m.ram[0xFEF3] = 0x33;
    bad += m.read(0xFF1D) != 0x23;
    bad += m.read(0xFEF3) != 0x00;  // the drive port, not ram
    return bad;
}

TEST(MemMap, ReadMapFollowsModeBanksAndReset) {
    auto m = fresh();
    // every byte different between banks, RAM and neighbouring pages
    for (int b = 0; b < 4; b++)
        for (u32 i = 0; i < u32(ROMBANK); i++) {
            m->romlo[b][i] = u8(i * 7 + (i >> 8) + b * 0x40 + 1);
            m->romhi[b][i] = u8(i * 5 + (i >> 8) + b * 0x40 + 0x80);
        }
    for (u32 a = 0; a < 0x10000; a++) m->ram[a] = u8(a ^ (a >> 8) ^ 0x5A);
    EXPECT_EQ(map_mismatches(*m, 0, 0), 0) << "constructor";
    for (int sel = 0; sel < 16; sel++) {
        for (int mode = 0; mode < 2; mode++) {
            m->wrt(mode ? 0xFF3F : 0xFF3E, 0);
            m->wrt(0xFDD0 + sel, 0);  // bank select while in this mode
            EXPECT_EQ(map_mismatches(*m, sel & 3, sel >> 2), 0) << "select " << sel << " mode " << mode;
            m->wrt(mode ? 0xFF3E : 0xFF3F, 0);  // then the other mode
            EXPECT_EQ(map_mismatches(*m, sel & 3, sel >> 2), 0) << "select " << sel << " toggled";
        }
    }
    // The reset turns RAM mode on while it fills RAM and ends on ROM banks 0
    // (it also reloads bank 0 of each ROM, so the reference reads the arrays).
    m->wrt(0xFDDF, 0);
    m->wrt(0xFF3F, 0);
    CPU cpu(m.get());
    EXPECT_EQ(map_mismatches(*m, 0, 0), 0) << "reset";
    // code that sets the fields directly refreshes the map itself
    m->rammode = 1;
    m->curlorom = m->romlo[2];
    m->refresh_readmap();
    EXPECT_EQ(map_mismatches(*m, 2, 0), 0) << "direct";
}

TEST(MemMap, IoPagesAndDrivePort) {
    auto m = fresh();
    m->wrt(0xFD30, 0xFE);
    EXPECT_EQ(m->read(0xFD30), 0xFE);
    m->ram[0xFE00] = 0x33;
    m->ram[0xFEF0] = 0x34;
    m->wrt(0xFEF0, 0x55);
    EXPECT_EQ(m->ram[0xFEF0], 0x34) << "drive port writes never reach ram";
    EXPECT_EQ(m->read(0xFE00), 0xFE) << "no chip at $FE00: the address's high byte stays on the bus";
    EXPECT_EQ(m->ram[0xFE00], 0x33);
}

TEST(MemMap, AddressesWrapAtTheBus) {
    auto m = fresh();
    m->wrt(0x10005, 0x66);
    EXPECT_EQ(m->ram[0x0005], 0x66);
    EXPECT_EQ(m->read(0x10005), 0x66);
    EXPECT_EQ(m->read(0x1FFFC), 0x20);
}

TEST(MemMap, TimersShowTheCounterAndStartStop) {
    auto m = fresh();
    struct { u32 lo, hi; u8 MEM::*on; i32 MEM::*count; } timers[] = {
        {0xFF00, 0xFF01, &MEM::t1on, &MEM::t1count},
        {0xFF02, 0xFF03, &MEM::t2on, &MEM::t2count},
        {0xFF04, 0xFF05, &MEM::t3on, &MEM::t3count},
    };
    for (auto &t : timers) {
        m->wrt(t.lo, 0x34);
        EXPECT_EQ(m.get()->*t.on, 0);
        m->wrt(t.hi, 0x12);
        EXPECT_EQ(m.get()->*t.on, 1);
        EXPECT_EQ(m.get()->*t.count, 0x1234);
        m.get()->*t.count = 0x0BCD;  // as if it had counted
        EXPECT_EQ(m->read(t.lo), 0xCD);
        EXPECT_EQ(m->read(t.hi), 0x0B);
        m->wrt(t.lo, 0x00);
        EXPECT_EQ(m.get()->*t.on, 0);
    }
    EXPECT_EQ(m->t1reload, 0x1200);
}

TEST(MemMap, InterruptAcknowledge) {
    auto m = fresh();
    m->ram[0xFF09] = 0xDA;  // 7, 6, 4, 3, 1
    m->wrt(0xFF09, 0x08);
    EXPECT_EQ(m->ram[0xFF09], 0x52);
    m->wrt(0xFF09, 0x00);
    EXPECT_EQ(m->ram[0xFF09], 0x52);
    m->ram[0xFF09] = 0x82;
    m->wrt(0xFF09, 0xFF);
    EXPECT_EQ(m->ram[0xFF09], 0x00);
}

TEST(MemMap, ReadBackMasks) {
    auto m = fresh();
    struct { u32 addr; u8 written, seen; } cases[] = {
        {0xFF09, 0x00, 0x21}, {0xFF0A, 0x00, 0xA0}, {0xFF0A, 0x02, 0xA2},
        {0xFF15, 0x01, 0x81}, {0xFF16, 0x12, 0x92}, {0xFF17, 0x00, 0x80},
        {0xFF18, 0x7F, 0xFF}, {0xFF19, 0x6E, 0xEE}, {0xFF06, 0x1B, 0x1B},
        {0xFF07, 0x08, 0x08}, {0xFF12, 0xC4, 0xC4}, {0xFF14, 0x08, 0x08},
        {0xFF20, 0x5A, 0x5A}, {0xFF3D, 0xA5, 0xA5}, {0xFF0C, 0xFF, 0x03},
        {0xFF0D, 0x9C, 0x9C}, {0xFF1C, 0xFF, 0xFF}, {0xFF1C, 0x00, 0xFE},
    };
    for (auto &c : cases) {
        if (c.addr == 0xFF09) m->ram[0xFF09] = 0;
        m->wrt(c.addr, c.written);
        EXPECT_EQ(m->read(c.addr), c.seen) << std::hex << c.addr << " <- " << int(c.written);
    }
}

TEST(MemMap, RasterCompareOnWrite) {
    auto m = fresh();
    m->beamy = 0x105;
    m->ram[0xFF09] = 0;
    m->wrt(0xFF0A, 0x03);  // raster irq enabled, line bit 8
    EXPECT_EQ(m->ram[0xFF09], 0x00);
    m->wrt(0xFF0B, 0x05);
    EXPECT_EQ(m->irqline, 0x105u);
    EXPECT_EQ(m->ram[0xFF09], 0x82);
    // compare without the enable raises only the flag
    m->ram[0xFF09] = 0;
    m->wrt(0xFF0A, 0x01);
    EXPECT_EQ(m->ram[0xFF09], 0x02);
    // a different line raises nothing
    m->ram[0xFF09] = 0;
    m->wrt(0xFF0B, 0x06);
    EXPECT_EQ(m->ram[0xFF09], 0x00);
}

TEST(MemMap, SoundRegisters) {
    auto m = fresh();
    m->wrt(0xFF0E, 0x34);
    m->wrt(0xFF12, 0x03);
    EXPECT_EQ(m->freq1, 0x334u);
    m->wrt(0xFF0F, 0x12);
    m->wrt(0xFF10, 0xFE);
    EXPECT_EQ(m->freq2, 0x212u);
    struct { u8 v; u32 vol, s1, s2, noise, da; } cases[] = {
        {0x0F, 8, 0, 0, 0, 0}, {0x08, 8, 0, 0, 0, 0}, {0x07, 7, 0, 0, 0, 0},
        {0x39, 8, 0x10, 0x20, 0, 0}, {0xC0, 0, 0, 0, 0x40, 0x80},
    };
    for (auto &c : cases) {
        m->wrt(0xFF11, c.v);
        EXPECT_EQ(m->volume, c.vol);
        EXPECT_EQ(m->snd1on, c.s1);
        EXPECT_EQ(m->snd2on, c.s2);
        EXPECT_EQ(m->noiseon, c.noise);
        EXPECT_EQ(m->damode, c.da);
    }
}

TEST(MemMap, VideoSetUp) {
    auto m = fresh();
    m->wrt(0xFF14, 0x0F);
    EXPECT_EQ(m->colorbank, m->ram + 0x0800);
    m->wrt(0xFF12, 0x38);
    EXPECT_EQ(m->grbank, m->ram + 0xE000);
    m->wrt(0xFF07, 0x08);
    EXPECT_EQ(m->hstart, 64u);
    EXPECT_EQ(m->hend, 385u);
    m->wrt(0xFF07, 0x00);
    EXPECT_EQ(m->hstart, 72u);
    EXPECT_EQ(m->hend, 377u);
    m->wrt(0xFF06, 0x1B);
    EXPECT_EQ(m->rsel, 4);
    EXPECT_EQ(m->vshift, 0);
    m->wrt(0xFF19, 0x71);
    EXPECT_EQ(m->border4, 0x71717171u);
    m->wrt(0xFF15, 0x11);
    m->wrt(0xFF16, 0x22);
    m->wrt(0xFF17, 0x33);
    m->wrt(0xFF18, 0x44);
    EXPECT_EQ(m->eccol[0] + m->eccol[1] * 256 + m->eccol[2] * 65536 + m->eccol[3] * 16777216u, 0x44332211u);
    EXPECT_EQ(m->mcbmcol[3], 0x22);
    // character ROM at $D000 with ROM visible: data from high bank 0 + $1000
    m->wrt(0xFF3E, 0);
    m->wrt(0xFF12, 0x04);
    m->wrt(0xFF13, 0xD0);
    EXPECT_EQ(m->scrmode & 0x0F, 0);
    EXPECT_EQ(m->charset, m->romhi[0] + 0x1000);
    // character ROM with a base below $8000 is the illegal bank
    m->wrt(0xFF13, 0x20);
    EXPECT_EQ(m->scrmode & 0x0F, 0x0F);
    // back to RAM fetch: charset follows the RAM base
    m->wrt(0xFF12, 0x00);
    EXPECT_EQ(m->scrmode & 0x0F, 0);
    EXPECT_EQ(m->charset, m->ram + 0x2000);
}

TEST(MemMap, CursorAndBeamRegisters) {
    auto m = fresh();
    m->wrt(0xFF0C, 0x02);
    m->wrt(0xFF0D, 0x10);
    EXPECT_EQ(m->crsrpos, 0x210u);
    m->wrt(0xFF1C, 0x01);
    m->wrt(0xFF1D, 0x2C);
    EXPECT_EQ(m->beamy, 0x12Cu);
    EXPECT_EQ(m->read(0xFF1D), 0x2C);
    m->beamx = 64;
    EXPECT_EQ(m->read(0xFF1E), 0x00);
    m->beamx = 0;
    EXPECT_EQ(m->read(0xFF1E), u8((0 - 64 + 456) >> 1));
}

TEST(MemMap, LookupTables) {
    auto m = fresh();
    EXPECT_EQ(m->colidx[57], -1);
    EXPECT_EQ(m->colidx[64], 0);
    EXPECT_EQ(m->colidx[383], 39);
    EXPECT_EQ(m->pixmask[64], 0x80);
    EXPECT_EQ(m->pixmask[71], 0x01);
    EXPECT_EQ(m->mcmask[64], 0xC0);
    EXPECT_EQ(m->mcshift[71], 0);
    EXPECT_EQ(m->bmrowoff[4], 0);
    EXPECT_EQ(m->bmrowoff[12], 320);
    EXPECT_EQ(m->bmrowoff[203], 7 + 24 * 320);
    EXPECT_EQ(m->bmrowoff[-4], 0);
    EXPECT_EQ(m->bmrowoff[204], 0);
    EXPECT_EQ(m->rowoff[-1], 0);
    EXPECT_EQ(m->rowoff[25], 1000);
    EXPECT_EQ(m->rowoff[26], 0);
    EXPECT_EQ(m->crsrcol[999], 39);
    EXPECT_EQ(m->crsrrow[1023], 25);
    EXPECT_EQ(m->ram[0x1000], 0x00);
    EXPECT_EQ(m->ram[0x1001], 0xFF);
}

// ROM files in the current directory replace the built-in banks; a short
// file defines its own bytes and leaves the rest of the bank zero.
TEST(MemMap, RomFilesAndBuiltinFallback) {
    K4TempDir dir;
    ASSERT_TRUE(dir.ok());
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);

    auto m = fresh();
    m->loadroms();
    EXPECT_EQ(memcmp(m->romhi[0], k4_builtin_kernal, ROMBANK), 0);
    EXPECT_EQ(memcmp(m->romlo[0], k4_builtin_basic, ROMBANK), 0);

    FILE *f = fopen("KERNAL", "wb");
    ASSERT_NE(f, nullptr);
    fputs("SHORT", f);
    fclose(f);
    m->loadroms();
    EXPECT_EQ(memcmp(m->romhi[0], "SHORT", 5), 0);
    EXPECT_EQ(m->romhi[0][5], 0);
    EXPECT_EQ(m->romhi[0][ROMBANK - 1], 0);

    strcpy(m->romloname[1], "MISSING");
    memset(m->romlo[1], 0x77, ROMBANK);
    m->loadroms();
    EXPECT_EQ(m->romlo[1][100], 0) << "missing file for bank 1 clears it";

    ASSERT_EQ(chdir(old), 0);
}

}  // namespace
