// The raster engine: processor cycles per line by table and clock, the
// bad-line pattern, frame geometry, the raster interrupt, the timers, the
// display enable latch, horizontal scroll and the bound on one call.
#include <gtest/gtest.h>

#include <random>

#include "machine/cpu.h"
#include "ted_fixture.h"

using namespace tedtest;

namespace {

TEST(TedRaster, EveryCallIsOneFrameEndingAtLine260) {
    auto m = text_screen();
    Recorder rec(m.get());
    for (int f = 0; f < 3; f++) {
        rec.frame();
        EXPECT_EQ(m->beamy, 260u);
        EXPECT_EQ(m->beamx, 4u) << "returns right after the first step of line 260";
        EXPECT_EQ(m->scrptr, m->screen + 4);
    }
}

// Counts are those of the second frame, so the first, shorter call and the
// first step of line 260 (made by the previous call) do not blur them.
TEST(TedRaster, CyclesPerLineByTableAndClock) {
    struct Case {
        const char *what;
        bool display;
        bool single;
        u32 line;
        long cycles, held;
    } cases[] = {
        {"display off, double clock", false, false, 100, 108, 0},
        {"display off, single clock", false, true, 100, 57, 0},
        {"border line, double clock", true, false, 250, 108, 0},
        {"line 0, double clock", true, false, 0, 108, 0},
        {"normal line, double clock", true, false, 101, 64, 0},
        {"normal line, single clock", true, true, 101, 57, 0},
        {"bad line, double clock", true, false, 100, 21, 3},
        {"bad line, single clock", true, true, 100, 14, 3},
        {"line before a row, double clock", true, false, 99, 21, 3},
        {"line before a row, single clock", true, true, 99, 14, 3},
    };
    for (const Case &c : cases) {
        auto m = text_screen();
        if (!c.display) m->wrt(0xFF06, 0x0B);
        if (c.single) m->wrt(0xFF13, 0x02 | (kCharBase >> 8));
        Recorder rec(m.get());
        rec.frame();
        rec.clear();
        rec.frame();
        EXPECT_EQ(rec.cycles[c.line], c.cycles) << c.what;
        EXPECT_EQ(rec.held[c.line], c.held) << c.what;
    }
}

const char *table_name(const char *t) {
    if (t == DMA || t == DMA + 115) return "DMA";
    if (t == Normal || t == Normal + 115) return "Normal";
    if (t == Border || t == Border + 115) return "Border";
    return "?";
}

TEST(TedRaster, BadLinePattern) {
    struct Case {
        u8 ff06;
        u32 first_row_line;  // bad line of row 0
    } cases[] = {
        {0x1B, 4},  // vertical scroll 3: rows start at 4, 12, ... 196
        {0x18, 1},  // vertical scroll 0: the picture moves up 3 lines
        {0x1F, 8},  // vertical scroll 7
        {0x13, 4},  // 24 rows: the fetches are the same, only the window is smaller
    };
    for (const auto &c : cases) {
        auto m = text_screen();
        m->wrt(0xFF06, c.ff06);
        Recorder rec(m.get());
        u8 fetched[26] = {};
        rec.hook = [&](MEM &mm) {
            // the first cycle of a bad line sees its fresh row copy
            if (mm.beamx < 16 && mm.cycletable == DMA + 115 && ted::charline == 0 && mm.charrow >= 0)
                fetched[mm.charrow] = mm.chrbuf[1];
        };
        rec.frame();
        rec.clear();
        rec.frame();
        for (u32 line = 0; line < 312; line++) {
            const char *want = "Border";
            if (line >= 1 && line <= 203) {
                i32 rel = i32(line) - i32(c.first_row_line);
                want = ((rel & 7) == 0 || (rel & 7) == 7) ? "DMA" : "Normal";
            }
            EXPECT_STREQ(table_name(rec.table[line]), want) << "ff06 " << int(c.ff06) << " line " << line;
        }
        for (int r = 0; r < 25; r++)
            EXPECT_EQ(fetched[r], u8((r * 7 + 1) & 0x7F))
                << "ff06 " << int(c.ff06) << " row " << r << " fetched its own codes";
    }
}

// A $FF06 write that makes line 101 match the scroll (101 & 7 = 5) forces an
// attribute fetch: written in line 100, or in line 101 up to beamx 16, it
// makes 101 a DMA line; written later in 101 it comes too late, and the
// line after (102, its counter minus one matching) fetches the codes
// instead. The line the fetch is taken from is a DMA line in every way: the
// processor's cycles, and the attributes its successor shows.
TEST(TedRaster, ForcedDmaIsDecidedUpToItsPointInTheLine) {
    struct Case {
        u32 line, beamx;
        const char *t101, *t102;
    } cases[] = {
        {100, 380, "DMA", "DMA"},
        {101, 4, "DMA", "DMA"},
        {101, 12, "DMA", "DMA"},
        {101, 20, "Normal", "DMA"},
        {101, 204, "Normal", "DMA"},
    };
    for (const auto &c : cases) {
        auto m = text_screen();
        Recorder rec(m.get());
        rec.frame();
        rec.clear();
        u8 attr103 = 0, code102 = 0;
        rec.hook = [&](MEM &mm) {
            if (mm.beamy == c.line && mm.beamx == c.beamx) mm.wrt(0xFF06, 0x1D);
            if (mm.beamy == 100 && mm.beamx == 388) {
                // row 12's attribute and code of column 5, after the line's own fetch
                mm.ram[kMatrix + 12 * 40 + 5] = 0x77;
                mm.ram[kMatrix + 0x400 + 12 * 40 + 5] = 0x66;
            }
            if (mm.beamy == 103 && mm.beamx == 4) mm.wrt(0xFF06, 0x1B);
            if (mm.beamy == 102 && mm.beamx == 4) code102 = mm.chrbuf[5];
            if (mm.beamy == 103 && mm.beamx == 8) attr103 = mm.clrbuf[5];
        };
        rec.frame();
        SCOPED_TRACE(testing::Message() << "write in line " << c.line << " at " << c.beamx);
        EXPECT_STREQ(table_name(rec.table[101]), c.t101);
        EXPECT_STREQ(table_name(rec.table[102]), c.t102);
        EXPECT_EQ(code102, 0x66) << "line 102 fetched row 12's codes";
        if (!strcmp(c.t101, "DMA")) {
            EXPECT_EQ(rec.cycles[101], 21);
            EXPECT_EQ(rec.held[101], 3);
            EXPECT_EQ(attr103, 0x77) << "line 101 fetched row 12's attributes";
        } else {
            EXPECT_EQ(rec.cycles[101], 64);
            EXPECT_EQ(attr103, u8(0x10 + (12 + 5) % 15 + 1)) << "the attributes fetched on line 99";
        }
    }
    // The other way: a write early in line 100, row 12's code line, that
    // leaves it unmatched takes its fetch back; row 11's codes stay.
    auto m = text_screen();
    Recorder rec(m.get());
    rec.frame();
    rec.clear();
    u8 code100 = 0;
    rec.hook = [&](MEM &mm) {
        if (mm.beamy == 100 && mm.beamx == 4) mm.wrt(0xFF06, 0x1D);
        if (mm.beamy == 100 && mm.beamx == 12) code100 = mm.chrbuf[5];
    };
    rec.frame();
    EXPECT_STREQ(table_name(rec.table[100]), "Normal");
    EXPECT_EQ(code100, u8((11 * 7 + 5) & 0x7F));
}

TEST(TedRaster, RasterInterruptAtItsLine) {
    struct Case {
        u8 ff0a, ff0b;
        u32 line;
        u8 flags;
    } cases[] = {
        {0x02, 200, 200, 0x82},
        {0x03, 0x04, 260, 0x82},  // 9-bit line number
        {0x00, 17, 17, 0x02},     // masked: flag without interrupt
    };
    for (const auto &c : cases) {
        auto m = text_screen();
        m->wrt(0xFF0A, c.ff0a);
        m->wrt(0xFF0B, c.ff0b);
        m->wrt(0xFF09, 0xFF);
        Recorder rec(m.get());
        int seen[3] = {-1, -1, -1};
        int frame = 0;
        rec.hook = [&](MEM &mm) {
            if (mm.ram[0xFF09] & 0x02) {
                if (seen[frame] < 0) seen[frame] = int(mm.beamy);
                EXPECT_EQ(mm.ram[0xFF09] & 0x82, c.flags);
                mm.wrt(0xFF09, 0x82);
            }
        };
        for (frame = 0; frame < 3; frame++) rec.frame();
        // line 260 begins in the last step of a call, whose slot 1 still
        // gives the processor a cycle: every call sees its flag once
        for (int f = 0; f < 3; f++) EXPECT_EQ(seen[f], int(c.line)) << "frame " << f;
    }
}

TEST(TedRaster, TimersCountOncePer8Pixels) {
    auto m = text_screen();
    m->wrt(0xFF00, 0x00);
    m->wrt(0xFF01, 0xF0);
    m->wrt(0xFF02, 0x00);
    m->wrt(0xFF03, 0xF0);
    m->wrt(0xFF04, 0x00);
    m->wrt(0xFF05, 0xF0);
    Recorder rec(m.get());
    rec.frame();  // the first call is shorter
    i32 before = m->t1count;
    rec.frame();
    EXPECT_EQ(before - m->t1count, 57 * 312) << "57 counts per line, display window included";
    EXPECT_EQ(m->t2count, m->t1count);
    EXPECT_EQ(m->t3count, m->t1count);
}

TEST(TedRaster, TimerReloadAndInterrupt) {
    auto mp = std::make_unique<MEM>();
    MEM &m = *mp;
    m.wrt(0xFF09, 0xFF);         // power-on pattern: acknowledge everything
    m.wrt(0xFF0A, 0x08 | 0x40);  // timer 1 and 3 interrupts enabled, timer 2 not
    m.wrt(0xFF00, 0x10);
    m.wrt(0xFF01, 0x00);
    for (int i = 0; i < 15; i++) ted::count_timers(m);
    EXPECT_EQ(m.ram[0xFF09] & 0x08, 0);
    ted::count_timers(m);  // 16 counts: 128 pixels
    EXPECT_EQ(m.ram[0xFF09] & 0x88, 0x88);
    EXPECT_EQ(m.t1count, 0x10) << "timer 1 reloads its start value";
    m.wrt(0xFF09, 0xFF);
    for (int i = 0; i < 16; i++) ted::count_timers(m);
    EXPECT_EQ(m.ram[0xFF09] & 0x88, 0x88) << "and fires again 16 counts later";

    // timers 2 and 3 continue from $FFFF: 65535 counts to the next firing
    m.wrt(0xFF09, 0xFF);
    m.wrt(0xFF00, 0x00);  // stop timer 1
    m.wrt(0xFF02, 0x02);
    m.wrt(0xFF03, 0x00);
    m.wrt(0xFF04, 0x03);
    m.wrt(0xFF05, 0x00);
    ted::count_timers(m);
    ted::count_timers(m);
    EXPECT_EQ(m.ram[0xFF09], 0x10) << "timer 2 fires, masked: no bit 7";
    EXPECT_EQ(m.read(0xFF02), 0xFF);
    EXPECT_EQ(m.read(0xFF03), 0xFF);
    ted::count_timers(m);
    EXPECT_EQ(m.ram[0xFF09], 0x10 | 0x40 | 0x80);
    EXPECT_EQ(m.t3count, 0xFFFF);
    m.wrt(0xFF09, 0xFF);
    for (int i = 0; i < 65533; i++) ted::count_timers(m);  // one count since $FFFF already
    EXPECT_EQ(m.ram[0xFF09] & 0x10, 0);
    ted::count_timers(m);
    EXPECT_EQ(m.ram[0xFF09] & 0x10, 0x10);
}

// The chosen behaviour of a timer started at 0: a 32-bit count-down that
// shows $FFFF, $FFFE, ... and does not fire when its low 16 bits pass 0.
TEST(TedRaster, TimerStartedAtZeroCountsDownWithoutFiring) {
    auto mp = std::make_unique<MEM>();
    MEM &m = *mp;
    m.wrt(0xFF09, 0xFF);  // power-on pattern: acknowledge everything
    m.wrt(0xFF00, 0x00);
    m.wrt(0xFF01, 0x00);
    ted::count_timers(m);
    EXPECT_EQ(m.read(0xFF00), 0xFF);
    EXPECT_EQ(m.read(0xFF01), 0xFF);
    for (int i = 0; i < 65536; i++) ted::count_timers(m);
    EXPECT_EQ(m.ram[0xFF09] & 0x08, 0);
    EXPECT_EQ(m.read(0xFF00), 0xFF);
}

TEST(TedRaster, StoppedTimersHold) {
    auto mp = std::make_unique<MEM>();
    MEM &m = *mp;
    m.wrt(0xFF09, 0xFF);  // power-on pattern: acknowledge everything
    m.wrt(0xFF01, 0x12);
    m.wrt(0xFF00, 0x34);  // low byte written last: stopped
    for (int i = 0; i < 100; i++) ted::count_timers(m);
    EXPECT_EQ(m.t1count, 0x1234);
}

bool window_shows_border_only(const MEM &m) {
    for (int i = 0; i < SCREEN_W * SCREEN_H; i++)
        if (m.screen[i] != 0x2E) return false;
    return true;
}

TEST(TedRaster, DisplayDisableTakesEffectAtNextFrame) {
    auto m = text_screen();
    Recorder rec(m.get());
    rec.frame();
    rec.frame();
    static u8 picture[SCREEN_W * SCREEN_H];
    memcpy(picture, m->screen, sizeof picture);
    ASSERT_FALSE(window_shows_border_only(*m));
    rec.hook = [](MEM &mm) {
        if (mm.beamy == 100) mm.wrt(0xFF06, 0x0B);
    };
    rec.frame();
    EXPECT_EQ(memcmp(picture, m->screen, sizeof picture), 0) << "this frame stays intact";
    rec.hook = nullptr;
    rec.frame();
    EXPECT_TRUE(window_shows_border_only(*m)) << "the next frame is all border";
    m->wrt(0xFF06, 0x1B);
    rec.frame();
    rec.frame();
    EXPECT_EQ(memcmp(picture, m->screen, sizeof picture), 0) << "and back on a frame later";
}

// Row 56 of the buffer is line 4, the first window line; pixel 68 its first
// window pixel.
const u8 *window_line(const MEM &m, int line) {
    return m.screen + (line + 312 - 260) % 312 * SCREEN_W;
}

TEST(TedRaster, HscrollShowsColumnMinus1) {
    for (int hs : {3, 7}) {
        auto m = text_screen();
        for (int l = 0; l < 8; l++) m->ram[kCharBase + l] = 0xFF;  // char 0: solid
        for (int i = 0; i < 1000; i++) {
            m->ram[kMatrix + 0x400 + i] = 0x40;  // glyph 0x40 ^ (l * 0x11)
            m->ram[kMatrix + i] = 0x35;
        }
        m->wrt(0xFF07, u8(0x08 | hs));
        Recorder rec(m.get());
        rec.frame();
        rec.frame();
        for (int line = 4; line < 204; line++) {
            const u8 *row = window_line(*m, line);
            int cl = (line - 4) & 7;
            for (int p = 0; p < hs; p++) EXPECT_EQ(row[68 + p], 0) << "line " << line << " pixel " << p;
            u8 g = glyph(0x40, cl);
            for (int p = hs; p < 16; p++) {
                u8 want = (g & (0x80 >> ((p - hs) & 7))) ? 0x35 : 0x61;
                EXPECT_EQ(row[68 + p], want) << "line " << line << " pixel " << p;
            }
            EXPECT_EQ(row[67], 0x2E);
            EXPECT_EQ(row[388], 0x2E);
        }
    }
}

// A program that keeps moving the line counter back before 260 gets its
// call ended after a bounded number of lines; one that stretches a frame a
// little just gets a longer frame.
TEST(TedRaster, CallIsBoundedWhenTheFrameNeverEnds) {
    auto m = text_screen();
    Recorder rec(m.get());
    rec.frame();
    // line starts, seen as beamx going back (every line has an early cycle)
    long lines = 0;
    u32 lastx = m->beamx;
    bool rewind = true;
    rec.hook = [&](MEM &mm) {
        if (mm.beamx < lastx) lines++;
        lastx = mm.beamx;
        if (rewind && mm.beamy == 250) mm.wrt(0xFF1D, 100);
        if (lines > 100000) rewind = false;  // keep a broken engine from hanging the test
    };
    for (int call = 0; call < 3; call++) {
        lines = 0;
        rec.frame();
        EXPECT_EQ(lines, long(ted::kMaxLinesPerCall)) << "call " << call;
        EXPECT_NE(m->beamy, 260u);
    }
    // once the program stops, the next frame ends at line 260 again
    rewind = false;
    rec.frame();
    EXPECT_EQ(m->beamy, 260u);

    int once = 1;
    rec.hook = [&](MEM &mm) {
        if (mm.beamx < lastx) lines++;
        lastx = mm.beamx;
        if (once && mm.beamy == 250) once = 0, mm.wrt(0xFF1D, 100);
    };
    lines = 0;
    rec.frame();
    EXPECT_EQ(m->beamy, 260u);
    EXPECT_EQ(lines, 312 + 150) << "a stretched frame is 150 lines longer";
}

// Lines 312 and above (through $FF1C) end at the next line change.
TEST(TedRaster, LineCounterAbove311WrapsToZero) {
    auto m = text_screen();
    Recorder rec(m.get());
    bool done = false;
    u32 after = 999;
    rec.hook = [&](MEM &mm) {
        if (!done && mm.beamy == 280) {
            mm.wrt(0xFF1C, 0x01);
            mm.wrt(0xFF1D, 0xF0);  // line 496
            done = true;
        } else if (done && after == 999 && mm.beamy != 496) {
            after = mm.beamy;
        }
    };
    rec.frame();
    EXPECT_EQ(after, 0u);
}

}  // namespace

