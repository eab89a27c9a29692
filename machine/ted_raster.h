// The TED raster step loop: one PAL frame per call.
//
// Written once as a template over the processor so that MEM::ted_process()
// instantiates it with the real CPU (the hot path: direct, inlinable calls)
// and the tests with a recording stand-in that counts cycles per line or
// writes registers at chosen raster positions. Nothing here is virtual.
//
// One step covers 4 border pixels, or 8 pixels inside the display window:
// timers, line end (ted::start_line), pixels, then the processor's slot of
// the current line's cycle table at the new beamx.
#pragma once

#include <cstring>

#include "machine/cpu.h"
#include "machine/ted_render.h"
#include "machine/tedmem.h"

// Raster lines begun since start-up, all machines together (wraps): the
// serial bus's clock (peripherals/iecbus.h). Not machine state: the bus
// counts only the lines between two of its own looks.
extern u32 k4_raster_lines;

namespace ted {

// A program that keeps moving the line counter back before line 260 would
// keep one call from ever returning and freeze the frame loop with its
// button polling and menus. One call therefore ends after four frames' worth
// of line starts, wherever the raster stands; the next call goes on from
// there. A program that stretches a frame by a few lines is not affected.
constexpr u32 kMaxLinesPerCall = 4 * 312;
// Dot counter moves ($FF1E) in the current run_frame call. A program that
// keeps writing the counter back holds its line for ever, as the chip would;
// past as many moves as the longest call has cycles the call ends all the
// same, so the front end keeps its menus, and the next call goes on from
// there. Kept per call, not in the machine: every call starts it at 0.
extern u32 moves_this_call;
constexpr u32 kMaxMovesPerCall = kMaxLinesPerCall * 114;

// Starts the line beamy (already incremented): frame end at 260, the
// display-line set-up with the row fetch on bad lines, the table for the
// line, the raster compare. In ted_raster.cpp; runs 312 times a frame.
void start_line(MEM &m);

// Timers count once per 8 pixels. A running timer at 0 when it counts goes
// to -1 and keeps counting down in 32 bits (its registers show $FFFF, $FFFE,
// ...) and fires only when the whole counter reaches 0 again, some 80
// minutes later. Whether the chip wraps at 16 bits instead (and fires after
// 65536 counts) is not settled; we keep the 32-bit count until a program
// turns up that shows the wrap, since none we run depends on either.
inline void count_timers(MEM &m) {
    if (m.t1on && --m.t1count == 0) {
        m.t1count = m.t1reload;
        m.ram[0xFF09] |= u8(0x08 | ((m.ram[0xFF0A] & 0x08) << 4));
    }
    // Timers 2 and 3 reload with $FFFF, so they next fire after 65535
    // counts, not 65536.
    if (m.t2on && --m.t2count == 0) {
        m.t2count = 0xFFFF;
        m.ram[0xFF09] |= u8(0x10 | ((m.ram[0xFF0A] & 0x10) << 3));
    }
    if (m.t3on && --m.t3count == 0) {
        m.t3count = 0xFFFF;
        m.ram[0xFF09] |= u8(0x40 | ((m.ram[0xFF0A] & 0x40) << 1));
    }
    // the datasette counts the same single-clock ticks
    if (m.tapeon && --m.tapecount == 0) m.tap.edge();
}

// The processor's slot at beamx, consulted after the step moved there.
template <class Proc>
inline void slot(const char *table, u32 beamx, Proc &proc) {
    char c = table[beamx >> 2];
    if (c == 'p')
        proc.process();
    else if (c == '*')
        proc.stopcycle();
}

// The raster position and the state kept in registers through a run of
// like steps.
struct Run {
    u32 bx;  // beamx
    u8 *sp;  // scrptr
    const char *table;
    bool timers;  // any timer running, or the datasette
};

// Border steps of the real processor in one run of cycles (ted_raster.cpp):
// false when the line's table holds held cycles, which go step by step.
// Stand-ins for the processor in the tests always go step by step.
bool border_batch(MEM &m, CPU &cpu, Run &r, u32 stop);
template <class Proc>
inline bool border_batch(MEM &, Proc &, Run &, u32) {
    return false;
}
// The same for window groups of the text and bitmap modes; false for the
// open bus and the invalid modes, and for sources the bus cannot watch (a
// timer firing in the first group too).
bool window_batch(MEM &m, CPU &cpu, Run &r, u32 stop);
template <class Proc>
inline bool window_batch(MEM &, Proc &, Run &, u32) {
    return false;
}

// Border steps while bx < stop. Returns early after a cycle that wrote a
// TED register.
template <bool Timers, class Proc>
inline void border_run(MEM &m, Proc &proc, Run &r, u32 stop) {
    const u32 b4 = m.border4;
    const char *const table = r.table;
    u32 bx = r.bx;
    u8 *sp = r.sp;
    do {
        if (Timers && (bx & 4)) count_timers(m);
        memcpy(sp, &b4, 4);
        sp += 4;
        bx += 4;
        m.beamx = bx;
        slot(table, bx, proc);
        if (m.rasterdirty) {
            bx = m.beamx;  // moved, if the cycle wrote $FF1E
            break;
        }
    } while (bx < stop);
    r.bx = bx;
    r.sp = sp;
}

// Window groups while bx < stop, painted with P built once for the run (a
// register write ends the run, so nothing P holds goes stale). Whether the
// timers count and whether groups straddle two cells (horizontal scroll) are
// fixed for a run, so each combination gets its own loop.
template <class P, bool Count, bool Scrolled, class Proc>
inline void window_loop(MEM &m, Proc &proc, const P &p, Run &r, u32 stop) {
    const char *const table = r.table;
    const u32 bx0 = r.bx;
    u32 bx = bx0;
    u8 *sp = r.sp;
    const u32 a = u32(x - offset) & 7;
    // The column advances by one per group with the pixel position x, so it
    // is counted along instead of looked up, and x is worked out at the end:
    // fewer values live across the processor's cycle.
    i32 c = m.colidx[x];
    do {
        if (Count) count_timers(m);
        u64 px = p.cell(m, c);
        if (Scrolled) px = splice(px, p.cell(m, c + 1), a);
        memcpy(sp, &px, 8);
        sp += 8;
        bx += 8;
        c++;
        m.beamx = bx;
        slot(table, bx, proc);
    } while (bx < stop && !m.rasterdirty);
    x += i32(bx - bx0);
    r.bx = m.beamx;  // bx, unless the last cycle wrote $FF1E
    r.sp = sp;
}

template <class P, class Proc>
inline void window_run(MEM &m, Proc &proc, Run &r, u32 stop) {
    const P p(m);
    const bool count = r.timers && (r.bx & 4);  // groups keep bit 2 of beamx
    const bool scrolled = (x - offset) & 7;
    if (count)
        scrolled ? window_loop<P, true, true>(m, proc, p, r, stop)
                 : window_loop<P, true, false>(m, proc, p, r, stop);
    else
        scrolled ? window_loop<P, false, true>(m, proc, p, r, stop)
                 : window_loop<P, false, false>(m, proc, p, r, stop);
}

template <class Proc>
inline void window_run_mode(MEM &m, Proc &proc, Run &r, u32 stop) {
    switch (render_kind(m.scrmode)) {
        case R_HI: window_run<HiText>(m, proc, r, stop); break;
        case R_RV: window_run<RvText>(m, proc, r, stop); break;
        case R_MC: window_run<McText>(m, proc, r, stop); break;
        case R_EC: window_run<EcText>(m, proc, r, stop); break;
        case R_HB: window_run<HiBitmap>(m, proc, r, stop); break;
        case R_MB: window_run<McBitmap>(m, proc, r, stop); break;
        case R_BLACK: window_run<Black>(m, proc, r, stop); break;
        case R_ILL: window_run<IllegalBank>(m, proc, r, stop); break;
        case R_HB_OPEN: window_run<HiBitmapOpen>(m, proc, r, stop); break;
        case R_MB_OPEN: window_run<McBitmapOpen>(m, proc, r, stop); break;
    }
}

// The loop runs in segments of like steps: a run of border steps up to the
// window, the window's groups, border to the line end. Within a segment the
// border colour, the table, the painter and whether timers run are kept in
// registers; the segment ends early after any cycle that wrote a TED register
// (rasterdirty), and the next one starts from the state as it then stands. So
// every step decides exactly as if all was reread per step: the window test
// on displayon, beamy, rsel, hstart and hend at the step's start, the timers
// at positions with bit 2 set, scrptr wrapping once it passes scrend.
template <class Proc>
void run_frame(MEM &m, Proc &proc) {
    u8 *const send = m.scrend;
    u32 lines = 0;
    moves_this_call = 0;
    Run r{m.beamx, m.scrptr, nullptr, false};
    for (;;) {
        if (r.bx == 456) {
            m.beamx = r.bx = 0;
            m.beamy++;
            k4_raster_lines++;
            m.scrptr = r.sp;
            start_line(m);
            r.sp = m.scrptr;
            if (++lines >= kMaxLinesPerCall) m.endofframe = 1;
        }
        m.rasterdirty = 0;
        r.table = m.cycletable;
        r.timers = m.t1on | m.t2on | m.t3on | m.tapeon;
        const bool vopen = m.displayon && i32(m.beamy) > 7 - m.rsel && i32(m.beamy) < m.rsel + 200;
        // steps left before scrptr reaches scrend (it is below it here)
        u32 lim = r.bx + u32(send - r.sp);
        if (lim > 456) lim = 456;
        if (m.endofframe) lim = r.bx + 1;  // line 260: one step, then return
        if (vopen && r.bx > m.hstart && r.bx < m.hend) {
            const u32 stop = m.hend < lim ? m.hend : lim;
            if (!window_batch(m, proc, r, stop)) window_run_mode(m, proc, r, stop);
        } else {
            u32 stop = lim;
            if (vopen && r.bx <= m.hstart && m.hstart + 1 < stop) stop = m.hstart + 1;
            if (border_batch(m, proc, r, stop))
                ;
            else if (r.timers)
                border_run<true>(m, proc, r, stop);
            else
                border_run<false>(m, proc, r, stop);
        }
        // >= keeps rows 456 bytes apart when a stretched frame wraps; the
        // spare bytes after the last row take a group that straddles the end.
        if (r.sp >= send) r.sp = m.screen;
        if (m.endofframe) {
            m.endofframe = 0;
            m.scrptr = r.sp;
            return;
        }
    }
}

}  // namespace ted
