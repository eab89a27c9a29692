// What the menus share: the item table and its drawing, the repeat rule of
// held buttons, the one-second messages and the way out.
//
// Each menu is a static const table of psp_menu_item_t (label, position,
// colour, how its value is shown, what B and X do) and a loop that draws
// the table with psp_menu_draw_items and acts on psp_menu_read's masks.
#pragma once

#include "hw/gp2x_psp.h"
#include "machine/types.h"

enum psp_menu_colour_t : u8 {
    MENU_GREY,
    MENU_CYAN,
    MENU_RED,
    MENU_GREEN,
    MENU_YELLOW,
    MENU_WHITE,
    MENU_BLACK,
};

u16 psp_menu_colour(psp_menu_colour_t c);

// What an item's action asks of the loop.
enum psp_menu_result_t {
    MENU_STAY,         // keep the repeat rule: a held button repeats
    MENU_STAY_AT_ONCE, // the next press acts at once
    MENU_LEAVE,        // leave the menu
};

// step: +1 for B, -1 for X, 0 for Y.
using psp_menu_action_t = psp_menu_result_t (*)(int step);
// Writes the item's value, already padded, into a buffer of 64 bytes.
using psp_menu_value_t = void (*)(char *text);

struct psp_menu_item_t {
    const char *label;
    short y;
    psp_menu_colour_t colour;  // when not selected; the selected item is cyan
    psp_menu_value_t value;    // nullptr: no value shown
    psp_menu_action_t action;  // nullptr: B and X do nothing
};

constexpr int MENU_VALUE_SIZE = 64;

// Labels at x = 10, values at value_x; the selected row and its value cyan.
void psp_menu_draw_items(const psp_menu_item_t *items, int count, int selected, int value_x);
// "Game: NAME" in white at the top right.
void psp_menu_display_save_name();

struct psp_menu_repeat_t {
    u32 mask;  // of the previous action; 0 when forgotten
    u32 time;  // its time stamp in microseconds
};

// One sample of the buttons (waiting for one to be down when wait is set,
// else as it is now) with its mask cut to the low 16 bits, and the repeat
// rule: 1 when the mask differs from the previous action's or more than
// repeat_us passed since it, so the menu acts on it; else 0.
int psp_menu_read(psp_menu_repeat_t *r, u32 repeat_us, int wait, gp2xCtrlData *sample);
inline void psp_menu_forget(psp_menu_repeat_t *r) { r->mask = 0; }

// Draws the menu, the message over it and flips.
void psp_menu_show_message(void (*draw)(), int x, int y, const char *text, psp_menu_colour_t colour);
// The same, then waits a second.
void psp_menu_message(void (*draw)(), int x, int y, const char *text, psp_menu_colour_t colour);
// The second's wait of every message; tests replace it to look at the
// screen while the message stands and to go on without waiting.
extern void (*psp_menu_pause)(int ms);

// The confirmation prompt in red at (x, y) over what is drawn, then the
// next press once every button is up: its buttons (X confirms). On the
// desktop the prompt names the key that is X there.
#if K4_GP2X
#define PSP_MENU_CONFIRM_TEXT "press X to confirm !"
#else
#define PSP_MENU_CONFIRM_TEXT "keypad . to confirm !"
#endif
u32 psp_menu_confirm(int x, int y);

// Waits until no button is down and clears both buffers to black.
void psp_menu_clear_and_leave();

// X steps down (-1) and wins over B, B steps up (+1); 0 for neither.
int psp_menu_step(u32 mask);
