// The TED display-mode renderers as members of MEM: each paints the 8-pixel
// group at ted::x into scrptr with the painter of its mode (ted_render.h).
// The raster engine inlines the painters into its window loop instead and
// calls these only through tests and tools; the pixels are the same.
#include "machine/ted_render.h"

#include <cstring>

using namespace ted;

namespace {
template <class P>
inline void paint_group(MEM &m) {
    const P p(m);
    u64 px = group(m, p, x);
    memcpy(m.scrptr, &px, 8);
}
}  // namespace

void MEM::hi_text() {
    paint_group<HiText>(*this);
}
void MEM::rv_text() {
    paint_group<RvText>(*this);
}
void MEM::mc_text() {
    paint_group<McText>(*this);
}
void MEM::ec_text() {
    paint_group<EcText>(*this);
}
void MEM::hi_bitmap() {
    paint_group<HiBitmap>(*this);
}
void MEM::mc_bitmap() {
    paint_group<McBitmap>(*this);
}
void MEM::mcec() {
    memset(scrptr, 0, 8);
}
void MEM::illegalbank() {
    switch (render_kind(scrmode)) {
        case R_HB_OPEN: paint_group<HiBitmapOpen>(*this); break;
        case R_MB_OPEN: paint_group<McBitmapOpen>(*this); break;
        default: paint_group<IllegalBank>(*this); break;
    }
}

void MEM::render_group() {
    switch (render_kind(scrmode)) {
        case R_HI: hi_text(); break;
        case R_RV: rv_text(); break;
        case R_MC: mc_text(); break;
        case R_EC: ec_text(); break;
        case R_HB: hi_bitmap(); break;
        case R_MB: mc_bitmap(); break;
        case R_BLACK: mcec(); break;
        case R_ILL:
        case R_HB_OPEN:
        case R_MB_OPEN: illegalbank(); break;
    }
}
