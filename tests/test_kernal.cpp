// The built-in KERNAL on a machine of its own: boot, the screen editor's
// control codes, the keyboard scan and decode, function keys, the clock,
// the STOP key row and the IRQ path with RAM banked in.
//
// Each test builds a MEM and a CPU with the built-in KERNAL and an empty
// low ROM bank, so the KERNAL's own prompt runs whatever BASIC is built
// in. Machine code under test is put at $100D behind a "SYS 4109" line and
// started the way the autostart does it, by RUN in the keyboard queue.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "k4_tempdir.h"
#include "machine/cpu.h"
#include "machine/tedmem.h"

namespace {

constexpr u32 kScreen = 0x0C00;
constexpr u32 kAttrib = 0x0800;

// Matrix codes (8 x data bit + select line).
constexpr int kReturn = 8, kShift = 57, kCtrl = 23, kCbm = 47, kStop = 63;
constexpr int kF1 = 32, kF3 = 48, kHelp = 24, kA = 17, kH = 43, kI = 12, k1 = 7, k3 = 1;

struct Box {
    std::unique_ptr<MEM> m;
    std::unique_ptr<CPU> c;

    Box() : m(new MEM) {
        m->romloname[0][0] = 0;  // no BASIC: the low bank stays empty
        strcpy(m->romhiname[0], "/nonexistent-k4/KERNAL");
        c.reset(new CPU(m.get()));
        m->cpu = c.get();
    }
    void frames(int n) {
        for (int i = 0; i < n; i++) m->ted_process();
    }
    u8 cell(int row, int col) const { return m->ram[kScreen + 40 * row + col]; }
    u8 attr(int row, int col) const { return m->ram[kAttrib + 40 * row + col]; }
    // A row as ASCII (upper-case set), trailing blanks cut.
    std::string text(int row) const {
        std::string s;
        for (int col = 0; col < 40; col++) {
            u8 c = cell(row, col) & 0x7F;
            s += c < 32 ? char(c + 64) : c < 64 ? char(c) : c < 96 ? char(c + 32) : '#';
        }
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    // A key held for three frames and released for two, as a typist does.
    void key(int code, int with = -1) {
        if (with >= 0) m->keys.pushkey(with);
        m->keys.pushkey(code);
        frames(3);
        m->keys.releasekey(code);
        if (with >= 0) m->keys.releasekey(with);
        frames(2);
    }
    void poke(u32 a, const std::vector<u8> &bytes) {
        for (size_t i = 0; i < bytes.size(); i++) m->ram[a + i] = bytes[i];
    }
    // code at $100D, run through "RUN" in the queue ten frames after reset.
    void run(const std::vector<u8> &code, int after = 30) {
        frames(10);
        poke(0x1001, {0x0B, 0x10, 0x0A, 0x00, 0x9E, '4', '1', '0', '9', 0x00, 0x00, 0x00});
        poke(0x100D, code);
        poke(0x0527, {'R', 'U', 'N', 0x0D});
        m->ram[0xEF] = 4;
        frames(after);
    }
    // Prints msg through $FFD2, then stays in a loop at $101A.
    void print(const std::string &msg, int after = 30) {
        std::vector<u8> code = {0xA2, 0x00, 0xBD, 0x1D, 0x10, 0xF0, 0x06, 0x20, 0xD2, 0xFF,
                                0xE8, 0xD0, 0xF5, 0x4C, 0x1A, 0x10};
        for (char ch : msg) code.push_back(u8(ch));
        code.push_back(0);
        run(code, after);
    }
    bool linked(int row) const { return (m->ram[0x07EE + row / 8] >> (row % 8)) & 1; }
};

// ESC T at row 2, column 5 and ESC B at row 4, column 14: a window of
// three rows of ten cells.
const std::string kWindow = "\x11\x11" + std::string(5, '\x1D') + "\x1BT" + "\x11\x11" +
                            std::string(9, '\x1D') + "\x1B" "B";

u16 word(const Box &b, u32 a) { return u16(b.m->ram[a] | (b.m->ram[a + 1] << 8)); }
u8 rom(const Box &b, u32 a) { return b.m->romhi[0][a - 0xC000]; }

TEST(Kernal, BootsToThePromptWithTheDefaultScreen) {
    Box b;
    b.frames(8);
    EXPECT_EQ(b.text(0), " KESTO/4 KERNAL, NO BASIC IN ROM");
    EXPECT_EQ(b.text(2), "READY.");
    EXPECT_EQ(b.m->crsrpos, 3u * 40);  // the cursor waits on the next row
    EXPECT_EQ(b.m->ram[0xFF06], 0x1B);
    EXPECT_EQ(b.m->ram[0xFF07], 0x08);
    EXPECT_EQ(b.m->ram[0xFF12] & 0x3F, 0x04);
    EXPECT_EQ(b.m->ram[0xFF13] & 0xFE, 0xD0);
    EXPECT_EQ(b.m->ram[0xFF14], 0x08);
    EXPECT_EQ(b.m->ram[0xFF15], 0x71);
    EXPECT_EQ(b.m->ram[0xFF19], 0x6E);
    EXPECT_EQ(b.m->colorbank, b.m->ram + kAttrib);
    EXPECT_EQ(b.attr(2, 0), 0x00);  // black text
    EXPECT_EQ(b.m->ram[0x053B], 0x00);
    EXPECT_EQ(b.m->ram[0xEF], 0);
    EXPECT_EQ(word(b, 0x0312), 0xCE42);  // ITIME
    EXPECT_EQ(word(b, 0x0314), 0xCE0E);  // CINV
    EXPECT_EQ(word(b, 0x0326), 0xF265);  // ISTOP
    EXPECT_EQ(word(b, 0x0533), 0xFD00);  // MEMTOP
    EXPECT_EQ(b.m->ram[0x053F], 10);     // queue size
    // the function keys are the 58 bytes of $F3D2
    for (int i = 0; i < 58; i++) EXPECT_EQ(b.m->ram[0x055F + i], rom(b, 0xF3D2 + i)) << i;
    // the page-4 fetch with its patch byte, and CHRGOT's patch point
    EXPECT_EQ(b.m->ram[0x0498], 0x8D);
    EXPECT_EQ(b.m->ram[0x0499], 0x3F);
    EXPECT_EQ(b.m->ram[0x0481], 0x8D);
    EXPECT_EQ(b.m->ram[0x0482], 0x3E);
}

// A low ROM with a module header: the cold start hands over to $8000
// with the system set up and the raster IRQ running.
TEST(Kernal, EntersBasicThroughItsHeader) {
    Box b;
    const u8 basic[] = {0x4C, 0x06, 0x80, 0x4C, 0x06, 0x80,  // cold, warm
                        0xA9, 0x2A, 0x8D, 0x00, 0x0C,        // LDA #$2A : STA $0C00
                        0x4C, 0x0B, 0x80};                   // JMP *
    memcpy(b.m->romlo[0], basic, sizeof basic);
    b.c->reset();
    b.frames(8);
    EXPECT_GE(b.c->pc, 0x800Bu);  // somewhere in the JMP
    EXPECT_LE(b.c->pc, 0x800Du);
    EXPECT_EQ(b.cell(0, 0), 0x2A);
    EXPECT_EQ(word(b, 0x0314), 0xCE0E);
    u8 t0 = b.m->ram[0xA5];
    b.frames(5);
    EXPECT_EQ(u8(b.m->ram[0xA5] - t0), 5);
}

// ROM modules: one numbered 1 starts at reset in its own bank; one with
// another number is only registered, and phoenix ($FCF4) calls its cold
// start and returns to the caller in the system banks.
TEST(Kernal, ModulesAutostartAndPhoenix) {
    const u8 header[] = {0x4C, 0x0A, 0x80, 0x4C, 0x0A, 0x80, 0x01, 'C', 'B', 'M'};
    Box a;
    const u8 autostart[] = {0xA9, 0x2A, 0x8D, 0x20, 0x0F,  // LDA #$2A : STA $0F20
                            0xA5, 0xFB, 0x8D, 0x21, 0x0F,  // LDA $FB : STA $0F21
                            0x4C, 0x14, 0x80};             // JMP *
    // Slot 1 holds the built-in function ROM unless a file is named for
    // it, and the reset loads the banks again: the module comes as a file.
    K4TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string module = dir.file("MODULE");
    FILE *f = fopen(module.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(header, 1, sizeof header, f);
    fwrite(autostart, 1, sizeof autostart, f);
    fclose(f);
    strcpy(a.m->romloname[1], module.c_str());
    a.c->reset();
    a.frames(8);
    EXPECT_EQ(a.cell(20, 0), 0x2A);
    EXPECT_EQ(a.cell(20, 1), 0x05);  // its bank, slot 1
    EXPECT_EQ(a.m->ram[0x05ED], 1);
    EXPECT_GE(a.c->pc, 0x8014u);
    EXPECT_LE(a.c->pc, 0x8016u);

    Box p;
    memcpy(p.m->romlo[2], header, sizeof header);
    p.m->romlo[2][6] = 2;
    const u8 cold[] = {0xA9, 0x2B, 0x8D, 0x22, 0x0F, 0x60};  // LDA #$2B : STA $0F22 : RTS
    memcpy(p.m->romlo[2] + 10, cold, sizeof cold);
    p.c->reset();
    p.frames(2);
    EXPECT_EQ(p.m->ram[0x05EE], 2);
    EXPECT_EQ(p.cell(20, 2), 0x20);  // registered, not started
    p.run({0x20, 0xF4, 0xFC, 0x4C, 0x10, 0x10});  // JSR $FCF4 : JMP *
    EXPECT_EQ(p.cell(20, 2), 0x2B);
    EXPECT_EQ(p.m->ram[0xFB], 0);
    EXPECT_GE(p.c->pc, 0x1010u);
    EXPECT_LE(p.c->pc, 0x1012u);
}

TEST(Kernal, ImageHoldsTheFixedEntries) {
    Box b;
    EXPECT_EQ(rom(b, 0xFF80) & 0x80, 0x80);  // PAL
    for (u32 a = 0xFF81; a <= 0xFFF3; a += 3)
        EXPECT_TRUE(rom(b, a) == 0x4C || rom(b, a) == 0x6C) << std::hex << a;
    for (u32 a : {0xFF49u, 0xFF4Cu, 0xFF4Fu, 0xFF52u, 0xCE0Eu, 0xD88Bu, 0xD8C1u, 0xFCF1u, 0xFCF4u, 0xFCF7u})
        EXPECT_EQ(rom(b, a), 0x4C) << std::hex << a;
    EXPECT_EQ(rom(b, 0xFFFC) | rom(b, 0xFFFD) << 8, 0xFFF6);
    EXPECT_EQ(rom(b, 0xFFFE) | rom(b, 0xFFFF) << 8, 0xFCB3);
    EXPECT_EQ(rom(b, 0xF265), 0xA5);  // LDA $91
    EXPECT_EQ(rom(b, 0xF266), 0x91);
    const char texts[] = "GRAPHICDLOAD\"DIRECTORY\rSCNCLR\rDSAVE\"RUN\rLIST\rHELP\r";
    const u8 lens[] = {7, 6, 10, 7, 6, 4, 5, 5};
    for (int i = 0; i < 8; i++) EXPECT_EQ(rom(b, 0xF3D2 + i), lens[i]);
    for (int i = 0; i < 50; i++) EXPECT_EQ(rom(b, 0xF3DA + i), u8(texts[i])) << i;
    // the character set: space is blank, '@' is not
    for (int l = 0; l < 8; l++) EXPECT_EQ(rom(b, 0xD000 + 32 * 8 + l), 0);
    int bits = 0;
    for (int l = 0; l < 8; l++) bits += rom(b, 0xD000 + l) != 0;
    EXPECT_GT(bits, 4);
}

TEST(Kernal, TypedLinesEchoAndAreEntered) {
    Box b;
    b.frames(8);
    b.key(kH);
    b.key(kI);
    EXPECT_EQ(b.text(3), "HI");
    EXPECT_EQ(b.m->crsrpos, 3u * 40 + 2);
    b.key(kReturn);
    b.frames(2);
    EXPECT_EQ(b.text(4), "?SYNTAX  ERROR");
    EXPECT_EQ(b.text(5), "READY.");
    b.key(k1, kShift);  // '!'
    b.key(k3, kCtrl);   // red
    b.key(kA);
    EXPECT_EQ(b.text(6), "!A");
    EXPECT_EQ(b.attr(6, 0), 0x00);
    EXPECT_EQ(b.attr(6, 1), 0x32);
}

TEST(Kernal, FunctionKeysExpand) {
    Box b;
    b.frames(8);
    b.key(kF1);
    EXPECT_EQ(b.text(3), "GRAPHIC");
    b.key(kReturn);
    b.key(kF1, kShift);  // F4: SCNCLR and RETURN
    b.frames(2);
    EXPECT_EQ(b.text(6), "SCNCLR");
    EXPECT_EQ(b.text(7), "?SYNTAX  ERROR");
    b.key(kHelp);
    b.frames(2);
    EXPECT_EQ(b.text(9), "HELP");
    b.key(kF3, kShift);  // F6: RUN, nothing to run
    b.frames(2);
    EXPECT_EQ(b.text(12), "RUN");
    EXPECT_EQ(b.text(13), "READY.");
}

TEST(Kernal, CommodoreShiftSwitchesTheCharacterSet) {
    Box b;
    b.frames(8);
    b.key(kShift, kCbm);
    EXPECT_EQ(b.m->ram[0xFF13] & 0x04, 0x04);
    b.key(kShift, kCbm);
    EXPECT_EQ(b.m->ram[0xFF13] & 0x04, 0x00);
}

struct PrintCase {
    const char *name;
    std::string msg;
    const char *row0, *row1;
};

TEST(Kernal, ControlCodesAct) {
    const PrintCase cases[] = {
        {"left", "\x93" "AB\x9D" "C", "AC", ""},
        {"right", "\x93" "A\x1D" "B", "A B", ""},
        {"home", "\x93" "AB\x13" "C", "CB", ""},
        {"down and up", "\x93" "A\x11" "B\x91" "C", "A C", " B"},
        {"delete", "\x93" "ABC\x9D\x9D\x14", "BC", ""},
        {"insert", "\x93" "AC\x9D\x94" "B", "ABC", ""},
        {"return", "\x93" "AB\rC", "AB", "C"},
        {"quote mode stores codes", "\x93\"\x13\x11", "\"SQ", ""},
        {"escape erases to the end", "\x93" "ABCD\x9D\x9D\x1BQ", "AB", ""},
        {"escape deletes a line", "\x93" "A\rB\rC\x91\x1B" "D", "A", "C"},
        {"escape inserts a line", "\x93" "A\rB\x91\x1BI", "", "A"},
    };
    for (const auto &t : cases) {
        Box b;
        b.print(t.msg);
        EXPECT_EQ(b.text(0), t.row0) << t.name;
        EXPECT_EQ(b.text(1), t.row1) << t.name;
    }
}

TEST(Kernal, ReverseColoursAndFlash) {
    Box b;
    b.print("\x93\x12R\x92N\x1C" "C\x05W\x81O\x82" "F\x84" "G");
    EXPECT_EQ(b.cell(0, 0), 0x12 | 0x80);
    EXPECT_EQ(b.cell(0, 1), 0x0E);
    EXPECT_EQ(b.attr(0, 2), 0x32);  // red
    EXPECT_EQ(b.attr(0, 3), 0x71);  // white
    EXPECT_EQ(b.attr(0, 4), 0x48);  // orange
    EXPECT_EQ(b.attr(0, 5), 0x80 | 0x48);
    EXPECT_EQ(b.attr(0, 6), 0x48);
    Box q;
    q.print("\x93\"\x93\x12");  // in quotes: reversed pictures of CLR and RVS ON
    EXPECT_EQ(q.cell(0, 1), 0xD3);
    EXPECT_EQ(q.cell(0, 2), 0x92);
}

TEST(Kernal, LongLinesWrapAndLink) {
    Box b;
    b.print("\x93" + std::string(41, 'W') + "\x11\x11X");
    EXPECT_EQ(b.text(0), std::string(40, 'W'));
    EXPECT_EQ(b.text(1), "W");
    EXPECT_TRUE(b.linked(1));
    EXPECT_FALSE(b.linked(2));
    EXPECT_EQ(b.text(3), " X");
}

TEST(Kernal, ScrollsAtTheBottom) {
    std::string msg = "\x93";
    for (char c = 'A'; c <= 'Z'; c++) msg += std::string(1, c) + "\r";
    Box b;
    b.print(msg, 40);
    EXPECT_EQ(b.text(0), "C");
    EXPECT_EQ(b.text(23), "Z");
    EXPECT_EQ(b.text(24), "");
}

// Output wraps at the window's right edge into a logical line of two
// window rows, DEL and INST work across that edge, scrolling and clear
// move only the window's cells, and HOME twice lets the window go
// without clearing.
TEST(Kernal, WindowHoldsOutputEditingAndScrolling) {
    Box b;
    b.print("\x93TOP\r\r\r" + std::string(20, '\x1D') + "RIGHT\x13" + kWindow +
            "\x93" "ABCDEFGHIJKLMNO" + std::string(6, '\x9D') + "\x14\x94I\r1\r2\r3");
    EXPECT_EQ(b.m->ram[0x07E6], 2);  // top
    EXPECT_EQ(b.m->ram[0x07E5], 4);  // bottom
    EXPECT_EQ(b.m->ram[0x07E7], 5);  // left
    EXPECT_EQ(b.m->ram[0x07E8], 14); // right
    EXPECT_EQ(b.text(0), "TOP");
    EXPECT_EQ(b.text(1), "");
    EXPECT_EQ(b.text(2), "     1");
    EXPECT_EQ(b.text(3), "     2              RIGHT");
    EXPECT_EQ(b.text(4), "     3");
    EXPECT_EQ(b.text(5), "");
    EXPECT_FALSE(b.linked(2));
    EXPECT_EQ(b.m->ram[0xCD], 4);
    EXPECT_EQ(b.m->ram[0xCA], 6);

    Box w;  // before the scrolling: the wrapped line, restored by DEL, INST, I
    w.print("\x93" + kWindow + "\x13" "ABCDEFGHIJKLMNO" + std::string(6, '\x9D') + "\x14\x94I");
    EXPECT_EQ(w.text(2), "     ABCDEFGHIJ");
    EXPECT_EQ(w.text(3), "     KLMNO");
    EXPECT_TRUE(w.linked(3));

    Box h;
    h.print("\x93TOP" + kWindow + "\x13\x13H");
    EXPECT_EQ(h.text(0), "HOP");
    EXPECT_EQ(h.m->ram[0x07E5], 24);
    EXPECT_EQ(h.m->ram[0x07E8], 39);
}

// ESC R: the 38 x 23 reduced screen on a cleared screen; ESC N: back to
// the whole screen, cleared.
TEST(Kernal, ReducedAndNormalScreen) {
    Box b;
    b.print("\x93" "A\x1BR" "B" + std::string(38, 'C') + "\x13\x91\x9D" "D");
    EXPECT_EQ(b.text(0), "");
    EXPECT_EQ(b.text(1), " D" + std::string(37, 'C'));
    EXPECT_EQ(b.text(2), " C");
    EXPECT_EQ(b.m->ram[0x07E6], 1);
    EXPECT_EQ(b.m->ram[0x07E5], 23);
    EXPECT_EQ(b.m->ram[0x07E7], 1);
    EXPECT_EQ(b.m->ram[0x07E8], 38);
    Box n;
    n.print("\x93\x1BR" "A\x1BN" "B");
    EXPECT_EQ(n.text(0), "B");
    EXPECT_EQ(n.text(1), "");
    EXPECT_EQ(n.m->ram[0x07E6], 0);
    EXPECT_EQ(n.m->ram[0x07E5], 24);
    EXPECT_EQ(n.m->ram[0x07E7], 0);
    EXPECT_EQ(n.m->ram[0x07E8], 39);
}

// A line typed into a window wraps at its edge and is read back whole
// by BASIN, from where the input began.
TEST(Kernal, LineInputInAWindow) {
    Box b;
    // print the window, HOME and "?", then BASIN into $1200 up to RETURN
    std::vector<u8> code = {0xA2, 0x00, 0xBD, 0x2A, 0x10, 0xF0, 0x06, 0x20, 0xD2, 0xFF, 0xE8,
                            0xD0, 0xF5, 0xA2, 0x00, 0x20, 0xCF, 0xFF, 0x9D, 0x00, 0x12, 0xE8,
                            0xC9, 0x0D, 0xD0, 0xF5, 0x4C, 0x27, 0x10};
    for (char ch : "\x93" + kWindow + "\x13?") code.push_back(u8(ch));
    code.push_back(0);
    b.run(code);
    for (int i = 0; i < 4; i++)
        for (int k : {kH, kI, kA}) b.key(k);
    b.key(kReturn);
    EXPECT_EQ(b.text(2), "     ?HIAHIAHIA");
    EXPECT_EQ(b.text(3), "     HIA");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b.m->ram + 0x1200), 13), "HIAHIAHIAHIA\r");
    EXPECT_EQ(b.m->ram[0xCD], 4);  // below the line, at the window's left
    EXPECT_EQ(b.m->ram[0xCA], 5);
}

