// The handheld's buttons, master volume and processor clock requests.
//
// The buttons arrive as SDL joystick button events (joystick 0, button
// numbers 0-18 of the GP2X's driver). Each poll consumes at most one event
// and reports a button mask with a time stamp; the four diagonals of the
// stick are buttons of their own, held in internal bits 16-19 and reported
// as the two directions they stand for. The master volume (0-100, start 50)
// is read by the audio thread without a lock: one aligned word.
//
// The algorithm (gp2x_ctrl_step) and everything else here is SDL-free core
// code; the SDL side (gp2x_psp_sdl.cpp) only fetches the next event and the
// tick count. Tests drive the poll through the script below, so that every
// menu loop can be run from a test under SDL's dummy video driver.
#pragma once

#include "machine/types.h"

struct gp2xCtrlData {
    u32 Buttons;    // GP2X_* bits
    u32 TimeStamp;  // SDL milliseconds x 1000, wrapping at 2^32
};

enum : u32 {
    GP2X_UP = 0x0001,
    GP2X_RIGHT = 0x0002,
    GP2X_DOWN = 0x0004,
    GP2X_LEFT = 0x0008,
    GP2X_Y = 0x0010,
    GP2X_B = 0x0020,
    GP2X_X = 0x0040,
    GP2X_A = 0x0080,
    GP2X_SELECT = 0x0100,
    GP2X_START = 0x0200,
    GP2X_LTRIGGER = 0x0400,
    GP2X_RTRIGGER = 0x0800,
    GP2X_JOY_FIRE = 0x1000,
    GP2X_VOL_UP = 0x2000,
    GP2X_VOL_DOWN = 0x4000,
    // Internal only: the stick's diagonals.
    GP2X_UP_RIGHT = 0x10000,
    GP2X_UP_LEFT = 0x20000,
    GP2X_DOWN_RIGHT = 0x40000,
    GP2X_DOWN_LEFT = 0x80000,
    // Internal only: the desktop's pause and fast-forward keys
    // (shell/speed.h), never reported in a poll's mask.
    GP2X_PAUSE_KEY = 0x100000,
    GP2X_FAST_KEY = 0x200000,
};

// Joystick button numbers of the GP2X's SDL driver.
enum {
    GP2X_BTN_UP = 0, GP2X_BTN_UPLEFT = 1, GP2X_BTN_LEFT = 2, GP2X_BTN_DOWNLEFT = 3,
    GP2X_BTN_DOWN = 4, GP2X_BTN_DOWNRIGHT = 5, GP2X_BTN_RIGHT = 6, GP2X_BTN_UPRIGHT = 7,
    GP2X_BTN_START = 8, GP2X_BTN_SELECT = 9, GP2X_BTN_L = 10, GP2X_BTN_R = 11,
    GP2X_BTN_A = 12, GP2X_BTN_B = 13, GP2X_BTN_X = 14, GP2X_BTN_Y = 15,
    GP2X_BTN_VOLUP = 16, GP2X_BTN_VOLDOWN = 17, GP2X_BTN_CLICK = 18,
    GP2X_BTN_COUNT = 19,
    // Numbers no joystick sends: the desktop's pause and fast-forward keys.
    GP2X_BTN_PAUSE = 1000,
    GP2X_BTN_FAST = 1001,
};

// 1 if the reported mask is not 0. Never blocks.
int gp2xCtrlPeekBufferPositive(gp2xCtrlData *pc);
// Polls until a button is down; returns 1. Sleeps between polls that
// find nothing (gp2x_ctrl_idle).
int gp2xCtrlReadBufferPositive(gp2xCtrlData *pc, int count);
// What a loop that waits for the player does between two polls: when the
// last poll found no event, sleep GP2X_IDLE_MS, so that a menu waiting for
// a button leaves the processor alone (a held button still repeats at the
// menus' 0.1-0.15 s). Never sleeps while a test script runs.
constexpr u32 GP2X_IDLE_MS = 10;
void gp2x_ctrl_idle();

int gp2xGetSoundVolume();
// The volume from a settings file, held to 0-100.
void gp2xSetSoundVolume(int volume);
int gp2xIncreaseVolume(int value);  // returns value
int gp2xDecreaseVolume(int value);  // returns value
void gp2xTreatVolume(u32 *buttons);
// 33-266 MHz go to set_speed_clock; anything else is ignored.
void gp2xPowerSetClockFrequency(unsigned int mhz);

