// The on-screen keyboard: a 3 x 3 grid of cells with four characters each,
// drawn over the picture. The stick picks a cell, a face button one of its
// four characters (Y top, A left, X bottom, B right), the left shoulder
// switches between letters and digits-and-symbols, the right shoulder held
// gives the shifted variant of either.
//
// Driven by the input dispatch (orbik_readInput once per read, orbik_render
// every frame while the keyboard is up) and by the keyboard mapping menu
// (assigning a key by typing it, changing the skin). It hands back
// character codes; kbd_layout (config/kbd_map.h) turns them into keys.
//
// The pictures come from skins: every directory under ./graphics/ whose
// name does not start with "." holds the twelve PNG files of one skin.
#pragma once

#include <SDL.h>

#include "hw/gp2x_psp.h"
#include "ui/psp_orbik_chars.h"

// orbik_readInput results: above 2 a character code.
constexpr int ORBIK_NONE = 0;
constexpr int ORBIK_SELECT = 1;
constexpr int ORBIK_START = 2;

// The skin list ("name/" each), read once; the skin in use (-1 until the
// start-up choice); 1 until the start-up skin was chosen.
extern char *psp_kbd_skin_dir[ORBIK_MAX_SKINS];
extern int psp_kbd_last_skin;
extern int psp_kbd_skin;
extern int psp_kbd_skin_first;

// Loads the skin's pictures (and the first time the skin list); 1. A
// missing skin or picture prints why on standard output and ends the
// program with status 1.
int orbik_load();
// Loads the pictures of psp_kbd_skin in place of the running ones: 1, or 0
// when one of them cannot be loaded, the running pictures kept (a word on
// standard error says which and why).
int orbik_change_skin();
void orbik_free();
// Reads the skin list and picks the start-up skin ("default/" in any
// letter case, else the first).
void orbik_init_skin();
void orbik_set_screen(SDL_Surface *screen);
// Corner := (screen width - 150 + dx, screen height - 150 + dy).
void orbik_moveTo(int dx, int dy);
// 0 nothing, 1 SELECT, 2 START, above 2 a character code.
int orbik_readInput(const gp2xCtrlData *sample);
void orbik_render();
int orbik_isinitialized();
int orbik_dirty();
void surface_draw(SDL_Surface *picture);
void surface_draw_offset(SDL_Surface *picture, SDL_Rect *source);

// Layout (0 letters, 1 digits and symbols), shift and selected cell, for
// the tests and for whoever shows the keyboard's state.
int orbik_get_mode();
int orbik_get_shifted();
void orbik_get_selected(int *x, int *y);
// Back to the state of program start: letters, unshifted, centre cell,
// nothing held. The pictures and the skin list stay.
void orbik_reset_state();
