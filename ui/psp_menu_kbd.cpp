// The keyboard mapping menu (see psp_menu_kbd.h).
//
// Unlike the other menus this one polls without waiting, so the on-screen
// keyboard of the typing mode sees its buttons go up as well as down, and
// it repeats held buttons every 0.1 s. Typing mode starts once START is
// up again: a START still held would be read by the on-screen keyboard as
// a new press and close it in the same moment.
#include "ui/psp_menu_kbd.h"

#include <cstdio>
#include <cstring>

#include "config/global.h"
#include "config/kbd_map.h"
#include "hw/gp2x_psp.h"
#include "ui/psp_fmgr.h"
#include "ui/psp_kbd.h"
#include "ui/psp_menu.h"
#include "ui/psp_menu_loop.h"
#include "ui/psp_orbik.h"
#include "ui/psp_sdl.h"

// Edits the button-to-key tables through one working copy per layer. A button row reads and writes
// the copy that menu_kbd_selected picks, so one set of rows serves all three layers. The loop
// draws, samples the buttons and hands the sample either to the typing mode or to the selected
// row's action in menu_list, whose result says whether to stay. The copies are filled on entry and
// again after a load or reset; they are written back before a save and at the end of the loop,
// which leaving with A does not reach.
int menu_kbd_selected = KBD_UNASSIGNED;

