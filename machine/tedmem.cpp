// MEM construction, ROM loading and the bus decoding of $8000-$FFFF:
// ROM/RAM switching, bank selection, the drive port and the TED registers.
//
// Everything the renderers need is derived here at register-write time
// (bank pointers, colour arrays, the mode word, border4), so that the
// raster engine decodes no register per pixel.
#include "machine/tedmem.h"

#include <cstdio>
#include <cstring>

#include "peripherals/diskio.h"
#include "peripherals/iecbus.h"

namespace ted {
i32 charline;
i32 tmp = 0xFC00;
i32 x;
i32 y;
u8 *grram;
u8 *colorram;
u8 chr;
}  // namespace ted

using namespace ted;

MEM::MEM() {
    for (int b = 0; b < 4; b++) {
        memset(romlo[b], 0, ROMBANK);
        memset(romhi[b], 0, ROMBANK);
        memset(romloname[b], 0, sizeof romloname[b]);
        memset(romhiname[b], 0, sizeof romhiname[b]);
    }
    strcpy(romloname[0], "BASIC");
    strcpy(romhiname[0], "KERNAL");

    for (int a = 0; a < 65536; a++) ram[a] = (a & 1) ? 0xFF : 0x00;

    for (int b = 0; b <= 456; b++) {
        hposval[b] = b >= kHcountZero ? (b - kHcountZero) >> 1 : (b - kHcountZero + 456) >> 1;
        static const u8 shifts[8] = {6, 6, 4, 4, 2, 2, 0, 0};
        pixmask[b] = u8(0x80 >> ((b - offset) & 7));
        mcshift[b] = shifts[(b - offset) & 7];
        mcmask[b] = u8(3 << mcshift[b]);
        colidx[b] = b < offset ? -1 : (b - offset) >> 3;
    }
    reset_rows(*this);
    for (int n = 0; n < 1024; n++) {
        crsrcol[n] = n % 40;
        crsrrow[n] = n / 40;
    }

    memset(screen, 0, sizeof screen);
    scrend = screen + SCREEN_W * SCREEN_H;
    scrptr = screen;
    joyinput = 1;
    cycletable = Border;
    fastclock = 1;
    beamy = 260;
    beamx = 456 - offset;
    charset = charrambank = charrombank = ram;
    charline = 0;
    colorram = ram;

    rammode = 0;
    hstart = hend = 0;
    xstart = offset - 7;
    hmoved = 0;
    hdrift = hjump = 0;
    endofframe = 0;
    rasterdirty = 0;
    crsrpos = flashcnt = 0;
    flashon = 0;
    cpu = nullptr;
    tapeplay = taperec = 0;
    portlatch = 0;
    portin = 0xC0;
    tapeon = 0;
    tapecount = 0;
    freq1 = freq2 = volume = 0;
    snd1on = snd2on = noiseon = damode = 0;
    t1on = t2on = t3on = 0;
    t1count = t2count = t3count = t1reload = 0;
    displayon = 0;
    hshift = vshift = rsel = 0;
    memset(&chrbuf, 0, sizeof chrbuf);
    memset(&clrbuf, 0, sizeof clrbuf);
    ted::buffers_changed();
    memset(&clrnext, 0, sizeof clrnext);
    memset(chrsave, 0, sizeof chrsave);
    linedma = clrpending = dmastarted = 0;
    watchlo = watchlen = 0;
    charrow = 0;
    charrom = 0;
    chr256 = ecmode = scrmode = 0;
    border4 = 0;
    irqline = 0;
    memset(hibmcol, 0, sizeof hibmcol);
    memset(mctextcol, 0, sizeof mctextcol);
    memset(eccol, 0, sizeof eccol);
    memset(mcbmcol, 0, sizeof mcbmcol);
    // The reset code selects banks and the video set-up before it uses them;
    // until then these point at defined memory instead of nowhere, so that
    // a program enabling the display early fetches from $0000, not garbage.
    curlorom = romlo[0];
    curhirom = romhi[0];
    colorbank = ram;
    grbank = ram;
    grbase = ram;
    grmask = 0xFFFF;
    grram = ram;
    // RAM mode reads the same bytes whatever the banks: built once.
    for (u32 p = 0x00; p < 0xFD; p++) ramside[p] = ram + (p << 8);
    ramside[0xFD] = ramside[0xFE] = ramside[0xFF] = nullptr;
    refresh_readmap();

    tap.mem = this;
}

