// The TED display modes as cell painters, shared by the renderer members of
// MEM (ted_render.cpp) and the raster engine's window loop (ted_raster.h),
// which inlines them.
//
// A painter is built from the register-derived state of MEM (colours, the
// character data pointer with the current character line, the cursor cell,
// the blink phase) and then paints whole character cells: the 8 pixels of
// cell c as a 64-bit word, byte i = pixel i, from the glyph byte through a
// table that turns each bit (or bit pair) into a byte mask. What a painter
// holds can change only by a TED register write or at a line start, so the
// engine builds one per run of groups and rebuilds it after any cycle that
// wrote a register; what can change in any cycle (RAM: glyphs, video matrix,
// bitmap; the processor's opcode) is read per cell.
//
// With a horizontal scroll a group straddles two cells, the tail of cell c
// and the head of cell c+1, and the two words are spliced with shifts: the
// same pixels as deciding each pixel by its own column through colidx.
// Colours are written as whole bytes, flash bit and register bit 7 included;
// the palette shows 128-255 like 0-127.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "machine/cpu.h"
#include "machine/tedmem.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "cell words put pixel 0 in the lowest byte; both hosts are little-endian");

// The painters must melt into the engine's window loop, or every group pays
// a call and reloads what the painter keeps in registers.
#define K4_INLINE inline __attribute__((always_inline))

