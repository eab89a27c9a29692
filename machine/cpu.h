// CPU: the 7501/8501 processor. Stand-in until the processor work lands:
// it resets the memory map the way the real reset does and then idles.
#pragma once

#include "machine/types.h"

class MEM;

class CPU {
public:
    u8 opcode = 0;
    u8 oplo = 0;
    u8 data = 0;
    u32 ea = 0;
    u32 pc = 0;
    u8 sp = 0;
    u8 st = 0;
    u8 ac = 0;
    u8 xr = 0;
    u8 yr = 0;
    u32 cycle = 1;
    u8 irqpending = 0;
    MEM *mem;

    explicit CPU(MEM *m);
    void reset();
    void process();
    void stopcycle();
};

extern CPU *machine;