// A file shorter than a bank defines only its own bytes; the rest of the
// bank is cleared so that nothing of an earlier image shows through.
static void load_bank(u8 *bank, const char *name, const unsigned char *builtin) {
    if (name[0] == 0) return;
    FILE *f = fopen(name, "rb");
    if (!f) {
        if (builtin)
            memcpy(bank, builtin, ROMBANK);
        else
            memset(bank, 0, ROMBANK);
        return;
    }
    size_t n = fread(bank, 1, ROMBANK, f);
    if (n < size_t(ROMBANK)) memset(bank + n, 0, ROMBANK - n);
    fclose(f);
}

void MEM::loadloromfromfile(int bank, const char *name) {
    // Low bank 1 holds the built-in function ROM unless a file is named
    // for it (a named file that is missing leaves the bank empty, as for
    // the other banks): the built-in BASIC runs its graphics there.
    if ((bank & 3) == 1 && name[0] == 0) {
        memcpy(romlo[1], k4_builtin_ext, ROMBANK);
        return;
    }
    load_bank(romlo[bank & 3], name, (bank & 3) == 0 ? k4_builtin_basic : nullptr);
}

void MEM::loadhiromfromfile(int bank, const char *name) {
    load_bank(romhi[bank & 3], name, (bank & 3) == 0 ? k4_builtin_kernal : nullptr);
}

void MEM::loadroms() {
    for (int b = 0; b < 4; b++) {
        loadhiromfromfile(b, romhiname[b]);
        loadloromfromfile(b, romloname[b]);
    }
    tap.rewind();
}

void MEM::refresh_readmap() {
    for (u32 p = 0x00; p < 0x80; p++) romside[p] = ram + (p << 8);
    for (u32 p = 0x80; p < 0xC0; p++) romside[p] = curlorom + ((p - 0x80) << 8);
    for (u32 p = 0xC0; p < 0xFC; p++) romside[p] = curhirom + ((p & 0x3F) << 8);
    // $FC00-$FCFF is always bank 0 of the high ROM, whichever bank is selected
    romside[0xFC] = romhi[0] + 0x3C00;
    romside[0xFD] = romside[0xFE] = romside[0xFF] = nullptr;
    if (porthook) romside[0] = nullptr;
    readmap = rammode ? ramside : romside;
}

void MEM::set_port_hook(bool on) {
    porthook = on ? 1 : 0;
    ramside[0] = on ? nullptr : ram;
    refresh_readmap();
}

u8 MEM::read_high(u32 addr) {
    if (addr < 0xFC00) {
        if (addr < 0x100) return addr == 1 ? iec_port_read(*this) : ram[addr];  // the port hook
        if (rammode) return ram[addr];
        return addr < 0xC000 ? curlorom[addr - 0x8000] : curhirom[addr & 0x3FFF];
    }
    switch (addr >> 8) {
    case 0xFC:
        return rammode ? ram[addr] : romhi[0][addr & 0x3FFF];
    case 0xFD:
        // What answers on a Plus/4: the ACIA ($FD00-$FD0F), the user port
        // latch ($FD10-$FD1F) and the keyboard latch ($FD30-$FD3F), each
        // reading back its latch. Nothing else in the page drives the bus:
        // $FD20-$FD2F is a select with nothing on the board, the bank latch
        // at $FDD0-$FDDF is written only, the rest is for expansions.
        if (addr < 0xFD20 || (addr & 0xFFF0) == 0xFD30) return ram[addr];
        return open_bus(addr);
    case 0xFE:
        // the drive interface of device 8; device 9's ($FEC0) is not plugged in
        if (addr >= 0xFEF0) return ReadParallelIEC(addr);
        return open_bus(addr);
    default:
        if (addr < 0xFF40) {
            // Within a run of cycles only the timers and the dot counter
            // read differently from cycle to cycle: the rest (the line
            // counter that programs poll above all) needs no catching up,
            // and the dot counter only the position.
            const u32 reg = addr & 0x3F;
            if (ted::batch_active && (reg < 6 || reg == 0x1E)) return ted::catch_up_read(*this, addr);
            return ted_read(addr);
        }
        return rammode ? ram[addr] : curhirom[addr & 0x3FFF];
    }
}