namespace {

// The engine step by step, literally: every decision reread at every step,
// every group through render_group(). The engine proper keeps state in
// registers through runs of like steps and must decide exactly alike.
template <class Proc>
void literal_frame(MEM &m, Proc &proc) {
    u32 lines = 0;
    for (;;) {
        if (m.beamx & 4) ted::count_timers(m);
        if (m.beamx == 456) {
            m.beamx = 0;
            m.beamy++;
            ted::start_line(m);
            if (++lines >= ted::kMaxLinesPerCall) m.endofframe = 1;
        }
        if (m.displayon && i32(m.beamy) > 7 - m.rsel && i32(m.beamy) < m.rsel + 200 && m.beamx > m.hstart &&
            m.beamx < m.hend) {
            m.render_group();
            m.beamx += 8;
            m.scrptr += 8;
            ted::x += 8;
        } else {
            memcpy(m.scrptr, &m.border4, 4);
            m.beamx += 4;
            m.scrptr += 4;
        }
        char c = m.cycletable[m.beamx >> 2];
        if (c == 'p')
            proc.process();
        else if (c == '*')
            proc.stopcycle();
        if (m.scrptr >= m.scrend) m.scrptr = m.screen;
        if (m.endofframe) {
            m.endofframe = 0;
            return;
        }
    }
}

// A program that pokes TED registers, the video matrix, character data and
// the bitmap at random moments, the same in both machines.
struct Chaos {
    MEM *m;
    CPU *cpu;
    std::mt19937 rng;
    long cycles = 0;
    Chaos(MEM *mem, CPU *c, unsigned seed) : m(mem), cpu(c), rng(seed) {}
    void poke() {
        static const u8 regs[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x09, 0x0A, 0x0B, 0x0C,
                                  0x0D, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1C, 0x1D, 0x1F};
        u32 r = rng();
        cpu->opcode = u8(r >> 24);
        if (r % 97 == 0) {
            u8 reg = regs[(r >> 8) % sizeof regs];
            u8 v = u8(rng());
            if (reg == 0x1C || reg == 0x1D) {
                if (rng() % 8) return;  // move the line counter now and then only
            }
            if (reg == 0x06) v |= 0x10 & u8(rng() | rng());  // mostly display on
            m->wrt(0xFF00 + reg, v);
        } else if (r % 13 == 0) {
            m->wrt((rng() & 0x7FFF), u8(rng()));  // matrix, glyphs and bitmaps live below $8000 here
        }
    }
    void process() {
        cycles++;
        poke();
    }
    void stopcycle() { poke(); }
};

// The TED's file-scope state belongs to the one machine of the program; two
// machines run in turns here, so each gets its own copy swapped in.
struct TedState {
    i32 charline, tmp, x, y;
    u8 *grram, *colorram;
    void save() {
        charline = ted::charline, tmp = ted::tmp, x = ted::x, y = ted::y, grram = ted::grram,
        colorram = ted::colorram;
    }
    void load() const {
        ted::charline = charline, ted::tmp = tmp, ted::x = x, ted::y = y, ted::grram = grram,
        ted::colorram = colorram;
    }
};

TEST(TedRaster, RunsOfStepsDecideLikeSingleSteps) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::unique_ptr<MEM> m[2];
        std::unique_ptr<CPU> cpu[2];
        std::unique_ptr<Chaos> prog[2];
        TedState state[2];
        for (int k = 0; k < 2; k++) {
            m[k] = text_screen();
            cpu[k] = std::make_unique<CPU>(m[k].get());  // resets: the same pattern in both
            m[k]->cpu = cpu[k].get();
            std::mt19937 setup(seed);
            for (int i = 0; i < 0x8000; i++) m[k]->ram[i] = u8(setup());
            for (u32 r : {0xFF06u, 0xFF07u, 0xFF12u, 0xFF13u, 0xFF14u, 0xFF15u, 0xFF19u})
                m[k]->wrt(r, u8(setup()));
            m[k]->wrt(0xFF06, 0x1B);
            prog[k] = std::make_unique<Chaos>(m[k].get(), cpu[k].get(), seed);
            ted::colorram = ted::grram = m[k]->ram;
            state[k].save();
        }
        for (int f = 0; f < 30; f++) {
            state[0].load();
            ted::run_frame(*m[0], *prog[0]);
            state[0].save();
            state[1].load();
            literal_frame(*m[1], *prog[1]);
            state[1].save();
            ASSERT_EQ(prog[0]->cycles, prog[1]->cycles) << "seed " << seed << " frame " << f;
            ASSERT_EQ(m[0]->beamy, m[1]->beamy);
            ASSERT_EQ(m[0]->beamx, m[1]->beamx);
            ASSERT_EQ(m[0]->scrptr - m[0]->screen, m[1]->scrptr - m[1]->screen);
            ASSERT_EQ(memcmp(m[0]->screen, m[1]->screen, sizeof m[0]->screen), 0)
                << "seed " << seed << " frame " << f;
            ASSERT_EQ(memcmp(m[0]->ram, m[1]->ram, sizeof m[0]->ram), 0);
            ASSERT_EQ(m[0]->t1count, m[1]->t1count);
            ASSERT_EQ(m[0]->t2count, m[1]->t2count);
            ASSERT_EQ(m[0]->t3count, m[1]->t3count);
        }
    }
}

}  // namespace

