// What the menus share (see psp_menu_loop.h).
#include "ui/psp_menu_loop.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "config/global.h"
#include "hw/gp2x_psp.h"
#include "ui/psp_kbd.h"
#include "ui/psp_sdl.h"

namespace {

// Gives the menu loops their drawing, button sampling, messages and prompt, while each menu keeps
// its own selection and repeat state and passes them in. The message and confirmation helpers flip
// the screen themselves; the item table and the save name leave the flip to the caller. Message
// pauses go through a replaceable pointer that starts out as the SDL_Delay wrapper here.
void loc_pause(int ms) { SDL_Delay(u32(ms)); }

}  // namespace

void (*psp_menu_pause)(int ms) = loc_pause;

u16 psp_menu_colour(psp_menu_colour_t c) {
    // Indexed by the enum value, so the order must follow psp_menu_colour_t.
    static const u8 rgb[][3] = {
        {128, 128, 128}, {0, 255, 255}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {255, 255, 255}, {0, 0, 0},
    };
    return u16(psp_sdl_rgb(rgb[c][0], rgb[c][1], rgb[c][2]));
}

void psp_menu_draw_items(const psp_menu_item_t *items, int count, int selected, int value_x) {
    char value[MENU_VALUE_SIZE];
    for (int i = 0; i < count; i++) {
        const psp_menu_item_t &it = items[i];
        u16 colour = psp_menu_colour(i == selected ? MENU_CYAN : it.colour);
        psp_sdl_back2_print(10, it.y, it.label, colour);
        if (it.value) {
            value[0] = 0;
            it.value(value);
            value[MENU_VALUE_SIZE - 1] = 0;
            psp_sdl_back2_print(value_x, it.y, value, colour);
        }
    }
}

void psp_menu_display_save_name() {
    char text[20];  // a longer name is cut
    if (snprintf(text, sizeof text, "Game: %s", ZEFT.zeft_save_name) < 0) text[0] = 0;
    // Right-aligned to x = 300 at 8 pixels a character: "Game: default" has 13, so it starts at
    // 300 - 104 = 196.
    int x = 300 - 8 * int(strlen(text));
    psp_sdl_back2_print(x, 5, text, psp_menu_colour(MENU_WHITE));
}

int psp_menu_read(psp_menu_repeat_t *r, u32 repeat_us, int wait, gp2xCtrlData *c) {
    if (wait)
        gp2xCtrlReadBufferPositive(c, 1);
    else
        gp2xCtrlPeekBufferPositive(c);
    c->Buttons &= 0xFFFF;
    // The unsigned difference survives a wrap of the time stamp: from 0xFFFFFFF0 to 0x10 it gives
    // 32 microseconds.
    if (c->Buttons == r->mask && u32(c->TimeStamp - r->time) <= repeat_us) {
        // A held button before its repeat is due, or nothing (a menu that
        // does not wait): the menu only redraws, so it may as well rest.
        gp2x_ctrl_idle();
        return 0;
    }
    // Stored only when the menu is to act, so the repeat time runs from the last action and not
    // from the last sample.
    r->mask = c->Buttons;
    r->time = c->TimeStamp;
    return 1;
}

void psp_menu_show_message(void (*draw)(), int x, int y, const char *text, psp_menu_colour_t colour) {
    draw();
    psp_sdl_back2_print(x, y, text, psp_menu_colour(colour));
    psp_sdl_flip();
}

void psp_menu_message(void (*draw)(), int x, int y, const char *text, psp_menu_colour_t colour) {
    psp_menu_show_message(draw, x, y, text, colour);
    psp_menu_pause(1000);
}

u32 psp_menu_confirm(int x, int y) {
    psp_sdl_back2_print(x, y, PSP_MENU_CONFIRM_TEXT, psp_menu_colour(MENU_RED));
    psp_sdl_flip();
    // The button that opened the prompt may still be down and would otherwise answer it at once.
    psp_kbd_wait_no_button();
    gp2xCtrlData c;
    gp2xCtrlReadBufferPositive(&c, 1);
    return c.Buttons;
}

void psp_menu_clear_and_leave() {
    psp_kbd_wait_no_button();
    for (int i = 0; i < 2; i++) {
        psp_sdl_clear_screen(psp_menu_colour(MENU_BLACK));
        psp_sdl_flip();
    }
}

int psp_menu_step(u32 mask) {
    if (mask & GP2X_X) return -1;
    if (mask & GP2X_B) return 1;
    return 0;
}
