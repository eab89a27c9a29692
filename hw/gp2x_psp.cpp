// Button mask, volume and clock requests, and the test script of the poll
// (see gp2x_psp.h). No SDL here: gp2x_psp_sdl.cpp feeds the events in.
#include "hw/gp2x_psp.h"

#include <cstdio>
#include <cstdlib>

#include "hw/cpulcd.h"
#include "hw/gp2x_clock.h"

// Turns one button event per poll into a held-button mask, keeps the master volume and passes
// clock requests on to the register code. gp2x_ctrl_step updates the raw mask, derives the
// reported mask from it and may step the volume. The script half queues events which
// gp2x_script_next hands out one poll at a time, with gp2x_script_ticks supplying the matching
// clock. Both halves work on unlocked file-level state, and gp2x_script_begin does not clear the
// held mask; gp2x_ctrl_reset does.
unsigned int gp2x_clock_last_request = 0;
unsigned int gp2x_clock_request_count = 0;
u32 gp2x_poll_count = 0;

namespace {

// Raw internal mask with diagonals and desktop keys; loc_CurrEventButtons is the reported form
// derived from it, kept so that polls without an event can repeat it.
u32 loc_CurrEventMask;
u32 loc_CurrEventButtons;
u32 loc_CurrTimeStamp;
u32 loc_LastTimeStamp;
i32 loc_Volume = 50;

// Internal bit of each joystick button number of the GP2X's driver.
constexpr u32 loc_button_bits[GP2X_BTN_COUNT] = {
    GP2X_UP,      GP2X_UP_LEFT,  GP2X_LEFT,     GP2X_DOWN_LEFT, GP2X_DOWN,     GP2X_DOWN_RIGHT, GP2X_RIGHT,
    GP2X_UP_RIGHT, GP2X_START,   GP2X_SELECT,   GP2X_LTRIGGER,  GP2X_RTRIGGER, GP2X_A,          GP2X_B,
    GP2X_X,       GP2X_Y,        GP2X_VOL_UP,   GP2X_VOL_DOWN,  GP2X_JOY_FIRE,
};

}  // namespace

// An unknown number gives 0, so pressing or releasing it leaves the held mask unchanged.
u32 gp2x_button_bit(int button) {
    if (button == GP2X_BTN_PAUSE) return GP2X_PAUSE_KEY;
    if (button == GP2X_BTN_FAST) return GP2X_FAST_KEY;
    return button >= 0 && button < GP2X_BTN_COUNT ? loc_button_bits[button] : 0;
}

u32 gp2x_held_buttons() {
    return loc_CurrEventMask;
}

u32 gp2x_report_mask(u32 m) {
    // Drops bits 15 and up, then folds the diagonals back in: GP2X_UP_LEFT (0x20000) alone reports
    // 0x0009. A held pause key alone reports 0.
    u32 r = m & 0x7FFF;
    if (m & GP2X_UP_LEFT) r |= GP2X_UP | GP2X_LEFT;
    if (m & GP2X_UP_RIGHT) r |= GP2X_UP | GP2X_RIGHT;
    if (m & GP2X_DOWN_LEFT) r |= GP2X_DOWN | GP2X_LEFT;
    if (m & GP2X_DOWN_RIGHT) r |= GP2X_DOWN | GP2X_RIGHT;
    return r;
}

int gp2x_ctrl_step(const gp2x_event &ev, u32 ticks_ms, gp2xCtrlData *pc) {
    gp2x_poll_count++;
    pc->Buttons = 0;
    pc->TimeStamp = 0;
    loc_CurrTimeStamp = ticks_ms * 1000u;
    // Returns before loc_LastTimeStamp is touched, so the volume gap below is measured between
    // polls that carried an event.
    if (ev.type == GP2X_EV_NONE) {
        pc->Buttons = loc_CurrEventButtons;
        pc->TimeStamp = loc_CurrTimeStamp;
        return loc_CurrEventButtons != 0;
    }
    if (ev.type == GP2X_EV_DOWN) loc_CurrEventMask |= gp2x_button_bit(ev.button);
    if (ev.type == GP2X_EV_UP) loc_CurrEventMask &= ~gp2x_button_bit(ev.button);
    if (ev.type == GP2X_EV_DIRECTIONS) {
        constexpr u32 dirs = GP2X_UP | GP2X_RIGHT | GP2X_DOWN | GP2X_LEFT | GP2X_UP_LEFT | GP2X_UP_RIGHT |
                             GP2X_DOWN_LEFT | GP2X_DOWN_RIGHT;
        // Replaces all eight direction bits at once and keeps the other buttons; masking the
        // event's value stops it from pressing anything but directions.
        loc_CurrEventMask = (loc_CurrEventMask & ~dirs) | (u32(ev.button) & dirs);
    }
    loc_CurrEventButtons = gp2x_report_mask(loc_CurrEventMask);
    pc->Buttons = loc_CurrEventButtons;
    pc->TimeStamp = loc_CurrTimeStamp;
    // Time stamps are in microseconds, so the volume steps only when over 10 ms passed since the
    // previous event: 5 ms gives 5000 and no step. Unsigned subtraction keeps the gap right when
    // the stamp wraps.
    if (loc_CurrTimeStamp - loc_LastTimeStamp > 10000u) gp2xTreatVolume(&loc_CurrEventButtons);
    loc_LastTimeStamp = loc_CurrTimeStamp;
    return loc_CurrEventButtons != 0;
}

void gp2x_ctrl_reset() {
    loc_CurrEventMask = loc_CurrEventButtons = 0;
    loc_CurrTimeStamp = loc_LastTimeStamp = 0;
    loc_Volume = 50;
}

int gp2xGetSoundVolume() { return loc_Volume; }

