// The data bus when nothing answers a read.
//
// The processor and the TED share one 8-bit bus in alternate half cycles:
// the TED fetches in the first half (pattern and bitmap bytes on display
// lines) and on a DMA line takes the second half as well (matrix bytes),
// and the processor has its half, or in double clock the whole cycle. A
// read that no chip answers sees what was last driven, the charge left on
// the lines. That is the TED's byte when the TED used the bus since the
// processor last did, and otherwise the processor's own last byte: mostly
// the high byte of the address it is reading, which it fetched as the last
// operand byte just before ("LDA $FDD0" reads $FD in the border, "LDA
// (zp),Y" the pointer's high byte).
//
// So the model walks back through the current line's slot table from the
// read's own cycle: a TED fetch ('F' pattern or bitmap byte, 'S' matrix
// byte) gives the byte fetched there, refresh and idle slots ('R', '-')
// drive nothing and are passed over, a processor slot ends the walk with the
// address's high byte. All of it is worked out at the read, from the
// buffers and pointers the painters use, so it costs nothing in the cycles
// that do not read an open address.
//
// Left open by the sources and chosen here: the processor's own byte is
// taken as the address's high byte even where a page-crossing index made
// the last cycle a dummy read elsewhere; a pattern fetch that no chip
// answers either ($FF12 bit 2 below $8000) is passed over like an idle
// slot; how long the lines hold a value is not modelled (they hold it).
#include "machine/ted_render.h"
#include "machine/tedmem.h"

using namespace ted;

namespace {

// What the pattern fetch of column c read, or -1 if nothing answered it.
i32 pattern_byte(const MEM &m, i32 c) {
    if ((m.scrmode & 0x0F) == 0x0F) return -1;
    if (m.scrmode & 0x20) {
        const u32 go = u32(grram - m.grbase);
        return m.grbase[(go + 8 * u32(c)) & m.grmask];
    }
    const u8 mask = m.ecmode ? 0x3F : m.chr256 ? 0xFF : 0x7F;
    return m.charset[8 * (m.chrbuf[c] & mask) + charline];
}

}  // namespace

u8 MEM::open_bus(u32 addr) {
    if (batch_active) catch_up(*this);
    // Slots of both halves of the DMA and Normal tables: pattern fetch of
    // column c at 12 + 2c, matrix fetch at 11 + 2c.
    for (u32 s = beamx >> 2; s-- > 0;) {
        switch (cycletable[s]) {
            case 'F': {
                const i32 v = pattern_byte(*this, i32(s - 12) >> 1);
                if (v >= 0) return u8(v);
                break;
            }
            case 'S': {
                const i32 c = i32(s - 11) >> 1;
                return linedma == kDmaAttr ? clrnext[c] : chrbuf[c];
            }
            case 'R':
            case '-': break;
            default: return u8(addr >> 8);
        }
    }
    return u8(addr >> 8);
}
