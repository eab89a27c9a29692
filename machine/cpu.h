// CPU: the 7501/8501 processor (the 6502 instruction set), one clock cycle
// per process() call.
//
// The raster engine drives it: process() for every slot the line's cycle
// table gives the processor, stopcycle() for the slots in which the TED
// holds the bus (only a pending write of a store or read-modify-write gets
// through). The per-cycle work of all 256 opcodes is generated at build time
// from one opcode table (tools/gen_cpu_cycles.py) into tick<Bus>(); Bus is a
// compile-time policy, so the emulation runs the plain memory map while the
// tests run the very same cycles over a recording bus.
//
// Timing model: cycle 1 of every instruction fetches the opcode and the two
// bytes after it at once; later cycles make the instruction's accesses in
// the cycles the chip makes them, so that reads and writes of TED registers
// meet the raster beam at the right slot. Of the chip's dummy reads only
// the one an indexed read-modify-write makes while it adds the index is
// made here.
//
// st has no B flag: bit 5 reads set and bit 4 clear; PHP and BRK push the
// byte with both set, an interrupt with bit 4 clear, and PLP and RTI ignore
// both bits of what they pull.
#pragma once

#include "machine/types.h"

class MEM;
class StateOut;
class StateIn;

class CPU {
public:
    u8 opcode = 0;
    u8 oplo = 0;       // byte after the opcode; also scratch (indexed pointer address)
    u8 data = 0;
    u32 ea = 0;        // operand word after the fetch, then the effective address
    u32 pc = 0;
    u8 sp = 0;
    u8 st = 0;         // bits 4 and 5: see above
    u8 ac = 0;
    u8 xr = 0;
    u8 yr = 0;
    u32 cycle = 1;     // the cycle the next process() performs; 1 starts an instruction
    u8 irqpending = 0; // interrupt latch, examined at the next instruction start
    MEM *mem;
    // Cycles still to run in the current run() (the one in progress
    // included); the bus sets it to 1 to end the run after this cycle.
    u32 left = 0;
    // The last short backward branch of the run in progress: its target,
    // registers and left, and ~0 after anything since that may change what
    // the loop does (run_cycles). Not machine state: each run starts it.
    u32 spin_pc = ~0u, spin_regs = 0, spin_left = 0;
    u8 spin_st = 0;

    explicit CPU(MEM *m);
    // A processor on a map of its own (a peripheral's): no MEM, no reset
    // here; its owner sets the registers and runs it over its own bus.
    struct Detached {};
    explicit CPU(Detached) : mem(nullptr) {}
    void reset();
    void process();
    void stopcycle();
    // n process() cycles (n >= 1) in one call, for stretches of raster in
    // which the engine knows the slots and the bus keeps it in step
    // (ted_raster.cpp). The run may end early: then left was set to 1.
    void run(u32 n);

    // Every field but mem, for a machine state (machine/state.h); restore
    // refuses (in.ok() false) values the cycle handlers cannot take.
    void save_state(StateOut &out) const;
    void restore_state(StateIn &in);

    // Add and subtract with carry on ac and st, binary or decimal by D
    // (k4_adc and k4_sbc below, which the cycle handlers use on their
    // copies of the registers).
    void ADC(unsigned char value);
    void SBC(unsigned char value);

    // One cycle over the bus policy Bus (static read, fetch3, wrt, push, pull); the
    // body is generated. process() is tick over the plain memory map.
    template <class Bus>
    void tick();
    // left cycles over Bus.
    template <class Bus>
    void run_cycles();
    // stopcycle() over Bus: the cycle runs only if the TED lets it through.
    template <class Bus>
    void held();
};

extern CPU *machine;

