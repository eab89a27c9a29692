// The screen and its drawing operations (see psp_sdl.h).
//
// Every write goes through loc_put, which leaves out pixels outside the
// 320 x 240 array, so no caller's text or rectangle can write past it. The
// background picture is converted once, on load, to 24-bit R, G, B bytes,
// whatever format the file had, so reading three bytes of a pixel never
// runs past a row; a picture smaller than the screen gives black where it
// has no pixels.
#include "ui/psp_sdl.h"

#include <SDL_image.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "config/global.h"
#include "peripherals/truedrive.h"
#include "ui/psp_font.h"
#include "ui/psp_orbik.h"
#include "ui/psp_picture.h"

SDL_Surface *back_surface;
SDL_Surface *back2_surface;
int psp_sdl_scale = 1;

namespace {

constexpr int W = PSP_SDL_SCREEN_WIDTH;
constexpr int H = PSP_SDL_SCREEN_HEIGHT;

int loc_background_tried;

#if !K4_GP2X
// The window when it is larger than the picture (--scale), else null and
// the picture's surface is the window.
SDL_Surface *loc_window;
bool loc_window_dirty;
#endif

inline u16 *loc_pixels() { return static_cast<u16 *>(back_surface->pixels); }

inline void loc_put(int x, int y, u16 c) {
    if (unsigned(x) < unsigned(W) && unsigned(y) < unsigned(H)) loc_pixels()[y * W + x] = c;
}

inline void loc_xor(int x, int y, u16 c) {
    if (unsigned(x) < unsigned(W) && unsigned(y) < unsigned(H)) loc_pixels()[y * W + x] ^= c;
}

// The background picture's colour at a screen position, black outside it.
u16 loc_back2_pixel(int x, int y) {
    const SDL_Surface *s = back2_surface;
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    const u8 *p = static_cast<const u8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    return psp_sdl_rgb(p[0], p[1], p[2]);
}

// Glyph c of the current font at (x, y); fg/bg < 0 leave those pixels.
template <typename Bg>
void loc_glyph(int x, int y, u8 c, u16 fg, bool draw_fg, Bg bg) {
    const unsigned char *g = psp_font + c * psp_font_height;
    for (int row = 0; row < psp_font_height; row++) {
        unsigned bits = g[row];
        for (int col = 0; col < psp_font_width; col++) {
            if ((bits >> (psp_font_width - 1 - col)) & 1) {
                if (draw_fg) loc_put(x + col, y + row, fg);
            } else {
                bg(x + col, y + row);
            }
        }
    }
}

// The text rule of the three print operations: advance by the font width,
// wrap back to the starting x at 320 - w, stop once y reaches 240 - w.
template <typename Draw>
void loc_text(int x, int y, const char *str, Draw draw) {
    if (!str) return;
    int x0 = x;
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(str); *s; s++) {
        draw(x, y, *s);
        x += psp_font_width;
        if (x >= W - psp_font_width) {
            x = x0;
            y += psp_font_height;
        }
        if (y >= H - psp_font_width) break;
    }
}

}  // namespace

int psp_sdl_init() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) return 0;
    SDL_JoystickEventState(SDL_ENABLE);
    if (SDL_NumJoysticks() > 0) SDL_JoystickOpen(0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) return 0;
    psp_sdl_select_font_6x10();
#if !K4_GP2X
    SDL_WM_SetCaption("Kesto/4", "Kesto/4");
#endif
#if K4_GP2X
    back_surface = SDL_SetVideoMode(W, H, 16, SDL_DOUBLEBUF);
#else
    // Enlarged, the picture is still drawn on a 320 x 240 array of its own;
    // only the flip makes each pixel a block of the window.
    loc_window = nullptr;
    if (psp_sdl_scale > 1) {
        loc_window = SDL_SetVideoMode(W * psp_sdl_scale, H * psp_sdl_scale, 16, SDL_SWSURFACE);
        if (!loc_window) return 0;
        const SDL_PixelFormat *f = loc_window->format;
        back_surface = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 16, f->Rmask, f->Gmask, f->Bmask, 0);
    } else {
        back_surface = SDL_SetVideoMode(W, H, 16, SDL_DOUBLEBUF);
    }