namespace {

// The real processor through the engine, which runs stretches of border and
// of the window as one run of cycles, against the same program stepped
// literally, in text from ROM or RAM characters and in the bitmap modes,
// where the program's stores land in the glyphs or the bitmap being drawn. The program reads the dot counter, the line and timer
// 1 into RAM, steps the border colour and colour 1 (which the multicolour
// painters keep through a run), writes the video matrix, switches
// between single and double clock, and takes timer and raster interrupts
// from RAM (all RAM mapped), whose handler changes the background.
struct Real {
    CPU *cpu;
    void process() { cpu->process(); }
    void stopcycle() { cpu->stopcycle(); }
};

const u8 kProgram[] = {
    0xA9, 0x10, 0x8D, 0x00, 0xFF,  // $1000 timer 1 = $0110, running
    0xA9, 0x01, 0x8D, 0x01, 0xFF,
    0xA9, 0x0A, 0x8D, 0x0A, 0xFF,  // timer 1 and raster interrupts
    0xA9, 0x64, 0x8D, 0x0B, 0xFF,  // at line 100
    0x8D, 0x3F, 0xFF,              // all RAM
    0x58,                          // CLI
    0xEE, 0x19, 0xFF,              // $1018 loop: INC $FF19
    0xAD, 0x1E, 0xFF, 0x9D, 0x00, 0x30,  // LDA $FF1E, STA $3000,X
    0xAD, 0x00, 0xFF, 0x9D, 0x00, 0x31,  // LDA $FF00, STA $3100,X
    0xE8,                                // INX
    0xFE, 0x00, 0x0C,                    // INC $0C00,X
    0xAD, 0x1D, 0xFF, 0x9D, 0x00, 0x32,  // LDA $FF1D, STA $3200,X
    0xEE, 0x16, 0xFF,                    // INC $FF16
    0x8A, 0x29, 0x3F, 0xD0, 0xDF,        // TXA, AND #$3F, BNE loop
    0xAD, 0x13, 0xFF, 0x49, 0x02, 0x8D, 0x13, 0xFF,  // $FF13 ^= 2
    0x4C, 0x18, 0x10,                    // JMP loop
};
const u8 kHandler[] = {
    0x48, 0xAD, 0x09, 0xFF, 0x8D, 0x09, 0xFF,  // $1080 PHA, acknowledge
    0xEE, 0x15, 0xFF, 0x68, 0x40,              // INC $FF15, PLA, RTI
};

TEST(TedRaster, RunsOfCyclesMatchTheProcessorStepped) {
    // The matrix (attributes at $0800, codes at $0C00): different in every
    // cell, or rows that repeat the attributes, the codes or both (painters
    // that keep what they worked out from a row's buffers must see a change
    // of either alone, and of the blink phase); the rows that repeat both are
    // at $1800, out of the program's reach, so that the frame's last row and
    // the first of the next one are the same.
    enum Fill { kMixed, kSameAttributes, kSameCodes, kSameRows };
    struct Case {
        u8 ff06, ff07, ff12, ff13;
        Fill fill;
    } cases[] = {
        {0x1B, 0x08, 0x04, 0xD0, kMixed},  // characters from ROM
        {0x1B, 0x0B, 0x04, 0xD0, kMixed},  // the same, scrolled by 3 pixels
        {0x0B, 0x08, 0x04, 0xD0, kMixed},  // display off
        {0x1B, 0x08, 0x00, 0x30, kMixed},  // characters from RAM at $3000
        {0x1B, 0x18, 0x00, 0x30, kMixed},  // the same, multicolour
        {0x3B, 0x08, 0x08, 0xD0, kMixed},  // hires bitmap at $2000
        {0x3B, 0x18, 0x08, 0xD0, kMixed},  // multicolour bitmap
        {0x1B, 0x08, 0x04, 0xD0, kSameAttributes},
        {0x1B, 0x08, 0x04, 0xD0, kSameCodes},
        {0x1B, 0x08, 0x04, 0xD0, kSameRows},
        {0x3B, 0x08, 0x08, 0xD0, kSameAttributes},
        {0x3B, 0x18, 0x08, 0xD0, kSameCodes},
    };
    for (const Case &c : cases) {
        const u8 ff06 = c.ff06;
        SCOPED_TRACE(testing::Message() << std::hex << int(c.ff06) << " " << int(c.ff07) << " " << int(c.ff12) << " "
                                        << int(c.ff13) << " fill " << int(c.fill));
        std::unique_ptr<MEM> m[2];
        std::unique_ptr<CPU> cpu[2];
        TedState state[2];
        for (int k = 0; k < 2; k++) {
            m[k] = text_screen();
            cpu[k] = std::make_unique<CPU>(m[k].get());
            m[k]->cpu = cpu[k].get();
            for (int i = 0; i < 0x800; i++) m[k]->ram[0x0800 + i] = u8(i * 37);
            const u32 matrix = c.fill == kSameRows ? 0x1800 : 0x0800;
            for (int i = 0; i < 1000; i++) {
                // flashing attributes, and codes from 0 to 255 (reversed ones too)
                const u8 attr = u8(0x80 | ((i % 40) * 5)), code = u8((i % 40) * 7);
                if (c.fill == kSameAttributes || c.fill == kSameRows) m[k]->ram[matrix + i] = attr;
                if (c.fill == kSameCodes || c.fill == kSameRows) m[k]->ram[matrix + 0x400 + i] = code;
            }
            m[k]->wrt(0xFF14, u8(matrix >> 8));
            memcpy(m[k]->ram + 0x1000, kProgram, sizeof kProgram);
            memcpy(m[k]->ram + 0x1080, kHandler, sizeof kHandler);
            m[k]->ram[0xFFFE] = 0x80;
            m[k]->ram[0xFFFF] = 0x10;
            m[k]->wrt(0xFF07, c.ff07);
            m[k]->wrt(0xFF12, c.ff12);
            m[k]->wrt(0xFF13, c.ff13);
            m[k]->wrt(0xFF06, ff06);
            // a cursor in row 2, blinking on from the first frame to the eighth
            m[k]->wrt(0xFF0C, 0x00);
            m[k]->wrt(0xFF0D, 85);
            m[k]->flashcnt = 0x18;
            cpu[k]->pc = 0x1000;
            cpu[k]->st = 0x24;
            ted::colorram = ted::grram = m[k]->ram;
            state[k].save();
        }
        Real real[2] = {{cpu[0].get()}, {cpu[1].get()}};
        for (int f = 0; f < 12; f++) {
            state[0].load();
            ted::run_frame(*m[0], *cpu[0]);
            state[0].save();
            state[1].load();
            literal_frame(*m[1], real[1]);
            state[1].save();
            SCOPED_TRACE(f);
            ASSERT_EQ(cpu[0]->pc, cpu[1]->pc);
            ASSERT_EQ(cpu[0]->cycle, cpu[1]->cycle);
            ASSERT_EQ(m[0]->beamy, m[1]->beamy);
            ASSERT_EQ(m[0]->beamx, m[1]->beamx);
            ASSERT_EQ(memcmp(m[0]->screen, m[1]->screen, sizeof m[0]->screen), 0);
            ASSERT_EQ(memcmp(m[0]->ram, m[1]->ram, sizeof m[0]->ram), 0);
            ASSERT_EQ(m[0]->t1count, m[1]->t1count);
            // the last bitmap cell's colours, which a machine state keeps
            ASSERT_EQ(memcmp(m[0]->hibmcol, m[1]->hibmcol, sizeof m[0]->hibmcol), 0);
            ASSERT_EQ(memcmp(m[0]->mcbmcol, m[1]->mcbmcol, sizeof m[0]->mcbmcol), 0);
        }
        // the program ran: it counted interrupts and recorded positions
        EXPECT_NE(m[0]->ram[0xFF15], 0x61);
        EXPECT_NE(m[0]->ram[0x3000], m[0]->ram[0x3001]);
    }
}

// Rows that repeat one another, flashing, under a program that only loops:
// what the window's painters work out from a row's buffers stays the same
// from frame to frame, and only the blink phase changes what it shows.
TEST(TedRaster, RunsOfCyclesFollowTheBlinkPhaseOnRepeatedRows) {
    std::unique_ptr<MEM> m[2];
    std::unique_ptr<CPU> cpu[2];
    TedState state[2];
    for (int k = 0; k < 2; k++) {
        m[k] = text_screen();
        cpu[k] = std::make_unique<CPU>(m[k].get());  // resets RAM and registers
        m[k]->cpu = cpu[k].get();
        m[k]->wrt(0xFF07, 0x08);
        m[k]->wrt(0xFF12, 0x04);
        m[k]->wrt(0xFF13, 0xD0);  // characters from ROM
        m[k]->wrt(0xFF06, 0x1B);
        const u8 loop[] = {0x4C, 0x00, 0x10};  // JMP $1000
        memcpy(m[k]->ram + 0x1000, loop, sizeof loop);
        for (int i = 0; i < 1000; i++) {
            m[k]->ram[0x1800 + i] = u8(0x80 | (i % 40));
            m[k]->ram[0x1C00 + i] = u8((i % 40) * 3);
        }
        m[k]->wrt(0xFF14, 0x18);
        m[k]->flashcnt = 0x1C;  // the phase turns after four frames
        cpu[k]->pc = 0x1000;
        cpu[k]->st = 0x24;
        ted::colorram = ted::grram = m[k]->ram;
        state[k].save();
    }
    Real real{cpu[1].get()};
    for (int f = 0; f < 8; f++) {
        state[0].load();
        ted::run_frame(*m[0], *cpu[0]);
        state[0].save();
        state[1].load();
        literal_frame(*m[1], real);
        state[1].save();
        ASSERT_EQ(memcmp(m[0]->screen, m[1]->screen, sizeof m[0]->screen), 0) << "frame " << f;
    }
}

}  // namespace
