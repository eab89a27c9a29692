// What the window painters of the raster engine's runs work out once per
// change of the TED's buffers instead of once per cell (ted_raster.cpp uses
// them for stretches of the window run in one call of the processor).
//
// A cell's colours and glyph offset come from the TED's two buffers
// (chrbuf, clrbuf), which only DMA lines (and a $FF06 write that takes a
// fetch back) change, so what a cell paints with is worked out once for all
// the lines that show it, for columns -1 to 47. Each buffer's part is kept
// with a copy of the buffer it was made from, checked against the buffer
// only when the buffers' counts (codes_gen, attrs_gen) have moved: rows
// mostly fetch what the row before them did, one colour for the whole
// screen above all. Nothing of it is machine state; a restored state moves
// the counts. A run that would reach column 48 (a window widened in the
// middle of a line, scrolled) paints with the plain painters.
#pragma once

#include <cstring>

#include "machine/ted_render.h"

namespace ted {

constexpr i32 kWordCols = 49;

// One buffer's copy, for the machine and at the count it was last checked.
struct Seen {
    const MEM *m = nullptr;
    u32 gen = 0;
    alignas(4) u8 copy[kWordCols];
    // whether buf (of machine n, at count now) is the copy; takes it if not
    bool same(const MEM &n, u32 now, const u8 *buf) {
        if (m == &n && gen == now) return true;
        const bool was = m == &n && holds(buf);
        m = &n;
        gen = now;
        if (!was) memcpy(copy, buf, kWordCols);
        return was;
    }
    // On the handheld a word compare of our own: the library's memcmp is
    // about 1 KB of its instruction cache, which the frame's hot code
    // already fills. One of the two buffers is never word-aligned and the
    // processor loads no unaligned words, so buf's words are put together
    // from bytes (GCC calls memcpy for a memcpy of 4 there).
    bool holds(const u8 *buf) const {
#if defined(__arm__)
        u32 diff = u32(copy[kWordCols - 1] ^ buf[kWordCols - 1]);
        for (i32 i = 0; i < kWordCols - 1; i += 4) {
            u32 a;
            memcpy(&a, copy + i, 4);
            const u8 *b = buf + i;
            diff |= a ^ (u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24);
        }
        return diff == 0;
#else
        // A desktop's memcmp is the faster, and its cache holds it.
        return !memcmp(copy, buf, kWordCols);
#endif
    }
};

// -- Bitmaps -------------------------------------------------------------

struct ColourWords {
    Seen codes, attrs;
    RenderKind kind = R_BLACK;  // R_HB or R_MB: the form of the words
    // hires: the 0 bits' word and its difference to the 1 bits' one;
    // multicolour: the words of pairs 01 and 10; at column + 1
    u64 w[2][kWordCols];
};
extern ColourWords kept_bitmap;
void make_colour_words(const MEM &m, RenderKind kind);
// Brings kept_bitmap up to m's buffers in the form of kind.
inline void colour_words(const MEM &m, RenderKind kind) {
    const ColourWords &k = kept_bitmap;
    if (k.codes.m != &m || k.codes.gen != codes_gen || k.attrs.gen != attrs_gen || k.kind != kind)
        make_colour_words(m, kind);
}

// The bitmap painters of a run from RAM or ROM that does not wrap: the
// bitmap bytes straight from the line's row, the colours from the words.
// The full form (the last cell, whose colours reach MEM) is the plain
// painter's.
template <class Plain>
struct WordsBitmap {
    Plain plain;
    const u8 *row;  // the line's bitmap byte of column 0
    const u64 *w0, *w1;
    explicit WordsBitmap(MEM &m)
        : plain(m),
          row(m.grbase + u32(grram - m.grbase)),
          w0(&kept_bitmap.w[0][1]),
          w1(&kept_bitmap.w[1][1]) {}
    static constexpr bool kBatchForm = true;
};
struct WordsHiBitmap : WordsBitmap<HiBitmap> {
    using WordsBitmap::WordsBitmap;
    template <bool Full = true>
    K4_INLINE u64 cell(MEM &m, i32 c) const {
        if (Full) return plain.cell(m, c);
        return w0[c] ^ (w1[c] & kMask.v[4][row[8 * c]]);
    }
};

// The pixels of pairs 00 and 11 ($FF15, $FF16) of each bitmap byte, for
// the two colours they were made with.
struct OuterPairs {
    u8 col0 = 0, col3 = 0;
    bool made = false;
    u64 w[256];
};
extern OuterPairs kept_outer;
void make_outer_pairs(u8 col0, u8 col3);
inline const u64 *outer_pairs(u8 col0, u8 col3) {
    const OuterPairs &o = kept_outer;
    if (!o.made || o.col0 != col0 || o.col3 != col3) make_outer_pairs(col0, col3);
    return o.w;
}

struct WordsMcBitmap : WordsBitmap<McBitmap> {
    const u64 *outer;
    explicit WordsMcBitmap(MEM &m) : WordsBitmap(m), outer(outer_pairs(m.mcbmcol[0], m.mcbmcol[3])) {}
    template <bool Full = true>
    K4_INLINE u64 cell(MEM &m, i32 c) const {
        if (Full) return plain.cell(m, c);
        const u8 b = row[8 * c];
        return outer[b] | (w0[c] & kMask.v[1][b]) | (w1[c] & kMask.v[2][b]);
    }
};

// Whether a bitmap run of n groups from column c0 may paint from the words:
// no column past 47, and bitmap bytes of columns -1 to 48 that do not wrap.
inline bool words_reach(i32 c0, u32 n, bool scrolled) {
    return c0 + i32(n) - 1 + (scrolled ? 1 : 0) <= 47;
}
inline bool words_fit(const MEM &m, i32 c0, u32 n, bool scrolled) {
    if (!words_reach(c0, n, scrolled)) return false;
    const u32 go = u32(grram - m.grbase);
    return go >= 8 && go + 8 * 48 <= m.grmask;
}

// -- Text from 128 characters --------------------------------------------

// Per column the glyph's offset, the mask that blanks a flashing cell in
// the hidden phase, the hardware reverse and the difference of the
// foreground word to the background's; the blink phase and the background
// colour are part of the key.
struct TextWords {
    Seen codes, attrs;
    u8 hidden = 0, bg = 0;
    bool made = false;
    // any column reversed; any blanked: when neither, keep and inv can be
    // left out
    bool reversed = false, blanked = false;
    bool plain;
    u16 off[kWordCols];
    u8 keep[kWordCols], inv[kWordCols];
    u64 diff[kWordCols];
};
extern TextWords kept_text;
void make_text_words(const MEM &m, u8 hidden);
// Brings kept_text up to m's buffers, background and blink phase (hidden:
// 0x80 in the phase that blanks flashing cells).
inline void text_words(const MEM &m, u8 hidden) {
    const TextWords &t = kept_text;
    if (!t.made || t.codes.m != &m || t.codes.gen != codes_gen || t.attrs.m != &m ||
        t.attrs.gen != attrs_gen || t.hidden != hidden || t.bg != m.mctextcol[0])
        make_text_words(m, hidden);
}

// HiText's lean form (no cursor) from the words; the cursor's groups are
// painted again with the full form. Plain: for words without blanked or
// reversed columns. The words are made (text_words) before one is built.
template <bool Plain>
struct WordsHiText : HiText {
    const u16 *off = &kept_text.off[1];
    const u8 *keep = &kept_text.keep[1], *inv = &kept_text.inv[1];
    const u64 *diff = &kept_text.diff[1];
    using HiText::HiText;
    template <bool Cursor = true>
    K4_INLINE u64 cell(MEM &m, i32 c) const {
        if (Cursor) return HiText::cell<true>(m, c);
        const u8 g = Plain ? glyphs[off[c]] : u8((glyphs[off[c]] & keep[c]) ^ inv[c]);
        return bgw ^ (diff[c] & kMask.v[4][g]);
    }
};

}  // namespace ted
