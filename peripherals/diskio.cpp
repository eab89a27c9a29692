// Stand-in for the drive until the drive work lands: no drive answers, so
// every read of the port gives 0 and writes go nowhere.
#include "peripherals/diskio.h"

u8 ReadParallelIEC(u32 addr) {
    (void)addr;
    return 0;
}

void WriteParallelIEC(u32 addr, u8 value) {
    (void)addr;
    (void)value;
}
