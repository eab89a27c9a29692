// Button dispatch: once per emulated frame psp_update_keys polls the pad,
// finds the buttons that went down or up and sends each change through the
// button mapping (config/kbd_map.h) to the emulated keyboard and joystick,
// to the two shoulder layers, the main menu (SELECT) or the on-screen
// keyboard (START).
//
// A press reaches the machine in the frame it is seen and a release one
// poll later, so a button tapped between two polls still holds its key for
// a frame. At start-up nothing is dispatched for 0.8 s; then (or at once
// when a button is held) the main menu opens by itself.
#pragma once

#include "config/kbd_map.h"

// The key identifier each button sent at its last press; its release lets
// go of that key whatever the layers did in between.
extern int psp_kbd_press[KBD_ALL_BUTTONS];

int psp_update_keys();
// One edge of button index 0-16 (pressed 1, released 0); 0.
int zeft_decode_key(int index, int pressed);
// One step of on-screen keyboard input, switching into that mode when off;
// 1 when it dealt with a typed character.
int psp_kbd_enter_orbik();
int psp_kbd_is_orbik_mode();
// The blue markers of the held layer at the top corners.
void psp_kbd_display_active_mapping();
// The edge detection of psp_update_keys alone; 1 when an edge was seen.
int kbd_scan_keyboard();
void psp_kbd_wait_no_button();
void psp_kbd_wait_button();
void psp_kbd_wait_start();
void psp_init_keyboard();
int zeft_kbd_reset();

// The dispatch back in its start-up state (first call loads the mapping,
// 0.8 s of quiet, the main menu), the on-screen keyboard mode off and no
// edge pending. For the tests, which run many start-ups in one process.
// A program named on the command line is what the player chose: the
// start-up state then ends without opening the main menu.
void psp_kbd_skip_startup_menu();
void psp_kbd_restart();
