// CPU: the 7501/8501 processor. Stand-in until the processor work lands:
// it resets the memory map the way the real reset does and then idles.
#pragma once

#include "machine/types.h"

class MEM;

class CPU {
public:
    MEM *mem;
    explicit CPU(MEM *m);
    void reset();
    void process();
    void stopcycle();
};

extern CPU *machine;