// A window that does not fit the screen (the bytes are poked) counts as
// the whole screen.
TEST(Kernal, PokedWindowOutsideTheScreenIsTheWholeScreen) {
    Box b;
    b.frames(10);
    b.poke(0x07E5, {99, 30, 50, 7});
    b.print("\x93" + std::string(45, 'Q'));
    EXPECT_EQ(b.text(0), std::string(40, 'Q'));
    EXPECT_EQ(b.text(1), "QQQQQ");
    EXPECT_EQ(b.m->ram[0x07E5], 24);
    EXPECT_EQ(b.m->ram[0x07E8], 39);
}

// CTRL-S stops screen output until the next key, which is swallowed;
// the Commodore key held slows scrolling down to a few rows a second.
TEST(Kernal, CtrlSPausesAndCommodoreSlowsTheScroll) {
    constexpr int kS = 41;
    Box b;
    // print RETURN for ever, counting them in $1200
    b.run({0xA9, 0x0D, 0x20, 0xD2, 0xFF, 0xEE, 0x00, 0x12, 0x4C, 0x0D, 0x10}, 40);
    auto count = [&](int frames) {
        u8 c0 = b.m->ram[0x1200];
        b.frames(frames);
        return u8(b.m->ram[0x1200] - c0);
    };
    int fast = count(12);
    EXPECT_GE(fast, 8);
    b.key(kS, kCtrl);
    EXPECT_EQ(count(20), 0);
    b.key(kA);
    EXPECT_GE(count(12), 8);
    EXPECT_EQ(b.m->ram[0xEF], 0);  // neither CTRL-S nor the A were queued
    b.m->ram[0x07F7] = 1;          // pausing forbidden: CTRL-S is a character
    b.key(kS, kCtrl);
    EXPECT_GE(count(12), 8);
    b.m->ram[0xEF] = 0;
    b.m->keys.pushkey(kCbm);
    b.frames(4);
    int slow = count(12);
    b.m->keys.releasekey(kCbm);
    EXPECT_GE(slow, 2);
    EXPECT_LE(slow, 5);
    EXPECT_GE(count(12), 8);
}

