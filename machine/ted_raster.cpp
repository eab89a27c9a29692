// The raster engine: MEM::ted_process() runs one PAL frame of the TED and
// clocks the processor from inside the raster (the step loop is in
// ted_raster.h). This file holds the per-line slot maps and the line start.
//
// Slot s of a table covers pixels 4s-4 to 4s-1 and is consulted once the
// raster has moved to 4s: p gives the processor a cycle, * a held cycle
// (only a due write completes) before a character fetch, anything else
// nothing. Each table is two halves of 114 slots: single clock first, the
// double clock half 115 characters in.
#include "machine/ted_raster.h"

#include <cstring>

#include "machine/cpu.h"
#include "machine/ted_words.h"
#include "peripherals/iecbus.h"

u32 k4_raster_lines = 0;
u32 ted::codes_gen = 0, ted::attrs_gen = 0;

#define X40(s) s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s
#define X6(s) s s s s s s
#define X5(s) s s s s s
#define X4(s) s s s s
#define X12(s) X6(s) X6(s)
#define X46(s) X40(s) X6(s)
#define X92(s) X46(s) X46(s)

// clang-format off
const char DMA[230] = "-p-p-*-*-*-" X40("SF") "pRpRpRpRpRp" X6("-p") "\0"
                      "pppp" "-*-*-*-" X40("SF") "pRpRpRpRpRp" X12("p");
const char Normal[230] = X6("-p") X40("Fp") X5("Rp") X6("-p") "\0"
                         "pppp" X4("-p") X40("Fp") X5("Rp") X12("p");
const char Border[230] = X46("-p") X5("Rp") X6("-p") "\0"
                         X92("p") X5("Rp") X12("p");
// clang-format on

