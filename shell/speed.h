// Pause and fast-forward of the frame loop, and the pace at which typed
// keys are let go.
//
// The controls: on the handheld VOL UP + VOL DOWN together toggle the
// pause and L + R held together run fast; on the desktop the Pause key and
// keypad minus do the same (hw/gp2x_psp_sdl.cpp: they arrive as the
// internal bits GP2X_PAUSE_KEY and GP2X_FAST_KEY). The frame loop hands
// the held buttons to zeft_speed_buttons after each poll and asks the
// state; nothing here draws or sleeps.
#pragma once

#include "machine/types.h"

// Emulated frames a fast-forward pass runs before it shows one: with the
// limiter off, about the speed the machine allows anyway, and at least
// eight times normal speed with the limiter on.
constexpr int ZEFT_FAST_FRAMES = 8;

// The buttons held at this poll (gp2x_held_buttons()): pause toggles when
// its combination or key goes down, fast-forward lasts while it is held.
void zeft_speed_buttons(u32 held);
int zeft_paused();
int zeft_fast_forward();
// Whether frames follow each other faster than real time: fast-forward,
// or the speed limiter off.
int zeft_unpaced();
// Back to running at normal speed (the tests, a reset of the front end).
void zeft_speed_reset();

// Typed keys are held for as many emulated frames as they would be at
// normal speed (50 a second): after frames_down emulated frames a key
// pressed ms_down milliseconds ago is let go early when the frames run
// ahead of real time, so that one press types one letter at any speed.
// min_frames: the least any press is held, so that the firmware's scan
// sees it.
int zeft_key_hold_over(u32 frames_down, u32 ms_down, u32 min_frames);
