// KEYS: the keyboard matrix and the joystick lines as the TED's $FF08 sees
// them.
//
// The front end's glue (c_zeft_push_key & co., shell/loader.cpp) marks keys
// and joystick lines down or up between frames; MEM::ted_read answers a read
// of $FF08 with feedkey(latch written to $FD30) AND feedjoy(latch written to
// $FF08). A key code is 8 x data bit + select line; a 0 bit in a latch
// selects that line, and a pressed key on a selected line pulls its data
// bit to 0. Nothing here knows about buttons or timing.
#pragma once

#include "machine/types.h"

class StateOut;
class StateIn;

class KEYS {
public:
    // 0 = released, 0x80 = pressed. Only codes 0-63 are in the matrix; the
    // arrays are 256 long so that any 8-bit code (INSERT is 64) can be
    // pushed and released without effect; codes above 255 are ignored
    // rather than folded onto a real key.
    u8 keystate[256];
    u8 joystate[256];

    KEYS();
    ~KEYS() {}

    void pushkey(u32 code) {
        if (code < 256) keystate[code] = 0x80;
    }
    void releasekey(u32 code) {
        if (code < 256) keystate[code] = 0;
    }
    // Joystick inputs 0 up, 1 down, 2 left, 3 right, 4 fire; the port is the
    // setting ZEFT.psp_active_joystick at the moment of the call.
    void pushjoy(u32 input);
    void releasejoy(u32 input);
    void empty();

    u8 feedkey(u8 latch);
    u8 feedjoy(u8 latch);
    u8 key_trans(u8 line);
    u8 joy_trans(u8 line);
    void joyinit() {}

    // Both arrays, for a machine state (machine/state.h).
    void save_state(StateOut &out) const;
    void restore_state(StateIn &in);
};
