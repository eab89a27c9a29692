// MEM: the emulated machine's bus and TED chip state.
//
// One object (ted8360) holds the 64 KiB RAM, the ROM banks, the TED's
// register file with the side effects of each write, and the working state
// and lookup tables of the raster engine (ted_raster.cpp) and the display
// renderers (ted_render.cpp). The processor reaches memory through read()
// and wrt(), inline: a read looks its page up in readmap (RAM and ROM pages
// alike), a write below $FD00 goes straight to RAM; only the I/O pages are
// decoded, out of line in tedmem.cpp.
#pragma once

#include "machine/keyboard.h"
#include "machine/types.h"
#include "peripherals/tape.h"

class CPU;
class MEM;
namespace ted {
void catch_up(MEM &m);
}
class StateOut;
class StateIn;

// Renderer pixel position of the first pixel of column 0.
constexpr int offset = 64;

// The beamx at which the dot counter is 0, read and written through $FF1E
// (counter bits 8-1). A line thus starts (beamx 0) at dot 392, $C4: 16 dots
// after the line increment of the chip's decode table, which coders who
// timed the chip think is that much early. Sources disagree on this phase;
// it is kept in one place so that a measurement can move it.
constexpr int kHcountZero = 64;

constexpr int SCREEN_W = 456;
constexpr int SCREEN_H = 312;
constexpr int SCREEN_SPARE = 16;
constexpr int ROMBANK = 16384;

