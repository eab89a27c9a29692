// The processor's reset and its two entry points for the raster engine.
//
// The cycle handlers themselves are generated (cpu_cycles.inc, see
// tools/gen_cpu_cycles.py) and instantiated here over the plain bus: MEM's
// inline read/wrt fast paths for everything, and the stack page and the
// interrupt line straight in ram, without the address decoder.
#include "machine/cpu.h"

#include "machine/tedmem.h"

namespace {

struct MemBus : MachineBusBase {
    static K4_ALWAYS_INLINE u8 read(MEM *m, u32 addr) { return m->read(addr); }
    static K4_ALWAYS_INLINE const u8 *fetch3(MEM *m, u32 addr) { return m->read_run3(addr); }
    static K4_ALWAYS_INLINE void wrt(MEM *m, u32 addr, u8 value) { m->wrt(addr, value); }
    static K4_ALWAYS_INLINE void push(MEM *m, u32 addr, u8 value) { m->ram[addr] = value; }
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
