// The one machine of the process, created by static initialisation before
// the entry point: first the MEM, then the CPU for it (whose constructor
// resets it, loading the ROMs from the current directory).
#include "machine/cpu.h"
#include "machine/tedmem.h"

MEM *ted8360 = new MEM();
CPU *machine = new CPU(ted8360);