namespace ted {

typedef unsigned long long u64;

// A group's eight pixels into the screen at sp. A memcpy of 8 to a place of
// unknown alignment is a call into the C library on the handheld (it cannot
// store unaligned words); the screen's groups are word-aligned unless a
// jump of the horizontal counter has moved them, so two word stores do.
K4_INLINE void put_group(u8 *sp, u64 px) {
#if defined(__arm__)
    if (__builtin_expect((reinterpret_cast<uintptr_t>(sp) & 3) == 0, 1)) {
        const u32 lo = u32(px), hi = u32(px >> 32);
        memcpy(__builtin_assume_aligned(sp, 4), &lo, 4);
        memcpy(__builtin_assume_aligned(sp + 4, 4), &hi, 4);
        return;
    }
#endif
    memcpy(sp, &px, 8);
}

// kMask[k][g]: 0xFF in the bytes of the pixels whose glyph bit (k = 4) or
// bit pair (k = 0-3: pair value k) is set in g.
struct CellMasks {
    u64 v[5][256];
    constexpr CellMasks() : v() {
        for (int g = 0; g < 256; g++)
            for (int i = 0; i < 8; i++) {
                if (g & (0x80 >> i)) v[4][g] |= u64(0xFF) << (8 * i);
                v[(g >> (6 - 2 * (i / 2))) & 3][g] |= u64(0xFF) << (8 * i);
            }
    }
};
inline constexpr CellMasks kMask{};

constexpr u64 splat(u8 v) {
    return u64(v) * 0x0101010101010101ull;
}

// Bit set: fg, bit clear: the background word.
K4_INLINE u64 two_colour(u64 bgw, u8 fg, u8 bits) {
    return bgw ^ ((bgw ^ splat(fg)) & kMask.v[4][bits]);
}

K4_INLINE u64 four_colour(const u64 *colw, u64 col3w, u8 bits) {
    return (colw[0] & kMask.v[0][bits]) | (colw[1] & kMask.v[1][bits]) | (colw[2] & kMask.v[2][bits]) |
           (col3w & kMask.v[3][bits]);
}

// The column of the cursor cell when the current row holds the cursor and
// the blink phase shows it, else -2 (no column matches). Positions 1000 and
// above lie in row 25 or beyond and never match a visible row.
inline i32 cursor_column(const MEM &m) {
    // the tables hold untouched rows; moved ones move the compare with them
    const u32 n = (m.crsrpos - u32(m.cpshift)) & 0x3FF;
    if (!m.flashon || m.charrow != m.crsrrow[n]) return -2;
    return m.crsrcol[n];
}

// 128 characters; codes 128-255 are the hardware reverse of 0-127. Cursor
// cell inverted while it blinks on; flashing cells blank in the hidden phase.
struct HiText {
    u64 bgw;
    const u8 *glyphs;
    u8 hidden;  // 0x80 in the hidden phase: the flash bit blanks the glyph
    i32 ccol;
    explicit HiText(const MEM &m)
        : bgw(splat(m.mctextcol[0])),
          glyphs(m.charset + charline),
          hidden(m.flashon ? 0 : 0x80),
          ccol(cursor_column(m)) {}
    // Cursor false paints every cell as if the cursor were elsewhere: the
    // batched window loop paints so and then repaints the cursor's groups,
    // which keeps the compare out of its loop (draw_window).
    static constexpr bool kBatchForm = true;
    template <bool Cursor = true>
    K4_INLINE u64 paint(const MEM &m, i32 c, u8 g) const {
        u8 n = m.chrbuf[c], a = m.clrbuf[c];
        if (a & hidden) g = 0;  // background, or solid a when reversed
        u8 inv = u8(-(n >> 7));
        if (Cursor && c == ccol) inv ^= 0xFF;
        return two_colour(bgw, a, u8(g ^ inv));
    }
    template <bool Cursor = true>
    K4_INLINE u64 cell(MEM &m, i32 c) const {
        return paint<Cursor>(m, c, glyphs[8 * (m.chrbuf[c] & 0x7F)]);
    }
};

// Pattern fetches that no chip answers ($FF12 bit 2 with the data below
// $8000) read what the half cycle before left on the bus: on a DMA line the
// TED's own matrix fetch of the same column, otherwise the processor's
// byte, taken here as the opcode of the instruction it runs (exact for a
// program running through a slide of one opcode, and what a screen of it
// mostly shows).
struct OpenBus {
    const u8 *row;  // the matrix bytes of this line's DMA, or null
    const CPU *cpu;
    explicit OpenBus(const MEM &m)
        : row(m.linedma == kDmaAttr ? &m.clrnext[0] : m.linedma == kDmaPtr ? &m.chrbuf[0] : nullptr),
          cpu(m.cpu) {}
    K4_INLINE u8 at(i32 c) const { return row ? row[c] : cpu->opcode; }
};

// Character data from the open bus, drawn like hi_text.
struct IllegalBank : HiText {
    OpenBus bus;
    explicit IllegalBank(const MEM &m) : HiText(m), bus(m) {}
    template <bool Cursor = true>
    K4_INLINE u64 cell(MEM &m, i32 c) const {
        return paint<Cursor>(m, c, bus.at(c));
    }
};

// 256 distinct characters, no hardware reverse; a flashing cell shows no
// cursor. The state is hi_text's.
struct RvText : HiText {
    using HiText::HiText;
    template <bool Cursor = true>
    K4_INLINE u64 cell(MEM &m, i32 c) const {
        u8 n = m.chrbuf[c], a = m.clrbuf[c];
        u8 g = glyphs[8 * n];
        if (a & hidden) g = 0;
        u8 inv = (Cursor && c == ccol && !(a & 0x80)) ? 0xFF : 0;
        return two_colour(bgw, a, u8(g ^ inv));
    }
};

// Attribute bit 3 makes a cell multicolour (pairs: $FF15, $FF16, $FF17, the
// attribute without bit 3); without it the cell is hires. No cursor, flash.
struct McText {
    u64 colw[3];
    const u8 *glyphs;
    u8 nmask;
    explicit McText(const MEM &m)
        : colw{splat(m.mctextcol[0]), splat(m.mctextcol[1]), splat(m.mctextcol[2])},
          glyphs(m.charset + charline),
          nmask(m.chr256 ? 0xFF : 0x7F) {}
    K4_INLINE u64 cell(MEM &m, i32 c) const {
        u8 a = m.clrbuf[c];
        u8 g = glyphs[8 * (m.chrbuf[c] & nmask)];
        if (!(a & 0x08)) return two_colour(colw[0], a, g);
        m.mctextcol[3] = a & 0xF7;
        return four_colour(colw, splat(a & 0xF7), g);
    }
};

// 64 characters; the top two code bits pick the background $FF15-$FF18.
struct EcText {
    u64 bgw[4];
    const u8 *glyphs;
    explicit EcText(const MEM &m)
        : bgw{splat(m.eccol[0]), splat(m.eccol[1]), splat(m.eccol[2]), splat(m.eccol[3])},
          glyphs(m.charset + charline) {}
    K4_INLINE u64 cell(MEM &m, i32 c) const {
        u8 n = m.chrbuf[c];
        return two_colour(bgw[n >> 6], m.clrbuf[c], glyphs[8 * (n & 0x3F)]);
    }
};

// The bitmap modes take their colours from the TED's buffers like the
// text modes: the luminance nibbles from the attribute fetch, the colour
// nibbles from the code fetch. The bitmap bytes come from RAM (addresses
// wrapping at 16 bits: column -1 of a bitmap at $0000 is $FFFF) or from a
// ROM bank (wrapping within it).
struct Bitmap {
    const u8 *base;
    u32 mask, go;
    explicit Bitmap(MEM &m) : base(m.grbase), mask(m.grmask), go(u32(grram - m.grbase)) {}
    u8 bits(i32 c) const { return base[(go + 8 * u32(c)) & mask]; }
};
// A bitmap from ROM below $8000: the open bus.
struct BitmapOpen {
    OpenBus bus;
    explicit BitmapOpen(MEM &m) : bus(m) {}
    u8 bits(i32 c) const { return bus.at(c); }
};

// 1 bits: colour from the colour byte's high nibble, luminance from the
// luminance byte's low bits; 0 bits from the other halves.
template <class Src>
struct HiBitmapT : Src {
    explicit HiBitmapT(MEM &m) : Src(m) {}
    static constexpr bool kBatchForm = true;
    // Full false leaves the cell's colours out of MEM, which only the last
    // cell's need to reach (draw_window paints that one again).
    template <bool Full = true>
    K4_INLINE u64 cell(MEM &m, i32 c) const {
        u8 l = m.clrbuf[c], k = m.chrbuf[c];
        const u8 c0 = u8((k & 0x0F) + (l & 0xF0)), c1 = u8((l << 4) + (k >> 4));
        if (Full) m.hibmcol[0] = c0, m.hibmcol[1] = c1;
        return two_colour(splat(c0), c1, this->bits(c));
    }
};

// Pairs: 00 $FF15, 01 and 10 the cell's two colours, 11 $FF16.
template <class Src>
struct McBitmapT : Src {
    u64 colw[3];
    u64 col3w;
    explicit McBitmapT(MEM &m) : Src(m), colw{splat(m.mcbmcol[0]), 0, 0}, col3w(splat(m.mcbmcol[3])) {}
    static constexpr bool kBatchForm = true;
    template <bool Full = true>  // as in HiBitmapT
    K4_INLINE u64 cell(MEM &m, i32 c) const {
        u8 l = m.clrbuf[c], k = m.chrbuf[c];
        const u8 c1 = u8((l << 4) + (k >> 4)), c2 = u8((k & 0x0F) + (l & 0xF0));
        if (Full) m.mcbmcol[1] = c1, m.mcbmcol[2] = c2;
        const u64 w[3] = {colw[0], splat(c1), splat(c2)};
        return four_colour(w, col3w, this->bits(c));
    }
};
typedef HiBitmapT<Bitmap> HiBitmap;
typedef McBitmapT<Bitmap> McBitmap;
typedef HiBitmapT<BitmapOpen> HiBitmapOpen;
typedef McBitmapT<BitmapOpen> McBitmapOpen;

// Extended colour together with bitmap or multicolour: the chip shows black.
struct Black {
    explicit Black(const MEM &) {}
    K4_INLINE u64 cell(MEM &, i32) const { return 0; }
};

// Painters with a second, leaner form of cell (kBatchForm): without the
// cursor (HiText and those built on it), without the colour stores (the
// bitmaps).
template <class P, class = void>
struct has_batch_form : std::false_type {};
template <class P>
struct has_batch_form<P, std::void_t<decltype(P::kBatchForm)>> : std::true_type {};

// Cell c of painter P, in the lean form when Full is false.
template <class P, bool Full>
K4_INLINE u64 cell_of(MEM &m, const P &p, i32 c) {
    if constexpr (has_batch_form<P>::value)
        return p.template cell<Full>(m, c);
    else
        return p.cell(m, c);
}

// A group that starts a pixels (1-7) into cell c: the tail of c's word and
// the head of c + 1's.
K4_INLINE u64 splice(u64 cell, u64 next, u32 a) {
    return (cell >> (8 * a)) | (next << (64 - 8 * a));
}

// The 8 pixels of the group at renderer position gx.
template <class P>
K4_INLINE u64 group(MEM &m, const P &p, i32 gx) {
    const u32 a = u32(gx - offset) & 7;
    const i32 c = m.colidx[gx];
    if (!a) return p.cell(m, c);
    u64 head = p.cell(m, c);
    return splice(head, p.cell(m, c + 1), a);
}

enum RenderKind { R_HI, R_RV, R_MC, R_EC, R_HB, R_MB, R_BLACK, R_ILL, R_HB_OPEN, R_MB_OPEN };

// By scrmode: bits 4-7 (multicolour, bitmap, extended colour, 256 chars),
// and pattern fetches from the open bus in the low nibble: the bitmap modes
// draw the bus bytes as their bitmap, every other mode as hi_text's glyphs.
inline RenderKind render_kind(i32 scrmode) {
    static constexpr RenderKind by_mode[16] = {R_HI, R_MC, R_HB, R_MB, R_EC, R_BLACK, R_BLACK, R_BLACK,
                                               R_RV, R_MC, R_HB, R_MB, R_EC, R_BLACK, R_BLACK, R_BLACK};
    const RenderKind k = by_mode[(scrmode >> 4) & 0x0F];
    if ((scrmode & 0x0F) == 0x0F) return k == R_HB ? R_HB_OPEN : k == R_MB ? R_MB_OPEN : R_ILL;
    return k;
}

}  // namespace ted
