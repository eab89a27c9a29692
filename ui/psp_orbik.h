// The on-screen keyboard: its skins and its drawing over the picture.
#pragma once

#include <SDL.h>

// Loads the current skin's pictures; returns 1 (ends the program when a
// picture is missing).
int orbik_load();
void orbik_set_screen(SDL_Surface *screen);
void orbik_moveTo(int dx, int dy);
void orbik_render();