#endif
    if (!back_surface) return 0;
    // The frame loop and every operation here take the pixels as one plain
    // array of 320 x 240 16-bit values.
    if (back_surface->format->BytesPerPixel != 2 || back_surface->pitch != W * 2) {
        SDL_SetError("the screen is not a plain 320 x 240 x 16 array (pitch %d)", back_surface->pitch);
        back_surface = nullptr;
        return 0;
    }
    for (int i = 0; i < 2; i++) {
        psp_sdl_clear_screen(PSP_SDL_BLACK);
        psp_sdl_flip();
    }
    SDL_ShowCursor(SDL_DISABLE);
#if !K4_GP2X
    // The poll takes one event a frame: the mouse and a gamepad's axes
    // would queue far more than that and delay every key behind them.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_EventState(SDL_MOUSEBUTTONDOWN, SDL_IGNORE);
    SDL_EventState(SDL_MOUSEBUTTONUP, SDL_IGNORE);
    SDL_EventState(SDL_JOYAXISMOTION, SDL_IGNORE);
    SDL_EventState(SDL_JOYBALLMOTION, SDL_IGNORE);
    SDL_EnableUNICODE(1);
#endif
    orbik_load();
    orbik_set_screen(back_surface);
    return 1;
}

u16 *psp_sdl_get_vram_addr(int x, int y) { return loc_pixels() + y * W + x; }

u16 psp_sdl_rgb(int r, int g, int b) {
    if (back_surface) return u16(SDL_MapRGB(back_surface->format, u8(r), u8(g), u8(b)));
    return rgb565(u8(r), u8(g), u8(b));
}

#if K4_GP2X
void psp_sdl_flip() { SDL_Flip(back_surface); }
void psp_sdl_toggle_fullscreen() {}
#else
namespace {

// Rows y0 to y1 of the picture into the window, each pixel a block of
// scale x scale: one pass over the pixels shown, only for the rows that
// changed.
void loc_scale_rows(int y0, int y1) {
    const int s = psp_sdl_scale;
    const u16 *src = loc_pixels() + y0 * W;
    u8 *dst = static_cast<u8 *>(loc_window->pixels) + y0 * s * loc_window->pitch;
    for (int y = y0; y < y1; y++, src += W) {
        u16 *row = reinterpret_cast<u16 *>(dst);
        for (int x = 0; x < W; x++)
            for (int k = 0; k < s; k++) row[x * s + k] = src[x];
        dst += loc_window->pitch;
        for (int k = 1; k < s; k++, dst += loc_window->pitch) memcpy(dst, row, size_t(W * s) * 2);
    }
}

}  // namespace

// A desktop's screen is rarely 16 bits deep: SDL then converts the whole
// surface on every flip, at about 5 M instructions a frame (callgrind, a
// 24-bit X server). Only the rows that changed since the last flip are
// handed over; finding them costs a comparison of the two copies, about
// 25 k instructions, and a prompt changes one row in a few frames.
void psp_sdl_flip() {
    static u16 shown[W * H];
    static SDL_Rect rects[H];
    static SDL_Surface *shown_for;
    bool all = shown_for != back_surface || loc_window_dirty;
    shown_for = back_surface;
    loc_window_dirty = false;
    const u16 *p = loc_pixels();
    int n = 0;
    for (int y = 0; y < H;) {
        auto changed = [&](int row) { return all || memcmp(p + row * W, shown + row * W, W * 2) != 0; };
        if (!changed(y)) {
            y++;
            continue;
        }
        int y0 = y;
        while (y < H && changed(y)) y++;
        memcpy(shown + y0 * W, p + y0 * W, size_t(y - y0) * W * 2);
        if (loc_window) {
            loc_scale_rows(y0, y);
            rects[n++] = {0, Sint16(y0 * psp_sdl_scale), Uint16(W * psp_sdl_scale), Uint16((y - y0) * psp_sdl_scale)};
        } else {
            rects[n++] = {0, Sint16(y0), Uint16(W), Uint16(y - y0)};
        }
    }
    if (n) SDL_UpdateRects(loc_window ? loc_window : back_surface, n, rects);
}

