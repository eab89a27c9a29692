// MEM's part of a machine state: every field the raster engine, the
// renderers and the bus change while running, in a fixed order.
//
// Pointers go out as the place they point at: a region (RAM, the high or
// the low ROM banks, the screen buffer, the slot tables) and an offset in
// it. Restoring checks each against what the engine can index from it, so
// a damaged state is refused instead of sending a fetch outside the RAM.
#include <cstdint>
#include <cstring>

#include "machine/state_io.h"
#include "machine/ted_raster.h"
#include "machine/tedmem.h"

namespace {

enum Region : u8 { REG_RAM = 0, REG_ROMHI = 1, REG_ROMLO = 2 };

// A character set pointer reaches 1024 bytes on (128 characters of 8), or
// 2048 with 256 characters; a 128-character set may start at $FC00.
u32 charset_span(const MEM &m) {
    return m.chr256 ? 2048 : 1024;
}

void put_ptr(StateOut &out, const MEM &m, const u8 *p) {
    const u8 *hi = &m.romhi[0][0], *lo = &m.romlo[0][0];
    if (p >= hi && p < hi + sizeof m.romhi) {
        out.put8(REG_ROMHI);
        out.put32(u32(p - hi));
    } else if (p >= lo && p < lo + sizeof m.romlo) {
        out.put8(REG_ROMLO);
        out.put32(u32(p - lo));
    } else {
        out.put8(REG_RAM);
        out.put32(u32(p - m.ram));
    }
}

// A pointer whose span bytes from it lie in its region, or null.
u8 *get_ptr(StateIn &in, MEM &m, u32 span) {
    const u8 region = in.get8();
    const u32 off = in.get32();
    u8 *base = region == REG_ROMHI ? &m.romhi[0][0] : region == REG_ROMLO ? &m.romlo[0][0] : m.ram;
    const u32 size = region == REG_RAM ? sizeof m.ram : sizeof m.romhi;
    if (!in.check(region <= REG_ROMLO && span <= size && off <= size - span)) return nullptr;
    return base + off;
}

const char *const kTables[6] = {DMA, DMA + 115, Normal, Normal + 115, Border, Border + 115};

template <typename A>
void put_array(StateOut &out, const A &a) {
    for (int i = a.lo; i <= a.hi; i++) out.puti32(a[i]);
}

template <typename A>
void get_array(StateIn &in, A &a, i32 lo, i32 hi) {
    for (int i = a.lo; i <= a.hi; i++) {
        a[i] = in.geti32();
        in.check(a[i] >= lo && a[i] <= hi);
    }
}

}  // namespace

