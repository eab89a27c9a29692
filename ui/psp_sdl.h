// The screen: the one 320 x 240 x 16 double-buffered SDL 1.2 surface, the
// drawing operations of the menus (rectangles, the background picture,
// text in two bitmap fonts) and PNG screenshots.
//
// Everything draws into the back buffer, pixel (x, y) at element y x 320 + x
// of the pixel array, and becomes visible with psp_sdl_flip. The frame loop
// writes the emulated picture straight through psp_sdl_get_vram_addr.
// Drawing never writes outside the pixel array: a glyph or rectangle part
// that would lie outside the screen is left out.
#pragma once

#include <SDL.h>

#include "machine/types.h"
#include "shell/palette.h"

constexpr int PSP_SDL_SCREEN_WIDTH = 320;
constexpr int PSP_SDL_SCREEN_HEIGHT = 240;

// The colours of the menus (the screen's 5-6-5 format).
constexpr u16 PSP_SDL_BLACK = rgb565(0, 0, 0);
constexpr u16 PSP_SDL_WHITE = rgb565(255, 255, 255);
constexpr u16 PSP_SDL_GREY = rgb565(128, 128, 128);
constexpr u16 PSP_SDL_CYAN = rgb565(0, 255, 255);
constexpr u16 PSP_SDL_RED = rgb565(255, 0, 0);
constexpr u16 PSP_SDL_GREEN = rgb565(0, 255, 0);
constexpr u16 PSP_SDL_YELLOW = rgb565(255, 255, 0);
constexpr u16 PSP_SDL_BLUE = rgb565(0, 0, 255);
// What each is for.
constexpr u16 PSP_MENU_TEXT_COLOR = PSP_SDL_GREY;      // items
constexpr u16 PSP_MENU_SEL_COLOR = PSP_SDL_CYAN;       // the selected item, help text
constexpr u16 PSP_MENU_WARNING_COLOR = PSP_SDL_RED;    // warnings, failures, "Exit"
constexpr u16 PSP_MENU_HELP_COLOR = PSP_SDL_GREEN;     // the "Help" item
constexpr u16 PSP_MENU_NOTE_COLOR = PSP_SDL_YELLOW;    // "Mapping" row, success messages
constexpr u16 PSP_MENU_GAME_COLOR = PSP_SDL_WHITE;     // the game name
constexpr u16 PSP_MENU_LAYER_COLOR = PSP_SDL_BLUE;     // trigger-layer markers

// The screen and the background picture (null until loaded, or when
// ./background.jpg cannot be loaded).
extern SDL_Surface *back_surface;
extern SDL_Surface *back2_surface;

// 1 on success, 0 if SDL or the video mode cannot be set up.
// The desktop window's size in multiples of 320 x 240, set before
// psp_sdl_init (kesto4 --scale); the picture itself stays 320 x 240.
extern int psp_sdl_scale;
int psp_sdl_init();
// F11 on the desktop: full screen on and off, where the desktop allows it.
void psp_sdl_toggle_fullscreen();
u16 *psp_sdl_get_vram_addr(int x, int y);
u16 psp_sdl_rgb(int r, int g, int b);
void psp_sdl_flip();
void psp_sdl_clear_screen(u16 color);
// Columns x..x+w, rows y..y+h; mode 1 XORs (all but the four corners).
void psp_sdl_fill_rectangle(int x, int y, int w, int h, u16 color, int mode);
void psp_sdl_draw_rectangle(int x, int y, int w, int h, u16 color, int mode);
void psp_sdl_blit_background();
void psp_sdl_load_background();
// The background from another file (a PNG or JPEG): 1 when it replaced
// the one in use, 0 when it was refused (a word on standard error when the
// file is there) and the one in use stays.
int psp_sdl_load_background_from(const char *path);
void psp_sdl_back2_rectangle(int x, int y, int w, int h);
void psp_sdl_back2_put_char(int x, int y, u16 color, u8 c);
void psp_sdl_back2_print(int x, int y, const char *str, u16 color);
void psp_sdl_put_char(int x, int y, u16 color, u16 bgcolor, u8 c, int drawfg, int drawbg);
void psp_sdl_print(int x, int y, const char *str, u16 color);
void psp_sdl_fill_print(int x, int y, const char *str, u16 color, u16 bgcolor);
void psp_sdl_select_font_8x8();
void psp_sdl_select_font_6x10();
// Both drop the picture silently when the file cannot be written.
void psp_sdl_save_png(const char *path);
void psp_sdl_save_screenshot();
void psp_sdl_lock();
void psp_sdl_unlock();
void psp_sdl_wait_vn();
void psp_sdl_wait_vblank();
void psp_sdl_flush();
// SDL_Quit, then ends the process with the status (exit handlers run).
[[noreturn]] void psp_sdl_exit(int status);
void loc_psp_debug(const char *file, int line, const char *message);
#define psp_debug(m) loc_psp_debug(__FILE__, __LINE__, m)

// Pads text with spaces to n characters and ends it after n; the buffer
// must hold n + 1 bytes.
void string_fill_with_space(char *text, int n);