// ---- the poll, without SDL -------------------------------------------------

enum { GP2X_EV_NONE = 0, GP2X_EV_DOWN, GP2X_EV_UP, GP2X_EV_OTHER, GP2X_EV_DIRECTIONS };
struct gp2x_event {
    int type;    // GP2X_EV_*
    int button;  // joystick button number (DOWN, UP); a direction mask of
                 // GP2X_UP..LEFT and diagonal bits (DIRECTIONS: a gamepad's hat)
};

// Every button held at the last poll, internal bits included (the
// diagonals, the desktop's pause and fast-forward keys).
u32 gp2x_held_buttons();

// The internal bit of a joystick button number, 0 for any other number.
u32 gp2x_button_bit(int button);
// The reported mask of an internal mask: bits 0-14 plus the diagonals'
// directions.
u32 gp2x_report_mask(u32 internal);
// One poll with the given event (type NONE: the queue was empty) at the
// given SDL tick count; fills pc and returns what the peek returns.
int gp2x_ctrl_step(const gp2x_event &ev, u32 ticks_ms, gp2xCtrlData *pc);
// Back to start-up: no button down, time stamps 0, volume 50.
void gp2x_ctrl_reset();
// Polls so far (every peek counts, with or without an event).
extern u32 gp2x_poll_count;

// ---- the test script --------------------------------------------------------
//
// While a script is active the peek takes its events from the script queue
// before SDL's, and its clock from the script: the first poll sees start_ms,
// every poll after it step_ms more. A poll that finds both queues empty
// counts as dry; after `dry_limit` dry polls in a row the script's fail hook
// runs (by default: a message on standard error and abort), so a test whose
// menu waits for a button that never comes fails instead of hanging.
void gp2x_script_begin(u32 start_ms, u32 step_ms);
void gp2x_script_end();
int gp2x_script_active();
// Queues the button events that take the scripted mask from what it was to
// `mask` (GP2X_* bits, diagonals included): releases first, then presses,
// each in the order of the button numbers.
void gp2x_script_mask(u32 mask);
void gp2x_script_button(int button, int down);
// A non-button event (a key or window event of no meaning here).
void gp2x_script_other();
// n polls that find no event (the held mask is reported, the clock runs).
void gp2x_script_idle(int n);
// Events still queued.
int gp2x_script_pending();
void gp2x_script_set_dry_limit(u32 polls, void (*fail)());
// Used by the SDL side: the next scripted event into *ev (returns 0 when the
// queue is empty or no script is active: ask SDL; 1 with type NONE for an
// idle poll), the tick count of this poll (returns 0 when no script is
// active: take SDL's), and the count of polls that found nothing at all.
int gp2x_script_next(gp2x_event *ev);
int gp2x_script_ticks(u32 *ticks_ms);
void gp2x_script_dry_poll();

// ---- the desktop (host builds) -------------------------------------------
//
// On the desktop the reserved keys of the stand-in table (gp2x_psp_sdl.cpp)
// are GP2X buttons. The frame loop's own poll of each frame (armed by
// gp2x_host_frame_poll just before it calls the dispatch) is a typing poll:
// every other key goes to the typing hook, if one is set, which is also
// called once per typing poll without a key so that it can count frames.
// Every other poll (a menu's, or the dispatch's second one on its way into
// a menu) is in menu mode: there the arrow keys, Return and Escape are UP,
// DOWN, LEFT, RIGHT, B and A, and only key releases reach the hook.
struct gp2x_key {
    int sym;      // SDL key symbol
    int unicode;  // SDL's translated character, 0 if none
    int down;
};
typedef void (*gp2x_key_hook)(const gp2x_key *key);  // key null: a typing poll without a key
void gp2x_set_key_hook(gp2x_key_hook hook);
// The emulated key a desktop key without a character types (the key
// table's identifier; with GP2X_HOST_WITH_SHIFT added: that key with the
// emulated SHIFT), with or without the desktop's Shift; -1 for any other.
constexpr int GP2X_HOST_WITH_SHIFT = 0x100;
int gp2x_host_key(int sym, int shift);
// Makes the next poll a typing poll (unless menu mode is forced).
void gp2x_host_frame_poll();
// Forces menu mode on every poll (1) or not (0); returns the previous value.
int gp2x_host_menu_keys(int on);