TEST(Kernal, CaseSwitchCodes) {
    Box b;
    b.print("\x0E");
    EXPECT_EQ(b.m->ram[0xFF13] & 0x04, 0x04);
    Box u;
    u.print("\x0E\x8E");
    EXPECT_EQ(u.m->ram[0xFF13] & 0x04, 0x00);
}

TEST(Kernal, ClockAndStopRow) {
    Box b;
    b.frames(10);
    u32 t0 = b.m->ram[0xA5] | b.m->ram[0xA4] << 8;
    b.frames(50);
    u32 t1 = b.m->ram[0xA5] | b.m->ram[0xA4] << 8;
    EXPECT_EQ(t1 - t0, 50u);  // one tick per frame
    EXPECT_EQ(b.m->ram[0x91], 0xFF);
    b.m->keys.pushkey(kStop);
    b.frames(2);
    EXPECT_EQ(b.m->ram[0x91], 0x7F);
    b.m->keys.releasekey(kStop);
    b.frames(2);
    EXPECT_EQ(b.m->ram[0x91], 0xFF);
}

// With RAM banked in, the IRQ goes through RAM $FFFE: the clock still runs,
// the keyboard is still scanned and the program carries on.
TEST(Kernal, InterruptsWithRamBankedIn) {
    Box b;
    b.run({0x8D, 0x3F, 0xFF, 0x4C, 0x10, 0x10}, 5);
    EXPECT_EQ(b.m->rammode, 1);
    u8 t0 = b.m->ram[0xA5];
    b.frames(20);
    EXPECT_EQ(u8(b.m->ram[0xA5] - t0), 20);
    EXPECT_GE(b.c->pc, 0x1010u);
    EXPECT_LE(b.c->pc, 0x1013u);
    b.key(kA);
    EXPECT_EQ(b.m->ram[0xEF], 1);
    EXPECT_EQ(b.m->ram[0x0527], 'A');
}

