// The vocabulary of emulated keys and the button mapping tables, with the
// mapping file (.kbd) reader and writer. No SDL: the dispatch of button
// edges (psp_update_keys and the on-screen keyboard) lives in the front end
// and calls zeft_key_event, which is here because the headless runner types
// through it as well.
//
// Key identifiers 0-81 are keys of the emulated keyboard (matrix code and
// implied SHIFT), 82-86 the joystick directions and fire. A mapping value is
// an identifier, -1 for nothing, -2 the L layer, -3 the R layer; any other
// value is kept and does nothing.
#pragma once

#include <cstdio>

constexpr int KBD_UP = 0;
constexpr int KBD_RIGHT = 1;
constexpr int KBD_DOWN = 2;
constexpr int KBD_LEFT = 3;
constexpr int KBD_TRIANGLE = 4;  // Y
constexpr int KBD_CIRCLE = 5;    // B
constexpr int KBD_CROSS = 6;     // X
constexpr int KBD_SQUARE = 7;    // A
constexpr int KBD_SELECT = 8;
constexpr int KBD_START = 9;
constexpr int KBD_LTRIGGER = 10;
constexpr int KBD_RTRIGGER = 11;
constexpr int KBD_FIRE = 12;
constexpr int KBD_JOY_UP = 13;
constexpr int KBD_JOY_RIGHT = 14;
constexpr int KBD_JOY_DOWN = 15;
constexpr int KBD_JOY_LEFT = 16;
constexpr int KBD_ALL_BUTTONS = 17;

constexpr int KBD_UNASSIGNED = -1;
constexpr int KBD_LTRIGGER_MAPPING = -2;
constexpr int KBD_RTRIGGER_MAPPING = -3;

constexpr int ZEFT_MAX_KEY = 87;        // identifiers 0-86
constexpr int ZEFT_LAYOUT_KEYS = 82;    // identifiers 0-81 are keyboard keys
constexpr int ZEFT_JOY_UP = 82;         // 82-86: joystick input id - 82
constexpr int ZEFT_KEY_SHIFT_CODE = 57; // matrix position of SHIFT
constexpr int ZEFT_ID_RETURN = 60;

struct zeft_key_trans_t {
    int key;    // identifier, equal to the index
    int code;   // matrix code 8 x data bit + select line, -1 for the joystick
    int shift;  // 1: SHIFT is held with the key
    char name[12];
};

struct kbd_layout_t {
    int id;
    int ch;  // the on-screen keyboard's character code, -1 where none
};

extern const zeft_key_trans_t psp_zeft_key_info[ZEFT_MAX_KEY];
extern const kbd_layout_t kbd_layout[ZEFT_LAYOUT_KEYS];

extern int psp_kbd_mapping[KBD_ALL_BUTTONS];
extern int psp_kbd_mapping_L[KBD_ALL_BUTTONS];
extern int psp_kbd_mapping_R[KBD_ALL_BUTTONS];
extern int kbd_ltrigger_mapping_active;
extern int kbd_rtrigger_mapping_active;

// Button names of the mapping file, for the mapping menu as well.
extern const char *const loc_button_name[KBD_ALL_BUTTONS];
extern const char *const loc_button_name_L[KBD_ALL_BUTTONS];
extern const char *const loc_button_name_R[KBD_ALL_BUTTONS];

int psp_kbd_reset_mapping();
int psp_kbd_load_mapping(const char *path);
int psp_kbd_load_mapping_file(FILE *f);
int psp_kbd_save_mapping(const char *path);
int zeft_get_key_from_ascii(int ch);

// Presses (pressed 1) or releases an emulated key or joystick line by its
// identifier; SHIFT goes down before a shifted key and up after it. Any
// identifier outside 0-86 does nothing. Returns 0.
int zeft_key_event(int id, int pressed);
