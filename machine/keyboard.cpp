// KEYS: matrix and joystick state behind $FF08 (see keyboard.h).
//
// The joystick shares the matrix read-back: port setting 0 puts the stick
// on select line 2 (directions on data bits 0-3, fire on bit 6), setting 1
// on select line 1 (fire on bit 7). feedjoy decodes the joystick latch
// written to $FF08: line 2 answers to latch bit 0 and to bit 2, line 1 to
// bit 1 only.
#include "machine/keyboard.h"

#include <cstring>

#include "config/global.h"
#include "machine/state_io.h"

namespace {

// Joystick line code per port setting and input (up, down, left, right,
// fire): 8 x data bit + select line, like a key code.
const i32 joykeys[2][5] = {
    {2, 10, 18, 26, 50},
    {1, 9, 17, 25, 57},
};

// Bit b of the result is set when the entry for line + 8 x b is down. The
// shift keeps the literal rule (entry >> (7 - b)) so that an entry holding
// anything other than 0 or 0x80 behaves as the hardware-free model says.
u8 line_byte(const u8 *state, u8 line) {
    u8 v = 0;
    for (int b = 0; b < 8; b++) v |= u8(state[(line & 7) + 8 * b] >> (7 - b));
    return v;
}

// Anything but 1 is the first port: the field is only set by the menu, but
// it sits in a record that files and future code write, and an index
// outside the table must not be possible.
const i32 *port_row() { return joykeys[ZEFT.psp_active_joystick == 1 ? 1 : 0]; }

}  // namespace

KEYS::KEYS() { empty(); }

void KEYS::empty() {
    memset(keystate, 0, sizeof keystate);
    memset(joystate, 0, sizeof joystate);
}

void KEYS::pushjoy(u32 input) {
    if (input > 4) return;
    joystate[port_row()[input]] = 0x80;
}

void KEYS::releasejoy(u32 input) {
    if (input > 4) return;
    joystate[port_row()[input]] = 0;
}

u8 KEYS::key_trans(u8 line) { return u8(~line_byte(keystate, line)); }
u8 KEYS::joy_trans(u8 line) { return u8(~line_byte(joystate, line)); }

u8 KEYS::feedkey(u8 latch) {
    u8 v = 0xFF;
    for (int s = 0; s < 8; s++)
        if (!(latch & (1 << s))) v &= key_trans(u8(s));
    return v;
}

u8 KEYS::feedjoy(u8 latch) {
    u8 v = 0xFF;
    if (!(latch & 0x01)) v &= joy_trans(2);
    if (!(latch & 0x02)) v &= joy_trans(1);
    if (!(latch & 0x04)) v &= joy_trans(2);
    return v;
}

void KEYS::save_state(StateOut &out) const {
    out.bytes(keystate, sizeof keystate);
    out.bytes(joystate, sizeof joystate);
}

void KEYS::restore_state(StateIn &in) {
    in.bytes(keystate, sizeof keystate);
    in.bytes(joystate, sizeof joystate);
}