void gp2xSetSoundVolume(int volume) { loc_Volume = volume < 0 ? 0 : volume > 100 ? 100 : volume; }

int gp2xIncreaseVolume(int value) {
    // Steps by 5 whatever value is, and clamps: 98 becomes 100.
    loc_Volume = loc_Volume + 5 > 100 ? 100 : loc_Volume + 5;
    return value;
}

int gp2xDecreaseVolume(int value) {
    loc_Volume = loc_Volume - 5 < 0 ? 0 : loc_Volume - 5;
    return value;
}

void gp2xTreatVolume(u32 *buttons) {
    // With both buttons held, down acts before up: 50 stays 50, but 0 ends at 5.
    if (*buttons & GP2X_VOL_DOWN) gp2xDecreaseVolume(0);
    if (*buttons & GP2X_VOL_UP) gp2xIncreaseVolume(0);
}

void gp2xPowerSetClockFrequency(unsigned int mhz) {
    // Below 33 MHz the handheld cannot run its own system code, above 266
    // its PLL is outside what the chip is known to survive.
    if (mhz < 33 || mhz > 266) return;
    // Recorded before the registers are tried, so a request counts even when set_speed_clock finds
    // no register window and returns.
    gp2x_clock_last_request = mhz;
    gp2x_clock_request_count++;
    set_speed_clock(int(mhz));
}

// ---- the test script ---------------------------------------------------------

namespace {

constexpr int SCRIPT_MAX = 4096;
struct ScriptEntry {
    gp2x_event ev;
    int idle;  // polls without an event before this one is taken
};
ScriptEntry loc_script[SCRIPT_MAX];
int loc_script_head, loc_script_tail;
int loc_script_on;
u32 loc_script_clock, loc_script_step, loc_script_polls;
u32 loc_script_mask;  // GP2X_* internal bits the script holds down
u32 loc_dry, loc_dry_limit = 1000000;
void (*loc_dry_fail)();

void loc_default_fail() {
    fputs("gp2x script: the program polled for buttons after the script ran out\n", stderr);
    abort();
}

void loc_push(int type, int button) {
    // The queue is linear, not a ring: slots are reused only once it has drained, so SCRIPT_MAX
    // limits what is pushed between two empty states.
    if (loc_script_head == loc_script_tail) loc_script_head = loc_script_tail = 0;
    if (loc_script_tail == SCRIPT_MAX) {
        fputs("gp2x script: too many events\n", stderr);
        abort();
    }
    loc_script[loc_script_tail++] = {{type, button}, 0};
}

}  // namespace

void gp2x_script_begin(u32 start_ms, u32 step_ms) {
    loc_script_on = 1;
    loc_script_head = loc_script_tail = 0;
    loc_script_clock = start_ms;
    loc_script_step = step_ms;
    loc_script_polls = 0;
    loc_script_mask = 0;
    loc_dry = 0;
}

void gp2x_script_end() {
    loc_script_on = 0;
    loc_script_head = loc_script_tail = 0;
}

int gp2x_script_active() { return loc_script_on; }

void gp2x_script_button(int button, int down) {
    u32 bit = gp2x_button_bit(button);
    if (down)
        loc_script_mask |= bit;
    else
        loc_script_mask &= ~bit;
    loc_push(down ? GP2X_EV_DOWN : GP2X_EV_UP, button);
}

void gp2x_script_mask(u32 mask) {
    // Going from LEFT to UP queues the release of button 2, then the press of button 0.
    // gp2x_script_button updates loc_script_mask, so repeating the same mask queues nothing.
    for (int pass = 0; pass < 2; pass++) {
        for (int b = 0; b < GP2X_BTN_COUNT; b++) {
            u32 bit = loc_button_bits[b];
            bool want = mask & bit, have = loc_script_mask & bit;
            if (pass == 0 && have && !want) gp2x_script_button(b, 0);
            if (pass == 1 && want && !have) gp2x_script_button(b, 1);
        }
    }
}

void gp2x_script_other() { loc_push(GP2X_EV_OTHER, -1); }

void gp2x_script_idle(int n) {
    if (n <= 0) return;
    loc_push(GP2X_EV_NONE, -1);
    // One queue entry stands for all n polls, and counts as one in gp2x_script_pending.
    loc_script[loc_script_tail - 1].idle = n;
}

int gp2x_script_pending() { return loc_script_tail - loc_script_head; }

void gp2x_script_set_dry_limit(u32 polls, void (*fail)()) {
    loc_dry_limit = polls;
    loc_dry_fail = fail;
}

int gp2x_script_next(gp2x_event *ev) {
    *ev = {GP2X_EV_NONE, -1};
    if (!loc_script_on || loc_script_head == loc_script_tail) return 0;
    loc_dry = 0;
    ScriptEntry &e = loc_script[loc_script_head];
    if (e.idle > 0) {
        // The entry stays at the head until its count runs out: idle 3 answers three polls, and
        // the third removes it.
        if (--e.idle == 0) loc_script_head++;
        return 1;
    }
    loc_script_head++;
    *ev = e.ev;
    return 1;
}

int gp2x_script_ticks(u32 *ticks_ms) {
    if (!loc_script_on) return 0;
    *ticks_ms = loc_script_clock + loc_script_polls * loc_script_step;
    // Advances per call, so it must be called once per poll: start 1000 and step 20 give 1000,
    // 1020, 1040.
    loc_script_polls++;
    return 1;
}

void gp2x_script_dry_poll() {
    if (!loc_script_on) return;
    if (++loc_dry >= loc_dry_limit) {
        // Cleared before the hook runs, so a hook that returns gets a full new run of dry polls
        // before the next call.
        loc_dry = 0;
        (loc_dry_fail ? loc_dry_fail : loc_default_fail)();
    }
}
