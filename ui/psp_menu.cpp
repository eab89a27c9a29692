// The main menu (see psp_menu.h).
#include "ui/psp_menu.h"

#include <cstdio>
#include <cstring>

#include "config/global.h"
#include "hw/gp2x_psp.h"
#include "peripherals/d64.h"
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
    MENU_EXIT,
    MENU_ITEMS
};

int cur_menu_id = MENU_LOAD_PRG;
int psp_menu_dirty = 1;

void show_number(char *text, int n) {
    snprintf(text, MENU_VALUE_SIZE, "%d", n);
    string_fill_with_space(text, 4);
}
void show_screenshot(char *text) { show_number(text, ZEFT.psp_screenshot_id); }
void show_volume(char *text) { show_number(text, gp2xGetSoundVolume()); }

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

psp_menu_result_t do_load_prg(int) {
    int rc = psp_fmgr_menu(FMGR_FORMAT_PRG);
    if (rc == 1) return MENU_LEAVE;
    if (rc < 0) psp_menu_message(psp_display_screen_menu, 180, 70, "Can't load file !", MENU_RED);
    return MENU_STAY_AT_ONCE;
}

// The image in drive 8, by its file name; "none" when the drive's disk is
// the host directory.
void show_disk(char *text) {
    const char *name = "none";
    if (d64_mounted()) {
        const char *slash = strrchr(d64_drive.path, '/');
        name = slash ? slash + 1 : d64_drive.path;
    }
    // Cut to what the row has room for.
    snprintf(text, MENU_VALUE_SIZE, "%.24s", name);
    string_fill_with_space(text, 24);
}

// B puts an image in (without loading anything) or takes it out; X takes
// it out.
psp_menu_result_t do_disk(int step) {
    if (d64_mounted()) {
        d64_eject();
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

psp_menu_result_t do_back(int) { return MENU_LEAVE; }

psp_menu_result_t do_exit(int) {
    psp_main_menu_exit();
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
    {"Exit", 125, MENU_RED, nullptr, do_exit},
};

}  // namespace

void psp_menu_restart() {
    cur_menu_id = MENU_LOAD_PRG;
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