void MEM::save_state(StateOut &out) const {
    out.bytes(ram, sizeof ram);
    out.bytes(screen, sizeof screen);
    out.put8(rammode);
    out.put8(u8(curlorom == romlo[1] ? 1 : curlorom == romlo[2] ? 2 : curlorom == romlo[3] ? 3 : 0));
    out.put8(u8(curhirom == romhi[1] ? 1 : curhirom == romhi[2] ? 2 : curhirom == romhi[3] ? 3 : 0));
    // the beam and the line
    out.put32(beamx);
    out.put32(beamy);
    out.put32(hstart);
    out.put32(hend);
    out.puti32(xstart);
    out.put32(u32(scrptr - screen));
    u8 table = 0;
    while (table < 5 && kTables[table] != cycletable) table++;
    out.put8(table);
    out.put8(endofframe);
    out.put8(rasterdirty);
    out.puti32(fastclock);
    out.put32(irqline);
    // cursor, flash, inputs, tape lines
    out.put32(crsrpos);
    out.put32(flashcnt);
    out.put8(flashon);
    out.put8(joyinput);
    out.put8(tapeplay);
    out.put8(taperec);
    out.put8(portlatch);
    out.put8(portin);
    out.put8(tapeon);
    out.puti32(tapecount);
    // sound registers
    out.put32(freq1);
    out.put32(freq2);
    out.put32(volume);
    out.put32(snd1on);
    out.put32(snd2on);
    out.put32(noiseon);
    out.put32(damode);
    // timers
    out.put8(t1on);
    out.put8(t2on);
    out.put8(t3on);
    out.puti32(t1count);
    out.puti32(t2count);
    out.puti32(t3count);
    out.puti32(t1reload);
    // display set-up
    out.put8(displayon);
    out.puti32(hshift);
    out.puti32(vshift);
    out.puti32(rsel);
    out.bytes(chrbuf.data, sizeof chrbuf.data);
    out.bytes(clrbuf.data, sizeof clrbuf.data);
    out.puti32(charrow);
    out.put8(charrom);
    out.puti32(chr256);
    out.puti32(ecmode);
    out.puti32(scrmode);
    out.put32(border4);
    put_ptr(out, *this, colorbank);
    put_ptr(out, *this, grbank);
    put_ptr(out, *this, charrambank);
    put_ptr(out, *this, charrombank);
    put_ptr(out, *this, charset);
    out.bytes(hibmcol, sizeof hibmcol);
    out.bytes(mctextcol, sizeof mctextcol);
    out.bytes(eccol, sizeof eccol);
    out.bytes(mcbmcol, sizeof mcbmcol);
    // moved rows and counters
    put_array(out, bmrowoff);
    put_array(out, rowoff);
    put_array(out, cprow);
    out.put8(rowsmoved);
    out.puti32(cpshift);
    out.put8(hmoved);
    out.puti32(hdrift);
    out.puti32(hjump);
    // the line's character DMA and the bitmap's source
    out.put8(linedma);
    out.put8(clrpending);
    out.put8(dmastarted);
    out.bytes(clrnext.data, sizeof clrnext.data);
    out.bytes(chrsave, sizeof chrsave);
    put_ptr(out, *this, grbase);
    out.put32(grmask);
    // the engine's file-scope state
    out.puti32(ted::charline);
    out.puti32(ted::tmp);
    out.puti32(ted::x);
    out.puti32(ted::y);
    // Rows the engine set up in another MEM (tests run several; the file
    // scope is shared) are not this machine's: its next display line sets
    // them up afresh.
    // The bitmap row is an offset from grbase, the bitmap's source.
    const long gr = long(uintptr_t(ted::grram) - uintptr_t(grbase)),
               co = long(uintptr_t(ted::colorram) - uintptr_t(ram));
    out.puti32(gr >= -0x10000 && gr <= 0x20000 ? i32(gr) : 0);
    out.puti32(co >= 0 && co <= 0x10400 ? i32(co) : 0);
    out.put8(ted::chr);
}