// What a bus policy gives the generated cycles besides its accesses: the
// object they are made on (ctx) and the interrupt line (irq, 0 or 1). The
// machine's buses take these: MEM, and bit 7 of the TED's $FF09.
// A bus's fast paths: page gives the bytes a read may take straight from
// (null: every read goes through read), wrt_plain makes a write that
// concerns nothing but memory and says so (false: wrt makes it), and
// kFetchCalls says that fetch3 may run the bus's own code. The defaults take
// no short cut.
struct MachineBusBase {
    static MEM *ctx(CPU *c) { return c->mem; }
    template <class M>
    static u8 irq(const M *m) {
        return u8(m->ram[0xFF09] >> 7);
    }
    template <class M>
    static const u8 *page(M *, u32) {
        return nullptr;
    }
    template <class M>
    static bool wrt_plain(M *, u32, u8) {
        return false;
    }
    static constexpr bool kFetchCalls = false;
    // kSeesRegs: the bus's own code reads or sets the registers mid-run
    // (its fetch3 only reads the index registers).
    static constexpr bool kSeesRegs = false;
    // kSpin: loops that repeat themselves exactly may be skipped (see
    // tools/gen_cpu_cycles.py), push_changes telling whether a push writes
    // a byte other than the one there. Off for buses whose accesses are
    // seen outside (a recording bus).
    static constexpr bool kSpin = false;
    template <class M>
    static u32 push_changes(M *, u32, u8) {
        return 1;
    }
    // stable: a read that leaves for the bus's code but gives the same byte
    // all through a run, so that a loop polling it may still be skipped.
    template <class M>
    static bool stable(M *, u32) {
        return false;
    }
};

#if defined(__GNUC__)
#define K4_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define K4_ALWAYS_INLINE inline
#endif

// S: the type the caller keeps st in (u8, or a wider register copy)
template <class S>
K4_ALWAYS_INLINE void k4_adc(u8 &ac, S &st, u8 value) {
    unsigned carry = st & 1;
    unsigned bin_ac = unsigned(ac) + value + carry;
    if (!(st & 0x08)) {
        unsigned v = (~(ac ^ value) & (ac ^ bin_ac) & 0x80) >> 1;
        ac = u8(bin_ac);
        st = u8((st & 0x3C) | (ac & 0x80) | v | (ac ? 0 : 2) | (bin_ac > 0xFF));
        return;
    }
    // Decimal: the digit sums as the chip forms them. Z comes from the binary
    // sum and N and V from the high digit before its decimal adjustment, which
    // is what programs testing those flags after a BCD add observe.
    int AL = (ac & 0x0F) + (value & 0x0F) + int(carry);
    int AH = (ac >> 4) + (value >> 4);
    if (AL > 9) {
        AL += 6;
        AH++;
    }
    u8 flags = u8(st & 0x3C);
    if ((bin_ac & 0xFF) == 0) flags |= 0x02;
    if (AH & 0x08) flags |= 0x80;
    if (((ac ^ (AH << 4)) & 0x80) && !((ac ^ value) & 0x80)) flags |= 0x40;
    if (AH > 9) AH += 6;
    if (AH > 15) flags |= 0x01;
    ac = u8((AL & 0x0F) | ((AH << 4) & 0xF0));
    st = flags;
}

template <class S>
K4_ALWAYS_INLINE void k4_sbc(u8 &ac, S &st, u8 value) {
    unsigned borrow = 1 - (st & 1);
    u32 bin_ac = u32(ac) - value - borrow;  // wraps above $FF on a borrow
    u8 flags = u8(st & 0x3C);
    if (bin_ac <= 0xFF) flags |= 0x01;
    if ((bin_ac & 0xFF) == 0) flags |= 0x02;
    flags |= u8(bin_ac & 0x80);
    if (((ac ^ bin_ac) & 0x80) && ((ac ^ value) & 0x80)) flags |= 0x40;
    if (st & 0x08) {
        // Decimal: the flags above stay those of the binary difference.
        int lo = (ac & 0x0F) - (value & 0x0F) - int(borrow);
        if (lo & 0x10)
            lo = ((lo - 6) & 0x0F) - 0x10;
        else
            lo &= 0x0F;
        int dec_ac = (ac & 0xF0) + lo - (value & 0xF0);
        if (dec_ac < 0) dec_ac -= 0x60;
        ac = u8(dec_ac & 0xFF);
    } else {
        ac = u8(bin_ac);
    }
    st = flags;
}

inline void CPU::ADC(unsigned char value) {
    k4_adc(ac, st, value);
}
inline void CPU::SBC(unsigned char value) {
    k4_sbc(ac, st, value);
}
