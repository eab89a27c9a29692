// The TED display-mode renderers: inside the display window the raster
// engine calls render_group() once per 8-pixel group, and the renderer the
// mode word scrmode selects writes 8 palette indices at scrptr.
//
// A renderer works on whole character cells: the 8 pixels of a cell are
// built at once as a 64-bit word (byte i = pixel i) from the glyph byte,
// through a table that turns each glyph bit into a 0x00/0xFF byte mask. With
// a horizontal scroll the group straddles two cells, the tail of cell c and
// the head of cell c+1, and the two words are spliced with shifts. The result
// is the same as deciding every pixel by its own column through colidx.
//
// Colours are written as whole bytes, flash bit or colour register bit 7
// included; the palette shows 128-255 like 0-127.
#include <cstring>

#include "machine/cpu.h"
#include "machine/tedmem.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "cell words put pixel 0 in the lowest byte; both hosts are little-endian");

using namespace ted;

namespace {

typedef unsigned long long u64;

struct BitMasks {
    u64 v[256];
    constexpr BitMasks() : v() {
        for (int g = 0; g < 256; g++) {
            u64 r = 0;
            for (int i = 0; i < 8; i++)
                if (g & (0x80 >> i)) r |= u64(0xFF) << (8 * i);
            v[g] = r;
        }
    }
};
constexpr BitMasks kBits;

constexpr u64 splat(u8 v) { return u64(v) * 0x0101010101010101ull; }

// Bit set: fg, bit clear: bg.
inline u64 two_colour(u8 bg, u8 fg, u8 bits) {
    u64 b = splat(bg);
    return b ^ ((b ^ splat(fg)) & kBits.v[bits]);
}

// Bit pairs from the left, each pair two pixels of col[pair].
inline u64 four_colour(const u8 *col, u8 bits) {
    return u64(col[bits >> 6] * 0x0101u) | u64(col[(bits >> 4) & 3] * 0x0101u) << 16 |
           u64(col[(bits >> 2) & 3] * 0x0101u) << 32 | u64(col[bits & 3] * 0x0101u) << 48;
}

// Cells are computed left to right, so colour cells a renderer rewrites
// (mctextcol[3], hibmcol, mcbmcol) end up as the last pixel left them.
template <class Cell>
inline void put_group(MEM &m, Cell cell) {
    i32 c = m.colidx[x];
    u32 a = u32(x - offset) & 7;
    u64 px = cell(c);
    if (a) px = (px >> (8 * a)) | (cell(c + 1) << (64 - 8 * a));
    memcpy(m.scrptr, &px, 8);
}

// The column of the cursor cell when the current row holds the cursor and
// the blink phase shows it, else -2 (no column matches). Positions 1000 and
// above lie in row 25 or beyond and never match a visible row.
inline i32 cursor_column(const MEM &m) {
    if (!m.flashon || m.charrow != m.crsrrow[m.crsrpos]) return -2;
    return m.crsrcol[m.crsrpos];
}

}  // namespace

// 128 characters; codes 128-255 are the hardware reverse of 0-127.
void MEM::hi_text() {
    const i32 ccol = cursor_column(*this);
    const u8 bg = mctextcol[0];
    put_group(*this, [&](i32 c) {
        u8 n = chrbuf[c], a = clrbuf[c];
        u8 g = charset[8 * (n & 0x7F) + charline];
        // hidden flash phase: blank glyph, so background (reverse: solid a)
        if (!flashon && (a & 0x80)) g = 0;
        u8 inv = u8((n & 0x80 ? 0xFF : 0) ^ (c == ccol ? 0xFF : 0));
        return two_colour(bg, a, u8(g ^ inv));
    });
}