namespace ted {

// -- Character DMA -----------------------------------------------------------
//
// The TED decides on every line whether it fetches from the video matrix:
// a line whose counter's low three bits equal the vertical scroll ($FF06
// bits 2-0) fetches the 40 attribute bytes, which the line after it shows
// (the line itself still shows the old ones); failing that, a line whose
// counter minus one matches fetches the 40 character codes (in the bitmap
// modes the colour nibbles), shown on the same line. With the scroll left
// alone that is the last line of one row and the first of the next; a
// program that rewrites $FF06 on every line gets a fetch on every line (FLI),
// and a line costs the processor the same whichever way it became a DMA line.
// The decision is taken at the line start and stays open up to kDmaDecideX:
// a $FF06 write up to there still decides the line (dma_write), a later
// one the next. Lines 1-203 can be DMA lines, so with the default scroll the
// frame has 51 of them (line 203 fetches for a row that is never shown).
//
// The rows do not follow the decision: the character line counts 0-7 on
// every line from the one after the frame's first DMA line (it is held at 7
// from line 0 until then; a first fetch of codes starts row 0 on its own
// line), each wrap starts the next row, and every fetch
// reads the positions of the row it belongs to (the next row's on a line 7).
// So the bitmap and the glyph lines run straight through an FLI picture,
// and all fetches of one row, forced ones too, read the same 40 positions
// of whatever block $FF14 then names.

// Beyond it a row no longer moves on: rows past 25 fetch from position 0
// anyway, and the bitmap line table ends there.
constexpr i32 kLastRow = 38;
// The last beamx (dot 408, $CC) of a cycle whose $FF06 write still decides
// its own line's DMA: the two tables agree up to slot 4, and the first held
// cycle of a DMA line is slot 5. Sources put the chip's point between the
// line increment ($BC-$C4) and the bus request ($C8-$D0).
constexpr u32 kDmaDecideX = 16;

// 40 matrix bytes of the row at 10-bit position pos: half 0 the attributes,
// $400 the codes. From ROM where the processor sees ROM (matrix_byte).
static void fetch_matrix(MEM &m, u8 *dst, u32 half, i32 pos) {
    const u32 bank = u32(m.colorbank - m.ram) + half;
    if (pos <= 1024 - 40 && (m.rammode || bank < 0x8000)) {
        memcpy(dst, m.ram + bank + u32(pos), 40);
        return;
    }
    for (u32 c = 0; c < 40; c++) dst[c] = m.matrix_byte(bank + ((u32(pos) + c) & 0x3FF));
}

static u8 dma_kind(const MEM &m) {
    if (!m.displayon || m.beamy < 1 || m.beamy > 203) return kDmaNone;
    const u32 ys = m.ram[0xFF06] & 7;
    if ((m.beamy & 7) == ys) return kDmaAttr;
    if (((m.beamy - 1) & 7) == ys) return kDmaPtr;
    return kDmaNone;
}

static void start_dma(MEM &m, u8 kind, i32 half) {
    m.linedma = kind;
    if (kind == kDmaNone) {
        m.cycletable = Normal + half;
        return;
    }
    m.cycletable = DMA + half;
    m.dmastarted = 1;
    const i32 pos = m.rowoff[m.charrow + (charline == 7)];
    if (kind == kDmaAttr) {
        fetch_matrix(m, &m.clrnext[0], 0, pos);
        m.clrpending = 1;
    } else {
        memcpy(m.chrsave, &m.chrbuf[0], 40);
        fetch_matrix(m, &m.chrbuf[0], 0x400, pos);
        codes_gen++;
        colorram = m.colorbank + pos;
    }
}

void dma_write(MEM &m) {
    if (m.beamx > kDmaDecideX) return;
    const u8 kind = dma_kind(m);
    if (kind == m.linedma) return;
    // take back what the line start fetched
    if (m.linedma == kDmaPtr) {
        memcpy(&m.chrbuf[0], m.chrsave, 40);
        codes_gen++;
    }
    if (m.linedma == kDmaAttr) m.clrpending = 0;
    start_dma(m, kind, m.fastclock ? 115 : 0);
}

__attribute__((noinline, cold)) static bool end_moved_line(MEM &m);

void start_line(MEM &m) {
    if (m.hmoved && end_moved_line(m)) {
        x = m.xstart;  // the same line goes on, through the window again
        return;
    }
    if (m.clrpending) {
        memcpy(&m.clrbuf[0], &m.clrnext[0], 40);
        m.clrpending = 0;
        attrs_gen++;
    }
    m.linedma = kDmaNone;
    const i32 half = m.fastclock ? 115 : 0;
    // x is set on every line, not only display lines: a program that moves
    // the line counter into the window mid-line, or opens the window with
    // its first $FF07 write (hstart is 0 before), must not index the row
    // tables before column -1.
    x = m.xstart;
    if (m.beamy == 260) {
        m.endofframe = 1;
        m.flashon = (m.flashcnt >> 4) & 1;
        m.flashcnt++;
        m.scrptr = m.screen;
    } else if (m.beamy >= 204 && m.beamy < 312) {
        m.cycletable = Border + half;
    } else if (m.beamy >= 312) {
        // The end of the screen clears the character counters, unless a
        // program made the line count skip line 311 (and with it the clear).
        if (m.rowsmoved && m.beamy == 312) reset_rows(m);
        m.beamy = 0;
        m.displayon = (m.ram[0xFF06] >> 4) & 1;
        m.cycletable = Border + half;
        charline = 7;
        m.charrow = -1;
        m.dmastarted = 0;
    } else if (!m.displayon) {
        m.cycletable = Border + half;
    } else {
        const u8 kind = dma_kind(m);
        if (m.dmastarted) {
            if (++charline == 8) {
                charline = 0;
                if (m.charrow < kLastRow) m.charrow++;
            }
        } else if (kind == kDmaPtr) {
            // the frame's first fetch is of codes (scroll 0: the attribute
            // line would have been line 0): the first row starts here
            charline = 0;
            m.charrow = 0;
        }
        y = 4 + 8 * m.charrow + charline;
        grram = m.grbank + m.bmrowoff[y];
        start_dma(m, kind, half);
    }
    m.raster_compare();
}

// -- Stretches of steps in one run of processor cycles ------------------
//
// Within a line the processor sees the raster only through the TED registers
// (the position, the counters, the timers) and through the interrupt flags,
// which change within a line only when a timer fires; and the raster sees
// the processor only through register writes and through the RAM it paints
// from. In the border nothing is painted from RAM; in the window the modes
// paint from the TED's buffers, filled at the line start, and from glyphs or
// bitmap bytes in ROM or RAM. So over such steps, without held cycles and
// before the next timer fire, the processor runs all its cycles in one call
// while the raster stays behind; a register access of the processor, or a
// write into the RAM the run paints from (MEM::watchlo), first brings the
// raster up to its own cycle (catch_up), a write that changes the raster's
// plan ends the run after its cycle, and the rest is drawn at the end. Every
// access thus sees the raster of its own cycle, and every pixel and count
// comes out as if stepped.

namespace {

// The processor slots of one table half, for steps of one slot (border) and
// of two slots of either parity (window). cum[s]: p slots up to slot s
// (with stride 2: of s's parity), held[s] likewise for *; at[cum[s] - 1] = s.
struct Stride {
    u8 cum[115];
    u8 held[115];
    u8 at[2][116];
};

struct SlotPlan {
    const char *table = nullptr;
    Stride one = {}, two = {};
};

SlotPlan make_plan(const char *t) {
    SlotPlan p;
    p.table = t;
    u32 n[2] = {0, 0}, h[2] = {0, 0}, n1 = 0, h1 = 0;
    for (u32 s = 0; s < 115; s++) {
        const u32 par = s & 1;
        if (t[s] == 'p') {
            p.one.at[0][n1++] = u8(s);
            p.two.at[par][n[par]++] = u8(s);
        }
        if (t[s] == '*') {
            h1++;
            h[par]++;
        }
        p.one.cum[s] = u8(n1);
        p.one.held[s] = u8(h1);
        p.two.cum[s] = u8(n[par]);
        p.two.held[s] = u8(h[par]);
    }
    return p;
}

// Most frequent first: programs run at double clock in the border, and the
// window's lines are mostly without DMA.
const SlotPlan kPlans[6] = {make_plan(Normal + 115), make_plan(Border + 115), make_plan(DMA + 115),
                            make_plan(Normal),       make_plan(Border),       make_plan(DMA)};

const SlotPlan *plan_of(const char *table) {
    for (const SlotPlan &p : kPlans)
        if (p.table == table) return &p;
    return nullptr;
}

struct Batch {
    CPU *cpu;      // the processor of the run (MEM's cpu may be unset in tests)
    const u8 *at;  // slots of the processor cycles, from the run's first at jbase
    u32 jbase;
    u32 k;         // cycles of the run
    u32 bx0;       // beamx before the first step
    u8 *sp0;       // scrptr before the first step
    u32 s0;        // slot of bx0
    u32 shift;     // log2 of the pixels per step: 2 border, 3 window
    u32 done;      // steps drawn and counted so far
    void (*draw)(MEM &, u32 to);
    // border: any timer running; window: the timers count in every group
    bool timers;
    void *painter;
    // window: builds the painter again from MEM after a colour write;
    // border: null
    void (*recolour)(MEM &);
    i32 c0;        // window: column of the first group
    u32 a;         // window: pixels into the cell at which groups start
};
Batch batch;

inline void count_down(MEM &m, i32 c) {
    if (m.t1on) m.t1count -= c;
    if (m.t2on) m.t2count -= c;
    if (m.t3on) m.t3count -= c;
    if (m.tapeon) m.tapecount -= c;
}

// Steps [done, to) of a border run. Timers count in each step that starts at
// a position with bit 2 set.
void draw_border(MEM &m, u32 to) {
    const u32 from = batch.done;
    if (to <= from) return;
    if (batch.timers) {
        const u32 q = (batch.bx0 >> 2) & 1;
        count_down(m, i32(((q + to) >> 1) - ((q + from) >> 1)));
    }
    // border4 is the colour byte four times
    memset(batch.sp0 + 4 * from, u8(m.border4), 4 * (to - from));
    batch.done = to;
}

// Groups [done, to) of a window run with painter P.
template <class P, bool Scrolled>
void draw_window(MEM &m, u32 to) {
    const u32 from = batch.done;
    if (to <= from) return;
    if (batch.timers) count_down(m, i32(to - from));
    // a copy, which the stores into the screen cannot alias
    const P p = *static_cast<const P *>(batch.painter);
    u8 *sp = batch.sp0 + 8 * from;
    i32 c = batch.c0 + i32(from);
#pragma GCC unroll 2
    for (u32 i = from; i < to; i++, sp += 8, c++) {
        u64 px = cell_of<P, false>(m, p, c);
        if (Scrolled) px = splice(px, cell_of<P, false>(m, p, c + 1), batch.a);
        put_group(sp, px);
    }
    if constexpr (std::is_base_of<HiText, P>::value) {
        // the groups that show the cursor cell (two when scrolled), again
        // with it; no column matches a ccol of -2
        const i32 first = p.ccol - batch.c0 - (Scrolled ? 1 : 0);
        for (i32 i = first; i <= p.ccol - batch.c0; i++) {
            if (i < i32(from) || i >= i32(to)) continue;
            const i32 k = batch.c0 + i;
            u64 px = p.cell(m, k);
            if (Scrolled) px = splice(px, p.cell(m, k + 1), batch.a);
            put_group(batch.sp0 + 8 * u32(i), px);
        }
    } else if constexpr (has_batch_form<P>::value) {
        // the colours of the last cell painted
        p.cell(m, batch.c0 + i32(to) - 1 + (Scrolled ? 1 : 0));
    }
    batch.done = to;
}

// Runs n steps of the stride given with the processor in one call and
// returns the number of steps made, or -1 when held cycles lie among them.
i32 run_steps(MEM &m, CPU &cpu, Run &r, const Stride &st, u32 shift, u32 n) {
    const u32 s0 = r.bx >> 2;
    const u32 slast = s0 + (n << (shift - 2));
    if (st.held[slast] != st.held[s0]) return -1;
    batch.cpu = &cpu;
    batch.at = st.at[shift == 3 ? s0 & 1 : 0];
    batch.jbase = st.cum[s0];
    batch.k = st.cum[slast] - batch.jbase;
    batch.bx0 = r.bx;
    batch.sp0 = r.sp;
    batch.s0 = s0;
    batch.shift = shift;
    batch.done = 0;
    u32 steps = n;
    if (batch.k) {
        batch_active = true;
        cpu.run(batch.k);
        batch_active = false;
        // cut short after a register write: the raster stands at its cycle,
        // and beamx where catch_up put it, or where a $FF1E write moved it
        if (m.rasterdirty) {
            steps = batch.done;
            r.bx = m.beamx;
            r.sp = batch.sp0 + (steps << shift);
            return i32(steps);
        }
    }
    batch.draw(m, steps);
    r.bx = m.beamx = r.bx + (steps << shift);
    r.sp = batch.sp0 + (steps << shift);
    return i32(steps);
}

// Steps before the one in which the first running timer reaches 0 (and so
// raises its flag), the c-th count of a timer at c, with the first count in
// step `first` and then one every `every` steps. Counters at 0 or below only
// count on, far from any flag.
u32 timer_horizon(const MEM &m, u32 first, u32 every) {
    u32 h = ~0u;
    const i32 counts[4] = {m.t1on ? m.t1count : 0, m.t2on ? m.t2count : 0, m.t3on ? m.t3count : 0,
                           m.tapeon ? m.tapecount : 0};
    for (i32 c : counts)
        if (c > 0 && first + every * u32(c - 1) < h) h = first + every * u32(c - 1);
    return h;
}

template <class P>
void recolour_painter(MEM &m) {
    // the background is part of the text words' key
    if constexpr (std::is_same<P, WordsHiText<true>>::value || std::is_same<P, WordsHiText<false>>::value)
        text_words(m, m.flashon ? 0 : 0x80);
    *static_cast<P *>(batch.painter) = P(m);
}

template <class P>
bool window_steps(MEM &m, CPU &cpu, Run &r, const Stride &st, u32 n) {
    P p(m);
    batch.painter = &p;
    batch.recolour = recolour_painter<P>;
    batch.c0 = m.colidx[x];
    batch.a = u32(x - offset) & 7;
    batch.draw = batch.a ? draw_window<P, true> : draw_window<P, false>;
    const i32 steps = run_steps(m, cpu, r, st, 3, n);
    if (steps < 0) return false;
    x += 8 * steps;  // beside what a $FF1E write moved it by
    return true;
}

}  // namespace

bool batch_active;

// Steps of the run up to and with the cycle in progress.
static inline u32 steps_to_now() {
    const u32 j = batch.k - batch.cpu->left;  // the cycle in progress
    return (batch.at[batch.jbase + j] - batch.s0) >> (batch.shift - 2);
}

void catch_up(MEM &m) {
    const u32 steps = steps_to_now();
    batch.draw(m, steps);
    m.beamx = batch.bx0 + (steps << batch.shift);
}

u8 catch_up_read(MEM &m, u32 addr) {
    if ((addr & 0x3F) == 0x1E) {
        m.beamx = batch.bx0 + (steps_to_now() << batch.shift);
        return u8(m.hposval[m.beamx]);  // as ted_read answers
    }
    catch_up(m);
    return m.ted_read(addr);
}

u32 beam_now(const MEM &m) {
    return batch_active ? batch.bx0 + (steps_to_now() << batch.shift) : m.beamx;
}

void end_batch(MEM &) {
    batch.cpu->left = 1;
}

// catch_up, with the border run's draw called directly: programs that
// cycle the border colour write it many times a line
__attribute__((noinline)) static void border_colour_write(MEM &m, u8 v) {
    const u32 steps = steps_to_now();
    draw_border(m, steps);
    m.beamx = batch.bx0 + (steps << 2);
    m.write_border(v);
}

// $FF15-$FF18
__attribute__((noinline)) static void other_colour_write(MEM &m, u32 addr, u8 v) {
    const bool border = batch.recolour == nullptr;
    if (!border) catch_up(m);
    m.ted_write(addr, v);
    if (!border) batch.recolour(m);
    // (it was clear: a write that set it would have ended the run)
    m.rasterdirty = 0;
}

// The frequent cases keep to themselves, the others are functions of
// their own, so that this one saves no registers.
void colour_write(MEM &m, u32 addr, u8 v) {
    // A border run paints with $FF19 alone, a window run never with it: a
    // colour the run does not paint with needs no catching up.
    if (addr != 0xFF19) {
        other_colour_write(m, addr, v);
        return;
    }
    if (m.border4 == v * 0x01010101u || batch.recolour != nullptr) {
        // the colour the run paints with already (the first of the two
        // writes of an INC or other read-modify-write, which writes back
        // the byte it read), or a window run: painted with later
        m.write_border(v);
        return;
    }
    border_colour_write(m, v);
}

bool border_batch(MEM &m, CPU &cpu, Run &r, u32 stop) {
    const SlotPlan *plan = plan_of(r.table);
    if (!plan) return false;
    u32 n = (stop - r.bx + 3) >> 2;  // stop > bx: at least one step
    if (r.timers) {
        const u32 h = timer_horizon(m, ((r.bx >> 2) & 1) ? 0 : 1, 2);
        if (h == 0) {
            // a timer fires in the first step: that one step as ever
            border_run<true>(m, cpu, r, r.bx + 1);
            return true;
        }
        if (n > h) n = h;
    }
    batch.draw = draw_border;
    batch.recolour = nullptr;  // the border colour is read per draw
    batch.timers = r.timers;
    return run_steps(m, cpu, r, plan->one, 2, n) >= 0;
}

// The RAM a window run paints from, [lo, lo + len): the glyph lines of the
// character set, or the bitmap bytes of the line's cells (columns -1 to 47,
// and 48 for the second half of a scrolled group). Stretches whose source reaches the stack page (which pushes write
// without the bus's check), $FD00 and above, or wraps past $FFFF are not
// run in one call; neither is anything painted from the open bus.
static bool window_source(const MEM &m, RenderKind kind, u32 *lo, u32 *len) {
    const uintptr_t ram = uintptr_t(m.ram);
    switch (kind) {
        case R_HI:
        case R_RV:
        case R_MC:
        case R_EC: {
            const uintptr_t cs = uintptr_t(m.charset);
            if (cs < ram || cs >= ram + sizeof m.ram) {
                *len = 0;  // ROM: nothing the processor can change
                return true;
            }
            *lo = u32(cs - ram);
            *len = 2048;
            break;
        }
        case R_HB:
        case R_MB:
            if (m.grbase != m.ram) {
                *len = 0;
                return true;
            }
            if (grram - m.ram < 8) return false;
            *lo = u32(grram - m.ram) - 8;
            *len = 8 * 50;
            break;
        default: return false;
    }
    return *lo + *len <= 0xFD00 && (*lo >= 0x200 || *lo + *len <= 0x100);
}

bool window_batch(MEM &m, CPU &cpu, Run &r, u32 stop) {
    const RenderKind kind = render_kind(m.scrmode);
    u32 lo = 0, len = 0;
    if (!window_source(m, kind, &lo, &len)) return false;
    const SlotPlan *plan = plan_of(r.table);
    if (!plan) return false;
    u32 n = (stop - r.bx + 7) >> 3;
    batch.timers = r.timers && (r.bx & 4);
    if (batch.timers) {
        const u32 h = timer_horizon(m, 0, 1);
        if (h == 0) return false;
        if (n > h) n = h;
    }
    m.watchlo = lo;
    m.watchlen = len;
    bool done;
    switch (kind) {
        case R_HI:
            if (!words_reach(m.colidx[x], n, (x - offset) & 7)) {
                done = window_steps<HiText>(m, cpu, r, plan->two, n);
                break;
            }
            text_words(m, m.flashon ? 0 : 0x80);
            done = kept_text.plain ? window_steps<WordsHiText<true>>(m, cpu, r, plan->two, n)
                              : window_steps<WordsHiText<false>>(m, cpu, r, plan->two, n);
            break;
        case R_RV: done = window_steps<RvText>(m, cpu, r, plan->two, n); break;
        case R_MC: done = window_steps<McText>(m, cpu, r, plan->two, n); break;
        case R_EC: done = window_steps<EcText>(m, cpu, r, plan->two, n); break;
        default:
            if (!words_fit(m, m.colidx[x], n, (x - offset) & 7)) {
                done = kind == R_HB ? window_steps<HiBitmap>(m, cpu, r, plan->two, n)
                                    : window_steps<McBitmap>(m, cpu, r, plan->two, n);
                break;
            }
            colour_words(m, kind);
            done = kind == R_HB ? window_steps<WordsHiBitmap>(m, cpu, r, plan->two, n)
                                : window_steps<WordsMcBitmap>(m, cpu, r, plan->two, n);
            break;
    }
    m.watchlen = 0;
    return done;
}

// ---------------------------------------------------------------------------
// Writes that move the counters: $FF1E (the dot counter) and $FF1A/$FF1B (the
// character position reload). Programs write these a few times a frame at
// most, so all the work is done here and in the tables the line set-up
// reads anyway; the step loop does not know about them beyond taking beamx
// back after a cycle that wrote a register.
//
// The character counts, in beamx (the chip's dot numbers in brackets): each
// line of the picture reloads the character position from the row start at
// kReloadX (424), counts the cells from 40 (432) on, and the last line of a
// row hands the count on as the next row's start at kLatchX (290). Lines
// that nobody moves count 40 per row, which the row tables hold.
constexpr u32 kReloadX = 32;
constexpr u32 kLatchX = 354;

// The decode table's line increment, dot 376 ($BC). The engine starts its
// lines 16 dots later (kHcountZero); the two agree as long as the counter
// counts through both. A move that lands between them without having
// counted through the first skips the increment: the chip draws on in the
// same line (the sideways scroll's shift 38 lands on $C2, dot 388, and
// needs exactly that). Not modelled: a move back out of that stretch after
// counting through it, which would cost the chip's increment here.
constexpr u32 kLineIncX = 440;

// Delay, in dots, between a $FF1E write and the moment the counter holds the
// written value. No source has measured it; 0 puts the written position in
// the write's own cycle, so that a read right after a write shows the value
// written. A multiple of 8, so that moves stay whole cells.
constexpr u32 kHcountDelay = 0;

// The clock of a display line is chip state, switched by the decodes: double
// from dot 344 to single at dot 400 (here the fast table half runs double
// at beamx 404-455 and 0-11, 4 dots later, to keep cells whole). A move does
// not switch it: one that lands in the double stretch from the single one
// has skipped the switch and runs on at single clock until the stretch is
// left (the scroll's shift 37 lands on $C6, dot 396, and counts its next 6
// cycles at 8 dots each). Both halves of a display table are the same
// outside that stretch, so the single half stands in for the rest of the
// line, and the next move or line start brings the fast one back. Not
// modelled: the opposite move, from the double stretch into the single one.
static bool single_part(u32 bx) {
    return bx >= 12 && bx < 404;
}

static void keep_clock(MEM &m, u32 from, u32 to) {
    if (!m.fastclock) return;
    const char *base = nullptr;
    if (m.cycletable == Normal || m.cycletable == Normal + 115) base = Normal;
    if (m.cycletable == DMA || m.cycletable == DMA + 115) base = DMA;
    if (!base) return;
    const bool single = m.cycletable == base || single_part(from);
    m.cycletable = single && !single_part(to) ? base : base + 115;
}

static i32 untouched_row(int k) {
    return (k >= 0 && k <= 25) ? k * 40 : 0;
}

void reset_rows(MEM &m) {
    for (int y = m.bmrowoff.lo; y <= m.bmrowoff.hi; y++)
        m.bmrowoff[y] = (y >= 4 && y <= 203) ? ((y - 4) & 7) + ((y - 4) / 8) * 320 : 0;
    for (int k = m.rowoff.lo; k <= m.rowoff.hi; k++) m.rowoff[k] = m.cprow[k] = untouched_row(k);
    m.cpshift = 0;
    m.rowsmoved = 0;
}

// The character row of the line now running and the line within it, as the
// line set-up counted them; line 0 and the lines above the first row give
// row -1.
static i32 line_row(const MEM &m, i32 *sub) {
    *sub = charline;
    return m.charrow;
}

// Moves the starts of rows first..25 by d positions: the video matrix
// position when matrix is set, and always the character position (bitmap
// rows, cursor compare, the $FF1A/$FF1B read), each a 10-bit count.
static void move_rows(MEM &m, i32 first, i32 d, bool matrix) {
    if (first < 0) first = 0;
    for (i32 k = first; k <= 25; k++) {
        if (matrix) m.rowoff[k] = (m.rowoff[k] + d) & 0x3FF;
        m.cprow[k] = (m.cprow[k] + d) & 0x3FF;
    }
    for (i32 y = 4 + 8 * first; y <= 203; y++) {
        const i32 b = m.bmrowoff[y];
        m.bmrowoff[y] = ((((b >> 3) + d) & 0x3FF) << 3) | (b & 7);
    }
    m.cpshift += d;
    m.rowsmoved = 1;
}

// Cells of the line's count between the reload and position bx.
static i32 counted(u32 bx) {
    return bx > kReloadX ? i32(bx - kReloadX) >> 3 : 0;
}

// The renderer position of the group at beamx bx of a display line: the
// window's groups follow the counter.
static i32 window_x(const MEM &m, u32 bx) {
    const u32 first = m.hstart + 4;
    return m.xstart + (bx > first ? i32(bx - first) : 0);
}

// $FF1E: the written byte, inverted, is loaded into bits 8-1 of the dot
// counter and the line goes on from there: the window, the fetches, the
// processor's slots and the line end all follow beamx. The picture does not
// jump with it: the rest of the line lands where the TV beam is (scrptr runs
// on), so the line comes out longer or shorter, and the next line starts on
// its own row again (end_moved_line).
//
// The engine steps in 4-dot slots and, inside the window, in 8-dot cells at
// a fixed phase, so a write moves the counter by whole cells: bits 1-0 of the
// written value are dropped and the counter's low three bits run on. Every
// published use writes values 2 mod 4 in a single-clock cycle, where the
// counter's low bits are 4, so for them this is exact. Values 456-511 (a
// written $00-$1B) lie past the line's last dot; the chip counts through
// them to 0, and they are taken as the same number of dots before 456, so
// that the line keeps its length.
//
// The sideways scroll (HSP) writes twice on one line: back to before the
// reload, then, 6 cycles on, forward by n cells. What a move does to the
// line's count stays in the count: the rows that start after this line
// begin n positions earlier (the picture moves n cells to the right), in
// the matrix and in the character position alike, until the end of the
// screen. The chip's decode table hands the count on only on the last line
// of a row, but the published routine works on lines 0 and 1, above the
// picture, so here the difference is kept on every line from 0 to 203. A
// move that lands at or before the reload starts the line's count afresh;
// after it, cells count to the line's end, past the last fetch, as the
// routine's last step (three writes, the third one cell on from the window's
// end) needs for its 39.
u32 moves_this_call;

void move_hcount(MEM &m, u8 v) {
    if (++moves_this_call > kMaxMovesPerCall) m.endofframe = 1;
    const u32 from = m.beamx;
    const u32 dot = (from + 456 - kHcountZero) % 456;
    u32 want = ((u32(u8(~v)) & 0xFC) << 1) | (dot & 7);
    if (want >= 456) want -= 56;
    u32 to = (want + kHcountZero + 456 - kHcountDelay) % 456;
    // A cell in the window always starts at bit 2 set; a write in a double
    // clock slot (bit 2 clear) that lands there begins at the next group.
    const bool vopen = m.displayon && i32(m.beamy) > 7 - m.rsel && i32(m.beamy) < m.rsel + 200;
    if (vopen && to > m.hstart && to < m.hend && !(to & 4)) to += 4;
    if (to == from) return;
    if (vopen && from > m.hstart + 4 && from < m.hend + 7) {
        // a slot of a window run (from its second group to the one that
        // ends at or past hend), which adds the groups it drew to x when it
        // ends
        x += window_x(m, to) - window_x(m, from);
    } else {
        x = window_x(m, to);
    }
    m.hdrift += i32(from) - i32(to);
    m.hmoved = (from < kLineIncX || m.hmoved == 2) && to >= kLineIncX ? 2 : 1;
    m.beamx = to;
    keep_clock(m, from, to);
    if (m.beamy >= 204) return;
    const i32 j = to <= kReloadX ? 0 : m.hjump - (counted(to) - counted(from));
    if (j == m.hjump) return;
    i32 sub;
    move_rows(m, line_row(m, &sub) + 1, j - m.hjump, true);
    m.hjump = j;
}

// The line start after a line that $FF1E writes moved: the beam was hdrift
// pixels ahead of (or behind) the counter, so the line ran that much long
// (or short). The next line starts on its own row, where an untouched line
// would have put it; the part of a row that a short line left is black, as
// the screen is during the sync that came early. True when the move skipped
// the line increment (kLineIncX): then this is no line start, the line goes
// on from beamx 0 with the picture running on, and its count starts afresh
// at the reload ahead, so what the moves did to it is taken back.
static bool end_moved_line(MEM &m) {
    if (m.hmoved == 2) {
        m.beamy--;
        // A program that keeps one line going pass after pass draws on lower
        // rows; the drift is kept to a few rows, so the row start worked out
        // at the line's real end stays within one wrap of the screen.
        m.hdrift += 456;
        while (m.hdrift > 2 * SCREEN_W) m.hdrift -= SCREEN_W;
        m.hmoved = 1;
        if (m.hjump) {
            i32 sub;
            move_rows(m, line_row(m, &sub) + 1, -m.hjump, true);
            m.hjump = 0;
        }
        return true;
    }
    const i32 size = SCREEN_W * SCREEN_H;
    const i32 at = i32(m.scrptr - m.screen);
    i32 row = at - m.hdrift;
    if (m.hdrift < 0) {
        const i32 end = row < size ? row : size;
        if (end > at) memset(m.screen + at, 0, size_t(end - at));
    }
    if (row < 0) row += size;
    if (row >= size) row -= size;
    m.scrptr = m.screen + row;
    m.hmoved = 0;
    m.hdrift = 0;
    m.hjump = 0;
    return false;
}

// $FF1A/$FF1B: the character position reload, the start of a row in the
// character position (bitmap addresses, the cursor compare), not in the
// video matrix: the matrix fetch keeps its own count. Each line reloads
// from it (kReloadX), and the last line of a row latches its count into it
// (kLatchX). So a value written in a row before that latch starts the
// rest of the row's lines there (this line too, before kReloadX), and the
// next row 40 further on; a value written after the latch, or above the
// first row, starts the next row. Below the last row nothing picks it up
// before the end of the screen clears it.
void load_rowstart(MEM &m, u32 reg, u8 v) {
    if (m.beamy >= 204) return;
    i32 sub;
    const i32 row = line_row(m, &sub);
    const bool current = row >= 0 && row <= 24 && (sub < 7 || m.beamx < kLatchX);
    const i32 first = current ? row : row + 1;
    if (first > 25) return;
    const u32 now = u32(m.cprow[first]);
    const u32 start = reg == 0x1A ? (u32(v & 3) << 8) | (now & 0xFF) : (now & 0x300) | v;
    const i32 d = i32(start) - m.cprow[first];
    if (d == 0) return;
    if (current) {
        // the row's remaining lines, from the next one or from this one
        const i32 y = 4 + 8 * row + sub;
        const i32 rowend = 4 + 8 * row + 7 < 203 ? 4 + 8 * row + 7 : 203;
        for (i32 l = m.beamx < kReloadX ? y : y + 1; l <= rowend; l++) {
            if (l < 4) continue;
            const i32 b = m.bmrowoff[l];
            m.bmrowoff[l] = ((((b >> 3) + d) & 0x3FF) << 3) | (b & 7);
        }
        if (m.beamx < kReloadX && m.displayon && m.beamy >= 1 && y >= 4) grram = m.grbank + m.bmrowoff[y];
        m.cprow[first] = i32(start);
        move_rows(m, first + 1, d, false);
    } else {
        move_rows(m, first, d, false);
    }
}

}  // namespace ted

void MEM::ted_process() {
    ted::run_frame(*this, *cpu);
    if (porthook) iec_end_frame(*this);
}
