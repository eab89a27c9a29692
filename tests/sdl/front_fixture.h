// What every front-end test starts from: the working directory a fresh
// temporary one (the program reads and writes ./ files), the screen open on
// SDL's dummy video driver (CTest sets SDL_VIDEODRIVER=dummy; set here too
// for a binary run by hand), the palette built, the settings at their
// defaults, the build's keyboard skins in ./graphics, the poll at start-up,
// and the poll scripted: its clock stands still unless a test says
// otherwise, and a poll with nothing to read fails the test instead of
// waiting for ever.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdlib>
#include <string>

#include "config/global.h"
#include "hw/gp2x_psp.h"
#include "k4_tempdir.h"
#include "shell/palette.h"
#include "ui/psp_sdl.h"

struct FrontTest : ::testing::Test {
    K4TempDir dir;
    char old_cwd[4096] = {};

    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(getcwd(old_cwd, sizeof old_cwd));
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The on-screen keyboard's skins, which the screen set-up loads.
        ASSERT_EQ(symlink(K4_RUNTIME_DIR "/graphics", "graphics"), 0);
        if (!back_surface) {
            ASSERT_EQ(psp_sdl_init(), 1) << SDL_GetError();
        }
        init_palette();
        zeft_initialize();
        gp2x_ctrl_reset();
        gp2x_script_begin(1000, 0);
        gp2x_script_set_dry_limit(100000, nullptr);
        psp_sdl_select_font_6x10();
        psp_sdl_clear_screen(PSP_SDL_BLACK);
    }
    void TearDown() override {
        gp2x_script_end();
        ASSERT_EQ(chdir(old_cwd), 0);
    }

    static u16 px(int x, int y) { return *psp_sdl_get_vram_addr(x, y); }
    // Pixels of a colour in the box x0..x1-1, y0..y1-1.
    static int count(u16 c, int x0 = 0, int y0 = 0, int x1 = 320, int y1 = 240) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += px(x, y) == c;
        return n;
    }
};