// 256 distinct characters, no hardware reverse; a flashing cell shows no
// cursor.
void MEM::rv_text() {
    const i32 ccol = cursor_column(*this);
    const u8 bg = mctextcol[0];
    put_group(*this, [&](i32 c) {
        u8 n = chrbuf[c], a = clrbuf[c];
        u8 g = charset[8 * n + charline];
        if (!flashon && (a & 0x80)) g = 0;
        u8 inv = (c == ccol && !(a & 0x80)) ? 0xFF : 0;
        return two_colour(bg, a, u8(g ^ inv));
    });
}

// Attribute bit 3 makes a cell multicolour; without it the cell is hires.
void MEM::mc_text() {
    const u8 bg = mctextcol[0];
    const u8 nmask = chr256 ? 0xFF : 0x7F;
    put_group(*this, [&](i32 c) {
        u8 n = chrbuf[c] & nmask, a = clrbuf[c];
        u8 g = charset[8 * n + charline];
        if (!(a & 0x08)) return two_colour(bg, a, g);
        mctextcol[3] = a & 0xF7;
        return four_colour(mctextcol, g);
    });
}

// 64 characters; the top two code bits pick the background $FF15-$FF18.
void MEM::ec_text() {
    put_group(*this, [&](i32 c) {
        u8 n = chrbuf[c];
        return two_colour(eccol[n >> 6], clrbuf[c], charset[8 * (n & 0x3F) + charline]);
    });
}

// Bitmap modes read the video matrix directly, so matrix writes during a row
// show on its next line. Addresses wrap at 16 bits: column -1 of a matrix or
// bitmap at $0000 is $FFFF, not a byte before the RAM.
void MEM::hi_bitmap() {
    const u32 co = u32(colorram - ram), go = u32(grram - ram);
    put_group(*this, [&](i32 c) {
        u8 l = ram[(co + u32(c)) & 0xFFFF], k = ram[(co + u32(c) + 0x400) & 0xFFFF];
        hibmcol[0] = u8((k & 0x0F) + (l & 0xF0));
        hibmcol[1] = u8((l << 4) + (k >> 4));
        return two_colour(hibmcol[0], hibmcol[1], ram[(go + 8 * u32(c)) & 0xFFFF]);
    });
}

void MEM::mc_bitmap() {
    const u32 co = u32(colorram - ram), go = u32(grram - ram);
    put_group(*this, [&](i32 c) {
        u8 l = ram[(co + u32(c)) & 0xFFFF], k = ram[(co + u32(c) + 0x400) & 0xFFFF];
        mcbmcol[1] = u8((l << 4) + (k >> 4));
        mcbmcol[2] = u8((k & 0x0F) + (l & 0xF0));
        return four_colour(mcbmcol, ram[(go + 8 * u32(c)) & 0xFFFF]);
    });
}

// Extended colour together with bitmap or multicolour: the chip shows black.
void MEM::mcec() { memset(scrptr, 0, 8); }

// Character data from ROM with a base below $8000: the chip reads the open
// bus, which holds the processor's current opcode. Drawn like hi_text.
void MEM::illegalbank() {
    const i32 ccol = cursor_column(*this);
    const u8 bg = mctextcol[0];
    const u8 op = cpu->opcode;
    put_group(*this, [&](i32 c) {
        u8 n = chrbuf[c], a = clrbuf[c];
        u8 g = (!flashon && (a & 0x80)) ? 0 : op;
        u8 inv = u8((n & 0x80 ? 0xFF : 0) ^ (c == ccol ? 0xFF : 0));
        return two_colour(bg, a, u8(g ^ inv));
    });
}

void MEM::render_group() {
    if ((scrmode & 0x0F) == 0x0F) {
        illegalbank();
        return;
    }
    switch ((scrmode >> 4) & 0x07) {
    case 0: scrmode & 0x80 ? rv_text() : hi_text(); break;
    case 1: mc_text(); break;
    case 2: hi_bitmap(); break;
    case 3: mc_bitmap(); break;
    case 4: ec_text(); break;
    default: mcec(); break;
    }
}
