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

inline u8 glyph(int n, int line) {
    return u8(n ^ (line * 0x11));
}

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

// The rules pixel by pixel, each pixel by its own column.
enum Mode { HI, RV, MC, EC, HB, MB, BLACK, ILL };

inline u8 model_pixel(MEM &m, Mode mode, int p, u8 opcode) {
    int c = m.colidx[p];
    u8 n = m.chrbuf[c], a = m.clrbuf[c], bg = m.mctextcol[0];
    bool cursor = m.flashon && m.charrow == m.crsrrow[m.crsrpos] && c == m.crsrcol[m.crsrpos];
    auto bit = [&](u8 b) { return (b & m.pixmask[p]) != 0; };
    auto pair = [&](u8 b) { return (b & m.mcmask[p]) >> m.mcshift[p]; };
    // bitmap colours from the buffers, the bitmap from RAM or ROM
    u8 l = a, k = n;
    u8 bm = m.grbase[(u32(ted::grram - m.grbase) + 8 * u32(c)) & m.grmask];
    // what the open bus holds: the line's matrix fetch, else the opcode
    u8 bus = m.linedma == ted::kDmaAttr ? m.clrnext[c] : m.linedma == ted::kDmaPtr ? m.chrbuf[c] : opcode;
    if ((m.scrmode & 0x0F) == 0x0F) bm = bus;
    u8 one = u8((l << 4) + (k >> 4)), zero = u8((k & 0x0F) + (l & 0xF0));
    switch (mode) {
        case HI:
        case ILL: {
            bool s = bit(mode == HI ? m.charset[8 * (n & 0x7F) + ted::charline] : bus);
            if (cursor) return n < 128 ? (s ? bg : a) : (s ? a : bg);
            if ((a & 0x80) && !m.flashon) return n < 128 ? bg : a;
            return n < 128 ? (s ? a : bg) : (s ? bg : a);
        }
        case RV: {
            bool s = bit(m.charset[8 * n + ted::charline]);
            if (cursor && !(a & 0x80)) return s ? bg : a;
            if ((a & 0x80) && !m.flashon) return bg;
            return s ? a : bg;
        }
        case MC: {
            u8 g = m.charset[8 * (m.chr256 ? n : n & 0x7F) + ted::charline];
            if (!(a & 0x08)) return bit(g) ? a : bg;
            int q = pair(g);
            return q == 3 ? u8(a & 0xF7) : m.mctextcol[q];
        }
        case EC: return bit(m.charset[8 * (n & 0x3F) + ted::charline]) ? a : m.eccol[n >> 6];
        case HB: return bit(bm) ? one : zero;
        case MB: {
            int q = pair(bm);
            return q == 0 ? m.mcbmcol[0] : q == 1 ? one : q == 2 ? zero : m.mcbmcol[3];
        }
        case BLACK: return 0;
    }
    return 0xEE;
}

}  // namespace tedtest
