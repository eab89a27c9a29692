// The main menu, entered from the button dispatch.
#pragma once

// Runs the menu until the user leaves it; returns 1.
int psp_main_menu();

// The screenshot countdown the menu sets (10) and the frame loop counts
// down once per shown frame; 0 = none pending.
extern int psp_screenshot_mode;
