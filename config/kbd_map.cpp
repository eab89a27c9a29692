// Key tables, mapping tables and the .kbd file (see kbd_map.h).
//
// Matrix codes follow the Plus/4 keyboard: select line = the bit of the
// $FD30 latch that selects the row, data bit = the bit read back in $FF08.
// Shifted signs share the matrix position of their unshifted key and only
// add SHIFT (code 57). INSERT has no key of its own: the real machine makes
// it from SHIFT + INST/DEL, and so does this table. Code 63 (select line 7,
// data bit 7) is RUN/STOP, which is what identifier 64 presses.
#include "config/kbd_map.h"

#include <cstring>
#include <strings.h>

#include "config/keyvalue.h"
#include "shell/loader.h"

const zeft_key_trans_t psp_zeft_key_info[ZEFT_MAX_KEY] = {
    {0, 7, 0, "1"},
    {1, 31, 0, "2"},
    {2, 1, 0, "3"},
    {3, 25, 0, "4"},
    {4, 2, 0, "5"},
    {5, 26, 0, "6"},
    {6, 3, 0, "7"},
    {7, 27, 0, "8"},
    {8, 4, 0, "9"},
    {9, 28, 0, "0"},
    {10, 53, 0, "-"},
    {11, 54, 0, "+"},
    {12, 62, 0, "/"},
    {13, 14, 0, "*"},
    {14, 61, 0, ","},
    {15, 37, 0, "."},
    {16, 56, 0, "@"},
    {17, 7, 1, "!"},
    {18, 31, 1, "\""},
    {19, 1, 1, "#"},
    {20, 25, 1, "$"},
    {21, 2, 1, "%"},
    {22, 26, 1, "&"},
    {23, 3, 1, "'"},
    {24, 27, 1, "("},
    {25, 4, 1, ")"},
    {26, 46, 0, "="},
    {27, 22, 0, ";"},
    {28, 62, 1, "?"},
    {29, 45, 0, ":"},
    {30, 61, 1, "<"},
    {31, 37, 1, ">"},
    {32, 57, 0, "SHIFT"},
    {33, 17, 0, "A"},
    {34, 35, 0, "B"},
    {35, 34, 0, "C"},
    {36, 18, 0, "D"},
    {37, 49, 0, "E"},
    {38, 42, 0, "F"},
    {39, 19, 0, "G"},
    {40, 43, 0, "H"},
    {41, 12, 0, "I"},
    {42, 20, 0, "J"},
    {43, 44, 0, "K"},
    {44, 21, 0, "L"},
    {45, 36, 0, "M"},
    {46, 60, 0, "N"},
    {47, 52, 0, "O"},
    {48, 13, 0, "P"},
    {49, 55, 0, "Q"},
    {50, 10, 0, "R"},
    {51, 41, 0, "S"},
    {52, 50, 0, "T"},
    {53, 51, 0, "U"},
    {54, 59, 0, "V"},
    {55, 9, 0, "W"},
    {56, 58, 0, "X"},
    {57, 11, 0, "Y"},
    {58, 33, 0, "Z"},
    {59, 39, 0, "SPACE"},
    {60, 8, 0, "RETURN"},
    {61, 0, 0, "BACKSPACE"},
    {62, 16, 0, "POUND"},
    {63, 0, 1, "INSERT"},
    {64, 63, 0, "RUN/STOP"},
    {65, 6, 0, "LEFT"},
    {66, 29, 0, "UP"},
    {67, 30, 0, "RIGHT"},
    {68, 5, 0, "DOWN"},
    {69, 38, 0, "ESCAPE"},
    {70, 15, 0, "HOME"},
    {71, 15, 1, "CLEAR"},
    {72, 23, 0, "CONTROL"},
    {73, 47, 0, "COMMODORE"},
    {74, 32, 0, "F1"},
    {75, 40, 0, "F2"},
    {76, 48, 0, "F3"},
    {77, 32, 1, "F4"},
    {78, 40, 1, "F5"},
    {79, 48, 1, "F6"},
    {80, 24, 1, "F7"},
    {81, 24, 0, "HELP"},
    {82, -1, 0, "JOY_UP"},
    {83, -1, 0, "JOY_DOWN"},
    {84, -1, 0, "JOY_LEFT"},
    {85, -1, 0, "JOY_RIGHT"},
    {86, -1, 0, "JOY_FIRE"},
};