// $07FE/$07FF are BASIC's (TRAP's RESUME pointer): the IRQ with its key
// scan and STOP sampling must not use them as scratch.
TEST(Kernal, InterruptsLeaveBasicsPageSevenBytesAlone) {
    Box b;
    b.frames(10);
    b.poke(0x07FE, {0x5A, 0xA5});
    b.key(kA);
    b.key(kStop);
    b.frames(5);
    EXPECT_EQ(b.m->ram[0x07FE], 0x5A);
    EXPECT_EQ(b.m->ram[0x07FF], 0xA5);
}

// BRK goes through CBINV: the KERNAL's own handler resets the channels,
// says BREAK and returns to the prompt, which then still takes keys.
TEST(Kernal, BrkSaysBreakAndEntersTheMonitor) {
    Box b;
    b.run({0x00, 0x00, 0x4C, 0x0F, 0x10}, 20);
    int row = 0;
    while (row < 25 && b.text(row) != "BREAK") row++;
    ASSERT_LT(row, 22) << b.text(0) << "/" << b.text(1) << "/" << b.text(2) << "/" << b.text(3);
    EXPECT_EQ(b.text(row + 1), "    PC SR AC XR YR SP");
    EXPECT_EQ(b.text(row + 2).substr(0, 6), "; 100F");
    u8 t0 = b.m->ram[0xA5];
    b.key(kA);
    EXPECT_EQ(b.text(row + 3), "A");
    EXPECT_EQ(u8(b.m->ram[0xA5] - t0), 5);
}

