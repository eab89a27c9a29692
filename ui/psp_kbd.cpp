// Button dispatch and the on-screen keyboard mode (see psp_kbd.h).
//
// Every mapping value is looked at before it is used as an index: a
// mapping file may hold any number, and only 0-86 (keys and joystick) and
// -2/-3 (the layers) do something.
#include "ui/psp_kbd.h"

#include <cstring>

#include "config/global.h"
#include "hw/gp2x_psp.h"
#include "shell/loader.h"
#include "shell/speed.h"
#include "ui/psp_menu.h"
#include "ui/psp_orbik.h"
#include "ui/psp_sdl.h"

// Polls the pad once per call and turns differences between two samples into key events.
// kbd_scan_keyboard latches the edges, psp_update_keys sends them in order (old releases, new
// presses, then a note that releases wait) and zeft_decode_key picks the target through the
// mapping tables. Two states come before that path: start-up, handled by loc_startup_step, and
// on-screen typing, handled by psp_kbd_enter_orbik, and while either is on no button goes through
// the mapping. Times are unsigned microsecond stamps, compared by subtraction.
int psp_kbd_press[KBD_ALL_BUTTONS];

namespace {

constexpr int EDGE_BUTTONS = 13;  // indices 0-12 have a mask bit of their own
// The on-screen keyboard is read on every poll, so that no press is
// missed however short or quick after the last; what it types goes through
// a small queue. A typed character stays down ORBIK_HOLD_US, or less when
// the next one waits, but never less than ORBIK_MIN_DOWN_US, and a key is
// up ORBIK_MIN_UP_US before the next goes down: the firmware scans the
// keyboard once a frame and must see both edges.
constexpr unsigned ORBIK_HOLD_US = 300000;
constexpr unsigned ORBIK_MIN_DOWN_US = 60000;
constexpr unsigned ORBIK_MIN_UP_US = 40000;
constexpr int ORBIK_QUEUE = 32;
// SHIFT, CONTROL and COMMODORE latch: typed once they stay down until the
// next other key has been typed with them (CTRL then 1 is a colour, as on
// the real keyboard); typed again they are let go.
constexpr int ORBIK_MODIFIERS[] = {32, 72, 73};
constexpr unsigned STARTUP_QUIET_US = 799999;

gp2xCtrlData loc_button_data;
unsigned char loc_button_press[EDGE_BUTTONS];
unsigned char loc_button_release[EDGE_BUTTONS];
int release_pending;
int first_time = 1;
int loc_startup_menu = 1;  // the main menu opens by itself at the end of start-up
// -1 means no sample has been taken yet; the wider signed type keeps that apart from every 32-bit
// stamp.
long long first_time_stamp = -1;

int orbik_mode;
int orbik_zeft_pending;
int orbik_zeft_key;
unsigned loc_last_event_time;  // the pending key went down, or the last one up
int loc_queue[ORBIK_QUEUE];
int loc_queued;
unsigned loc_latched;  // bit i: ORBIK_MODIFIERS[i] is latched down

int loc_modifier(int id) {
    for (int i = 0; i < int(sizeof ORBIK_MODIFIERS / sizeof ORBIK_MODIFIERS[0]); i++)
        if (ORBIK_MODIFIERS[i] == id) return i;
    return -1;
}

void loc_release_latched() {
    for (int i = 0; loc_latched; i++)
        if (loc_latched & (1u << i)) {
            loc_latched &= ~(1u << i);
            zeft_key_event(ORBIK_MODIFIERS[i], 0);
        }
}

// One step of the typing queue at time t.
void loc_orbik_type(unsigned t) {
    unsigned since = t - loc_last_event_time;
    if (orbik_zeft_pending) {
        if (since <= ORBIK_HOLD_US && !(loc_queued && since >= ORBIK_MIN_DOWN_US)) return;
        orbik_zeft_pending = 0;
        loc_last_event_time = t;
        zeft_key_event(orbik_zeft_key, 0);
        loc_release_latched();
        return;
    }
    if (!loc_queued || since < ORBIK_MIN_UP_US) return;
    int id = loc_queue[0];
    for (int i = 1; i < loc_queued; i++) loc_queue[i - 1] = loc_queue[i];
    loc_queued--;
    loc_last_event_time = t;
    int m = loc_modifier(id);
    if (m >= 0) {
        loc_latched ^= 1u << m;
        zeft_key_event(id, (loc_latched >> m) & 1);
        return;
    }
    orbik_zeft_key = id;
    orbik_zeft_pending = 1;
    zeft_key_event(id, 1);
}

void loc_clear_layers() {
    kbd_ltrigger_mapping_active = 0;
    kbd_rtrigger_mapping_active = 0;
}

// The menu may have been entered with keys down; whatever the player does
// there, the machine gets them back released.
void loc_run_main_menu() {
    psp_main_menu();
    c_zeft_reset_keyboard();
    loc_clear_layers();
}

// Whatever was typed and not yet done is dropped, and every key let go.
void loc_leave_orbik() {
    if (orbik_zeft_pending || loc_latched) c_zeft_reset_keyboard();
    orbik_mode = 0;
    orbik_zeft_key = 0;
    orbik_zeft_pending = 0;
    loc_queued = 0;
    loc_latched = 0;
}

// Keys the buttons hold while the frames outrun real time are let go once
// they have been down as many frames as at normal speed (shell/speed.h):
// per button, the poll and the time of its press, and whether it is let go.
u32 loc_polls;
u32 loc_key_poll[KBD_ALL_BUTTONS];
u32 loc_key_ms[KBD_ALL_BUTTONS];
u8 loc_key_down[KBD_ALL_BUTTONS];

void loc_let_go_early() {
    loc_polls++;
    const u32 now = loc_button_data.TimeStamp / 1000;
    for (int i = 0; i < KBD_ALL_BUTTONS; i++) {
        if (!loc_key_down[i] || !zeft_key_hold_over(loc_polls - loc_key_poll[i], now - loc_key_ms[i], 3)) continue;
        loc_key_down[i] = 0;
        zeft_key_event(psp_kbd_press[i], 0);
    }
}

void loc_clear_edges() {
    release_pending = 0;
    for (int i = 0; i < EDGE_BUTTONS; i++) loc_button_press[i] = loc_button_release[i] = 0;
}

// Runs on each call until the pad has been quiet for STARTUP_QUIET_US or a button is seen down.
// The first stamp is the origin, so the first call waits 0.
int loc_startup_step() {
    psp_kbd_reset_mapping();
    zeft_kbd_load();
    gp2xCtrlData c;
    gp2xCtrlPeekBufferPositive(&c);
    if (first_time_stamp == -1) first_time_stamp = c.TimeStamp;
    // Unsigned subtraction survives a wrap of the counter: from 4294967000 to 704 gives 1000.
    unsigned waited = c.TimeStamp - unsigned(first_time_stamp);
    if (!c.Buttons && waited <= STARTUP_QUIET_US) return 0;
    loc_clear_edges();
    first_time = 0;
    // This sample becomes the base for the next scan, so a button already down then counts as held
    // and not as a new press.
    gp2xCtrlPeekBufferPositive(&loc_button_data);
    if (loc_startup_menu) loc_run_main_menu();
    return 0;
}

}  // namespace