// The on-screen keyboard's character codes: ASCII for the signs, letters
// and space, small private codes for the named keys. The cursor keys have
// no character (-1) and cannot be typed there.
const kbd_layout_t kbd_layout[ZEFT_LAYOUT_KEYS] = {
    {0, 49},
    {1, 50},
    {2, 51},
    {3, 52},
    {4, 53},
    {5, 54},
    {6, 55},
    {7, 56},
    {8, 57},
    {9, 48},
    {10, 45},
    {11, 43},
    {12, 47},
    {13, 42},
    {14, 44},
    {15, 46},
    {16, 64},
    {17, 33},
    {18, 34},
    {19, 35},
    {20, 36},
    {21, 37},
    {22, 38},
    {23, 39},
    {24, 40},
    {25, 41},
    {26, 61},
    {27, 59},
    {28, 63},
    {29, 58},
    {30, 60},
    {31, 62},
    {32, 6},
    {33, 65},
    {34, 66},
    {35, 67},
    {36, 68},
    {37, 69},
    {38, 70},
    {39, 71},
    {40, 72},
    {41, 73},
    {42, 74},
    {43, 75},
    {44, 76},
    {45, 77},
    {46, 78},
    {47, 79},
    {48, 80},
    {49, 81},
    {50, 82},
    {51, 83},
    {52, 84},
    {53, 85},
    {54, 86},
    {55, 87},
    {56, 88},
    {57, 89},
    {58, 90},
    {59, 32},
    {60, 7},
    {61, 4},
    {62, 10},
    {63, 8},
    {64, 9},
    {65, -1},
    {66, -1},
    {67, -1},
    {68, -1},
    {69, 20},
    {70, 19},
    {71, 18},
    {72, 21},
    {73, 23},
    {74, 11},
    {75, 12},
    {76, 13},
    {77, 14},
    {78, 15},
    {79, 16},
    {80, 17},
    {81, 22},
};

const char *const loc_button_name[KBD_ALL_BUTTONS] = {
    "UP", "RIGHT", "DOWN", "LEFT", "Y", "B", "X", "A", "SELECT", "START",
    "LTRIGGER", "RTRIGGER", "JOY_FIRE", "JOY_UP", "JOY_RIGHT", "JOY_DOWN", "JOY_LEFT",
};
const char *const loc_button_name_L[KBD_ALL_BUTTONS] = {
    "L_UP", "L_RIGHT", "L_DOWN", "L_LEFT", "L_Y", "L_B", "L_X", "L_A", "L_SELECT", "L_START",
    "L_LTRIGGER", "L_RTRIGGER", "L_JOY_FIRE", "L_JOY_UP", "L_JOY_RIGHT", "L_JOY_DOWN", "L_JOY_LEFT",
};
const char *const loc_button_name_R[KBD_ALL_BUTTONS] = {
    "R_UP", "R_RIGHT", "R_DOWN", "R_LEFT", "R_Y", "R_B", "R_X", "R_A", "R_SELECT", "R_START",
    "R_LTRIGGER", "R_RTRIGGER", "R_JOY_FIRE", "R_JOY_UP", "R_JOY_RIGHT", "R_JOY_DOWN", "R_JOY_LEFT",
};

// Normal: the pad types cursor keys, Y RETURN, B the key 1, X and the stick
// fire, A SPACE; the shoulders hold the layers. The layers swap the pad to
// the joystick and give B and X other keys (ESCAPE; Y and N for the usual
// yes/no questions). The live tables start out as the defaults.
#define K4_MAP_NORMAL {66, 67, 68, 65, 60, 0, 86, 59, -1, -1, -2, -3, 86, 82, 85, 83, 84}
#define K4_MAP_L {82, 85, 83, 84, 60, 69, 86, 59, -1, -1, -2, -3, 86, 66, 67, 68, 65}
#define K4_MAP_R {82, 85, 83, 84, 60, 57, 46, 59, -1, -1, -2, -3, 86, 66, 67, 68, 65}

static const int loc_default_mapping[KBD_ALL_BUTTONS] = K4_MAP_NORMAL;
static const int loc_default_mapping_L[KBD_ALL_BUTTONS] = K4_MAP_L;
static const int loc_default_mapping_R[KBD_ALL_BUTTONS] = K4_MAP_R;