class MEM {
public:
    KEYS keys;
    // Near the start, at offsets the handheld's loads and stores reach in
    // one instruction from the object's address: what the processor's every
    // access uses (see the read map and the watch below).
    const u8 *const *readmap;
    u32 watchlo, watchlen;
    u8 ram[65536];
    TAP tap;
    u8 rammode;
    char romloname[4][256];
    char romhiname[4][256];
    u32 beamx;
    u32 beamy;
    // 1 while the serial bus owns the port: page 0 is then read through
    // read_high, so that every read of $0001 sees the bus lines.
    u8 porthook = 0;
    u32 hstart, hend;
    // Renderer position of a display line's first group: hstart - hshift,
    // worked out when $FF07 is written rather than at every line start.
    i32 xstart;
    i32 hposval[457];
    // Word-aligned: the copy to the handheld's screen reads it in halfwords.
    alignas(4) u8 screen[SCREEN_W * SCREEN_H + SCREEN_SPARE];
    u8 endofframe;
    // Set by every TED register write. The raster engine keeps the state a
    // step needs (border colour, window limits, timers running, renderer)
    // in registers and rereads it only after a cycle that set this flag.
    u8 rasterdirty;
    u32 crsrpos;
    u32 flashcnt;
    u8 flashon;
    u8 joyinput;
    CPU *cpu;
    u8 tapeplay, taperec;
    // The processor port: ram[0] is its direction register and ram[1] what
    // a read of $0001 gives, composed by compose_port() from the output
    // latch (the last value written) on output bits and the input lines on
    // input bits, so that a write never overwrites what the tape drives.
    // Input lines: bit 4 the cassette read line (TAP); bits 6 and 7, the
    // serial bus's CLOCK and DATA in, are set by the bus code
    // (peripherals/iecbus.cpp), which also answers reads of $0001 while a
    // drive is on the bus.
    u8 portlatch;
    u8 portin;
    // The datasette's count (TAP): ticks to its next edge, counted down with
    // the TED timers while tapeon.
    u8 tapeon;
    i32 tapecount;
    u32 freq1;
    u32 freq2;
    u32 volume;
    u32 snd1on, snd2on, noiseon, damode;
    u8 romhi[4][ROMBANK];
    u8 t1on, t2on, t3on;
    i32 t1count, t2count, t3count;
    i32 t1reload;
    u8 romlo[4][ROMBANK];
    u8 *curlorom;
    u8 *curhirom;
    u8 displayon;
    i32 hshift;
    i32 vshift;
    i32 rsel;
    // Columns 40-47 are never filled and stay 0: only a window widened in
    // the middle of a line (38 to 40 columns) lets the last group reach them.
    // The TED's two 40-byte buffers: the character codes (in bitmap modes
    // the colour nibbles) and the attributes (the luminance nibbles). Only
    // DMA lines fill them, and every mode draws from them.
    OffsetArray<u8, -1, 47> chrbuf;
    OffsetArray<u8, -1, 47> clrbuf;
    // Character DMA of the line running (ted_raster.cpp): kDmaNone, or
    // kDmaAttr, whose bytes (clrnext) the next line shows, or kDmaPtr, whose
    // codes go straight into chrbuf (chrsave keeps the codes they replaced,
    // for a $FF06 write early in the line that takes the fetch back).
    u8 linedma;
    u8 clrpending;
    // The frame's first DMA line has come: from the next line on the
    // character line counts (it stays at 7 from line 0 until then).
    u8 dmastarted;
    OffsetArray<u8, -1, 47> clrnext;
    u8 chrsave[40];
    i32 charrow;
    u8 charrom;
    i32 chr256;
    i32 ecmode;
    i32 scrmode;
    u32 border4;
    u8 *colorbank;
    u8 *grbank;
    // Where the bitmap fetches read: RAM (mask $FFFF, grbase the start of
    // ram) or a ROM bank ($FF12 bit 2; mask $3FFF, grbase the bank), grbank
    // being grbase plus the bitmap's offset there.
    const u8 *grbase;
    u32 grmask;
    u8 *charrambank;
    u8 *charrombank;
    u8 *scrptr;
    u8 *scrend;
    const char *cycletable;
    i32 fastclock;
    u32 irqline;
    u8 hibmcol[2];
    u8 mctextcol[4];
    u8 eccol[4];
    u8 mcbmcol[4];
    u8 *charset;
    // The row tables are those of an untouched frame until a program moves
    // the character counters ($FF1A/$FF1B, or $FF1E tricks); then they hold
    // that frame's moved row starts, and the end of the screen puts them
    // back (ted::move_hcount, ted::load_rowstart in ted_raster.cpp).
    OffsetArray<i32, -4, 320> bmrowoff;  // bitmap offset of line y
    OffsetArray<i32, -1, 63> rowoff;     // video matrix position of row k
    OffsetArray<i32, -1, 63> cprow;      // character position ($FF1A/$FF1B) of row k
    u8 rowsmoved;
    // The character position of the moved rows minus 40 per row, which the
    // cursor compare subtracts from crsrpos.
    i32 cpshift;
    // The line on which $FF1E writes moved the dot counter (hmoved 1, or 2
    // when a move skipped the line increment): hdrift is how far the picture
    // (scrptr) has run ahead of the counter, which the next line start takes
    // back; hjump the cells the moves took from (-) or added to (+) the
    // line's character count.
    u8 hmoved;
    i32 hdrift;
    i32 hjump;
    u8 pixmask[457], mcmask[457], mcshift[457];
    // Column of renderer position x; positions below 57 give column -1 as
    // well. No window starts there, but a $FF1E move on a line whose window
    // a $FF07 write changed may put x a few pixels off the counter.
    i32 colidx[457];
    i32 crsrcol[1024], crsrrow[1024];
    // The bytes each 256-byte page reads from, or null for the pages that
    // need decoding ($FE00-$FFFF: the drive port, the TED registers and the
    // vectors' page): one table for ROM mode under the current banks, one for
    // RAM mode, and readmap pointing at the one rammode selects. Firmware
    // that reaches RAM under the ROM flips $FF3F/$FF3E round every such byte,
    // so a flip only moves the pointer; anything else that changes rammode,
    // curlorom or curhirom (a bank select, a test) must call
    // refresh_readmap() before the next read.
    // While the processor runs a stretch of window groups in one call
    // (ted_raster.cpp), the RAM those groups paint from (glyphs, or bitmap
    // bytes): a write in [watchlo, watchlo + watchlen) first brings the
    // picture up to the write's own cycle. watchlen is 0 outside such runs.
    // (watchlo, watchlen and readmap are at the top)
    const u8 *romside[256];
    const u8 *ramside[256];

    MEM();

