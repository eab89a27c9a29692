// The poll's SDL side: the next event (the test script's first, then SDL's)
// and the tick count, and on the desktop the keys that stand in for the
// handheld's buttons.
#include <SDL.h>

#include <cstdlib>

#include "hw/gp2x_psp.h"
#include "ui/psp_sdl.h"

namespace {

gp2x_key_hook loc_key_hook;
int loc_menu_keys;     // forced menu mode
int loc_frame_armed;   // the next poll is the frame loop's
int loc_typing;        // this poll is a typing one
int loc_had_event;     // the last poll took an event off the queue

#if !K4_GP2X
// The desktop's special keys, the one place they are set (README,
// help.txt and `kesto4 --help` list them). The GP2X buttons, as joystick
// button numbers of the GP2X's driver, sit on keys a typist does not need,
// so that the desktop keyboard keeps typing on the emulated one. A row
// without a button (-1) is a key of the emulated keyboard that has no
// character of its own: its key identifier, and the one typed with the
// desktop's Shift (HOSTKEY_SHIFT: the same key with the emulated SHIFT).
// Letters, digits and signs are typed by their character instead.
struct HostKey {
    SDLKey sym;
    int button;
    int menu_only;  // 1: a button only in menu mode; else the key types
    int key = -1;
    int key_shifted = -1;
};
constexpr int HOSTKEY_SHIFT = GP2X_HOST_WITH_SHIFT;
constexpr HostKey loc_host_keys[] = {
    // The Plus/4's keys without a character (key identifiers of the key
    // table): RETURN, INST/DEL (INSERT with Shift), the cursor keys,
    // CLR/HOME, RUN/STOP where desktop emulators of Commodore machines
    // have it (SHIFT + RUN/STOP loads from tape), ESC top left where the
    // Plus/4 has it, CTRL on Tab and C= on the left Ctrl as those
    // emulators place them, F1-F3 and HELP (F4-F7 with Shift).
    {SDLK_RETURN, -1, 0, 60, 60},
    {SDLK_BACKSPACE, -1, 0, 61, 63},
    {SDLK_UP, -1, 0, 66, 66},
    {SDLK_DOWN, -1, 0, 68, 68},
    {SDLK_LEFT, -1, 0, 65, 65},
    {SDLK_RIGHT, -1, 0, 67, 67},
    {SDLK_HOME, -1, 0, 70, 71},
    {SDLK_ESCAPE, -1, 0, 64, 64 | HOSTKEY_SHIFT},
    {SDLK_BACKQUOTE, -1, 0, 69, 69},
    {SDLK_TAB, -1, 0, 72, 72},
    {SDLK_LCTRL, -1, 0, 73, 73},
    {SDLK_F1, -1, 0, 74, 77},
    {SDLK_F2, -1, 0, 75, 78},
    {SDLK_F3, -1, 0, 76, 79},
    {SDLK_F4, -1, 0, 81, 80},
    // The GP2X buttons.
    {SDLK_KP8, GP2X_BTN_UP, 0},
    {SDLK_KP2, GP2X_BTN_DOWN, 0},
    {SDLK_KP4, GP2X_BTN_LEFT, 0},
    {SDLK_KP6, GP2X_BTN_RIGHT, 0},
    {SDLK_KP7, GP2X_BTN_UPLEFT, 0},
    {SDLK_KP9, GP2X_BTN_UPRIGHT, 0},
    {SDLK_KP1, GP2X_BTN_DOWNLEFT, 0},
    {SDLK_KP3, GP2X_BTN_DOWNRIGHT, 0},
    {SDLK_KP5, GP2X_BTN_CLICK, 0},
    {SDLK_KP0, GP2X_BTN_A, 0},
    {SDLK_KP_ENTER, GP2X_BTN_B, 0},
    {SDLK_KP_PERIOD, GP2X_BTN_X, 0},
    {SDLK_KP_PLUS, GP2X_BTN_Y, 0},
    {SDLK_PAGEUP, GP2X_BTN_L, 0},
    {SDLK_PAGEDOWN, GP2X_BTN_R, 0},
    {SDLK_F9, GP2X_BTN_SELECT, 0},
    {SDLK_F10, GP2X_BTN_START, 0},
    {SDLK_KP_MULTIPLY, GP2X_BTN_VOLUP, 0},
    {SDLK_KP_DIVIDE, GP2X_BTN_VOLDOWN, 0},
    // pause (a press toggles) and fast-forward (while held), shell/speed.h
    {SDLK_PAUSE, GP2X_BTN_PAUSE, 0},
    {SDLK_KP_MINUS, GP2X_BTN_FAST, 0},
    // In the menus, as a desktop user expects.
    {SDLK_UP, GP2X_BTN_UP, 1},
    {SDLK_DOWN, GP2X_BTN_DOWN, 1},
    {SDLK_LEFT, GP2X_BTN_LEFT, 1},
    {SDLK_RIGHT, GP2X_BTN_RIGHT, 1},
    {SDLK_RETURN, GP2X_BTN_B, 1},
    {SDLK_ESCAPE, GP2X_BTN_A, 1},
};

int loc_host_button(SDLKey sym) {
    for (const HostKey &k : loc_host_keys)
        if (k.sym == sym && k.button >= 0 && (!k.menu_only || !loc_typing)) return k.button;
    return -1;
}

// A gamepad's hat is its pad: the eight positions as direction bits.
u32 loc_hat_directions(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP: return GP2X_UP;
    case SDL_HAT_DOWN: return GP2X_DOWN;
    case SDL_HAT_LEFT: return GP2X_LEFT;
    case SDL_HAT_RIGHT: return GP2X_RIGHT;
    case SDL_HAT_LEFTUP: return GP2X_UP_LEFT;
    case SDL_HAT_RIGHTUP: return GP2X_UP_RIGHT;
    case SDL_HAT_LEFTDOWN: return GP2X_DOWN_LEFT;
    case SDL_HAT_RIGHTDOWN: return GP2X_DOWN_RIGHT;
    default: return 0;
    }
}
#endif

