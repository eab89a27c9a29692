// The frame loop of kesto4 and the process's way out.
//
// SDL_main brings the screen, palette, audio and settings up and then runs
// zeft_frame_pass for ever. cleanup_output is the exit handler main
// registers: clock back to 200 MHz, register mapping released, file systems
// flushed, and on the handheld the system menu program in place of the
// process; on the desktop the process then ends with its status.
#pragma once

#include "machine/types.h"

extern "C" int SDL_main(int argc, char **argv);
void cleanup_output();

// Start-up steps of SDL_main; 0, or 1 when the screen cannot be opened.
int zeft_start_up();
// One pass of the frame loop: an emulated frame and its poll, the skipped
// frames, the copy of the visible window, the limiter, the overlays, the
// flip, the screenshot and deferred-load countdowns.
void zeft_frame_pass();
// Copies the visible window of the TED screen through g_pal to the back
// surface.
void zeft_show_frame();

// The speed limiter: waits until the deadline nextclock (microseconds of
// the monotonic clock), sleeping all but the last ZEFT_SPIN_US of it, then
// sets the next deadline one period (1 s / zeft_speed_limiter) after the
// moment the wait ended. Does nothing while the limit is 0. A frame loop
// that runs unpaced (fast-forward) simply does not call it.
void zeft_synchronize();
constexpr u32 ZEFT_SPIN_US = 1000;
// The deadline, the clock and the sleep, which tests may replace; the
// defaults read CLOCK_MONOTONIC and call nanosleep.
extern u32 nextclock;
extern u32 (*zeft_clock)();
extern void (*zeft_sleep)(u32 us);
// The screenshot countdown of the main menu (10 passes; 0 = none pending).
extern int psp_screenshot_mode;
// ted_process calls so far, shown or skipped.
extern u32 zeft_frames_emulated;

// Test hook (environment KESTO4_TEST_FREEZE_AT=N): after N emulated frames
// the loop stops emulating and keeps showing the last picture, answering
// only the window's close; it writes ./kesto4.frozen (the back surface as
// PNG) when it stops, so that a harness knows when to capture the window.
extern u32 zeft_freeze_at;
