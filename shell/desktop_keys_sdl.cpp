// Desktop typing (see desktop_keys_sdl.h).
#include "shell/desktop_keys_sdl.h"

#include <SDL.h>

#include "config/kbd_map.h"
#include "machine/tedmem.h"
#include "peripherals/tape.h"
#include "shell/loader.h"
#include "shell/speed.h"
#include "shell/typist.h"

namespace {

void desktop_key_event(int id, int pressed);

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
        desktop_key_event(held_key[s] - 1, 0);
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
            desktop_key_event(pending[i].id, 0);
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
        desktop_key_event(id, 0);
        return;
    }
    pending[pending_count++] = {id, due};
}

// The key identifier of a desktop key (GP2X_HOST_WITH_SHIFT added: with
// the emulated SHIFT), -1 for none.
int desktop_key_id(const gp2x_key &k) {
    int id = gp2x_host_key(k.sym, (SDL_GetModState() & KMOD_SHIFT) != 0);
    if (id >= 0) return id;
    // Letters of either case, digits, signs and space, as the runner types
    // them. With Ctrl (C=) held the desktop gives control codes for
    // letters: the key's own character is meant.
    int ch = k.unicode;
    if (ch < ' ' && k.sym >= ' ' && k.sym < 0x7F) ch = k.sym;
    return ch >= ' ' && ch < 0x7F ? k4_key_for_char(char(ch)) : -1;
}

// Presses (1) or releases (0) what desktop_key_id gave: SHIFT goes down
// first and up last.
void desktop_key_event(int id, int pressed) {
    constexpr int ID_SHIFT = 32;
    bool shift = id & GP2X_HOST_WITH_SHIFT;
    id &= ~GP2X_HOST_WITH_SHIFT;
    if (shift && pressed) zeft_key_event(ID_SHIFT, 1);
    zeft_key_event(id, pressed);
    if (shift && !pressed) zeft_key_event(ID_SHIFT, 0);
}

// The datasette's keys, which are the deck's and not the Plus/4's, on the
// desktop's F5-F8 (the main menu's Tape line does the same on the handheld).
bool tape_key(int sym) {
    TAP &t = ted8360->tap;
    switch (sym) {
    case SDLK_F5:
        if (t.tapimage) t.press_play();
        return true;
    case SDLK_F6: t.press_record(); return true;
    case SDLK_F7: t.press_stop(); return true;
    case SDLK_F8: t.rewind(); return true;
    default: return false;
    }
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
        if (tape_key(sym)) return;
        int id = desktop_key_id(*k);
        if (id < 0 || held_key[sym]) return;
        held_key[sym] = id + 1;
        pressed_at[sym] = poll_count;
        pressed_ms[sym] = loc_ticks();
        let_go[sym] = 0;
        desktop_key_event(id, 1);
    } else if (held_key[sym]) {
        release_key(sym);
    }
}

void desktop_keys_release_all() {
    for (int s = 0; s < SDLK_LAST; s++) {
        if (held_key[s] && !let_go[s]) desktop_key_event(held_key[s] - 1, 0);
        held_key[s] = 0;
        let_go[s] = 0;
    }
    for (int i = 0; i < pending_count; i++) desktop_key_event(pending[i].id, 0);
    pending_count = 0;
}