// wrt_io itself only sorts the address: the paths that call on are
// their own functions, so that it keeps no registers of its own and the
// frequent writes (the ROM/RAM flips, colours in a run) go straight through.
void MEM::wrt_io(u32 addr, u8 value) {
    if (addr < 2) {
        wrt_port(addr, value);
        return;
    }
    // First the ROM/RAM flips, which BASIC makes round nearly every byte of
    // program text and variables it reads.
    if ((addr | 1) == 0xFF3F) {
        flip_rom(addr & 1);
        return;
    }
    if ((addr & 0xFFF0) == 0xFDD0) {
        wrt_banks(addr);
        return;
    }
    if ((addr & 0xFF00) == 0xFE00) {
        WriteParallelIEC(addr, value);
        return;
    }
    if (addr >= 0xFF00 && addr < 0xFF40) {
        // ($FF3E/$FF3F have left above: they concern neither the raster
        // nor its plan)
        if (ted::batch_active) {
            if (addr - 0xFF15 < 5) {
                ted::colour_write(*this, addr, value);
                return;
            }
            wrt_ted_in_run(addr, value);
            return;
        }
        ted_write(addr, value);
        return;
    }
    if (addr == 0xFD10) {
        tap.user_write(value);
        return;
    }
    ram[addr] = value;
}

void MEM::wrt_port(u32 addr, u8 value) {
    if (addr)
        portlatch = value;
    else
        ram[0] = value;
    // the latch on output bits, the tape's line on bit 4; the serial
    // bus's code then puts its lines into bits 6 and 7
    compose_port();
    iec_port_write(*this, addr, ram[addr]);
    tap.port_changed();
}

void MEM::wrt_banks(u32 addr) {
    // The TED's ROM fetches follow the banks too; while it fetches from
    // ROM a run of steps ends here, as after a register write.
    const bool fetching = charrom != 0;
    if (fetching && ted::batch_active) ted::catch_up(*this);
    curlorom = romlo[addr & 3];
    curhirom = romhi[(addr >> 2) & 3];
    refresh_readmap();
    if (fetching) {
        select_grbank();
        select_charbanks();
        select_charset();
        rasterdirty = 1;
        if (ted::batch_active) ted::end_batch(*this);
    }
}

void MEM::wrt_ted_in_run(u32 addr, u8 value) {
    ted::catch_up(*this);
    ted_write(addr, value);
    if (rasterdirty) ted::end_batch(*this);
}

// The character base of $FF13 under the mask tmp, in RAM and in the ROM
// bank the TED reads there (below $8000 no ROM answers; the pointer is then
// only a defined place, the painters take the open bus). Bit 0 of $FF13 is
// below the mask.
void MEM::select_charbanks() {
    i32 b = tmp & (ram[0xFF13] << 8);
    charrambank = ram + b;
    charrombank = b >= 0x8000 ? const_cast<u8 *>(ted_rom(u32(b))) + (b & 0x3FFF) : romhi[0] + (b & 0x3C00);
}

// The bitmap base of $FF12 (bits 5-3), from RAM, or with bit 2 from ROM.
void MEM::select_grbank() {
    const u32 b = u32(ram[0xFF12] & 0x38) * 1024;
    if (charrom && b >= 0x8000) {
        grbase = ted_rom(b);
        grmask = 0x3FFF;
        grbank = const_cast<u8 *>(grbase) + (b & 0x3FFF);
    } else {
        grbase = ram;
        grmask = 0xFFFF;
        grbank = ram + b;
    }
}