int zeft_kbd_reset() {
    c_zeft_reset_keyboard();
    return 0;
}

void psp_init_keyboard() {
    c_zeft_reset_keyboard();
    loc_clear_layers();
}

// Only sets latches and never clears them; an edge stays until psp_update_keys has sent it. The
// new sample replaces the old one after the loop, since each bit is compared with the previous
// state.
int kbd_scan_keyboard() {
    gp2xCtrlData c;
    gp2xCtrlPeekBufferPositive(&c);
    int seen = 0;
    for (int i = 0; i < EDGE_BUTTONS; i++) {
        unsigned bit = 1u << i;
        bool now = c.Buttons & bit, before = loc_button_data.Buttons & bit;
        if (now && !before) loc_button_press[i] = 1, seen = 1;
        if (!now && before) loc_button_release[i] = 1, seen = 1;
    }
    loc_button_data = c;
    return seen;
}

int psp_update_keys() {
    if (first_time) return loc_startup_step();
    if (orbik_mode) {
        psp_kbd_enter_orbik();
        return 0;
    }
    if (release_pending) {
        release_pending = 0;
        for (int i = 0; i < EDGE_BUTTONS; i++) {
            if (!loc_button_release[i]) continue;
            loc_button_release[i] = loc_button_press[i] = 0;
            zeft_decode_key(i, 0);
        }
    }
    kbd_scan_keyboard();
    for (int i = 0; i < EDGE_BUTTONS; i++) {
        if (!loc_button_press[i]) continue;
        loc_button_press[i] = 0;
        release_pending = 0;
        zeft_decode_key(i, 1);
    }
    for (int i = 0; i < EDGE_BUTTONS; i++)
        if (loc_button_release[i]) release_pending = 1;
    loc_let_go_early();
    return 0;
}

