// Shared pieces of the TED tests: a processor stand-in that records what the
// raster engine gives it, and a known text screen.
#pragma once

#include <cstring>
#include <functional>
#include <memory>

#include "machine/ted_raster.h"
#include "machine/tedmem.h"

namespace tedtest {

// Counts the cycles (p) and held cycles (*) each raster line receives and
// runs an optional hook on every cycle, which plays the program: it may
// write registers at the raster position it sees.
struct Recorder {
    MEM *m;
    long cycles[512] = {};
    long held[512] = {};
    const char *table[512] = {};  // cycletable seen in each line
    long calls = 0;
    std::function<void(MEM &)> hook;

    explicit Recorder(MEM *mem) : m(mem) {}
    void clear() {
        memset(cycles, 0, sizeof cycles);
        memset(held, 0, sizeof held);
        memset(table, 0, sizeof table);
    }
    void process() {
        cycles[m->beamy & 511]++;
        table[m->beamy & 511] = m->cycletable;
        calls++;
        if (hook) hook(*m);
    }
    void stopcycle() {
        held[m->beamy & 511]++;
        table[m->beamy & 511] = m->cycletable;
    }
    void frame() { ted::run_frame(*m, *this); }
};

// Character n of the test set has glyph line l = n ^ (l * 0x11); codes and
// attributes in the matrix are chosen by the caller.
constexpr u32 kCharBase = 0x2000;
constexpr u32 kMatrix = 0x0800;  // attributes; codes at +$400

inline u8 glyph(int n, int line) { return u8(n ^ (line * 0x11)); }

// A display-on text screen: 40 x 25, vertical scroll 3 (so raster line y is
// display line y), hscroll 0, character data in RAM at $2000, matrix at
// $0800, double clock, cursor hidden. Codes are (row * 7 + col) & 0x7F and
// attributes 0x10 + ((row + col) % 15) + 1 unless the caller fills its own.
inline std::unique_ptr<MEM> text_screen() {
    auto m = std::make_unique<MEM>();
    for (int n = 0; n < 256; n++)
        for (int l = 0; l < 8; l++) m->ram[kCharBase + 8 * n + l] = glyph(n, l);
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 40; c++) {
            m->ram[kMatrix + 0x400 + r * 40 + c] = u8((r * 7 + c) & 0x7F);
            m->ram[kMatrix + r * 40 + c] = u8(0x10 + (r + c) % 15 + 1);
        }
    m->wrt(0xFF06, 0x1B);
    m->wrt(0xFF07, 0x08);
    m->wrt(0xFF12, 0x00);
    m->wrt(0xFF13, kCharBase >> 8);
    m->wrt(0xFF14, kMatrix >> 8);
    m->wrt(0xFF15, 0x61);
    m->wrt(0xFF19, 0x2E);
    m->wrt(0xFF0C, 0x03);  // cursor at 1023: hidden
    m->wrt(0xFF0D, 0xFF);
    return m;
}

}  // namespace tedtest
