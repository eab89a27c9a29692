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

#include "machine/cpu.h"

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

// colorbank and grbank point at $0000 from construction until the first
// writes of $FF14 and $FF12, so a display enabled before them fetches from
// defined RAM. Bad-line fetches wrap at 16 bits like the chip's address bus
// (a matrix at $F800 reaches past $FFFF in row 25).
static void fetch_row(MEM &m) {
    u32 base = u32(colorram - m.ram);
    for (int c = 0; c < 40; c++) {
        m.chrbuf[c] = m.ram[(base + 0x400 + c) & 0xFFFF];
        m.clrbuf[c] = m.ram[(base + c) & 0xFFFF];
    }
}

void start_line(MEM &m) {
    const i32 half = m.fastclock ? 115 : 0;
    // x is set on every line, not only display lines: a program that moves
    // the line counter into the window mid-line, or opens the window with
    // its first $FF07 write (hstart is 0 before), must not index the row
    // tables before column -1.
    i32 xs = i32(m.hstart) - m.hshift;
    x = xs < offset - 7 ? offset - 7 : xs;
    if (m.beamy == 260) {
        m.endofframe = 1;
        m.flashon = (m.flashcnt >> 4) & 1;
        m.flashcnt++;
        m.scrptr = m.screen;
    } else if (m.beamy >= 204 && m.beamy < 312) {
        m.cycletable = Border + half;
    } else if (m.beamy >= 312) {
        m.beamy = 0;
        m.displayon = (m.ram[0xFF06] >> 4) & 1;
        m.cycletable = Border + half;
    } else if (!m.displayon) {
        m.cycletable = Border + half;
    } else {
        y = i32(m.beamy) - m.vshift;
        grram = m.grbank + m.bmrowoff[y];
        charline = (y - 4) & 7;
        m.charrow = (y - 4) >> 3;
        if (charline == 0) {
            colorram = m.colorbank + m.rowoff[m.charrow];
            fetch_row(m);
            m.cycletable = DMA + half;
        } else if (charline == 7) {
            // the processor is stalled on the line before each row as well
            m.cycletable = DMA + half;
        } else {
            m.cycletable = Normal + half;
        }
    }
    m.raster_compare();
}

// -- Stretches of steps in one run of processor cycles ------------------
//
// Within a line the processor sees the raster only through the TED registers
// (the position, the counters, the timers) and through the interrupt flags,
// which change within a line only when a timer fires; and the raster sees
// the processor only through register writes and through the RAM it paints
// from. In the border nothing is painted from RAM, and text modes with the
// character set in ROM paint only from the row copied at the bad line. So
// over such steps, without held cycles and before the next timer fire, the
// processor runs all its cycles in one call while the raster stays behind;
// a register access of the processor first brings the raster up to its own
// cycle (catch_up), a write that changes the raster's plan ends the run
// after its cycle, and the rest is drawn at the end. Every access thus sees
// the raster of its own cycle, and every pixel and count comes out as if
// stepped.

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

const SlotPlan kPlans[6] = {make_plan(Border), make_plan(Border + 115), make_plan(Normal),
                            make_plan(Normal + 115), make_plan(DMA), make_plan(DMA + 115)};

const SlotPlan *plan_of(const char *table) {
    for (const SlotPlan &p : kPlans)
        if (p.table == table) return &p;
    return nullptr;
}

struct Batch {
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
    const void *painter;
    i32 c0;        // window: column of the first group
    u32 a;         // window: pixels into the cell at which groups start
};
Batch batch;

inline void count_down(MEM &m, i32 c) {
    if (m.t1on) m.t1count -= c;
    if (m.t2on) m.t2count -= c;
    if (m.t3on) m.t3count -= c;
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
    const u32 b4 = m.border4;
    const u64 b8 = b4 | u64(b4) << 32;
    u8 *sp = batch.sp0 + 4 * from;
    u8 *const end = batch.sp0 + 4 * to;
    for (; sp + 8 <= end; sp += 8) memcpy(sp, &b8, 8);
    if (sp < end) memcpy(sp, &b4, 4);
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
    for (u32 i = from; i < to; i++, sp += 8, c++) {
        u64 px = p.cell(m, c);
        if (Scrolled) px = splice(px, p.cell(m, c + 1), batch.a);
        memcpy(sp, &px, 8);
    }
    batch.done = to;
}