int psp_kbd_mapping[KBD_ALL_BUTTONS] = K4_MAP_NORMAL;
int psp_kbd_mapping_L[KBD_ALL_BUTTONS] = K4_MAP_L;
int psp_kbd_mapping_R[KBD_ALL_BUTTONS] = K4_MAP_R;
int kbd_ltrigger_mapping_active = 0;
int kbd_rtrigger_mapping_active = 0;

int psp_kbd_reset_mapping() {
    memcpy(psp_kbd_mapping, loc_default_mapping, sizeof psp_kbd_mapping);
    memcpy(psp_kbd_mapping_L, loc_default_mapping_L, sizeof psp_kbd_mapping_L);
    memcpy(psp_kbd_mapping_R, loc_default_mapping_R, sizeof psp_kbd_mapping_R);
    return 0;
}

// Entries the file does not name get their defaults, not the values they
// had before: a game's file describes the whole mapping.
int psp_kbd_load_mapping_file(FILE *f) {
    int normal[KBD_ALL_BUTTONS], left[KBD_ALL_BUTTONS], right[KBD_ALL_BUTTONS];
    memcpy(normal, loc_default_mapping, sizeof normal);
    memcpy(left, loc_default_mapping_L, sizeof left);
    memcpy(right, loc_default_mapping_R, sizeof right);
    kv_line line;
    while (kv_next(f, &line)) {
        // A value that names no key or layer keeps the button's default: it
        // could be neither shown nor stepped in the keyboard menu.
        if (line.value < KBD_RTRIGGER_MAPPING || line.value > ZEFT_MAX_KEY - 1) continue;
        for (int i = 0; i < KBD_ALL_BUTTONS; i++) {
            if (!strcasecmp(line.name, loc_button_name[i])) normal[i] = line.value;
            else if (!strcasecmp(line.name, loc_button_name_L[i])) left[i] = line.value;
            else if (!strcasecmp(line.name, loc_button_name_R[i])) right[i] = line.value;
        }
    }
    memcpy(psp_kbd_mapping, normal, sizeof normal);
    memcpy(psp_kbd_mapping_L, left, sizeof left);
    memcpy(psp_kbd_mapping_R, right, sizeof right);
    return 0;
}

int psp_kbd_load_mapping(const char *path) {
    kbd_ltrigger_mapping_active = 0;
    kbd_rtrigger_mapping_active = 0;
    FILE *f = fopen(path, "r");
    if (!f) return 1;
    psp_kbd_load_mapping_file(f);
    fclose(f);
    return 0;
}

int psp_kbd_save_mapping(const char *path) {
    kv_writer w;
    if (kv_create(&w, path)) return 1;
    for (int i = 0; i < KBD_ALL_BUTTONS; i++) fprintf(w.file, "%s=%d\n", loc_button_name[i], psp_kbd_mapping[i]);
    for (int i = 0; i < KBD_ALL_BUTTONS; i++) fprintf(w.file, "%s=%d\n", loc_button_name_L[i], psp_kbd_mapping_L[i]);
    for (int i = 0; i < KBD_ALL_BUTTONS; i++) fprintf(w.file, "%s=%d\n", loc_button_name_R[i], psp_kbd_mapping_R[i]);
    return kv_commit(&w);
}

int zeft_get_key_from_ascii(int ch) {
    if (ch < 0) return -1;
    for (const kbd_layout_t &k : kbd_layout)
        if (k.ch == ch) return k.id;
    return -1;
}

int zeft_key_event(int id, int pressed) {
    if (id >= 0 && id < ZEFT_JOY_UP) {
        const zeft_key_trans_t &k = psp_zeft_key_info[id];
        if (pressed) {
            if (k.shift) c_zeft_push_key(ZEFT_KEY_SHIFT_CODE);
            c_zeft_push_key(k.code);
        } else {
            c_zeft_release_key(k.code);
            if (k.shift) c_zeft_release_key(ZEFT_KEY_SHIFT_CODE);
        }
    } else if (id >= ZEFT_JOY_UP && id < ZEFT_MAX_KEY) {
        if (pressed) c_zeft_push_joystick(id - ZEFT_JOY_UP);
        else c_zeft_release_joystick(id - ZEFT_JOY_UP);
    }
    return 0;
}
