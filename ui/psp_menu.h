// The main menu: screenshot, volume, help, Load PRG, the keyboard mapping
// and settings menus, reset, back to the emulation and exit.
//
// Entered from the button dispatch (SELECT, and by itself shortly after
// start-up); runs its own loop with the emulation standing still and the
// sound paused, and returns when the player leaves it.
#pragma once

// Runs the menu until the user leaves it; returns 1.
int psp_main_menu();
void psp_display_screen_menu();
// Resets the machine, with the save name back to "default".
void psp_main_menu_reset();
// The confirmation prompt (psp_menu_confirm): X ends the program; 0 when
// declined.
int psp_main_menu_exit();

// Every menu back to the state of program start (the items first selected,
// the help text not read, the requester's start directories), for the tests.
void psp_menu_restart();

// The screenshot countdown the menu sets (10) and the frame loop counts
// down once per shown frame; 0 = none pending.
extern int psp_screenshot_mode;