    // The processor's bus. Addresses wrap modulo $10000 so that a caller
    // running past $FFFF (a program file loaded near the top) stays in RAM.
    // Most reads of a program running from ROM are instruction fetches from
    // ROM, so ROM pages take the same single lookup as RAM pages.
    u8 read(u32 addr) {
        const u8 *page = readmap[(addr >> 8) & 0xFF];
        if (page) return page[addr & 0xFF];
        return read_high(addr & 0xFFFF);
    }
    // The three bytes from addr when they read from one mapped page, so an
    // instruction fetch takes one lookup instead of three; otherwise null.
    const u8 *read_run3(u32 addr) const {
        const u32 o = addr & 0xFF;
        if (o >= 0xFE) return nullptr;
        const u8 *page = readmap[(addr >> 8) & 0xFF];
        return page ? page + o : nullptr;
    }
    // A write below $FD00 (not the port) outside the watched range: made,
    // and true; anything else is left to wrt.
    bool wrt_plain(u32 addr, u8 value) {
        addr &= 0xFFFF;
        if (addr - 2 < 0xFD00 - 2 && addr - watchlo >= watchlen) {
            ram[addr] = value;
            return true;
        }
        return false;
    }
    void wrt(u32 addr, u8 value) {
        addr &= 0xFFFF;
        // one compare for both ends: the port at $0000/$0001 wraps round
        // to the top and goes to wrt_io with the I/O page
        if (addr - 2 < 0xFD00 - 2) {
            if (addr - watchlo < watchlen) ted::catch_up(*this);
            ram[addr] = value;
            return;
        }
        wrt_io(addr, value);
    }

    // Bits 6 and 7 (the serial bus's lines) are the bus code's to set.
    void compose_port() {
        ram[1] = u8((ram[1] & 0xC0) | (((portlatch & ram[0]) | (portin & ~ram[0])) & 0x3F));
    }

    void refresh_readmap();
    void set_port_hook(bool on);

    // The TED and the bus for a machine state (machine/state.h): registers,
    // RAM, the raster engine's whole working state with the file-scope
    // state of namespace ted below, and the screen buffer (tedmem_state.cpp).
    // ROM contents are not in it (only the bank selection; the file keeps
    // an identity of each bank), nor the tables the constructor derives.
    // restore_state refuses (in.ok() false) positions and pointers that the
    // raster engine could not take; it leaves keys and tap to their own.
    void save_state(StateOut &out) const;
    void restore_state(StateIn &in);
    // $FF3E (all_ram 0: ROM visible, bit 0 of $FF13 set) and $FF3F (1).
    // Both read maps are current (see refresh_readmap), so only the
    // pointer moves.
    void flip_rom(u32 all_ram) {
        rammode = u8(all_ram);
        ram[0xFF13] = u8((ram[0xFF13] & 0xFE) | (all_ram ^ 1));
        readmap = all_ram ? ramside : romside;
    }

    void loadroms();
    void loadloromfromfile(int bank, const char *name);
    void loadhiromfromfile(int bank, const char *name);
    void ted_process();

    // The display-mode renderers (ted_render.cpp): each writes the 8 pixels
    // of the group at ted::x to scrptr. render_group() picks one by scrmode.
    void render_group();
    void hi_text();
    void rv_text();
    void mc_text();
    void ec_text();
    void hi_bitmap();
    void mc_bitmap();
    void mcec();
    void illegalbank();

    // Out-of-line halves of the bus: reads of the decoded pages (correct for
    // any address from $8000 up: the full decoding rules), $FD00-$FFFF writes.
    u8 read_high(u32 addr);
    // The byte an unanswered read finds on the data bus (ted_bus.cpp).
    u8 open_bus(u32 addr);
    // The ROM bank the TED reads at addr ($8000-$FFFF): the selected low
    // bank below $C000, the selected high bank above. The TED drives the
    // ROM selects itself, so the I/O pages and the processor's fixed KERNAL
    // page at $FC00 do not come into it.
    const u8 *ted_rom(u32 addr) const { return addr < 0xC000 ? curlorom : curhirom; }
    // A video matrix byte: from ROM at $8000 and above while the processor
    // sees ROM there, else from RAM.
    u8 matrix_byte(u32 addr) const {
        return (rammode || addr < 0x8000) ? ram[addr] : ted_rom(addr)[addr & 0x3FFF];
    }
    void wrt_io(u32 addr, u8 value);
    u8 ted_read(u32 addr);
    void ted_write(u32 addr, u8 value);
    // $FF19, the border colour: all of its write (ted_write, and the raster
    // engine's runs, which take it without the register switch)
    void write_border(u8 v) {
        ram[0xFF19] = v;
        border4 = v * 0x01010101u;
    }

