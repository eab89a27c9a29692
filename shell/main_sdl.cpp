// kesto4: the process entry, the frame loop and the exit handler.
//
// main registers the exit handler and calls SDL_main, which opens the
// screen, builds the palette, opens the audio device, applies the settings
// and then runs the frame loop for ever: one TED frame, the input poll,
// skipped frames, the copy of the visible window through the palette, the
// speed limiter, the flip and the deferred program load.
//
// Known gap: the menus, the button mapping dispatch and the on-screen
// keyboard are not built yet. Until they are, the desktop keyboard types
// straight onto the emulated keyboard (printable characters, RETURN, the
// cursor keys, DEL and HOME); F12 resets the machine and Escape or closing
// the window ends the program.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "config/global.h"
#include "config/kbd_map.h"
#include "hw/gp2x_clock.h"
#include "machine/cpu.h"
#include "machine/tedmem.h"
#include "peripherals/sound.h"
#include "shell/loader.h"
#include "shell/palette.h"
#include "shell/typist.h"

namespace {

SDL_Surface *back_surface;
u32 nextclock = 1;

// Which emulated key each desktop key put down, so that its release lets
// go of the same key whatever the modifiers are by then.
int held_key[SDLK_LAST];

// The firmware scans the keyboard once a frame, so a key let go in the same
// frame it went down would never be seen: every key is held for at least
// this many polls, and an early release waits in a small queue.
constexpr u32 MIN_HOLD_POLLS = 3;
u32 poll_count;
u32 pressed_at[SDLK_LAST];
struct PendingRelease {
    int id;
    u32 due;
};
PendingRelease pending[32];
int pending_count;

void release_due_keys() {
    int kept = 0;
    for (int i = 0; i < pending_count; i++) {
        if (i32(poll_count - pending[i].due) >= 0)
            zeft_key_event(pending[i].id, 0);
        else
            pending[kept++] = pending[i];
    }
    pending_count = kept;
}

void release_key(SDLKey sym) {
    int id = held_key[sym] - 1;
    held_key[sym] = 0;
    u32 due = pressed_at[sym] + MIN_HOLD_POLLS;
    if (i32(poll_count - due) >= 0 || pending_count == int(sizeof pending / sizeof pending[0])) {
        zeft_key_event(id, 0);
        return;
    }
    pending[pending_count++] = {id, due};
}

// Key identifiers of the emulated keyboard (the key table's order).
constexpr int ID_DEL = 61, ID_LEFT = 65, ID_UP = 66, ID_RIGHT = 67, ID_DOWN = 68, ID_HOME = 70;

int desktop_key_id(const SDL_keysym &k) {
    switch (k.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return ZEFT_ID_RETURN;
    case SDLK_BACKSPACE: return ID_DEL;
    case SDLK_UP: return ID_UP;
    case SDLK_DOWN: return ID_DOWN;
    case SDLK_LEFT: return ID_LEFT;
    case SDLK_RIGHT: return ID_RIGHT;
    case SDLK_HOME: return ID_HOME;
    default: break;
    }
    // Letters of either case, digits, signs and space, as the runner types them.
    u16 ch = k.unicode;
    return ch >= ' ' && ch < 0x7F ? k4_key_for_char(char(ch)) : -1;
}

void poll_desktop_input() {
    poll_count++;
    release_due_keys();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) exit(0);
        if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) continue;
        SDLKey sym = e.key.keysym.sym;
        if (sym < 0 || sym >= SDLK_LAST) continue;
        if (e.type == SDL_KEYDOWN) {
            if (sym == SDLK_ESCAPE) exit(0);
            if (sym == SDLK_F12) {
                c_zeft_reset_keyboard();
                c_zeft_reset();
                continue;
            }
            int id = desktop_key_id(e.key.keysym);
            if (id < 0 || held_key[sym]) continue;
            held_key[sym] = id + 1;
            pressed_at[sym] = poll_count;
            zeft_key_event(id, 1);
        } else if (held_key[sym]) {
            release_key(sym);
        }
    }
}

void show_frame() {
    if (SDL_MUSTLOCK(back_surface)) SDL_LockSurface(back_surface);
    const u8 *src = ted8360->screen + WINDOW_ROW0 * SCREEN_W + WINDOW_COL0;
    u8 *dst_row = static_cast<u8 *>(back_surface->pixels);
    for (int row = 0; row < WINDOW_H; row++) {
        u16 *dst = reinterpret_cast<u16 *>(dst_row);
        for (int col = 0; col < WINDOW_W; col++) dst[col] = g_pal[src[col]];
        src += SCREEN_W;
        dst_row += back_surface->pitch;
    }
    if (SDL_MUSTLOCK(back_surface)) SDL_UnlockSurface(back_surface);
}

}  // namespace

// The speed limiter paces shown frames by processor time. The comparison is
// on the signed difference, so that a wrap of the 32-bit clock (after about
// 71 minutes) or of the deadline never makes it wait for a whole wrap.
void zeft_synchronize() {
    if (!ZEFT.zeft_speed_limiter || !nextclock) return;
    u32 now;
    do {
        now = u32(clock());
    } while (i32(now - nextclock) < 0);
    nextclock = now + 1000000u / u32(ZEFT.zeft_speed_limiter);
}

void cleanup_output() {
    fclose(stdout);
    fclose(stderr);
    gp2xPowerSetClockFrequency(200);
    sync();
#ifdef K4_GP2X
    if (chdir("/usr/gp2x") == 0) execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", (char *)nullptr);
#endif
    // On the desktop there is no system menu to hand back to: the process
    // simply ends with its status.
}

extern "C" int SDL_main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK) < 0) {
        fprintf(stderr, "kesto4: %s\n", SDL_GetError());
        exit(1);
    }
    SDL_WM_SetCaption("Kesto/4", "Kesto/4");
    back_surface = SDL_SetVideoMode(WINDOW_W, WINDOW_H, 16, SDL_SWSURFACE | SDL_DOUBLEBUF);
    if (!back_surface) {
        // Without a back surface the loop has nowhere to draw.
        fprintf(stderr, "kesto4: cannot open a 320 x 240 x 16 screen: %s\n", SDL_GetError());
        exit(1);
    }
    SDL_EnableUNICODE(1);
    init_palette();
    init_audio(ted8360);
    zeft_initialize();
    ted8360->cpu = machine;

    for (;;) {
        ted8360->ted_process();
        poll_desktop_input();
        while (ZEFT.psp_skip_cur_frame > 0) {
            if (ZEFT.psp_skip_max_frame) ZEFT.psp_skip_cur_frame--;
            ted8360->ted_process();
            poll_desktop_input();
        }
        ZEFT.psp_skip_cur_frame = ZEFT.psp_skip_max_frame;
        show_frame();
        zeft_synchronize();
        SDL_Flip(back_surface);
        zeft_deferred_load_tick();
    }
}

int main(int argc, char **argv) {
    atexit(cleanup_output);
    SDL_main(argc, argv);
    return 0;
}
