// The window painters' words (ted_words.h): made again when the buffers,
// the form or the colours they depend on have changed.
#include "machine/ted_words.h"

namespace ted {

ColourWords kept_bitmap;
OuterPairs kept_outer;
TextWords kept_text;

void make_colour_words(const MEM &m, RenderKind kind) {
    // Seen copies and compares exactly kWordCols bytes, so a shorter buffer would be read past its
    // end; index 0 is column -1.
    static_assert(sizeof m.chrbuf.data == kWordCols && sizeof m.clrbuf.data == kWordCols, "columns -1 to 47");
    ColourWords &k = kept_bitmap;
    // Both same() calls must run before the test below: each also refreshes its copy, which a
    // short-circuited && could skip.
    const bool codes = k.codes.same(m, codes_gen, m.chrbuf.data);
    const bool attrs = k.attrs.same(m, attrs_gen, m.clrbuf.data);
    if (codes && attrs && k.kind == kind) return;
    k.kind = kind;
    for (i32 i = 0; i < kWordCols; i++) {
        const u8 l = k.attrs.copy[i], c = k.codes.copy[i];
        // With l = 0x35 and c = 0x2A, hi is 0x52 and lo is 0x3A.
        const u8 hi = u8((l << 4) + (c >> 4)), lo = u8((c & 0x0F) + (l & 0xF0));
        if (kind == R_HB) {
            k.w[0][i] = splat(lo);
            // The painter XORs this in under the glyph mask: clear bits keep lo, set bits turn it
            // into hi.
            k.w[1][i] = splat(lo) ^ splat(hi);
        } else {
            k.w[0][i] = splat(hi);
            k.w[1][i] = splat(lo);
        }
    }
}

void make_outer_pairs(u8 col0, u8 col3) {
    OuterPairs &o = kept_outer;
    o.col0 = col0;
    o.col3 = col3;
    // Without this flag the initial colours 0 and 0 would match a table never filled.
    o.made = true;
    for (u32 b = 0; b < 256; b++) o.w[b] = (splat(col0) & kMask.v[0][b]) | (splat(col3) & kMask.v[3][b]);
}

// The codes' part and the attributes' part apart: screens mostly keep one
// colour from row to row.
void make_text_words(const MEM &m, u8 hidden) {
    TextWords &t = kept_text;
    const u8 bg = m.mctextcol[0];
    // same() stands first so that || cannot skip its refresh of the copy.
    const bool codes = !t.codes.same(m, codes_gen, m.chrbuf.data) || !t.made;
    const bool attrs =
        !t.attrs.same(m, attrs_gen, m.clrbuf.data) || !t.made || t.hidden != hidden || t.bg != bg;
    if (!codes && !attrs) return;
    t.made = true;
    if (codes) {
        u8 odd = 0;
        for (i32 i = 0; i < kWordCols; i++) {
            const u8 n = t.codes.copy[i];
            t.off[i] = u16(8 * (n & 0x7F));
            // Code 0x81 gives offset 8 and inv 0xFF; code 0x01 the same offset and inv 0.
            t.inv[i] = u8(-(n >> 7));
            odd |= n;
        }
        t.reversed = odd & 0x80;
    }
    if (attrs) {
        t.hidden = hidden;
        t.bg = bg;
        u8 odd = 0;
        for (i32 i = 0; i < kWordCols; i++) {
            const u8 a = t.attrs.copy[i];
            t.keep[i] = (a & hidden) ? 0 : 0xFF;
            t.diff[i] = splat(u8(a ^ bg));
            odd |= a;
        }
        t.blanked = odd & hidden;
    }
    // Either part may have been rebuilt alone, so this combines the new flag with the kept one.
    t.plain = !t.reversed && !t.blanked;
}

}  // namespace ted
