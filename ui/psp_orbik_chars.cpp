// The on-screen keyboard's character table (see psp_orbik_chars.h).
#include "ui/psp_orbik_chars.h"

const char *const guiStrings[ORBIK_PICTURES] = {
    "/keys.png", "/keys_t.png", "/keys_s.png", "/keys_c.png", "/keys_c_t.png", "/keys_s_c.png",
    "/nums.png", "/nums_t.png", "/nums_s.png", "/nums_c.png", "/nums_c_t.png", "/nums_s_c.png",
};

// Cells in reading order (top left to bottom right), positions Y A X B.
// Control codes are the keys' codes of kbd_layout: 4 BACKSPACE, 6 SHIFT,
// 7 RETURN, 8 INSERT, 9 RUN/STOP, 11-17 F1-F7, 18 CLEAR, 19 HOME,
// 20 ESCAPE, 21 CONTROL, 23 COMMODORE; 3 and 5 have no key.
const signed char modeChar[180] = {
    // letters
    ',', 'A', 'B', 'C', 0,  '.', 'D', 'E', 'F', 0,  '!', 'G', 'H', 'I', 0,
    '-', 'J', 'K', 'L', 0,  4,   'M', ' ', 'N', 0,  '?', 'O', 'P', 'Q', 0,
    '(', 'R', 'S', 'T', 0,  ':', 'U', 'V', 'W', 0,  ')', 'X', 'Y', 'Z', 0,
    // letters, shifted
    '^', 'A', 'B', 'C', 0,  '@', 'D', 'E', 'F', 0,  '*', 'G', 'H', 'I', 0,
    '-', 'J', 'K', 'L', 0,  4,   'M', ' ', 'N', 0,  '"', 'O', 'P', 'Q', 0,
    '=', 'R', 'S', 'T', 0,  ';', 'U', 'V', 'W', 0,  '/', 'X', 'Y', 'Z', 0,
    // digits and control keys
    21,  11,  6,   '1', 0,  20,  12,  9,   '2', 0,  3,   13,  6,   '3', 0,
    0,   14,  18,  '4', 0,  4,   15,  ' ', '5', 0,  7,   16,  5,   '6', 0,
    19,  17,  19,  '7', 0,  0,   0,   0,   '8', 0,  23,  0,   '0', '9', 0,
    // symbols
    ',', '(', '.', ')', 0,  '"', '<', '\'', '>', 0, '-', '[', '_', ']', 0,
    '!', '{', '?', '}', 0,  8,   0,   ' ', 0,   0,  '+', '\\', '=', '/', 0,
    ':', '@', ';', '#', 0,  '~', '$', '`', '%', 0,  '*', '^', '|', '&', 0,
};