gp2x_event loc_translate(const SDL_Event &e) {
    switch (e.type) {
    case SDL_JOYBUTTONDOWN: return {GP2X_EV_DOWN, e.jbutton.button};
    case SDL_JOYBUTTONUP: return {GP2X_EV_UP, e.jbutton.button};
#if !K4_GP2X
    case SDL_JOYHATMOTION:
        if (e.jhat.which == 0 && e.jhat.hat == 0) return {GP2X_EV_DIRECTIONS, int(loc_hat_directions(e.jhat.value))};
        break;
    case SDL_QUIT:
        // Closing the desktop window ends the program, as the menu's exit does.
        SDL_Quit();
        exit(0);
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int down = e.type == SDL_KEYDOWN;
        if (e.key.keysym.sym == SDLK_F11) {
            if (down) psp_sdl_toggle_fullscreen();
            break;
        }
        int button = loc_host_button(e.key.keysym.sym);
        if (button >= 0) return {down ? GP2X_EV_DOWN : GP2X_EV_UP, button};
        // Key releases always reach the typing, so that nothing stays
        // held down across a menu.
        if (loc_key_hook && (loc_typing || !down)) {
            gp2x_key k = {int(e.key.keysym.sym), int(e.key.keysym.unicode), down};
            loc_key_hook(&k);
        }
        break;
    }
#endif
    default: break;
    }
    return {GP2X_EV_OTHER, -1};
}

}  // namespace

void gp2x_set_key_hook(gp2x_key_hook hook) { loc_key_hook = hook; }

int gp2x_host_key(int sym, int shift) {
#if !K4_GP2X
    for (const HostKey &k : loc_host_keys)
        if (k.sym == sym && k.key >= 0) return shift ? k.key_shifted : k.key;
#else
    (void)sym;
    (void)shift;
#endif
    return -1;
}

void gp2x_host_frame_poll() { loc_frame_armed = 1; }

int gp2x_host_menu_keys(int on) {
    int was = loc_menu_keys;
    loc_menu_keys = on;
    return was;
}

int gp2xCtrlPeekBufferPositive(gp2xCtrlData *pc) {
    u32 ticks;
    if (!gp2x_script_ticks(&ticks)) ticks = SDL_GetTicks();
    loc_typing = loc_frame_armed && !loc_menu_keys;
    loc_frame_armed = 0;
    if (loc_key_hook && loc_typing) loc_key_hook(nullptr);
    gp2x_event ev;
    if (!gp2x_script_next(&ev)) {
        SDL_Event e;
        loc_had_event = SDL_PollEvent(&e);
        if (loc_had_event)
            ev = loc_translate(e);
        else
            gp2x_script_dry_poll();
    } else {
        loc_had_event = 1;
    }
    return gp2x_ctrl_step(ev, ticks, pc);
}

int gp2xCtrlReadBufferPositive(gp2xCtrlData *pc, int count) {
    (void)count;
    while (!gp2xCtrlPeekBufferPositive(pc)) gp2x_ctrl_idle();
    return 1;
}

void gp2x_ctrl_idle() {
    // Events still queued are worked off at once; a script's clock is its
    // own and never waits.
    if (loc_had_event || gp2x_script_active()) return;
    SDL_Delay(GP2X_IDLE_MS);
}
