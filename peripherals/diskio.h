// The emulated parallel drive on $FE00-$FEFF.
#pragma once

#include "machine/types.h"

u8 ReadParallelIEC(u32 addr);
void WriteParallelIEC(u32 addr, u8 value);
