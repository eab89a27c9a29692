#include "machine/cpu.h"

#include "machine/tedmem.h"

CPU::CPU(MEM *m) : mem(m) { reset(); }

void CPU::reset() {
    mem->rammode = 1;
    for (int a = 0; a < 65536; a++) mem->ram[a] = (a & 1) ? 0xFF : 0x00;
    mem->rammode = 0;
    mem->loadroms();
    mem->wrt(0xFDD0, 0);
}

void CPU::process() {}
void CPU::stopcycle() {}