int zeft_decode_key(int index, int pressed) {
    if (index < 0 || index >= KBD_ALL_BUTTONS) return 0;
    if (ZEFT.psp_joystick_cursor) {
        if (index >= KBD_UP && index <= KBD_LEFT) index += KBD_JOY_UP;
        else if (index >= KBD_JOY_UP && index <= KBD_JOY_LEFT) index -= KBD_JOY_UP;
    }
    if (index == KBD_START) {
        if (pressed) psp_kbd_enter_orbik();
        return 0;
    }
    if (index == KBD_SELECT) {
        if (pressed) loc_run_main_menu();
        return 0;
    }
    int v = psp_kbd_mapping[index];
    if (v == KBD_LTRIGGER_MAPPING) {
        kbd_ltrigger_mapping_active = pressed;
        kbd_rtrigger_mapping_active = 0;
    } else if (v == KBD_RTRIGGER_MAPPING) {
        kbd_rtrigger_mapping_active = pressed;
        kbd_ltrigger_mapping_active = 0;
    } else if (v >= 0) {
        if (pressed) {
            if (kbd_ltrigger_mapping_active) v = psp_kbd_mapping_L[index];
            else if (kbd_rtrigger_mapping_active) v = psp_kbd_mapping_R[index];
            psp_kbd_press[index] = v;
            // typing keys only: a joystick held is held at any speed
            loc_key_down[index] = v < ZEFT_LAYOUT_KEYS;
            loc_key_poll[index] = loc_polls;
            loc_key_ms[index] = loc_button_data.TimeStamp / 1000;
            zeft_key_event(v, 1);
        } else if (psp_kbd_press[index] < ZEFT_LAYOUT_KEYS && !loc_key_down[index]) {
            // let go early already
        } else {
            loc_key_down[index] = 0;
            zeft_key_event(psp_kbd_press[index], 0);
        }
    }
    return 0;
}

int psp_kbd_enter_orbik() {
    if (!orbik_mode) {
        c_zeft_reset_keyboard();
        loc_clear_layers();
        orbik_mode = 1;
    }
    gp2xCtrlData c;
    gp2xCtrlPeekBufferPositive(&c);
    int code = orbik_readInput(&c);
    int typed = 0;
    if (code > ORBIK_START) {
        typed = 1;
        int id = zeft_get_key_from_ascii(code);
        if (id >= 0 && loc_queued < ORBIK_QUEUE) loc_queue[loc_queued++] = id;
    } else if (code == ORBIK_START) {
        loc_leave_orbik();
        psp_kbd_wait_no_button();
        return 0;
    } else if (code == ORBIK_SELECT) {
        loc_leave_orbik();
        loc_run_main_menu();
        psp_kbd_wait_no_button();
        return 0;
    }
    loc_orbik_type(c.TimeStamp);
    return typed;
}

int psp_kbd_is_orbik_mode() { return orbik_mode; }

void psp_kbd_display_active_mapping() {
    u16 blue = psp_sdl_rgb(0, 0, 255), black = psp_sdl_rgb(0, 0, 0);
    psp_sdl_fill_rectangle(0, 0, 10, 3, kbd_ltrigger_mapping_active ? blue : black, 0);
    psp_sdl_fill_rectangle(309, 0, 10, 3, kbd_rtrigger_mapping_active ? blue : black, 0);
    // The on-screen keyboard's latched keys, in yellow just above it (the
    // frame loop draws it at (160, 25)), so the player sees what the next
    // key will be typed with.
    if (orbik_mode && loc_latched) {
        static const char *const names[] = {"SHF ", "CTL ", "C= "};
        char text[16] = "";
        for (int i = 0; i < 3; i++)
            if (loc_latched & (1u << i)) strcat(text, names[i]);
        psp_sdl_back2_print(160, 14, text, psp_sdl_rgb(255, 255, 0));
    }
}

void psp_kbd_wait_no_button() {
    gp2xCtrlData c;
    while (gp2xCtrlPeekBufferPositive(&c)) gp2x_ctrl_idle();
}

void psp_kbd_wait_button() {
    gp2xCtrlData c;
    while (!gp2xCtrlPeekBufferPositive(&c)) gp2x_ctrl_idle();
}

void psp_kbd_wait_start() {
    gp2xCtrlData c;
    while (!(gp2xCtrlPeekBufferPositive(&c), c.Buttons & GP2X_START)) gp2x_ctrl_idle();
    psp_kbd_wait_no_button();
}

// Has an effect only before start-up ends, and psp_kbd_restart turns the menu back on, so call
// this after a restart.
void psp_kbd_skip_startup_menu() { loc_startup_menu = 0; }

void psp_kbd_restart() {
    loc_button_data = gp2xCtrlData{};
    loc_clear_edges();
    first_time = 1;
    first_time_stamp = -1;
    loc_startup_menu = 1;
    loc_leave_orbik();
    loc_last_event_time = 0;
    loc_clear_layers();
    for (int &p : psp_kbd_press) p = 0;
    for (u8 &d : loc_key_down) d = 0;
}
