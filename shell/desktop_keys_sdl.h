// The desktop keyboard typing on the emulated one, through the polling
// layer's typing hook: printable characters as the runner types them,
// RETURN, Backspace as DEL, the cursor keys, Home (CLEAR with Shift),
// Escape as ESC, F1-F3 and HELP on F1-F4 (F4-F7 with Shift), and F12 to
// reset the machine. Keys the handheld's buttons stand on never get here.
#pragma once

#include "hw/gp2x_psp.h"

void desktop_keys_hook(const gp2x_key *key);
// Lets go of every key the desktop keyboard holds down.
void desktop_keys_release_all();