// With $FF12 bit 2 the pattern fetches (character data in the text modes,
// the bitmap in the bitmap modes) go to ROM, and below $8000 no chip answers
// them: the low nibble 0xF of scrmode sends the window to the painters of
// the open bus.
void MEM::select_charset() {
    const bool open = charrom && ((scrmode & 0x20) ? (ram[0xFF12] & 0x20) == 0 : !(ram[0xFF13] & 0x80));
    if (open) {
        scrmode = (scrmode & ~0x0F) | 0x0F;
    } else {
        scrmode &= ~0x0F;
        charset = charrom ? charrombank : charrambank;
    }
}

u8 MEM::ted_read(u32 addr) {
    switch (addr & 0x3F) {
    case 0x00: return u8(t1count);
    case 0x01: return u8(t1count >> 8);
    case 0x02: return u8(t2count);
    case 0x03: return u8(t2count >> 8);
    case 0x04: return u8(t3count);
    case 0x05: return u8(t3count >> 8);
    case 0x08:
        if (joyinput) return keys.feedjoy(ram[0xFF08]) & keys.feedkey(ram[0xFD30]);
        return keys.feedkey(ram[0xFD30]);
    case 0x09: return ram[0xFF09] | 0x21;
    case 0x0A: return ram[0xFF0A] | 0xA0;
    case 0x0C: return u8((crsrpos >> 8) & 3);
    case 0x0D: return u8(crsrpos);
    case 0x15:
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x19: return ram[addr] | 0x80;
    case 0x1A: return u8(cprow[charrow] >> 8);
    case 0x1B: return u8(cprow[charrow]);
    case 0x1C: return u8(0xFE + ((beamy >> 8) & 1));
    case 0x1D: return u8(beamy);
    case 0x1E: return u8(hposval[beamx]);
    case 0x1F: return u8(0x80 + ((flashcnt & 0x0F) << 3) + charline);
    default: return ram[addr];
    }
}

// The registers whose writes change what the raster engine keeps through a
// run of steps (timers running, window limits, colours, painter state, the
// line counter). The others (keyboard latch, interrupt flags and mask,
// sound, plain mirror bytes, the ROM/RAM flips that BASIC makes round
// nearly every byte it reads) leave a run going.
static constexpr unsigned long long kRasterRegs =
    0xFFull            // $FF00-$FF07: timers, scroll, mode, window
    | 0x3ull << 0x0C   // $FF0C-$FF0D: cursor
    | 0xFFull << 0x12  // $FF12-$FF19: banks, clock, colours
    | 0x3Full << 0x1A; // $FF1A-$FF1F: the counters

