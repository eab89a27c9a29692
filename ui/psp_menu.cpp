// The main menu (see psp_menu.h).
#include "ui/psp_menu.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "config/global.h"
#include "hw/gp2x_psp.h"
#include "machine/tedmem.h"
#include "peripherals/d64.h"
#include "peripherals/drive1541.h"
#include "peripherals/truedrive.h"
#include "ui/psp_fmgr.h"
#include "ui/psp_kbd.h"
#include "ui/psp_menu_help.h"
#include "ui/psp_menu_kbd.h"
#include "ui/psp_menu_loop.h"
#include "ui/psp_menu_set.h"
#include "ui/psp_sdl.h"

namespace {

enum {
    MENU_SCREENSHOT,
    MENU_VOLUME,
    MENU_HELP,
    MENU_LOAD_PRG,
    MENU_KEYBOARD,
    MENU_SETTINGS,
    MENU_DISK,
    MENU_RESET,
    MENU_BACK,
    MENU_TAPE,
    MENU_EXIT,
    MENU_SAVE_STATE,
    MENU_LOAD_STATE,
    MENU_DELETE_STATE,
    MENU_ITEMS
};

int cur_menu_id = MENU_LOAD_PRG;
int psp_menu_dirty = 1;

void show_number(char *text, int n) {
    snprintf(text, MENU_VALUE_SIZE, "%d", n);
    string_fill_with_space(text, 4);
}
void show_screenshot(char *text) {
    show_number(text, ZEFT.psp_screenshot_id);
}
void show_volume(char *text) {
    show_number(text, gp2xGetSoundVolume());
}

// Only sets the countdown and leaves, because the frame loop that counts it down does not run
// while the menu does.
psp_menu_result_t do_screenshot(int) {
    psp_screenshot_mode = 10;
    return MENU_LEAVE;
}

psp_menu_result_t do_volume(int step) {
    if (step > 0) gp2xIncreaseVolume(0);
    if (step < 0) gp2xDecreaseVolume(0);
    // One step a press; a held button repeats at the menu's rate.
    return MENU_STAY;
}

psp_menu_result_t do_help(int) {
    psp_help_menu();
    return MENU_STAY_AT_ONCE;
}

// 1 means the file's operation succeeded, so the menu closes onto the emulation; 0 is a cancel and
// comes back without a message; a negative result is reported.
psp_menu_result_t do_load_prg(int) {
    int rc = psp_fmgr_menu(FMGR_FORMAT_PRG);
    if (rc == 1) return MENU_LEAVE;
    if (rc < 0) psp_menu_message(psp_display_screen_menu, 180, 70, "Can't load file !", MENU_RED);
    return MENU_STAY_AT_ONCE;
}

// The image in drive 8, by its file name; "none" when the drive's disk is
// the host directory (or the true drive is empty). "(1541)" says device 8
// is the true drive, which then holds the image alone.
void show_disk(char *text) {
    const char *name = "none";
    if (const char *path = k4_disk_path()) {
        const char *slash = strrchr(path, '/');
        name = slash ? slash + 1 : path;
    }
    // Cut to what the row has room for.
    if (k4_true_drive_is_on())
        snprintf(text, MENU_VALUE_SIZE, "%.17s (1541)", name);
    else
        snprintf(text, MENU_VALUE_SIZE, "%.24s", name);
    string_fill_with_space(text, 24);
}

// B puts an image in (without loading anything) or takes it out; X takes
// it out.
psp_menu_result_t do_disk(int step) {
    if (k4_disk_path()) {
        // the true drive's disk goes back to its file first; when it
        // cannot, it stays in
        const bool written = k4_disk_eject() == 0;
        if (!written) {
            psp_menu_message(psp_display_screen_menu, 180, 70, "Can't write disk !", MENU_RED);
            return MENU_STAY_AT_ONCE;
        }
        psp_menu_message(psp_display_screen_menu, 180, 70, "Disk ejected", MENU_YELLOW);
        return MENU_STAY_AT_ONCE;
    }
    if (step < 0) return MENU_STAY_AT_ONCE;
    int rc = psp_fmgr_menu(FMGR_FORMAT_D64);
    if (rc == 1) return MENU_LEAVE;
    if (rc < 0) psp_menu_message(psp_display_screen_menu, 180, 70, "Can't load file !", MENU_RED);
    return MENU_STAY_AT_ONCE;
}

psp_menu_result_t do_keyboard(int) {
    psp_keyboard_menu();
    return MENU_STAY;
}

psp_menu_result_t do_settings(int) {
    psp_settings_menu();
    return MENU_STAY_AT_ONCE;
}

psp_menu_result_t do_reset(int) {
    psp_main_menu_reset();
    return MENU_LEAVE;
}

psp_menu_result_t do_back(int) {
    return MENU_LEAVE;
}

// The datasette: its keys and counter (minutes:seconds of tape played),
// "none" with no tape in it.
void show_tape(char *text) {
    const TAP &t = ted8360->tap;
    const char *keys = ted8360->taperec ? "REC " : ted8360->tapeplay ? "PLAY" : "STOP";
    if (!t.tapimage && !t.recording)
        snprintf(text, MENU_VALUE_SIZE, "none");
    else
        snprintf(text, MENU_VALUE_SIZE, "%s %u:%02u", keys, t.elapsed / 60, t.elapsed % 60);
    string_fill_with_space(text, 12);
}

// B: PLAY, or STOP when a key is down; Y: RECORD; X: REWIND (stopping).
psp_menu_result_t do_tape(int step) {
    TAP &t = ted8360->tap;
    if (step < 0) {
        t.rewind();
    } else if (step == 0) {
        t.press_record();
    } else if (ted8360->tapeplay) {
        const bool recorded = t.recording;
        t.press_stop();
        if (recorded && t.lastwrite < 0)
            psp_menu_message(psp_display_screen_menu, 180, 70, "Can't write tape !", MENU_RED);
    } else if (t.tapimage) {
        t.press_play();
    }
    // B toggles, so it acts once a press: a held button would otherwise
    // stop and start the tape on every poll. The line shows the new state
    // while the button is still down.
    psp_display_screen_menu();
    psp_sdl_flip();
    psp_kbd_wait_no_button();
    return MENU_STAY_AT_ONCE;
}

// Returns to the menu only when the player declined, since a confirmed exit ends the program.
psp_menu_result_t do_exit(int) {
    psp_main_menu_exit();
    return MENU_STAY_AT_ONCE;
}

// The state slot the three state items work on, chosen with LEFT and
// RIGHT; kept between openings like the selected item.
int loc_slot = 0;
// Why the last state operation failed, shown under the items.
char loc_reason[160];

void show_slot(char *text) {
    snprintf(text, MENU_VALUE_SIZE, "%d %s", loc_slot, ZEFT.zeft_save_used[loc_slot] ? "used" : "free");
    string_fill_with_space(text, 8);
}

void draw_with_reason() {
    psp_display_screen_menu();
    // two lines of the menu font's 53 characters at the most
    char line[54];
    for (int i = 0; i < 2; i++) {
        const size_t at = 53 * size_t(i), len = strlen(loc_reason);
        const size_t n = len > at ? (len - at < 53 ? len - at : 53) : 0;
        memcpy(line, loc_reason + at, n);
        line[n] = 0;
        psp_sdl_back2_print(10, 190 + 10 * i, line, psp_menu_colour(MENU_RED));
    }
}

void state_failed(const char *what) {
    snprintf(loc_reason, sizeof loc_reason, "%s", zeft_state_message());
    psp_menu_message(draw_with_reason, 180, 70, what, MENU_RED);
    loc_reason[0] = 0;
}

// Saving over a used slot asks as leaving the program does.
bool confirmed() {
    psp_display_screen_menu();
    const bool yes = psp_menu_confirm(180, 70) & GP2X_X;
    psp_kbd_wait_no_button();
    return yes;
}

psp_menu_result_t do_save_state(int) {
    if (ZEFT.zeft_save_used[loc_slot] && !confirmed()) return MENU_STAY_AT_ONCE;
    // The audio thread's generator is part of the state: it stands still
    // while the state is taken or put back.
    SDL_LockAudio();
    const int failed = zeft_snapshot_save_slot(loc_slot);
    SDL_UnlockAudio();
    if (failed)
        state_failed("Can't save state !");
    else
        psp_menu_message(psp_display_screen_menu, 180, 70, "State saved !", MENU_YELLOW);
    return MENU_STAY_AT_ONCE;
}

psp_menu_result_t do_load_state(int) {
    SDL_LockAudio();
    const int failed = zeft_snapshot_load_slot(loc_slot);
    SDL_UnlockAudio();
    if (!failed) return MENU_LEAVE;
    state_failed("Can't load state !");
    return MENU_STAY_AT_ONCE;
}

psp_menu_result_t do_delete_state(int) {
    if (!ZEFT.zeft_save_used[loc_slot]) return MENU_STAY_AT_ONCE;
    if (!confirmed()) return MENU_STAY_AT_ONCE;
    if (zeft_snapshot_del_slot(loc_slot))
        psp_menu_message(psp_display_screen_menu, 180, 70, "Can't delete state !", MENU_RED);
    else
        psp_menu_message(psp_display_screen_menu, 180, 70, "State deleted !", MENU_YELLOW);
    return MENU_STAY_AT_ONCE;
}

const psp_menu_item_t menu_list[MENU_ITEMS] = {
    {"Save Screenshot :", 5, MENU_GREY, show_screenshot, do_screenshot},
    {"Volume          :", 15, MENU_GREY, show_volume, do_volume},
    {"Help", 35, MENU_GREEN, nullptr, do_help},
    {"Load PRG", 55, MENU_GREY, nullptr, do_load_prg},
    {"Keyboard", 65, MENU_GREY, nullptr, do_keyboard},
    {"Settings", 75, MENU_GREY, nullptr, do_settings},
    {"Disk            :", 85, MENU_GREY, show_disk, do_disk},
    {"Reset Kesto/4", 95, MENU_GREY, nullptr, do_reset},
    {"Back Kesto/4", 105, MENU_GREY, nullptr, do_back},
    {"Tape            :", 115, MENU_GREY, show_tape, do_tape},
    {"Exit", 125, MENU_RED, nullptr, do_exit},
    {"Save state      :", 145, MENU_GREY, show_slot, do_save_state},
    {"Load state      :", 155, MENU_GREY, show_slot, do_load_state},
    {"Delete state    :", 165, MENU_GREY, show_slot, do_delete_state},
};

}  // namespace

