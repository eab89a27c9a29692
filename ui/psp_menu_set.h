// The settings menu: sound, joystick port, speed limit, frame skipping,
// render mode, joystick as cursor and clock, on working copies that reach
// the settings record only on apply (SELECT, "Back to Menu", save); and the
// load, save and reset of settings files.
#pragma once

int psp_settings_menu();
void psp_display_screen_settings_menu();
void psp_settings_menu_reset();
int psp_settings_menu_exit();
// "Load settings" selected again, as at program start.
void psp_settings_menu_restart();