void MEM::restore_state(StateIn &in) {
    in.bytes(ram, sizeof ram);
    in.bytes(screen, sizeof screen);
    rammode = in.get8() ? 1 : 0;
    curlorom = romlo[in.get8() & 3];
    curhirom = romhi[in.get8() & 3];
    beamx = in.get32();
    beamy = in.get32();
    hstart = in.get32();
    hend = in.get32();
    xstart = in.geti32();
    const u32 sp = in.get32();
    const u8 table = in.get8();
    // The step loop ends a line on beamx == 456 exactly, in steps of 4.
    in.check(beamx <= 456 && beamx % 4 == 0 && beamy < 512 && hstart <= 456 && hend <= 456 &&
             xstart >= offset - 7 && xstart <= 456 && sp < u32(SCREEN_W * SCREEN_H) && table < 6);
    scrptr = screen + (sp < u32(SCREEN_W * SCREEN_H) ? sp : 0);
    cycletable = kTables[table < 6 ? table : 4];
    endofframe = in.get8();
    rasterdirty = in.get8();
    fastclock = in.geti32();
    irqline = in.get32();
    crsrpos = in.get32();
    flashcnt = in.get32();
    flashon = in.get8();
    joyinput = in.get8();
    tapeplay = in.get8();
    taperec = in.get8();
    portlatch = in.get8();
    portin = in.get8();
    tapeon = in.get8();
    tapecount = in.geti32();
    in.check(tapeon <= 1 && (!tapeon || tapecount > 0));
    freq1 = in.get32();
    freq2 = in.get32();
    volume = in.get32();
    snd1on = in.get32();
    snd2on = in.get32();
    noiseon = in.get32();
    damode = in.get32();
    in.check(freq1 <= 0x3FF && freq2 <= 0x3FF);
    t1on = in.get8();
    t2on = in.get8();
    t3on = in.get8();
    t1count = in.geti32();
    t2count = in.geti32();
    t3count = in.geti32();
    t1reload = in.geti32();
    displayon = in.get8();
    hshift = in.geti32();
    vshift = in.geti32();
    rsel = in.geti32();
    // y = beamy - vshift indexes bmrowoff (-4 to 320) on lines below 312
    in.check(hshift >= 0 && hshift <= 7 && vshift >= -3 && vshift <= 4 && (rsel == 0 || rsel == 4));
    in.bytes(chrbuf.data, sizeof chrbuf.data);
    in.bytes(clrbuf.data, sizeof clrbuf.data);
    ted::buffers_changed();
    charrow = in.geti32();
    // -1 above the first row, then counted up to the engine's last row
    in.check(charrow >= -1 && charrow <= 38);
    charrom = in.get8();
    chr256 = in.geti32();
    ecmode = in.geti32();
    scrmode = in.geti32();
    border4 = in.get32();
    u8 *const fallback = ram;
    u8 *p;
    colorbank = (p = get_ptr(in, *this, 0x800)) ? p : fallback;
    grbank = (p = get_ptr(in, *this, 1)) ? p : fallback;
    charrambank = (p = get_ptr(in, *this, charset_span(*this))) ? p : fallback;
    charrombank = (p = get_ptr(in, *this, charset_span(*this))) ? p : fallback;
    charset = (p = get_ptr(in, *this, charset_span(*this))) ? p : fallback;
    in.bytes(hibmcol, sizeof hibmcol);
    in.bytes(mctextcol, sizeof mctextcol);
    in.bytes(eccol, sizeof eccol);
    in.bytes(mcbmcol, sizeof mcbmcol);
    // Row starts are 10-bit counts (bitmap offsets: the count times 8 plus
    // the line); the row fetch adds them to the matrix unmasked.
    get_array(in, bmrowoff, 0, 0x1FFF);
    get_array(in, rowoff, 0, 0x3FF);
    get_array(in, cprow, 0, 0x3FF);
    rowsmoved = in.get8();
    cpshift = in.geti32();
    hmoved = in.get8();
    hdrift = in.geti32();
    hjump = in.geti32();
    // end_moved_line wraps the row start once
    in.check(hdrift >= -4 * SCREEN_W && hdrift <= 4 * SCREEN_W);
    linedma = in.get8();
    clrpending = in.get8();
    dmastarted = in.get8();
    in.bytes(clrnext.data, sizeof clrnext.data);
    in.bytes(chrsave, sizeof chrsave);
    // The bitmap reads grbase[offset & grmask]: RAM whole, or one ROM bank.
    const u8 gr_region = in.get8();
    const u32 gr_off = in.get32();
    grmask = in.get32();
    const bool in_rom = gr_region == REG_ROMHI || gr_region == REG_ROMLO;
    in.check(linedma <= ted::kDmaPtr && clrpending <= 1 && dmastarted <= 1 &&
             ((gr_region == REG_RAM && gr_off == 0 && grmask == 0xFFFF) ||
              (in_rom && gr_off % ROMBANK == 0 && gr_off < 4 * ROMBANK && grmask == 0x3FFF)));
    grbase = !in.ok()                 ? ram
             : gr_region == REG_ROMHI ? &romhi[0][0] + gr_off
             : gr_region == REG_ROMLO ? &romlo[0][0] + gr_off
                                      : ram;
    if (!in.ok()) grmask = 0xFFFF;
    ted::charline = in.geti32();
    ted::tmp = in.geti32();
    ted::x = in.geti32();
    ted::y = in.geti32();
    const i32 gr = in.geti32(), co = in.geti32();
    ted::chr = in.get8();
    in.check(ted::charline >= 0 && ted::charline <= 7 && (ted::tmp == 0xF800 || ted::tmp == 0xFC00) &&
             ted::x >= 0 && ted::x <= 456 && gr >= -0x10000 && gr <= 0x20000 && co >= 0 && co <= 0x10400);
    // Bitmap and row fetches mask the address they form from these.
    ted::grram = const_cast<u8 *>(grbase) + (gr >= -0x10000 && gr <= 0x20000 ? gr : 0);
    ted::colorram = ram + (co >= 0 && co <= 0x10400 ? co : 0);
    // no run of groups is watching the RAM between two cycles
    watchlo = watchlen = 0;
    ted::batch_active = false;
    refresh_readmap();
}
