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

#include "machine/tedmem.h"

namespace ted {

// A program that keeps moving the line counter back before line 260 would
// keep one call from ever returning and freeze the frame loop with its
// button polling and menus. One call therefore ends after four frames' worth
// of line starts, wherever the raster stands; the next call goes on from
// there. A program that stretches a frame by a few lines is not affected.
constexpr u32 kMaxLinesPerCall = 4 * 312;

// Starts the line beamy (already incremented): frame end at 260, the
// display-line set-up with the row fetch on bad lines, the table for the
// line, the raster compare. In ted_raster.cpp; runs 312 times a frame.
void start_line(MEM &m);

// Timers count once per 8 pixels. A running timer at 0 when it counts goes
// to -1 and keeps counting down in 32 bits (its registers show $FFFF, $FFFE,
// ...) and fires only when the whole counter reaches 0 again. The real chip
// probably wraps at 16 bits; we keep the 32-bit count until a program is
// found that shows otherwise, because no program we run depends on it.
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
}

template <class Proc>
void run_frame(MEM &m, Proc &proc) {
    u32 lines = 0;
    for (;;) {
        if (m.beamx & 4) count_timers(m);
        if (m.beamx == 456) {
            m.beamx = 0;
            m.beamy++;
            start_line(m);
            if (++lines >= kMaxLinesPerCall) m.endofframe = 1;
        }
        if (m.displayon && i32(m.beamy) > 7 - m.rsel && i32(m.beamy) < m.rsel + 200 &&
            m.beamx > m.hstart && m.beamx < m.hend) {
            m.render_group();
            m.beamx += 8;
            m.scrptr += 8;
            x += 8;
        } else {
            memcpy(m.scrptr, &m.border4, 4);
            m.beamx += 4;
            m.scrptr += 4;
        }
        char slot = m.cycletable[m.beamx >> 2];
        if (slot == 'p')
            proc.process();
        else if (slot == '*')
            proc.stopcycle();
        // >= keeps rows 456 bytes apart when a stretched frame wraps; the
        // spare bytes after the last row take a group that straddles the end.
        if (m.scrptr >= m.scrend) m.scrptr = m.screen;
        if (m.endofframe) {
            m.endofframe = 0;
            return;
        }
    }
}

}  // namespace ted