namespace {

int loc_kbd_mapping[KBD_ALL_BUTTONS];
int loc_kbd_mapping_L[KBD_ALL_BUTTONS];
int loc_kbd_mapping_R[KBD_ALL_BUTTONS];

// The order must match menu_list, because cur_menu_id indexes that table. Rows 2 to 16 are the
// button rows, one for each entry of loc_row_button.
enum {
    ROW_SKIN,
    ROW_MAPPING,
    ROW_FIRST_BUTTON,
    ROW_LAST_BUTTON = 16,
    ROW_LOAD,
    ROW_SAVE,
    ROW_RESET,
    ROW_BACK,
    ROW_COUNT
};

// The button index each of rows 2-16 edits.
const int loc_row_button[ROW_LAST_BUTTON - ROW_FIRST_BUTTON + 1] = {
    KBD_UP,       KBD_DOWN,     KBD_LEFT,  KBD_RIGHT,  KBD_CROSS,    KBD_SQUARE,    KBD_TRIANGLE,  KBD_CIRCLE,
    KBD_LTRIGGER, KBD_RTRIGGER, KBD_FIRE,  KBD_JOY_UP, KBD_JOY_DOWN, KBD_JOY_LEFT, KBD_JOY_RIGHT,
};

// Kept when the menu closes, so the next opening starts on the row last used.
int cur_menu_id = ROW_LOAD;
int psp_menu_dirty = 1;
bool loc_typing;

bool is_button_row(int row) { return row >= ROW_FIRST_BUTTON && row <= ROW_LAST_BUTTON; }

int *chosen_copy() {
    if (menu_kbd_selected == KBD_LTRIGGER_MAPPING) return loc_kbd_mapping_L;
    if (menu_kbd_selected == KBD_RTRIGGER_MAPPING) return loc_kbd_mapping_R;
    return loc_kbd_mapping;
}

// Valid for button rows only: row 2 gives index 0, which is KBD_UP. The reference points into the
// chosen copy, so an assignment edits that layer.
int &row_entry(int row) { return chosen_copy()[loc_row_button[row - ROW_FIRST_BUTTON]]; }

void copy_from_tables() {
    memcpy(loc_kbd_mapping, psp_kbd_mapping, sizeof loc_kbd_mapping);
    memcpy(loc_kbd_mapping_L, psp_kbd_mapping_L, sizeof loc_kbd_mapping_L);
    memcpy(loc_kbd_mapping_R, psp_kbd_mapping_R, sizeof loc_kbd_mapping_R);
}

// A button that switches layers means the same in all three tables.
void layer_rule() {
    for (int i = 0; i < KBD_ALL_BUTTONS; i++) {
        int v = loc_kbd_mapping[i];
        // Only the standard copy decides: a switch set there overwrites the entry in both layers,
        // while one set in a layer's copy alone stays where it is.
        if (v == KBD_LTRIGGER_MAPPING || v == KBD_RTRIGGER_MAPPING) loc_kbd_mapping_L[i] = loc_kbd_mapping_R[i] = v;
    }
}

void copy_to_tables() {
    // Needed here too, since a row may have become a layer switch after the last change of layer.
    layer_rule();
    memcpy(psp_kbd_mapping, loc_kbd_mapping, sizeof loc_kbd_mapping);
    memcpy(psp_kbd_mapping_L, loc_kbd_mapping_L, sizeof loc_kbd_mapping_L);
    memcpy(psp_kbd_mapping_R, loc_kbd_mapping_R, sizeof loc_kbd_mapping_R);
}

void show_skin(char *t) {
    t[0] = 0;
    if (psp_kbd_skin >= 0 && psp_kbd_skin <= psp_kbd_last_skin && psp_kbd_skin_dir[psp_kbd_skin])
        snprintf(t, 30, "%s", psp_kbd_skin_dir[psp_kbd_skin]);
    // Only the part before the first slash is shown, so "blue/keys" would read "blue".
    char *slash = strchr(t, '/');
    if (slash) *slash = 0;
}

void show_layer(char *t) {
    const char *name = menu_kbd_selected == KBD_LTRIGGER_MAPPING   ? "left"
                       : menu_kbd_selected == KBD_RTRIGGER_MAPPING ? "right"
                                                                   : "standard";
    snprintf(t, MENU_VALUE_SIZE, "%s", name);
    string_fill_with_space(t, 20);
}

void show_value(char *t, int v) {
    if (v >= 0 && v < ZEFT_MAX_KEY)
        snprintf(t, MENU_VALUE_SIZE, "%s", psp_zeft_key_info[v].name);
    else if (v == KBD_UNASSIGNED)
        snprintf(t, MENU_VALUE_SIZE, "UNASSIGNED");
    else if (v == KBD_LTRIGGER_MAPPING)
        snprintf(t, MENU_VALUE_SIZE, "L MAPPING");
    else if (v == KBD_RTRIGGER_MAPPING)
        snprintf(t, MENU_VALUE_SIZE, "R MAPPING");
    else
        snprintf(t, MENU_VALUE_SIZE, "KEY %d", v);
    string_fill_with_space(t, 12);
}

// The function pointers in menu_list pass no row number, so each row gets its own instance with
// the number built in; step_row works the same way.
template <int ROW>
void show_row(char *t) {
    show_value(t, row_entry(ROW));
}

// A skin that cannot be loaded is passed over with a message; the running
// skin stays when no other loads.
psp_menu_result_t step_skin(int step) {
    if (psp_kbd_last_skin < 0) return MENU_STAY;
    int count = psp_kbd_last_skin + 1, running = psp_kbd_skin;
    int from = running < 0 || running >= count ? 0 : running;
    bool failed = false;
    for (int tries = 1; tries <= count; tries++) {
        // The remainder of a negative number is negative in C++, hence the second addition of
        // count. With 4 skins, going back from 0 gives -1 % 4 = -1, then 3.
        int next = ((from + (step < 0 ? -tries : tries)) % count + count) % count;
        // Back at the running skin, every other one has been tried; with a single skin this ends
        // the search at once.
        if (next == running) break;
        psp_kbd_skin = next;
        if (orbik_change_skin()) break;
        failed = true;
        // Put back before the message below, whose redraw shows the skin name from this index.
        psp_kbd_skin = running;
    }
    if (failed) psp_menu_message(psp_display_screen_kbd_menu, 180, 80, "Can't load skin !", MENU_RED);
    return MENU_STAY;
}

psp_menu_result_t step_layer(int step) {
    static const int order[] = {KBD_UNASSIGNED, KBD_LTRIGGER_MAPPING, KBD_RTRIGGER_MAPPING};
    // Turns -1, -2, -3 into the positions 0, 1, 2 of order. From the L layer (-2, position 1), B
    // goes to (1 + 1) % 3 = 2, the R layer, and X to (1 + 2) % 3 = 0, the standard table.
    int at = -menu_kbd_selected - 1;
    if (at < 0 || at > 2) at = 0;
    menu_kbd_selected = order[(at + (step < 0 ? 2 : 1)) % 3];
    // Run before the rows show the new layer, so that they already display the switches taken over
    // from the standard copy.
    layer_rule();
    return MENU_STAY;
}

template <int ROW>
psp_menu_result_t step_row(int step) {
    int &v = row_entry(ROW);
    // Brought into range first: stepping a value from outside could overflow.
    if (v < KBD_RTRIGGER_MAPPING || v > ZEFT_MAX_KEY - 1) v = KBD_UNASSIGNED;
    // The values form a ring from -3 (R MAPPING) over -2 and -1 (UNASSIGNED) to the last key. X on
    // key 0 gives UNASSIGNED, and X on R MAPPING wraps to the last key.
    v += step;
    if (v < KBD_RTRIGGER_MAPPING) v = ZEFT_MAX_KEY - 1;
    if (v > ZEFT_MAX_KEY - 1) v = KBD_RTRIGGER_MAPPING;
    return MENU_STAY;
}

psp_menu_result_t do_load(int) {
    int rc = psp_fmgr_menu(FMGR_FORMAT_KBD);
    if (rc == 1)
        psp_menu_message(psp_display_screen_kbd_menu, 180, 80, "File loaded !", MENU_YELLOW);
    else if (rc < 0)
        psp_menu_message(psp_display_screen_kbd_menu, 180, 80, "Can't load file !", MENU_RED);
    // Done whatever the file menu returned, so edits not yet applied are dropped even when no file
    // was loaded.
    copy_from_tables();
    menu_kbd_selected = KBD_UNASSIGNED;
    return MENU_STAY_AT_ONCE;
}

psp_menu_result_t do_save(int) {
    // The save takes no arguments and knows nothing of the copies, so they must reach the tables
    // first. Leaving with A afterwards does not undo them.
    copy_to_tables();
    if (zeft_kbd_save() == 0)
        psp_menu_message(psp_display_screen_kbd_menu, 180, 80, "File saved !", MENU_YELLOW);
    else
        psp_menu_message(psp_display_screen_kbd_menu, 180, 80, "Can't save file !", MENU_RED);
    return MENU_STAY;
}

psp_menu_result_t do_reset(int) {
    psp_menu_show_message(psp_display_screen_kbd_menu, 180, 80, "Reset Keyboard !", MENU_RED);
    // Acts on the tables themselves, not on the copies, so leaving with A does not bring the old
    // mapping back.
    psp_kbd_reset_mapping();
    psp_menu_pause(1000);
    copy_from_tables();
    return MENU_STAY;
}

psp_menu_result_t do_back(int) { return MENU_LEAVE; }

// The row number is a template argument and has to equal the entry's position in the table;
// otherwise the selected line would show and step another button's entry.
#define K4_ROW(label, row, y) {label, y, MENU_GREY, show_row<row>, step_row<row>}
const psp_menu_item_t menu_list[ROW_COUNT] = {
    {"Skin     :", 5, MENU_GREY, show_skin, step_skin},
    {"Mapping  :", 15, MENU_YELLOW, show_layer, step_layer},
    K4_ROW("Up       :", 2, 35),
    K4_ROW("Down     :", 3, 45),
    K4_ROW("Left     :", 4, 55),
    K4_ROW("Right    :", 5, 65),
    K4_ROW("X        :", 6, 75),
    K4_ROW("A        :", 7, 85),
    K4_ROW("Y        :", 8, 95),
    K4_ROW("B        :", 9, 105),
    K4_ROW("LTrigger :", 10, 115),
    K4_ROW("RTrigger :", 11, 125),
    K4_ROW("JoyFire  :", 12, 135),
    K4_ROW("JoyUp    :", 13, 145),
    K4_ROW("JoyDown  :", 14, 155),
    K4_ROW("JoyLeft  :", 15, 165),
    K4_ROW("JoyRight :", 16, 175),
    {"Load Keyboard", 195, MENU_GREY, nullptr, do_load},
    {"Save Keyboard", 205, MENU_GREY, nullptr, do_save},
    {"Reset Keyboard", 215, MENU_GREY, nullptr, do_reset},
    {"Back to Menu", 225, MENU_GREY, nullptr, do_back},
};
#undef K4_ROW

// One sample in typing mode: a typed character goes into the selected row.
void type_into_row(gp2xCtrlData *c, psp_menu_repeat_t *rep) {
    // Codes above 2 are typed characters, 1 and 2 end the typing mode, and anything lower changes
    // nothing.
    int code = orbik_readInput(c);
    if (code > 2) {
        // A character without a key gives a negative id and leaves the row as it was.
        int id = zeft_get_key_from_ascii(code);
        if (id >= 0 && is_button_row(cur_menu_id)) row_entry(cur_menu_id) = id;
    } else if (code == 1 || code == 2) {
        // Without this wait, the button that closed the keyboard would act on the menu in the next
        // sample.
        psp_kbd_wait_no_button();
        loc_typing = false;
        psp_menu_forget(rep);
    }
}

}  // namespace

