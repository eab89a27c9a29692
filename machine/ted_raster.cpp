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

}  // namespace ted

void MEM::ted_process() {
    ted::run_frame(*this, *cpu);
}
