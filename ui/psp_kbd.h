// The button dispatch of the frame loop: buttons to emulated keys and
// joystick through the mappings, the trigger layers, the on-screen keyboard
// mode and the way into the main menu.
#pragma once

// Polls the buttons once, feeds the emulated keyboard and joystick, and
// runs any menu the user opens before returning.
int psp_update_keys();
// 1 while the on-screen keyboard is up.
int psp_kbd_is_orbik_mode();
// The markers of the active trigger layer, over the picture.
void psp_kbd_display_active_mapping();