void psp_keyboard_menu_restart() {
    cur_menu_id = ROW_LOAD;
    menu_kbd_selected = KBD_UNASSIGNED;
    loc_typing = false;
}

void psp_display_screen_kbd_menu() {
    psp_sdl_blit_background();
    psp_menu_draw_items(menu_list, ROW_COUNT, cur_menu_id, 80);
    psp_menu_display_save_name();
    if (loc_typing) {
        orbik_moveTo(-10, -50);
        orbik_render();
    }
}

void psp_keyboard_menu() {
    psp_kbd_wait_no_button();
    copy_from_tables();
    loc_typing = false;
    psp_menu_repeat_t rep = {0, 0};
    for (;;) {
        psp_display_screen_kbd_menu();
        psp_sdl_flip();
        psp_menu_dirty = 0;
        gp2xCtrlData c;
        if (!psp_menu_read(&rep, 100000, 0, &c)) continue;
        u32 m = c.Buttons;
        psp_menu_dirty = 1;
        if (loc_typing) {
            type_into_row(&c, &rep);
            continue;
        }
        psp_menu_result_t r = MENU_STAY;
        if (m & (GP2X_B | GP2X_X)) {
            // Called without a null check, which holds because every entry of menu_list has an
            // action.
            r = menu_list[cur_menu_id].action(psp_menu_step(m));
        } else if (m & GP2X_UP) {
            cur_menu_id = cur_menu_id > 0 ? cur_menu_id - 1 : ROW_COUNT - 1;
        } else if (m & GP2X_DOWN) {
            cur_menu_id = cur_menu_id < ROW_COUNT - 1 ? cur_menu_id + 1 : 0;
        } else if (m & GP2X_A) {
            psp_kbd_wait_no_button();
            // Skips copy_to_tables, so pending edits are lost; the next entry refills the copies.
            return;
        } else if (m & GP2X_SELECT) {
            r = MENU_LEAVE;
        } else if (m & GP2X_START) {
            // A typed character needs a button row to go into, so START on any other row moves to
            // the first one.
            if (!is_button_row(cur_menu_id)) cur_menu_id = ROW_FIRST_BUTTON;
            loc_typing = true;
            psp_kbd_wait_no_button();
        }
        if (r == MENU_LEAVE) break;
        if (r == MENU_STAY_AT_ONCE) psp_menu_forget(&rep);
    }
    // Reached by SELECT and "Back to Menu", the two ways out that apply the edits.
    copy_to_tables();
    psp_kbd_wait_no_button();
}