void psp_menu_restart() {
    cur_menu_id = MENU_LOAD_PRG;
    loc_slot = 0;
    psp_help_forget();
    psp_fmgr_restart();
    psp_settings_menu_restart();
    psp_keyboard_menu_restart();
}

void psp_display_screen_menu() {
    psp_sdl_blit_background();
    psp_menu_draw_items(menu_list, MENU_ITEMS, cur_menu_id, 120);
    psp_menu_display_save_name();
}

// The message is drawn before the reset and held on screen by the pause after it. Leaving the menu
// is up to the caller: both callers here answer with MENU_LEAVE.
void psp_main_menu_reset() {
    psp_menu_show_message(psp_display_screen_menu, 180, 70, "Reset Kesto/4 !", MENU_RED);
    emulator_reset();
    reset_save_name();
    psp_menu_pause(1000);
}

int psp_main_menu_exit() {
    psp_display_screen_menu();
    if (psp_menu_confirm(180, 70) & GP2X_X) psp_sdl_exit(0);
    psp_kbd_wait_no_button();
    return 0;
}

int psp_main_menu() {
    zeft_audio_pause();
    psp_kbd_wait_no_button();
    psp_menu_repeat_t rep = {0, 0};
    for (;;) {
        psp_display_screen_menu();
        psp_sdl_flip();
        psp_menu_dirty = 0;
        gp2xCtrlData c;
        if (!psp_menu_read(&rep, 150000, 1, &c)) continue;
        u32 m = c.Buttons;
        psp_menu_dirty = 1;
        psp_menu_result_t r = MENU_STAY;
        if (m & GP2X_RTRIGGER) {
            psp_main_menu_reset();
            r = MENU_LEAVE;
        } else if (m & (GP2X_B | GP2X_X | GP2X_Y)) {
            r = menu_list[cur_menu_id].action(psp_menu_step(m));
        } else if ((m & (GP2X_LEFT | GP2X_RIGHT)) && cur_menu_id >= MENU_SAVE_STATE) {
            const int n = ZEFT_MAX_SAVE_STATE;
            loc_slot = (loc_slot + (m & GP2X_RIGHT ? 1 : n - 1)) % n;
        } else if (m & GP2X_UP) {
            cur_menu_id = cur_menu_id > 0 ? cur_menu_id - 1 : MENU_ITEMS - 1;
        } else if (m & GP2X_DOWN) {
            cur_menu_id = cur_menu_id < MENU_ITEMS - 1 ? cur_menu_id + 1 : 0;
        } else if (m & (GP2X_A | GP2X_SELECT)) {
            r = MENU_LEAVE;
        }
        if (r == MENU_LEAVE) break;
        if (r == MENU_STAY_AT_ONCE) psp_menu_forget(&rep);
    }
    psp_menu_clear_and_leave();
    zeft_audio_resume();
    return 1;
}
