// Typing a text on the emulated keyboard, the way a person would: each key
// held for a few frames and released for a few before the next, through
// the key table (so SHIFT goes down with the signs that need it).
//
// Driven by the headless runner: k4_typist_set once with the text, then
// k4_typist_step before every emulated frame until it returns 0.
#pragma once

constexpr int K4_TYPE_MAX = 4096;   // keys in one text
constexpr int K4_TYPE_HOLD = 3;     // frames a key is held
constexpr int K4_TYPE_GAP = 2;      // frames between release and next press

struct k4_typist {
    int ids[K4_TYPE_MAX];
    int count;
    int pos;      // next key to press
    int frame;    // frames into the current key
    int held;     // identifier held now, -1 none
};

// The key identifier for one character of typed text: letters of either
// case are the unshifted letter keys (the machine's upper-case set), "\n"
// is RETURN; -1 when the keyboard has no such key.
int k4_key_for_char(char c);

// Parses text: characters as above, plus the two-character escapes "\n"
// (RETURN) and "\\" (refused: the keyboard has no backslash). Returns 0,
// or 1 with *bad set to the offset of the first character that cannot be
// typed (or of the first one beyond K4_TYPE_MAX keys).
int k4_typist_set(k4_typist *t, const char *text, int *bad);

// One frame: presses, holds or releases. Returns 1 while there is more to
// do, 0 when everything is typed and released. With may_press false the
// next key waits (a key held is still released on time), so a caller that
// sees the firmware's keyboard buffer full holds the rest back instead of
// losing it.
int k4_typist_step(k4_typist *t, bool may_press = true);
