// The settings menu (see psp_menu_set.h).
#include "ui/psp_menu_set.h"

#include <cstdio>

#include "config/global.h"
#include "hw/gp2x_clock.h"
#include "hw/gp2x_psp.h"
#include "peripherals/sound.h"
#include "peripherals/truedrive.h"
#include "ui/psp_fmgr.h"
#include "ui/psp_kbd.h"
#include "ui/psp_menu.h"
#include "ui/psp_menu_loop.h"
#include "ui/psp_sdl.h"

namespace {

// The working copies, named after the record fields they stand for.
i32 zeft_snd_enable;
i32 psp_active_joystick;
i32 zeft_speed_limiter;
// Stands for psp_skip_max_frame, the one copy whose name differs from its record field.
i32 zeft_skip_fps;
i32 zeft_render_mode;
i32 psp_joystick_cursor;
i32 psp_cpu_clock;
i32 zeft_true_drive;
i32 zeft_tape_fast;

// The order must match menu_list, because cur_menu_id indexes that table.
enum {
    SET_SOUND,
    SET_JOYSTICK,
    SET_SPEED,
    SET_SKIP,
    SET_RENDER,
    SET_CURSOR,
    SET_CLOCK,
    SET_TRUE_DRIVE,
    SET_TAPE_FAST,
    SET_LOAD,
    SET_SAVE,
    SET_RESET,
    SET_BACK,
    SET_ITEMS
};

// Survives closing the menu, so it reopens on the item last used; psp_settings_menu_restart puts
// it back.
int cur_menu_id = SET_LOAD;
int psp_menu_dirty = 1;

// Must run whenever the record changes behind the menu: on entry, after a load and after a reset.
// A new setting needs a line both here and in apply, or its edits would be lost or overwritten by
// a stale copy.
void load_copies() {
    zeft_snd_enable = ZEFT.zeft_snd_enable;
    psp_active_joystick = ZEFT.psp_active_joystick;
    zeft_speed_limiter = ZEFT.zeft_speed_limiter;
    zeft_skip_fps = ZEFT.psp_skip_max_frame;
    zeft_render_mode = ZEFT.zeft_render_mode;
    psp_joystick_cursor = ZEFT.psp_joystick_cursor;
    psp_cpu_clock = ZEFT.psp_cpu_clock;
    zeft_true_drive = ZEFT.zeft_true_drive;
    zeft_tape_fast = ZEFT.zeft_tape_fast;
}

// The steppers touch only the copies, so no change takes effect before this runs: on SELECT, "Back
// to Menu", a save or the right trigger.
void apply() {
    ZEFT.zeft_snd_enable = zeft_snd_enable;
    ZEFT.psp_active_joystick = psp_active_joystick;
    ZEFT.zeft_speed_limiter = zeft_speed_limiter;
    ZEFT.psp_skip_max_frame = zeft_skip_fps;
    ZEFT.zeft_render_mode = zeft_render_mode;
    ZEFT.psp_joystick_cursor = psp_joystick_cursor;
    ZEFT.psp_cpu_clock = psp_cpu_clock;
    ZEFT.zeft_true_drive = zeft_true_drive;
    ZEFT.zeft_tape_fast = zeft_tape_fast;
    // The running skip count may lie beyond a newly lowered limit, so it starts over.
    ZEFT.psp_skip_cur_frame = 0;
    // The clock needs this call to change; storing the number in the record alone does not set it.
    gp2xPowerSetClockFrequency(unsigned(psp_cpu_clock));
}

// fmt may hold at most one %d. Texts without a number pass 0 for v, which snprintf then ignores.
void padded(char *text, int width, const char *fmt, int v) {
    snprintf(text, MENU_VALUE_SIZE, fmt, v);
    string_fill_with_space(text, width);
}

// Without an audio device the switch changes nothing audible: say so.
void show_sound(char *t) {
    if (audio_device_missing && zeft_snd_enable == 1)
        padded(t, 20, "off: no audio device", 0);
    else
        padded(t, 4, zeft_snd_enable == 1 ? "yes" : "no ", 0);
}
void show_joystick(char *t) { padded(t, 10, psp_active_joystick == 1 ? "player 2" : "player 1 ", 0); }
// A limit of 0 means no limiter and shows "no" in place of "0 fps".
void show_speed(char *t) { padded(t, 7, zeft_speed_limiter ? "%d fps" : "no", zeft_speed_limiter); }
void show_skip(char *t) { padded(t, 4, "%d", zeft_skip_fps); }
// The text does not depend on the mode; step_render brings any stored value back to 0.
void show_render(char *t) { padded(t, 13, "normal", 0); }
void show_cursor(char *t) { padded(t, 4, psp_joystick_cursor == 1 ? "yes" : "no ", 0); }
void show_clock(char *t) { padded(t, 4, "%d", psp_cpu_clock); }
// Device 8 changes only at a reset, so a choice not yet in force says so;
// --true-drive keeps the true drive for the whole run.
void show_true_drive(char *t) {
    // What the next reset would bring, compared below with the drive in force now. Choosing yes
    // while the true drive is off shows "yes (at reset)" until they agree.
    const bool want = zeft_true_drive == 1 || zeft_true_drive_forced;
    if (zeft_true_drive_forced && zeft_true_drive != 1)
        padded(t, 18, "no (--true-drive)", 0);
    else if (want != k4_true_drive_is_on())
        padded(t, 18, want ? "yes (at reset)" : "no (at reset)", 0);
    else
        padded(t, 18, want ? "yes" : "no", 0);
}
void show_tape_fast(char *t) { padded(t, 4, zeft_tape_fast == 1 ? "yes" : "no ", 0); }

// Any value other than 0 goes to 0, so a stray 5 becomes 0 on the first press and 1 on the second.
void toggle(i32 &v) { v = v == 0 ? 1 : 0; }

// Each stepper brings its value into range before it steps, so that no
// value, however it got there, can overflow.
i32 within(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// The on/off items ignore the step, so X and B do the same.
psp_menu_result_t step_sound(int) {
    toggle(zeft_snd_enable);
    return MENU_STAY;
}
psp_menu_result_t step_joystick(int) {
    toggle(psp_active_joystick);
    return MENU_STAY;
}
psp_menu_result_t step_cursor(int) {
    toggle(psp_joystick_cursor);
    return MENU_STAY;
}
psp_menu_result_t step_true_drive(int) {
    toggle(zeft_true_drive);
    return MENU_STAY;
}
psp_menu_result_t step_tape_fast(int) {
    toggle(zeft_tape_fast);
    return MENU_STAY;
}
// 0 ("no"), 10, ... 60 fps and round again, either way.
psp_menu_result_t step_speed(int step) {
    zeft_speed_limiter = within(zeft_speed_limiter, 0, ZEFT_SPEED_MAX);
    if (step > 0)
        zeft_speed_limiter = zeft_speed_limiter >= 60 ? 0 : zeft_speed_limiter + 10;
    else
        zeft_speed_limiter = zeft_speed_limiter <= 0 ? 60 : zeft_speed_limiter - 10;
    return MENU_STAY;
}
psp_menu_result_t step_skip(int step) {
    // Clamped before the addition against overflow and after it against leaving the range. Unlike
    // the speed, it stops at both ends and does not go round.
    zeft_skip_fps = within(within(zeft_skip_fps, 0, ZEFT_SKIP_MAX) + step, 0, ZEFT_SKIP_MAX);
    return MENU_STAY;
}
psp_menu_result_t step_render(int step) {
    // The mode only ever moves towards 0 and rests there. From -2, B gives -1 and then 0, while X
    // gives 0 at once.
    if (step > 0)
        zeft_render_mode = zeft_render_mode < 0 ? zeft_render_mode + 1 : 0;
    else
        zeft_render_mode = zeft_render_mode > 0 ? zeft_render_mode - 1 : 0;
    return MENU_STAY;
}
psp_menu_result_t step_clock(int step) {
    // Moves by 10 and stops at the limits, so a value less than 10 below the maximum lands on the
    // maximum. The processor clock itself waits for apply.
    psp_cpu_clock = within(within(psp_cpu_clock, ZEFT_CLOCK_MIN, ZEFT_CLOCK_MAX) + 10 * step, ZEFT_CLOCK_MIN,
                           ZEFT_CLOCK_MAX);
    return MENU_STAY;
}

psp_menu_result_t do_load(int) {
    // 1 means loaded and a negative value failed; 0 shows no message.
    int rc = psp_fmgr_menu(FMGR_FORMAT_SET);
    if (rc == 1) {
        psp_menu_message(psp_display_screen_settings_menu, 170, 110, "File loaded !", MENU_YELLOW);
        // Only a successful load refills the copies, so edits in progress survive a cancelled or
        // failed one. Coming after the message, it leaves the old values on screen until the next
        // redraw.
        load_copies();
    } else if (rc < 0) {
        psp_menu_message(psp_display_screen_settings_menu, 170, 110, "Can't load file !", MENU_RED);
    }
    return MENU_STAY_AT_ONCE;
}

psp_menu_result_t do_save(int) {
    // The save takes no arguments and knows nothing of the copies, so they have to be in the
    // record first. The settings are then in force even if the file cannot be written or the menu
    // is left with A.
    apply();
    if (zeft_save_settings() == 0)
        psp_menu_message(psp_display_screen_settings_menu, 170, 110, "File saved !", MENU_YELLOW);
    else
        psp_menu_message(psp_display_screen_settings_menu, 170, 110, "Can't save file !", MENU_RED);
    return MENU_STAY;
}

psp_menu_result_t do_reset(int) {
    psp_settings_menu_reset();
    return MENU_STAY;
}

psp_menu_result_t do_back(int) {
    // The loop applies nothing on its own when an action returns MENU_LEAVE, so it has to happen
    // here.
    apply();
    return MENU_LEAVE;
}

// The loop also uses the value pointer to tell settings from commands: left and right act only on
// entries that have one.
const psp_menu_item_t menu_list[SET_ITEMS] = {
    {"Sound enable       :", 15, MENU_GREY, show_sound, step_sound},
    {"Active Joystick    :", 25, MENU_GREY, show_joystick, step_joystick},
    {"Speed limiter      :", 35, MENU_GREY, show_speed, step_speed},
    {"Skip frame         :", 45, MENU_GREY, show_skip, step_skip},
    {"Render mode        :", 55, MENU_GREY, show_render, step_render},
    {"Joystick as cursor :", 65, MENU_GREY, show_cursor, step_cursor},
    {"Clock frequency    :", 75, MENU_GREY, show_clock, step_clock},
    {"True drive 1541    :", 85, MENU_GREY, show_true_drive, step_true_drive},
    {"Tape fast-forward  :", 95, MENU_GREY, show_tape_fast, step_tape_fast},
    {"Load settings", 115, MENU_GREY, nullptr, do_load},
    {"Save settings", 125, MENU_GREY, nullptr, do_save},
    {"Reset settings", 135, MENU_GREY, nullptr, do_reset},
    {"Back to Menu", 155, MENU_GREY, nullptr, do_back},
};

}  // namespace

void psp_settings_menu_restart() { cur_menu_id = SET_LOAD; }

void psp_display_screen_settings_menu() {
    psp_sdl_blit_background();
    psp_menu_draw_items(menu_list, SET_ITEMS, cur_menu_id, 140);
    psp_menu_display_save_name();
}

void psp_settings_menu_reset() {
    psp_menu_show_message(psp_display_screen_settings_menu, 170, 110, "Reset Settings !", MENU_RED);
    // Goes straight into the record, so leaving with A afterwards does not bring the former
    // settings back. The copies must follow, or a later apply would overwrite the defaults with
    // the old values.
    zeft_default_settings();
    load_copies();
    psp_menu_pause(1000);
}

int psp_settings_menu_exit() {
    psp_display_screen_settings_menu();
    // The prompt is printed over the screen drawn just before. Any press without X in it declines.
    if (psp_menu_confirm(170, 110) & GP2X_X) psp_sdl_exit(0);
    psp_kbd_wait_no_button();
    return 0;
}

int psp_settings_menu() {
    psp_kbd_wait_no_button();
    // Also discards edits left in the copies by an earlier exit with A.
    load_copies();
    psp_menu_repeat_t rep = {0, 0};
    for (;;) {
        psp_display_screen_settings_menu();
        psp_sdl_flip();
        psp_menu_dirty = 0;
        gp2xCtrlData c;
        // Sleeps until a button is down; a held one acts again after more than 0.15 s.
        if (!psp_menu_read(&rep, 150000, 1, &c)) continue;
        u32 m = c.Buttons;
        psp_menu_dirty = 1;
        psp_menu_result_t r = MENU_STAY;
        if (m & GP2X_RTRIGGER) {
            psp_settings_menu_reset();
            // The record already holds the defaults here, but only apply sets the clock and
            // restarts the skip count.
            apply();
            r = MENU_LEAVE;
        } else if (m & (GP2X_B | GP2X_X)) {
            r = menu_list[cur_menu_id].action(psp_menu_step(m));
        } else if ((m & (GP2X_LEFT | GP2X_RIGHT)) && menu_list[cur_menu_id].value) {
            // Left and right step a value as X and B do (left wins, as X
            // does); they do not run the actions below the values.
            r = menu_list[cur_menu_id].action(m & GP2X_LEFT ? -1 : 1);
        } else if (m & GP2X_UP) {
            cur_menu_id = cur_menu_id > 0 ? cur_menu_id - 1 : SET_ITEMS - 1;
        } else if (m & GP2X_DOWN) {
            cur_menu_id = cur_menu_id < SET_ITEMS - 1 ? cur_menu_id + 1 : 0;
        } else if (m & GP2X_A) {
            // Leaves without apply, so pending edits are dropped; whatever a load, save or reset
            // has put into the record stays.
            r = MENU_LEAVE;
        } else if (m & GP2X_SELECT) {
            apply();
            r = MENU_LEAVE;
        }
        if (r == MENU_LEAVE) break;
        if (r == MENU_STAY_AT_ONCE) psp_menu_forget(&rep);
    }
    psp_menu_clear_and_leave();
    return 1;
}
