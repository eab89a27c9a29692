// Desktop typing (see desktop_keys_sdl.h).
#include "shell/desktop_keys_sdl.h"

#include <SDL.h>

#include "config/kbd_map.h"
#include "shell/loader.h"
#include "shell/speed.h"
#include "shell/typist.h"

namespace {

// Which emulated key each desktop key put down, so that its release lets
// go of the same key whatever the modifiers are by then.
int held_key[SDLK_LAST];

// The firmware scans the keyboard once a frame, so a key let go in the same
// frame it went down would never be seen: every key is held for at least
// this many polls, and an early release waits in a small queue.
constexpr u32 MIN_HOLD_POLLS = 3;
u32 poll_count;
u32 pressed_at[SDLK_LAST];
// When the frames outrun real time (fast-forward, no limiter) a key is let
// go once it has been down as many frames as its press would last at
// normal speed (shell/speed.h); the desktop key is then still down.
u32 pressed_ms[SDLK_LAST];
u8 let_go[SDLK_LAST];

u32 loc_ticks() {
    u32 t;
    return gp2x_script_ticks(&t) ? t : SDL_GetTicks();
}

void let_go_early() {
    const u32 now = loc_ticks();
    for (int s = 0; s < SDLK_LAST; s++) {
        if (!held_key[s] || let_go[s]) continue;
        if (!zeft_key_hold_over(poll_count - pressed_at[s], now - pressed_ms[s], MIN_HOLD_POLLS)) continue;
        zeft_key_event(held_key[s] - 1, 0);
        let_go[s] = 1;
    }
}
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

void release_key(int sym) {
    int id = held_key[sym] - 1;
    held_key[sym] = 0;
    if (let_go[sym]) {
        let_go[sym] = 0;
        return;
    }
    u32 due = pressed_at[sym] + MIN_HOLD_POLLS;
    if (i32(poll_count - due) >= 0 || pending_count == int(sizeof pending / sizeof pending[0])) {
        zeft_key_event(id, 0);
        return;
    }
    pending[pending_count++] = {id, due};
}

// Key identifiers of the emulated keyboard (the key table's order).
constexpr int ID_DEL = 61, ID_LEFT = 65, ID_UP = 66, ID_RIGHT = 67, ID_DOWN = 68, ID_ESC = 69, ID_HOME = 70,
              ID_CLEAR = 71, ID_F1 = 74, ID_F4 = 77, ID_HELP = 81, ID_F7 = 80;

int desktop_key_id(const gp2x_key &k) {
    bool shift = SDL_GetModState() & KMOD_SHIFT;
    switch (k.sym) {
    case SDLK_RETURN: return ZEFT_ID_RETURN;
    case SDLK_BACKSPACE: return ID_DEL;
    case SDLK_UP: return ID_UP;
    case SDLK_DOWN: return ID_DOWN;
    case SDLK_LEFT: return ID_LEFT;
    case SDLK_RIGHT: return ID_RIGHT;
    case SDLK_HOME: return shift ? ID_CLEAR : ID_HOME;
    case SDLK_ESCAPE: return ID_ESC;
    case SDLK_F1:
    case SDLK_F2:
    case SDLK_F3: return (shift ? ID_F4 : ID_F1) + (k.sym - SDLK_F1);
    case SDLK_F4: return shift ? ID_F7 : ID_HELP;
    default: break;
    }
    // Letters of either case, digits, signs and space, as the runner types them.
    int ch = k.unicode;
    return ch >= ' ' && ch < 0x7F ? k4_key_for_char(char(ch)) : -1;
}

}  // namespace

void desktop_keys_hook(const gp2x_key *k) {
    if (!k) {
        poll_count++;
        release_due_keys();
        let_go_early();
        return;
    }
    int sym = k->sym;
    if (sym < 0 || sym >= SDLK_LAST) return;
    if (k->down) {
        if (sym == SDLK_F12) {
            desktop_keys_release_all();
            c_zeft_reset_keyboard();
            c_zeft_reset();
            return;
        }
        int id = desktop_key_id(*k);
        if (id < 0 || held_key[sym]) return;
        held_key[sym] = id + 1;
        pressed_at[sym] = poll_count;
        pressed_ms[sym] = loc_ticks();
        let_go[sym] = 0;
        zeft_key_event(id, 1);
    } else if (held_key[sym]) {
        release_key(sym);
    }
}

void desktop_keys_release_all() {
    for (int s = 0; s < SDLK_LAST; s++) {
        if (held_key[s] && !let_go[s]) zeft_key_event(held_key[s] - 1, 0);
        held_key[s] = 0;
        let_go[s] = 0;
    }
    for (int i = 0; i < pending_count; i++) zeft_key_event(pending[i].id, 0);
    pending_count = 0;
}