void MEM::ted_write(u32 addr, u8 v) {
    rasterdirty |= u8((kRasterRegs >> (addr & 0x3F)) & 1);
    switch (addr & 0x3F) {
    case 0x00:
        ram[addr] = v;
        t1reload = (t1reload & 0xFF00) | v;
        t1count = (t1count & 0xFF00) | v;
        t1on = 0;
        break;
    case 0x01:
        ram[addr] = v;
        t1reload = (t1reload & 0x00FF) | (v << 8);
        t1count = (t1count & 0x00FF) | (v << 8);
        t1on = 1;
        break;
    case 0x02:
        ram[addr] = v;
        t2count = (t2count & 0xFF00) | v;
        t2on = 0;
        break;
    case 0x03:
        ram[addr] = v;
        t2count = (t2count & 0x00FF) | (v << 8);
        t2on = 1;
        break;
    case 0x04:
        ram[addr] = v;
        t3count = (t3count & 0xFF00) | v;
        t3on = 0;
        break;
    case 0x05:
        ram[addr] = v;
        t3count = (t3count & 0x00FF) | (v << 8);
        t3on = 1;
        break;
    case 0x06:
        ram[addr] = v;
        rsel = (v & 0x08) ? 4 : 0;
        vshift = (v & 7) - 3;
        ecmode = v & 0x40;
        scrmode = (scrmode & ~0x60) | (v & 0x60);
        // 256 characters need the 2 KiB boundary as well: with the 1 KiB
        // mask a base such as $FC00 would let codes 128-255 read past the
        // end of RAM (and of ROM bank 0).
        tmp = (ecmode || chr256) ? 0xF800 : 0xFC00;
        select_charbanks();
        select_charset();
        dma_write(*this);
        break;
    case 0x07:
        ram[addr] = v;
        hshift = v & 7;
        hstart = 72 - (v & 8);
        hend = 377 + (v & 8);
        xstart = i32(hstart) - hshift < offset - 7 ? offset - 7 : i32(hstart) - hshift;
        chr256 = v & 0x80;
        scrmode = (scrmode & ~0x90) | (v & 0x90);
        tmp = (v & 0x80) ? 0xF800 : 0xFC00;
        select_charbanks();
        select_charset();
        break;
    case 0x09:
        ram[addr] = ram[addr] & ~v & 0x7F;
        break;
    case 0x0A:
        ram[addr] = v;
        irqline = (irqline & 0xFF) + (v & 1) * 256;
        raster_compare();
        break;
    case 0x0B:
        ram[addr] = v;
        irqline = (irqline & 0x100) + v;
        raster_compare();
        break;
    case 0x0C:
        ram[addr] = v;
        crsrpos = ((crsrpos & 0xFF) + v * 256) & 0x3FF;
        break;
    case 0x0D:
        ram[addr] = v;
        crsrpos = (crsrpos & 0xFF00) + v;
        break;
    case 0x0E:
        ram[addr] = v;
        freq1 = (freq1 & 0x300) + v;
        break;
    case 0x0F:
        ram[addr] = v;
        freq2 = (freq2 & 0x300) + v;
        break;
    case 0x10:
        ram[addr] = v;
        freq2 = (freq2 & 0xFF) + (v & 3) * 256;
        break;
    case 0x11: {
        ram[addr] = v;
        u32 vol = v & 0x0F;
        volume = vol > 8 ? 8 : vol;
        damode = v & 0x80;
        snd1on = v & 0x10;
        snd2on = v & 0x20;
        noiseon = v & 0x40;
        break;
    }
    case 0x12:
        ram[addr] = v;
        freq1 = (freq1 & 0xFF) + (v & 3) * 256;
        charrom = (v & 0x04) ? 1 : 0;
        select_grbank();
        select_charset();
        break;
    case 0x13:
        ram[addr] = u8((v & 0xFE) + (ram[addr] & 1));
        fastclock = (v & 0x02) ? 0 : 1;
        tmp = (ecmode || chr256) ? 0xF800 : 0xFC00;
        select_charbanks();
        select_charset();
        break;
    case 0x14:
        ram[addr] = v;
        colorbank = ram + ((v & 0xF8) << 8);
        break;
    case 0x15:
        ram[addr] = v;
        mctextcol[0] = eccol[0] = mcbmcol[0] = v;
        break;
    case 0x16:
        ram[addr] = v;
        mctextcol[1] = eccol[1] = mcbmcol[3] = v;
        break;
    case 0x17:
        ram[addr] = v;
        mctextcol[2] = eccol[2] = v;
        break;
    case 0x18:
        ram[addr] = v;
        eccol[3] = v;
        break;
    case 0x19:
        write_border(v);
        break;
    case 0x1C:
        beamy = (beamy & 0xFF) + (v & 1) * 256;
        ram[addr] = u8(0xFE + (v & 1));
        break;
    case 0x1D:
        ram[addr] = v;
        beamy = (beamy & 0x100) + v;
        break;
    case 0x1A:
    case 0x1B:
        ram[addr] = v;
        load_rowstart(*this, addr & 0x3F, v);
        break;
    case 0x1E:
        ram[addr] = v;
        move_hcount(*this, v);
        break;
    case 0x1F:
        ram[addr] = v;
        // the character line counter takes the value and counts on from it
        charline = v & 7;
        // Bits 6-3 replace the blink counter, the bits the register reads
        // back; bit 7 is unused and ignored. The phase that shows or hides
        // flashing cells (flashcnt bit 4) is the counter's carry, not a
        // register bit, so a write leaves it.
        flashcnt = (flashcnt & ~0x0Fu) | ((v >> 3) & 0x0F);
        break;
    case 0x3E:
    case 0x3F:
        flip_rom(addr & 1);
        break;
    default:  // $FF08, $FF20-$FF3D: mirror only
        ram[addr] = v;
        break;
    }
}
