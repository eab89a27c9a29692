// The on-screen keyboard's geometry and characters, without SDL: the skin
// generator draws the pictures from the same table that the keyboard reads.
#pragma once

constexpr int ORBIK_MAX_SKINS = 1024;
constexpr int ORBIK_PICTURES = 12;
constexpr int ORBIK_SIZE = 150;       // keyboard picture, square
constexpr int ORBIK_CELL_STEP = 43;   // cells are this far apart
constexpr int ORBIK_TILE = 64;        // highlight tile in the sheet
constexpr int ORBIK_PATH_MAX = 128;   // "./graphics/" + skin + picture
#define ORBIK_SKIN_ROOT "./graphics/"

// File names of the twelve pictures, index 6 x mode + 3 x shifted + role
// (0 stick centred, 1 stick pushed, 2 highlight sheet).
extern const char *const guiStrings[ORBIK_PICTURES];

// Characters for mode, shift, cell (x, y) and position p (0 Y, 1 A, 2 X,
// 3 B): byte 90 m + 45 s + 15 y + 5 x + p; the fifth byte of a cell is 0.
extern const signed char modeChar[180];

