// Stand-ins for the front-end work still to come, so that kesto4 links and
// runs in the meantime. The button dispatch and on-screen keyboard work
// replaces the first half, the menus work the second; each deletes its
// half of this file.
#include "hw/gp2x_psp.h"
#include "ui/psp_kbd.h"
#include "ui/psp_menu.h"
#include "ui/psp_orbik.h"

// ---- button dispatch and on-screen keyboard ----------------------------
// One poll a frame, so that the desktop keyboard keeps typing through the
// polling layer's typing hook; no button does anything yet.
int psp_update_keys() {
    gp2xCtrlData c;
    gp2xCtrlPeekBufferPositive(&c);
    return 0;
}
int psp_kbd_is_orbik_mode() { return 0; }
void psp_kbd_display_active_mapping() {}
int orbik_load() { return 1; }
void orbik_set_screen(SDL_Surface *) {}
void orbik_moveTo(int, int) {}
void orbik_render() {}

// ---- menus ------------------------------------------------------------
int psp_main_menu() { return 1; }
