// kesto4's start-up and frame loop (see main.h).
//
// Each pass: one TED frame and one button poll (psp_update_keys, which also
// runs any menu the player opens), the skipped frames with their polls, the
// copy of the visible window through g_pal, the speed limiter, the on-screen
// keyboard and the layer markers over the picture, the flip, and the
// screenshot and deferred-load countdowns.
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "config/global.h"
#include "hw/gp2x_psp.h"
#include "machine/cpu.h"
#include "machine/tedmem.h"
#include "peripherals/drive1541.h"
#include "peripherals/sound.h"
#include "peripherals/truedrive.h"
#include "shell/cmdline.h"
#include "shell/desktop_keys_sdl.h"
#include "shell/main.h"
#include "shell/palette.h"
#include "shell/speed.h"
#include "ui/psp_kbd.h"
#include "ui/psp_menu.h"
#include "ui/psp_orbik.h"
#include "ui/psp_sdl.h"



// Through the pair table: 0.46 M host instructions a frame as a plain loop
// of 76800 lookups, 0.25 M unrolled, and half the loads and stores in pairs.
void zeft_show_frame() { palette_show_window(ted8360->screen, psp_sdl_get_vram_addr(0, 0)); }

namespace {

void loc_emulate_frame() {
    ted8360->ted_process();
    zeft_frames_emulated++;
    gp2x_host_frame_poll();
    psp_update_keys();
    zeft_speed_buttons(gp2x_held_buttons());
}

// Sound stops while paused and is muted while running fast; a menu that
// resumed it in between is overruled at the next pass.
int loc_speed_muted;

void loc_mute(int on) {
    if (on)
        ZEFT.zeft_audio_paused = 1;
    else if (loc_speed_muted)
        ZEFT.zeft_audio_paused = 0;
    loc_speed_muted = on;
}

// The markers: PAUSE over the middle, >> in the top right corner.
void loc_marker(int x, int y, const char *text) {
    psp_sdl_back2_print(x + 1, y + 1, text, psp_sdl_rgb(0, 0, 0));
    psp_sdl_back2_print(x, y, text, psp_sdl_rgb(255, 255, 0));
}

// A pass while paused: no emulation, the last picture with the marker, the
// buttons still polled (the menu opens, the pause ends), at most fifty
// passes a second.
void loc_paused_pass() {
    loc_mute(1);
    gp2x_host_frame_poll();
    psp_update_keys();
    zeft_speed_buttons(gp2x_held_buttons());
    zeft_show_frame();
    loc_marker(145, 115, "PAUSE");
    psp_sdl_flip();
    SDL_Delay(20);
}

// The test hook's frozen state: the last picture stays up, and only the
// window's close is answered.
[[noreturn]] void loc_frozen() {
    psp_sdl_save_png("./kesto4.frozen");
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) psp_sdl_exit(0);
        psp_sdl_flip();
        SDL_Delay(20);
    }
}

}  // namespace

void zeft_frame_pass() {
    if (zeft_paused()) return loc_paused_pass();
    loc_emulate_frame();
    // fast-forward: more frames a pass, without the limiter or the sound
    const int fast = zeft_fast_forward();
    loc_mute(fast);
    for (int i = 1; fast && i < ZEFT_FAST_FRAMES; i++) loc_emulate_frame();
    while (ZEFT.psp_skip_cur_frame > 0) {
        // A countdown left over with skipping switched off would never run
        // out: it is dropped instead.
        if (!ZEFT.psp_skip_max_frame) {
            ZEFT.psp_skip_cur_frame = 0;
            break;
        }
        ZEFT.psp_skip_cur_frame--;
        loc_emulate_frame();
    }
    ZEFT.psp_skip_cur_frame = ZEFT.psp_skip_max_frame;
    zeft_show_frame();
    if (fast)
        loc_marker(300, 2, ">>");
    else
        zeft_synchronize();
    if (psp_kbd_is_orbik_mode()) {
        orbik_moveTo(-10, -65);
        orbik_render();
    }
    psp_kbd_display_active_mapping();
    psp_sdl_flip();
    if (psp_screenshot_mode) {
        if (--psp_screenshot_mode <= 0) {
            psp_sdl_save_screenshot();
            psp_screenshot_mode = 0;
        }
    }
    zeft_deferred_load_tick();
    if (zeft_freeze_at && zeft_frames_emulated >= zeft_freeze_at) loc_frozen();
}

int zeft_start_up() {
    if (!psp_sdl_init()) {
        fprintf(stderr, "kesto4: cannot open the 320 x 240 x 16 screen: %s\n", SDL_GetError());
        return 1;
    }
    // SDL 1.2 turns SIGINT and SIGTERM into a quit event pushed from the
    // signal handler, which takes the event queue's lock: a signal that
    // lands while the menus' tight poll holds that lock never returns. The
    // signals end the process as they would without SDL.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    init_palette();
    init_audio(ted8360);
    zeft_initialize();
    ted8360->cpu = machine;
#if !K4_GP2X
    gp2x_set_key_hook(desktop_keys_hook);
    const char *freeze = getenv("KESTO4_TEST_FREEZE_AT");
    if (freeze) zeft_freeze_at = u32(strtoul(freeze, nullptr, 10));
#endif
    return 0;
}

extern "C" int SDL_main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    psp_sdl_scale = k4_front_options.scale;
    if (zeft_start_up()) exit(1);
    // The command line's choice holds for the run; otherwise the settings
    // file's, read by the start-up.
    if (k4_front_options.true_drive) zeft_true_drive_forced = 1;
    if (zeft_true_drive_wanted()) {
        // a disk the high-level drive holds from the settings goes with it
        char image[sizeof d64_drive.path] = "";
        if (const char *p = k4_disk_path()) snprintf(image, sizeof image, "%s", p);
        d64_eject();
        k4_true_drive_on(*ted8360);
        if (image[0]) k4_disk_insert(image, nullptr);
    }
    // A file named on the command line is requested as the menu's Load PRG
    // requests it: reset, ten frames, load, its own settings and mapping.
    if (const char *file = k4_front_options.file) {
        zeft_set_load_prg(file, k4_has_type(file, ".zip"));
        psp_kbd_skip_startup_menu();
    }
    // Checked by the command line already; loaded again after the audio's
    // start, which puts the sound generator back to its beginning.
    if (const char *state = k4_front_options.load_state) {
        SDL_LockAudio();
        const int failed = zeft_load_state_file(state);
        SDL_UnlockAudio();
        if (failed) {
            fprintf(stderr, "kesto4: --load-state %s: %s\n", state, zeft_state_message());
            exit(2);
        }
        psp_kbd_skip_startup_menu();
    }
    for (;;) zeft_frame_pass();
}