void psp_sdl_toggle_fullscreen() {
    SDL_Surface *screen = loc_window ? loc_window : back_surface;
    // Where the desktop cannot switch, the window simply stays as it was.
    if (screen && SDL_WM_ToggleFullScreen(screen)) loc_window_dirty = true;
}
#endif

void psp_sdl_clear_screen(u16 color) {
    u16 *p = loc_pixels();
    for (int i = 0; i < W * H; i++) p[i] = color;
}

void psp_sdl_fill_rectangle(int x, int y, int w, int h, u16 color, int mode) {
    for (int dy = 0; dy <= h; dy++) {
        for (int dx = 0; dx <= w; dx++) {
            if (mode == 1) {
                bool corner = (dx == 0 || dx == w) && (dy == 0 || dy == h);
                if (!corner) loc_xor(x + dx, y + dy, color);
            } else {
                loc_put(x + dx, y + dy, color);
            }
        }
    }
}

void psp_sdl_draw_rectangle(int x, int y, int w, int h, u16 color, int mode) {
    auto dot = [&](int px, int py) {
        if (mode == 1)
            loc_xor(px, py, color);
        else
            loc_put(px, py, color);
    };
    for (int i = 0; i < w; i++) {
        dot(x + i, y);
        dot(x + i, y + h);
    }
    for (int i = 0; i < h; i++) {
        dot(x, y + i);
        dot(x + w, y + i);
    }
}

int psp_sdl_load_background_from(const char *path) {
    const char *why = nullptr;
    SDL_Surface *pic = psp_picture_load(path, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE, &why);
    if (!pic) {
        if (access(path, F_OK) == 0) fprintf(stderr, "%s not used: %s\n", path, why);
        return 0;
    }
    // R, G, B bytes in that order in memory, whatever the file's format.
    SDL_PixelFormat rgb = {};
    rgb.BitsPerPixel = 24;
    rgb.BytesPerPixel = 3;
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
    rgb.Rmask = 0xFF0000, rgb.Gmask = 0x00FF00, rgb.Bmask = 0x0000FF;
    rgb.Rshift = 16, rgb.Gshift = 8, rgb.Bshift = 0;
#else
    rgb.Rmask = 0x0000FF, rgb.Gmask = 0x00FF00, rgb.Bmask = 0xFF0000;
    rgb.Rshift = 0, rgb.Gshift = 8, rgb.Bshift = 16;
#endif
    rgb.Aloss = 8;
    SDL_Surface *conv = SDL_ConvertSurface(pic, &rgb, SDL_SWSURFACE);
    SDL_FreeSurface(pic);
    if (!conv) return 0;
    if (back2_surface) SDL_FreeSurface(back2_surface);
    back2_surface = conv;
    return 1;
}

void psp_sdl_load_background() {
    loc_background_tried = 1;
    psp_sdl_load_background_from("./background.jpg");
}

void psp_sdl_blit_background() {
    if (!loc_background_tried) psp_sdl_load_background();
    if (!back2_surface) {
        psp_sdl_clear_screen(PSP_SDL_BLACK);
        return;
    }
    if (back2_surface->w < W || back2_surface->h < H) psp_sdl_clear_screen(PSP_SDL_BLACK);
    SDL_BlitSurface(back2_surface, nullptr, back_surface, nullptr);
}

void psp_sdl_back2_rectangle(int x, int y, int w, int h) {
    for (int py = y; py <= y + h; py++)
        for (int px = x; px <= x + w; px++) loc_put(px, py, loc_back2_pixel(px, py));
}

void psp_sdl_back2_put_char(int x, int y, u16 color, u8 c) {
    loc_glyph(x, y, c, color, true, [](int px, int py) { loc_put(px, py, loc_back2_pixel(px, py)); });
}

