// KEYS: the keyboard matrix and the joystick lines as the TED's $FF08 sees
// them. Stand-in until the keyboard work lands: no key is ever down.
#pragma once

#include "machine/types.h"

class KEYS {
public:
    u8 feedkey(u8 latch) { (void)latch; return 0xFF; }
    u8 feedjoy(u8 latch) { (void)latch; return 0xFF; }
};
