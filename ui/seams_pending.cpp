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
// What the menus use of the dispatch and the on-screen keyboard.
void psp_kbd_wait_no_button() {
    gp2xCtrlData c;
    do gp2xCtrlPeekBufferPositive(&c);
    while (c.Buttons);
}
char *psp_kbd_skin_dir[ORBIK_MAX_SKINS];
int psp_kbd_last_skin = -1;
int psp_kbd_skin = -1;
int orbik_change_skin() { return 1; }
int orbik_readInput(const gp2xCtrlData *) { return 0; }