void psp_sdl_back2_print(int x, int y, const char *str, u16 color) {
    loc_text(x, y, str, [color](int px, int py, u8 c) { psp_sdl_back2_put_char(px, py, color, c); });
}

void psp_sdl_put_char(int x, int y, u16 color, u16 bgcolor, u8 c, int drawfg, int drawbg) {
    loc_glyph(x, y, c, color, drawfg != 0, [=](int px, int py) {
        if (drawbg) loc_put(px, py, bgcolor);
    });
}

void psp_sdl_print(int x, int y, const char *str, u16 color) {
    loc_text(x, y, str, [color](int px, int py, u8 c) { psp_sdl_put_char(px, py, color, 0, c, 1, 0); });
}

void psp_sdl_fill_print(int x, int y, const char *str, u16 color, u16 bgcolor) {
    loc_text(x, y, str, [=](int px, int py, u8 c) { psp_sdl_put_char(px, py, color, bgcolor, c, 1, 1); });
}

void psp_sdl_select_font_8x8() {
    psp_font = psp_font_8x8;
    psp_font_width = 8;
    psp_font_height = 8;
}

void psp_sdl_select_font_6x10() {
    psp_font = psp_font_6x10;
    psp_font_width = 6;
    psp_font_height = 10;
}

void psp_sdl_save_png(const char *path) {
    FILE *f = fopen(path, "wb");
    if (!f) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(png ? &png : nullptr, nullptr);
        fclose(f);
        return;
    }
    // libpng reports a write failure (a full disk) by longjmp; the file is
    // then simply incomplete, as a dropped screenshot may be.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, W, H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const SDL_PixelFormat *fmt = back_surface->format;
    static png_byte row[W * 3];
    for (int y = 0; y < H; y++) {
        const u16 *src = loc_pixels() + y * W;
        for (int x = 0; x < W; x++) {
            u32 p = src[x];
            row[x * 3 + 0] = png_byte(((p & fmt->Rmask) >> fmt->Rshift) << 3);
            row[x * 3 + 1] = png_byte(((p & fmt->Gmask) >> fmt->Gshift) << 2);
            row[x * 3 + 2] = png_byte(((p & fmt->Bmask) >> fmt->Bshift) << 3);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

void psp_sdl_save_screenshot() {
    char path[ZEFT_PATH_MAX + 32];
    int n = snprintf(path, sizeof path, "%s/scr/screenshot_%d.png", ZEFT.zeft_home_dir, ZEFT.psp_screenshot_id);
    ZEFT.psp_screenshot_id++;
    if (ZEFT.psp_screenshot_id > 9) ZEFT.psp_screenshot_id = 0;
    // A cut path would name some other file.
    if (n < 0 || size_t(n) >= sizeof path) return;
    psp_sdl_save_png(path);
}

void psp_sdl_lock() { SDL_LockSurface(back_surface); }
void psp_sdl_unlock() { SDL_UnlockSurface(back_surface); }
void psp_sdl_wait_vn() {}
void psp_sdl_wait_vblank() {}
void psp_sdl_flush() {}

void psp_sdl_exit(int status) {
    // what the true drive wrote goes to its image file before the end
    k4_true_drive_flush();
    SDL_Quit();
    exit(status);
}

void loc_psp_debug(const char *file, int line, const char *message) {
    static int y = 0, x = 10;
    char text[256];
    snprintf(text, sizeof text, "%s:%d %s", file, line, message);
    y += 10;
    if (y > 220) {
        y = 10;
        if (x == 200) {
            psp_sdl_clear_screen(PSP_SDL_BLUE);
            x = 10;
        } else {
            x = 200;
        }
    }
    psp_sdl_print(x, y, text, PSP_SDL_WHITE);
}

void string_fill_with_space(char *text, int n) {
    if (!text || n < 0) return;
    int len = int(strlen(text));
    for (int i = len; i < n; i++) text[i] = ' ';
    text[n] = 0;
}