// Runs n steps of the stride given with the processor in one call, or
// returns false when held cycles lie among them.
bool run_steps(MEM &m, CPU &cpu, Run &r, const Stride &st, u32 shift, u32 n) {
    const u32 s0 = r.bx >> 2;
    const u32 slast = s0 + (n << (shift - 2));
    if (st.held[slast] != st.held[s0]) return false;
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
        // cut short after a register write: the raster stands at its cycle
        if (m.rasterdirty) steps = batch.done;
    }
    batch.draw(m, steps);
    r.bx = m.beamx = r.bx + (steps << shift);
    r.sp = batch.sp0 + (steps << shift);
    return true;
}

// Steps before the one in which the first running timer reaches 0 (and so
// raises its flag), the c-th count of a timer at c, with the first count in
// step `first` and then one every `every` steps. Counters at 0 or below only
// count on, far from any flag.
u32 timer_horizon(const MEM &m, u32 first, u32 every) {
    u32 h = ~0u;
    const i32 counts[3] = {m.t1on ? m.t1count : 0, m.t2on ? m.t2count : 0, m.t3on ? m.t3count : 0};
    for (i32 c : counts)
        if (c > 0 && first + every * u32(c - 1) < h) h = first + every * u32(c - 1);
    return h;
}

template <class P>
bool window_steps(MEM &m, CPU &cpu, Run &r, const Stride &st, u32 n) {
    const P p(m);
    batch.painter = &p;
    batch.c0 = m.colidx[x];
    batch.a = u32(x - offset) & 7;
    batch.draw = batch.a ? draw_window<P, true> : draw_window<P, false>;
    const u32 bx0 = r.bx;
    if (!run_steps(m, cpu, r, st, 3, n)) return false;
    x += i32(r.bx - bx0);
    return true;
}

}  // namespace

bool batch_active;

void catch_up(MEM &m) {
    const u32 j = batch.k - m.cpu->left;  // the cycle in progress
    const u32 step = ((batch.at[batch.jbase + j] - batch.s0) >> (batch.shift - 2)) - 1;
    batch.draw(m, step + 1);
    m.beamx = batch.bx0 + ((step + 1) << batch.shift);
}

void end_batch(MEM &m) {
    m.cpu->left = 1;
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
    batch.timers = r.timers;
    return run_steps(m, cpu, r, plan->one, 2, n);
}

bool window_batch(MEM &m, CPU &cpu, Run &r, u32 stop) {
    const RenderKind kind = render_kind(m.scrmode);
    if (kind != R_HI && kind != R_RV && kind != R_MC && kind != R_EC) return false;
    const uintptr_t cs = uintptr_t(m.charset), rom = uintptr_t(m.romhi[0]);
    if (cs < rom || cs >= rom + ROMBANK) return false;
    const SlotPlan *plan = plan_of(r.table);
    if (!plan) return false;
    u32 n = (stop - r.bx + 7) >> 3;
    batch.timers = r.timers && (r.bx & 4);
    if (batch.timers) {
        const u32 h = timer_horizon(m, 0, 1);
        if (h == 0) return false;
        if (n > h) n = h;
    }
    switch (kind) {
        case R_HI: return window_steps<HiText>(m, cpu, r, plan->two, n);
        case R_RV: return window_steps<RvText>(m, cpu, r, plan->two, n);
        case R_MC: return window_steps<McText>(m, cpu, r, plan->two, n);
        default: return window_steps<EcText>(m, cpu, r, plan->two, n);
    }
}

}  // namespace ted

void MEM::ted_process() {
    ted::run_frame(*this, *cpu);
}
