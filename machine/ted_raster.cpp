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

// -- Border stretches in one run of processor cycles ---------------------
//
// In the border the pixels depend on nothing but the border colour, and the
// processor sees the raster only through the TED registers (the position,
// the counters, the timers) and through the interrupt flags, which change
// within a line only when a timer fires. So over border steps without held
// cycles and before the next timer fire, the processor runs all its cycles
// in one call; the raster stays behind and catches up when a register access
// of the processor needs it in step, and at the end. Every access thus sees
// exactly the raster of its own cycle, and every pixel and count comes out as
// if stepped.

namespace {

// The processor slots of one table half: before[s] = p slots below slot s,
// at[j] = slot of the j-th p slot.
struct SlotPlan {
    const char *table = nullptr;
    u8 before[116] = {};
    u8 at[116] = {};
};

SlotPlan make_plan(const char *t) {
    SlotPlan p;
    p.table = t;
    u32 n = 0;
    for (u32 s = 0; s < 115; s++) {
        p.before[s] = u8(n);
        if (t[s] == 'p') p.at[n++] = u8(s);
    }
    p.before[115] = u8(n);
    return p;
}

// Only the tables without held cycles: DMA lines go step by step.
const SlotPlan kPlans[4] = {make_plan(Border), make_plan(Border + 115), make_plan(Normal),
                            make_plan(Normal + 115)};

struct Batch {
    const SlotPlan *plan;
    u32 bx0;   // beamx before the first step
    u8 *sp0;   // scrptr before the first step
    u32 s1;    // slot consulted by the first step
    u32 jbase; // p slots before it
    u32 k;     // cycles of the run
    u32 done;  // steps drawn and counted so far
    bool timers;
};
Batch batch;

// Timer counts in the steps [a, b) of the batch: one in each step that starts
// at a position with bit 2 set.
inline u32 counts_between(u32 a, u32 b) {
    u32 q = (batch.bx0 >> 2) & 1;
    return ((q + b) >> 1) - ((q + a) >> 1);
}

// Steps before the first one in which a running timer reaches 0 (and so
// raises its flag): the c-th count of a timer at c. Counters at 0 or below
// only count on, far from any flag.
u32 timer_horizon(const MEM &m, u32 bx0) {
    const u32 first = ((bx0 >> 2) & 1) ? 0 : 1;
    u32 h = ~0u;
    const i32 counts[3] = {m.t1on ? m.t1count : 0, m.t2on ? m.t2count : 0, m.t3on ? m.t3count : 0};
    for (i32 c : counts)
        if (c > 0 && first + 2 * u32(c - 1) < h) h = first + 2 * u32(c - 1);
    return h;
}

// Draws and counts the steps [done, to).
void advance(MEM &m, u32 to) {
    const u32 from = batch.done;
    if (to <= from) return;
    if (batch.timers) {
        const i32 c = i32(counts_between(from, to));
        if (m.t1on) m.t1count -= c;
        if (m.t2on) m.t2count -= c;
        if (m.t3on) m.t3count -= c;
    }
    const u32 b4 = m.border4;
    u8 *sp = batch.sp0 + 4 * from;
    for (u32 i = from; i < to; i++, sp += 4) memcpy(sp, &b4, 4);
    batch.done = to;
}

}  // namespace

bool batch_active;

void catch_up(MEM &m) {
    const u32 j = batch.k - m.cpu->left;  // the cycle in progress
    const u32 step = batch.plan->at[batch.jbase + j] - batch.s1;
    advance(m, step + 1);
    m.beamx = batch.bx0 + 4 * (step + 1);
}

void end_batch(MEM &m) {
    m.cpu->left = 1;
}

bool border_batch(MEM &m, CPU &cpu, Run &r, u32 stop) {
    const SlotPlan *plan = nullptr;
    for (const SlotPlan &p : kPlans)
        if (p.table == r.table) plan = &p;
    if (!plan) return false;
    const u32 bx0 = r.bx;
    u32 n = (stop - bx0 + 3) >> 2;  // stop > bx0: at least one step
    if (r.timers) {
        const u32 h = timer_horizon(m, bx0);
        if (h == 0) {
            // a timer fires in the first step: that one step as ever
            border_run<true>(m, cpu, r, bx0 + 1);
            return true;
        }
        if (n > h) n = h;
    }
    const u32 s1 = (bx0 >> 2) + 1;
    batch.plan = plan;
    batch.bx0 = bx0;
    batch.sp0 = r.sp;
    batch.s1 = s1;
    batch.jbase = plan->before[s1];
    batch.k = plan->before[s1 + n] - batch.jbase;
    batch.done = 0;
    batch.timers = r.timers;
    u32 steps = n;
    if (batch.k) {
        batch_active = true;
        cpu.run(batch.k);
        batch_active = false;
        // cut short after a register write: the raster stands at its cycle
        if (m.rasterdirty) steps = batch.done;
    }
    advance(m, steps);
    r.bx = m.beamx = bx0 + 4 * steps;
    r.sp = batch.sp0 + 4 * steps;
    return true;
}

}  // namespace ted

void MEM::ted_process() {
    ted::run_frame(*this, *cpu);
}