// A BRK handler that lets interrupts in: each raster interrupt taken inside
// it goes to the IRQ handler (the pushed status has bit 4 clear), so the
// handler is entered once and the clock keeps running.
TEST(Kernal, InterruptInsideTheBrkHandlerIsAnInterrupt) {
    Box b;
    b.poke(0x1040, {0x00, 0x00});
    b.run({0xA9, 0x20, 0x8D, 0x16, 0x03,   // CBINV = $1020
           0xA9, 0x10, 0x8D, 0x17, 0x03,
           0x00, 0x00,                     // BRK
           0x4C, 0x19, 0x10, 0, 0, 0, 0,
           0xEE, 0x40, 0x10,               // $1020: INC $1040
           0x58,                           // CLI
           0xBA, 0x8E, 0x41, 0x10,         // TSX, STX $1041
           0x4C, 0x24, 0x10},
          5);
    EXPECT_EQ(b.m->ram[0x1040], 1);
    u8 sp = b.m->ram[0x1041];
    u8 t0 = b.m->ram[0xA5];
    b.frames(20);
    EXPECT_EQ(b.m->ram[0x1040], 1);
    EXPECT_EQ(b.m->ram[0x1041], sp);
    EXPECT_EQ(u8(b.m->ram[0xA5] - t0), 20);
    EXPECT_GE(b.c->pc, 0x1024u);
    EXPECT_LE(b.c->pc, 0x102Au);
}

}  // namespace