    // The raster interrupt source: set when the line counter equals the
    // compare value ($FF0A bit 0, $FF0B), checked at each line start and
    // whenever the compare value is written.
    void raster_compare() {
        if (irqline == beamy) {
            ram[0xFF09] |= 0x02;
            if (ram[0xFF0A] & 0x02) ram[0xFF09] |= 0x80;
        }
    }

private:
    // wrt_io's paths for the port, the bank latch and a register write
    // within a run of cycles
    __attribute__((noinline)) void wrt_port(u32 addr, u8 value);
    __attribute__((noinline)) void wrt_banks(u32 addr);
    __attribute__((noinline)) void wrt_ted_in_run(u32 addr, u8 value);
    void select_charbanks();
    void select_grbank();
    void select_charset();
};

// File-scope state of the TED code shared by tedmem.cpp, ted_raster.cpp and
// ted_render.cpp (single instance, like MEM itself). Kept in a namespace
// because names such as x and y would otherwise clash in every includer.
namespace ted {
// MEM::linedma: the character DMA of a line.
constexpr u8 kDmaNone = 0, kDmaAttr = 1, kDmaPtr = 2;
extern i32 charline;  // character line 0-7 within the row
extern i32 tmp;       // character base mask, 0xFC00 or 0xF800
extern i32 x;         // renderer pixel position of the next 8-pixel group
extern i32 y;         // beamy - vshift
extern u8 *grram;     // bitmap row of the line
extern u8 *colorram;  // attribute row of the character row
extern u8 chr;
// While the processor runs a border stretch in one call (ted_raster.cpp),
// the raster stands where the stretch began; a TED register access brings
// it up to the access's own cycle first (catch_up), and a write that changes
// what the raster planned with ends the run after its cycle (end_batch).
// A write of a colour ($FF15-$FF19) only rebuilds what the run paints with
// (colour_write), so a program that keeps changing colours keeps its runs.
extern bool batch_active;
void catch_up(MEM &m);
// beamx as catch_up would leave it, with nothing drawn (for the serial
// bus, which needs only the time)
u32 beam_now(const MEM &m);
// A read of the register at addr (a timer or the dot counter) within a run,
// answered: the dot counter needs only the position (beamx) of the access's
// cycle, so what is drawn and counted waits for the next catch_up or the
// end of the run, which work from the cycle, not from beamx.
u8 catch_up_read(MEM &m, u32 addr);
void end_batch(MEM &m);
void colour_write(MEM &m, u32 addr, u8 v);

// Register writes that move the TED's counters (ted_raster.cpp).
void move_hcount(MEM &m, u8 v);            // $FF1E
void load_rowstart(MEM &m, u32 reg, u8 v); // $FF1A, $FF1B
void reset_rows(MEM &m);                   // the row tables of an untouched frame
void dma_write(MEM &m);                    // $FF06: the DMA of this line, if still open
// The window painters of the raster engine keep what they work out from the
// TED's buffers (chrbuf, clrbuf) until these counts move: every write of the
// buffers moves them, the engine's own fetches and buffers_changed() for
// the others (a new machine, a restored state).
extern u32 codes_gen, attrs_gen;
inline void buffers_changed() {
    codes_gen++;
    attrs_gen++;
}
}  // namespace ted

// Processor slot maps of one raster line; each is two halves of 114 slots
// (single clock first, double clock 115 characters in).
extern const char DMA[230];
extern const char Normal[230];
extern const char Border[230];

// The built-in firmware images, assembled from firmware/ by the build.
extern const unsigned char k4_builtin_basic[ROMBANK];
extern const unsigned char k4_builtin_kernal[ROMBANK];
extern const unsigned char k4_builtin_ext[ROMBANK];  // low bank 1: the function ROM

extern MEM *ted8360;
