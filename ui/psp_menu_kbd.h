// The keyboard mapping menu: the three mapping tables (normal, L and R
// layer) on working copies that reach the tables only on apply (SELECT,
// "Back to Menu", save), assigning by stepping or by typing on the
// on-screen keyboard, the skin of that keyboard, and the load, save and
// reset of mapping files.
#pragma once

// Which working copy the rows show: -1 normal, -2 L layer, -3 R layer.
extern int menu_kbd_selected;

void psp_keyboard_menu();
void psp_display_screen_kbd_menu();
// "Load Keyboard" selected and the standard table shown, as at start.
void psp_keyboard_menu_restart();
