// The counters a program can write: the dot counter ($FF1E) moving the rest
// of a line and, through the character count, the rows below; the row start
// ($FF1A/$FF1B) moving the bitmap rows and the cursor compare; the blink
// counter bits of $FF1F; and the line counter moved and moved back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "k4_machine.h"
#include "ted_fixture.h"

using namespace tedtest;

namespace {

constexpr int kRow = SCREEN_W;

// Screen buffer row of raster line l.
int row_of(u32 line) {
    return int((line + 312 - 260) % 312);
}

// Writes $FF1E on one line of every frame: the first value on the cycle at
// beamx `at`, each further one `gap` processor cycles after the one before,
// as a program's stores do.
struct Moves {
    u32 line, at;
    std::vector<u8> values;
    int gap;
    // where each write found the counter (beamx), per frame
    std::vector<u32> seen;
    size_t next = 0;
    int since = 0;
    void operator()(MEM &m) {
        if (m.beamy != line) {
            next = 0;
            return;
        }
        if (next == 0 ? m.beamx != at : ++since != gap) return;
        if (next >= values.size()) return;
        seen.push_back(m.beamx);
        m.wrt(0xFF1E, values[next++]);
        since = 0;
    }
};

std::vector<u8> screen_after(MEM &m, Recorder &rec, int frames) {
    for (int f = 0; f < frames; f++) rec.frame();
    return std::vector<u8>(m.screen, m.screen + SCREEN_W * SCREEN_H);
}

// A text screen whose codes and attributes differ for every position of the
// 1 KiB matrix (codes 0-127 would repeat every 128 positions, so the
// attribute carries the rest), so that a moved row shows whose cells it got.
std::unique_ptr<MEM> numbered_screen() {
    auto m = text_screen();
    for (int p = 0; p < 1024; p++) {
        m->ram[kMatrix + 0x400 + p] = u8(p & 0x7F);
        m->ram[kMatrix + p] = u8(0x10 + (p >> 7) * 0x10 + (p % 15));
    }
    return m;
}

// The same screen with the matrix rearranged so that, untouched, rows from
// `first` on show positions 40 k + c + d: what the moved rows must show.
std::unique_ptr<MEM> rearranged_screen(int first, int d) {
    auto m = numbered_screen();
    auto orig = numbered_screen();
    for (int k = first; k < 25; k++)
        for (int c = 0; c < 40; c++) {
            int p = 40 * k + c, q = (p + d) & 0x3FF;
            m->ram[kMatrix + 0x400 + p] = orig->ram[kMatrix + 0x400 + q];
            m->ram[kMatrix + p] = orig->ram[kMatrix + q];
        }
    return m;
}

// The sideways scroll's $FF1E sequences (two writes 6 cycles apart, or the
// three writes of the last step) on line 102, row 12: the rows from 13 on
// show the matrix n positions earlier, that is the picture moved n cells to
// the right; everything above and the line after are untouched, the line
// itself ends one cell early, and the frame keeps 312 lines.
TEST(TedCounters, SidewaysScrollMovesTheRowsBelowByWholeCells) {
    struct Case {
        int shift;
        u32 at;  // beamx of the first write: one cycle later per step
        std::vector<u8> values;
        int gap;
    } cases[] = {
        {1, 36, {0x29, 0xF1}, 6},
        {4, 36, {0x35, 0xF1}, 6},
        {20, 36 + 16 * 8, {0x35, 0xB1}, 6},
        {33, 36 + 29 * 8, {0x35, 0x7D}, 6},
        {39, 36 + 35 * 8, {0x35, 0x71, 0x5D}, 4},
    };
    constexpr u32 kLine = 102;
    for (const Case &c : cases) {
        auto m = numbered_screen();
        Recorder rec(m.get());
        Moves moves{kLine, c.at, c.values, c.gap, {}};
        rec.hook = [&](MEM &mm) { moves(mm); };
        rec.frame();
        moves.seen.clear();
        rec.clear();
        auto got = screen_after(*m, rec, 1);
        ASSERT_EQ(moves.seen.size(), c.values.size()) << "shift " << c.shift;
        // the second write finds the counter 6 cycles after the first
        // move put it at $CA (beamx 12): $E2
        if (c.gap == 6 && c.values[0] == 0x35) {
            EXPECT_EQ(m->hposval[moves.seen[1]], 0xE2) << "shift " << c.shift;
        }

        auto ref = rearranged_screen(13, -c.shift);
        Recorder rrec(ref.get());
        auto want = screen_after(*ref, rrec, 2);
        for (u32 line = 0; line < 312; line++) {
            if (line == kLine) continue;
            int r = row_of(line);
            EXPECT_EQ(0, memcmp(&got[r * kRow], &want[r * kRow], kRow))
                << "shift " << c.shift << " line " << line;
        }
        // the row of the line itself: untouched up to the first write, and
        // black where the short line left its row
        int r = row_of(kLine);
        EXPECT_EQ(0, memcmp(&got[r * kRow], &want[r * kRow], c.at)) << "shift " << c.shift;
        for (int b = 448; b < 456; b++) EXPECT_EQ(got[r * kRow + b], 0) << "shift " << c.shift;
        for (u32 line = 0; line < 312; line++) EXPECT_GT(rec.cycles[line], 0) << "line " << line;
        EXPECT_EQ(m->beamy, 260u);
        EXPECT_EQ(m->beamx, 4u);

        // the end of the screen puts the rows back: a frame without the
        // writes is the untouched picture
        rec.hook = nullptr;
        auto plain = numbered_screen();
        Recorder prec(plain.get());
        auto untouched = screen_after(*plain, prec, 3);
        EXPECT_TRUE(screen_after(*m, rec, 1) == untouched) << "shift " << c.shift;
    }
}

// One write and what the line does with it: where the counter lands, the
// processor's cycles for the rest of the line (those of the new position's
// slots), and the next line back on its own row.
TEST(TedCounters, DotCounterWriteMovesTheRestOfTheLine) {
    auto slots = [](u32 from, u32 to) {  // p slots of the Normal line after from, up to to
        long n = 0;
        for (u32 bx = from + 4; bx <= to && bx < 456; bx += 4) n += (Normal + 115)[bx >> 2] == 'p';
        return n;
    };
    struct Case {
        const char *what;
        u32 at;
        u8 value;
        u32 lands;  // beamx after the write
        u8 reads;   // $FF1E right after
    } cases[] = {
        {"back to $CA", 164, 0x35, 12, 0xCA},
        {"forward into the window", 60, 0xB1, 220, 0x4E},
        {"bits 1-0 of the value are below a cell", 60, 0xB2, 220, 0x4E},
        {"a count past the line's end keeps the line's length", 36, 0x00, 60, 0xE2},
        {"a double clock slot landing in the window starts at the next group", 8, 0xB1, 220, 0x4E},
        {"within the window", 204, 0x89, 300, 0x76},
        {"from the right border back into the window", 404, 0xED, 100, 0x12},
        {"the value read there", 100, u8(~((100 - 64) >> 1)), 100, (100 - 64) >> 1},
    };
    for (const Case &c : cases) {
        auto m = text_screen();
        Recorder rec(m.get());
        rec.frame();
        auto untouched = screen_after(*m, rec, 1);
        u32 landed = 0;
        long before = 0;
        u8 reads = 0;
        rec.hook = [&](MEM &mm) {
            if (mm.beamy == 101 && mm.beamx == c.at && !landed) {
                before = rec.cycles[101];
                mm.wrt(0xFF1E, c.value);
                landed = mm.beamx;
                reads = mm.read(0xFF1E);
            }
        };
        rec.clear();
        auto got = screen_after(*m, rec, 1);
        EXPECT_EQ(landed, c.lands) << c.what;
        EXPECT_EQ(reads, c.reads) << c.what;
        EXPECT_EQ(rec.cycles[101], before + slots(c.lands, 456)) << c.what;
        // the rest of the row (the rows below may move: the other test)
        for (u32 line = 102; line < 108; line++) {
            int r = row_of(line);
            EXPECT_EQ(0, memcmp(&got[r * kRow], &untouched[r * kRow], kRow)) << c.what << ", line " << line;
        }
        // the line: as before up to the write, then the pixels of the new
        // counter position where the beam is
        int r = row_of(101);
        EXPECT_EQ(0, memcmp(&got[r * kRow], &untouched[r * kRow], c.at)) << c.what;
        const u32 rest = 456 - (c.at > c.lands ? c.at : c.lands);
        EXPECT_EQ(0, memcmp(&got[r * kRow + c.at], &untouched[r * kRow + c.lands], rest)) << c.what;
    }
}

// A move inside the window of a line whose scroll changed mid-line: the
// renderer's position is off the counter by the scroll change and stays on
// the row's columns (column -1 at worst).
TEST(TedCounters, MoveAfterAScrollChangeStaysOnTheRow) {
    auto m = text_screen();
    Recorder rec(m.get());
    int step = 0;
    i32 after = 0;
    rec.hook = [&](MEM &mm) {
        if (mm.beamy != 101) return;
        if (step == 0 && mm.beamx == 100) {
            mm.wrt(0xFF07, 0x0F);  // horizontal scroll 7
            step = 1;
        } else if (step == 1 && mm.beamx == 164) {
            mm.wrt(0xFF1E, 0x35);  // back to before the window
            step = 2;
        } else if (step == 2) {
            after = ted::x;
            step = 3;
        }
    };
    rec.frame();
    ASSERT_EQ(step, 3);
    ASSERT_GE(after, 0);
    EXPECT_GE(m->colidx[after], -1);
    EXPECT_EQ(after, offset) << "the new scroll's column 0 is at 57, the old one's at 64";
}

// A long line (moved back) spills into the next row, which its own line
// then draws over; the last row of the buffer wraps to the first.
TEST(TedCounters, LongLinesStayInTheBuffer) {
    for (u32 line : {101u, 259u}) {
        auto m = text_screen();
        Recorder rec(m.get());
        rec.frame();
        auto untouched = screen_after(*m, rec, 1);
        int writes = 0;
        rec.hook = [&](MEM &mm) {
            if (mm.beamy == 0) writes = 0;
            // three times back from the right border to the line start
            if (mm.beamy == line && mm.beamx == 404 && writes < 3) {
                writes++;
                mm.wrt(0xFF1E, u8(~0xC4));
            }
        };
        auto got = screen_after(*m, rec, 2);
        EXPECT_EQ(writes, 3);
        for (u32 l = 0; l < 312; l++) {
            if (l == line) continue;
            int r = row_of(l);
            EXPECT_EQ(0, memcmp(&got[r * kRow], &untouched[r * kRow], kRow)) << "moved line " << line << ", line " << l;
        }
        EXPECT_EQ(m->beamy, 260u);
    }
}

// Hires bitmap with a byte per cell line that names its offset: the row
// start written in row 10 moves the bitmap rows (the rest of row 10 and all
// below), not the colours from the matrix, and reads back.
TEST(TedCounters, RowStartWriteMovesTheBitmapRows) {
    constexpr u32 kBitmap = 0x4000;
    struct Case {
        const char *what;
        u32 line, at;
        u32 start;
        u32 first_line;  // the first line that shows it
        u32 first_row;   // the row that starts at it
    } cases[] = {
        {"in a row: the row's next line, then 40 per row", 86, 204, 600, 87, 10},
        {"before the reload: this line already", 86, 20, 600, 86, 10},
        {"after the last line's latch: the next row", 91, 404, 8, 92, 11},
        {"above the first row: row 0", 2, 100, 1000, 4, 0},
    };
    for (const Case &c : cases) {
        auto m = text_screen();
        for (u32 a = 0; a < 0x2000; a++) m->ram[kBitmap + a] = u8((a >> 3) ^ (a << 5));
        m->wrt(0xFF06, 0x3B);
        m->wrt(0xFF12, (kBitmap >> 10) & 0x38);
        Recorder rec(m.get());
        i32 bitmap[312], colours[312];
        u8 readback = 0;
        rec.hook = [&](MEM &mm) {
            if (mm.beamx == 408 && mm.beamy < 312) {
                bitmap[mm.beamy] = i32(ted::grram - mm.ram) - i32(kBitmap);
                colours[mm.beamy] = i32(ted::colorram - mm.ram) - i32(kMatrix);
            }
            if (mm.beamy == c.line && mm.beamx == c.at) {
                mm.wrt(0xFF1A, u8(c.start >> 8));
                mm.wrt(0xFF1B, u8(c.start));
                readback = mm.read(0xFF1B);
            }
        };
        rec.frame();
        rec.frame();
        for (u32 line = 4; line < 204; line++) {
            i32 row = i32(line - 4) >> 3, l = i32(line - 4) & 7;
            i32 pos = row * 40;
            if (line >= c.first_line) pos = i32(c.start) + 40 * (row - i32(c.first_row));
            EXPECT_EQ(bitmap[line], (pos & 0x3FF) * 8 + l) << c.what << ", line " << line;
            EXPECT_EQ(colours[line], row * 40) << c.what << ", line " << line;
        }
        if (c.first_row == (c.line - 4) / 8) {
            EXPECT_EQ(readback, u8(c.start)) << c.what;
        }
        rec.hook = [&](MEM &mm) {
            if (mm.beamx == 408 && mm.beamy >= 4 && mm.beamy < 204) {
                EXPECT_EQ(i32(ted::grram - mm.ram) - i32(kBitmap), mm.bmrowoff[i32(mm.beamy)])
                    << "the end of the screen puts the rows back";
            }
        };
        rec.frame();
        EXPECT_EQ(m->bmrowoff[203], 7 + 24 * 320);
    }
}

// The cursor is found by the character position: a row that starts at 300
// shows position 303 in its column 3.
TEST(TedCounters, CursorFollowsTheRowStart) {
    auto m = text_screen();
    m->wrt(0xFF0C, 303 >> 8);
    m->wrt(0xFF0D, 303 & 0xFF);
    m->flashcnt = 0x10;
    Recorder rec(m.get());
    i32 cursor[25];
    for (i32 &c : cursor) c = -3;
    rec.hook = [&](MEM &mm) {
        if (mm.beamy == 11 && mm.beamx == 404) {  // row 0's last line, after its latch
            mm.wrt(0xFF1A, 300 >> 8);
            mm.wrt(0xFF1B, 300 & 0xFF);
        }
        if (mm.beamx == 204 && mm.beamy >= 4 && mm.beamy < 204 && ((mm.beamy - 4) & 7) == 3)
            cursor[mm.charrow] = ted::cursor_column(mm);
    };
    rec.frame();
    rec.frame();
    EXPECT_EQ(cursor[0], -2);
    EXPECT_EQ(cursor[1], 3);
    for (int r = 2; r < 25; r++) EXPECT_EQ(cursor[r], -2) << "row " << r;
    rec.hook = [&](MEM &mm) {
        if (mm.beamx == 204 && mm.beamy == 63) cursor[7] = ted::cursor_column(mm);
    };
    rec.frame();
    EXPECT_EQ(cursor[7], 23) << "back at row 7 once the rows are put back";
}

// $FF1F: bits 2-0 are the character line as before; bits 6-3 replace the
// blink counter and bit 7 is ignored, so the flash phase stays.
TEST(TedCounters, BlinkCounterWrite) {
    struct Case {
        u32 flashcnt;
        u8 value;
        u32 after;
    } cases[] = {
        {0x00, 0xFF, 0x0F},
        {0x1F, 0x80, 0x10},
        {0x15, 0x38, 0x17},
    };
    for (const auto &c : cases) {
        auto m = text_screen();
        m->flashcnt = c.flashcnt;
        m->wrt(0xFF1F, c.value);
        EXPECT_EQ(m->flashcnt, c.after) << int(c.value);
        EXPECT_EQ(m->read(0xFF1F) & 0x78, (c.value & 0x78)) << int(c.value);
    }
}

// A picture viewer's line counter moves (202 -> 146, 206 -> 236, 284 ->
// 310): 56 lines shown twice, 30 skipped, 26 skipped, and the frame is still
// 312 line starts from one call to the next, every one of them.
TEST(TedCounters, LineCounterMovedAndMovedBackKeeps312Lines) {
    auto m = text_screen();
    Recorder rec(m.get());
    long starts = 0;
    u32 last = m->beamy;
    size_t step = 0;
    rec.hook = [&](MEM &mm) {
        if (mm.beamy != last) starts++;
        struct Move {
            u32 line, to;
        } moves[] = {{202, 146}, {206, 236}, {284, 310}};
        // each once a frame, as the viewer's interrupts move on to the next line
        if (mm.beamy == 0) step = 0;
        if (step < 3 && mm.beamy == moves[step].line && mm.beamx == 100) {
            const Move &mv = moves[step++];
            mm.wrt(0xFF1D, u8(mv.to));
            if ((mv.to ^ mv.line) & 0x100) mm.wrt(0xFF1C, u8(mv.to >> 8));
        }
        last = mm.beamy;
    };
    rec.frame();
    for (int f = 0; f < 3; f++) {
        starts = 0;
        rec.frame();
        EXPECT_EQ(starts, 312) << "frame " << f;
        EXPECT_EQ(m->beamy, 260u);
        EXPECT_EQ(m->beamx, 4u);
    }
}

}  // namespace

// A loop that writes the dot counter back on every cycle never lets its line
// end, as on the chip; the frame call still comes back (the front end keeps
// its menus), and the machine goes on from where it was on the next.
TEST(TedCounters, DotCounterHeldBackStillReturnsFromTheFrame) {
    K4Machine k;
    k.boot();
    const u8 loop[] = {0xA9, 0xC3, 0x8D, 0x1E, 0xFF, 0x4C, 0x02, 0x20};  // LDA #$C3: STA $FF1E: JMP *-3
    memcpy(&k.m->ram[0x2000], loop, sizeof loop);
    k.type("SYS 8192\r", 0);
    k.frames(3);
    u32 line = k.m->beamy;
    k.frames(2);
    EXPECT_EQ(k.m->beamy, line);
    EXPECT_GE(k.c->pc, 0x2002u);
    EXPECT_LE(k.c->pc, 0x2008u);
}
