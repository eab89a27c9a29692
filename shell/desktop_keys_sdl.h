// The desktop keyboard typing on the emulated one, through the polling
// layer's typing hook: printable characters as the runner types them, the
// Plus/4's keys without a character from the desktop key table
// (gp2x_host_key: RETURN, INST/DEL, cursor keys, CLR/HOME, RUN/STOP, ESC,
// CTRL, C=, F1-F3 and HELP), and F12 to reset the machine. Keys the
// handheld's buttons stand on never get here.
#pragma once

#include "hw/gp2x_psp.h"

void desktop_keys_hook(const gp2x_key *key);
// Lets go of every key the desktop keyboard holds down.
void desktop_keys_release_all();
