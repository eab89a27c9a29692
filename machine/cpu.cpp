// The processor's reset and its two entry points for the raster engine.
//
// The cycle handlers themselves are generated (cpu_cycles.inc, see
// tools/gen_cpu_cycles.py) and instantiated here over the plain bus: MEM's
// inline read/wrt fast paths for everything, and the stack page and the
// interrupt line straight in ram, without the address decoder.
#include "machine/cpu.h"

#include "machine/state_io.h"
#include "machine/tedmem.h"

namespace {

struct MemBus : MachineBusBase {
    static K4_ALWAYS_INLINE u8 read(MEM *m, u32 addr) { return m->read(addr); }
    static K4_ALWAYS_INLINE const u8 *page(MEM *m, u32 addr) { return m->readmap[(addr >> 8) & 0xFF]; }
    static K4_ALWAYS_INLINE bool wrt_plain(MEM *m, u32 addr, u8 value) { return m->wrt_plain(addr, value); }
    static K4_ALWAYS_INLINE const u8 *fetch3(MEM *m, u32 addr) { return m->read_run3(addr); }
    static K4_ALWAYS_INLINE void wrt(MEM *m, u32 addr, u8 value) { m->wrt(addr, value); }
    static K4_ALWAYS_INLINE void push(MEM *m, u32 addr, u8 value) { m->ram[addr] = value; }
    static constexpr bool kSpin = true;
    static K4_ALWAYS_INLINE u32 push_changes(MEM *m, u32 addr, u8 value) { return m->ram[addr] != value; }
    // The line counter ($FF1C/$FF1D) moves only at a line start, which no
    // run of cycles spans, or by a write: a raster wait polls it. Page 0
    // reads leave the map only for the port at $0000/$0001 (a device on the
    // serial bus): the rest of the page is RAM, which only writes change.
    static K4_ALWAYS_INLINE bool stable(MEM *, u32 addr) {
        const u32 a = addr & 0xFFFF;
        return (a | 1) == 0xFF1D || a - 2 < 0xFE;
    }
    static K4_ALWAYS_INLINE u8 pull(MEM *m, u32 addr) { return m->ram[addr]; }
};

}  // namespace

#include "cpu_cycles.inc"

CPU::CPU(MEM *m) : mem(m) {
    reset();
}

void CPU::reset() {
    sp = 0xFF;
    st = 0x24;
    yr = xr = ac = 0;
    mem->loadroms();
    // Power-on pattern: $FF where address bits 7 and 1 agree, so every page
    // reads FF FF 00 00 ... in its lower half and 00 00 FF FF ... in its upper
    // half. It covers the I/O latches and the TED register mirror too, which
    // leaves bit 7 of $FF09 set; the I flag set above keeps that harmless
    // until the firmware has acknowledged it.
    mem->rammode = 1;
    for (u32 a = 0; a < 0x10000; a++) mem->ram[a] = ((a >> 7) ^ (a >> 1)) & 1 ? 0x00 : 0xFF;
    mem->rammode = 0;
    mem->wrt(0xFDD0, 0);  // also brings MEM's read map up to date
    pc = mem->read(0xFFFC) | (u32(mem->read(0xFFFD)) << 8);
    cycle = 1;
}

void CPU::process() { tick<MemBus>(); }

void CPU::run(u32 n) {
    left = n;
    run_cycles<MemBus>();
}

void CPU::stopcycle() { held<MemBus>(); }

// The state holds the instruction in flight too (cycle, the fetched bytes,
// the effective address), so a state taken between two cycles of an
// instruction goes on with the very next cycle.
void CPU::save_state(StateOut &out) const {
    out.put8(opcode);
    out.put8(oplo);
    out.put8(data);
    out.put32(ea);
    out.put32(pc);
    out.put8(sp);
    out.put8(st);
    out.put8(ac);
    out.put8(xr);
    out.put8(yr);
    out.put32(cycle);
    out.put8(irqpending);
    out.put32(left);
}

void CPU::restore_state(StateIn &in) {
    const u8 op = in.get8(), lo = in.get8(), d = in.get8();
    const u32 e = in.get32(), p = in.get32();
    const u8 s = in.get8(), f = in.get8(), a = in.get8(), x = in.get8(), y = in.get8();
    const u32 c = in.get32();
    const u8 irq = in.get8();
    const u32 l = in.get32();
    // The handlers keep addresses in 16 bits; a halted opcode counts cycle
    // on past 15 (the dispatch masks it). Anything else no run makes.
    if (!in.check(e <= 0xFFFF && p <= 0xFFFF && c >= 1 && irq <= 1 && (f & 0x30) == 0x20)) return;
    opcode = op;
    oplo = lo;
    data = d;
    ea = e;
    pc = p;
    sp = s;
    st = f;
    ac = a;
    xr = x;
    yr = y;
    cycle = c;
    irqpending = irq;
    left = l;
}
