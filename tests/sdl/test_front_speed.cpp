// Pause and fast-forward in the frame loop, from the handheld's button
// combinations and the desktop's keys, and one key press typing one letter
// however fast the frames go.
#include <SDL.h>

#include <cstring>

#include "front_fixture.h"
#include "machine/cpu.h"
#include "machine/tedmem.h"
#include "shell/desktop_keys_sdl.h"
#include "shell/loader.h"
#include "shell/main.h"
#include "shell/speed.h"
#include "ui/psp_kbd.h"

namespace {

u32 limiter_reads;
u32 counting_clock() {
    return ++limiter_reads * 100000u;
}

struct Speed : FrontTest {
    void SetUp() override {
        FrontTest::SetUp();
        ted8360->cpu = machine;
        zeft_speed_reset();
        psp_kbd_restart();
        psp_kbd_skip_startup_menu();
        ZEFT.zeft_speed_limiter = 0;
        ZEFT.psp_skip_max_frame = ZEFT.psp_skip_cur_frame = 0;
        c_zeft_reset();
        for (int i = 0; i < 20; i++) zeft_frame_pass();  // to READY.
    }
    void TearDown() override {
        zeft_speed_reset();
        zeft_clock = saved_clock;
        gp2x_set_key_hook(nullptr);
        psp_kbd_restart();
        FrontTest::TearDown();
    }
    // Passes until the scripted events are taken.
    void drain() {
        for (int i = 0; i < 20 && gp2x_script_pending(); i++) zeft_frame_pass();
    }
    static int yellow(int x0, int y0, int x1, int y1) {
        return count(psp_sdl_rgb(255, 255, 0), x0, y0, x1, y1);
    }
    u32 (*saved_clock)() = zeft_clock;
};

TEST_F(Speed, PauseStopsTheMachineAndItsSoundUntilAskedAgain) {
    struct {
        const char *how;
        u32 mask;
    } controls[] = {{"VOL UP + VOL DOWN", GP2X_VOL_UP | GP2X_VOL_DOWN}, {"the Pause key", GP2X_PAUSE_KEY}};
    for (auto &c : controls) {
        SCOPED_TRACE(c.how);
        if (c.mask == GP2X_PAUSE_KEY)
            gp2x_script_button(GP2X_BTN_PAUSE, 1);
        else
            gp2x_script_mask(c.mask);
        drain();
        ASSERT_TRUE(zeft_paused());
        const u32 f0 = zeft_frames_emulated;
        const std::vector<u8> ram(ted8360->ram, ted8360->ram + 65536);
        for (int i = 0; i < 5; i++) zeft_frame_pass();  // held: still one toggle
        EXPECT_EQ(zeft_frames_emulated, f0);
        EXPECT_EQ(std::vector<u8>(ted8360->ram, ted8360->ram + 65536), ram);
        EXPECT_EQ(ZEFT.zeft_audio_paused, 1);
        EXPECT_GT(yellow(140, 110, 180, 130), 0) << "no PAUSE marker";
        if (c.mask == GP2X_PAUSE_KEY) {
            gp2x_script_button(GP2X_BTN_PAUSE, 0);
            gp2x_script_button(GP2X_BTN_PAUSE, 1);
            gp2x_script_button(GP2X_BTN_PAUSE, 0);
        } else {
            gp2x_script_mask(0);
            gp2x_script_mask(c.mask);
            gp2x_script_mask(0);
        }
        drain();
        EXPECT_FALSE(zeft_paused());
        EXPECT_GT(zeft_frames_emulated, f0);
        EXPECT_EQ(ZEFT.zeft_audio_paused, 0);
        EXPECT_EQ(yellow(140, 110, 180, 130), 0);
    }
}

TEST_F(Speed, FastForwardRunsWithoutTheLimiterWhileHeld) {
    ZEFT.zeft_speed_limiter = 50;
    zeft_clock = counting_clock;
    for (u32 mask : {u32(GP2X_LTRIGGER | GP2X_RTRIGGER), u32(GP2X_FAST_KEY)}) {
        if (mask == GP2X_FAST_KEY)
            gp2x_script_button(GP2X_BTN_FAST, 1);
        else
            gp2x_script_mask(mask);
        drain();
        ASSERT_TRUE(zeft_fast_forward());
        const u32 f0 = zeft_frames_emulated, reads = limiter_reads;
        zeft_frame_pass();
        EXPECT_EQ(zeft_frames_emulated - f0, u32(ZEFT_FAST_FRAMES));
        EXPECT_EQ(limiter_reads, reads) << "the limiter waited";
        EXPECT_EQ(ZEFT.zeft_audio_paused, 1);
        EXPECT_GT(yellow(298, 0, 320, 14), 0) << "no >> marker";
        if (mask == GP2X_FAST_KEY)
            gp2x_script_button(GP2X_BTN_FAST, 0);
        else
            gp2x_script_mask(0);
        drain();
        EXPECT_FALSE(zeft_fast_forward());
        const u32 f1 = zeft_frames_emulated;
        zeft_frame_pass();
        EXPECT_EQ(zeft_frames_emulated - f1, 1u);
        EXPECT_GT(limiter_reads, reads);
        EXPECT_EQ(ZEFT.zeft_audio_paused, 0);
    }
}

// While the datasette's motor turns a tape the loop runs fast by itself
// (zeft_tape_fast, on by default), and not when the setting is off, the
// tape stops or the machine is paused.
TEST_F(Speed, FastForwardWhileTheTapeMotorRuns) {
    ZEFT.zeft_speed_limiter = 50;
    zeft_clock = counting_clock;
    EXPECT_EQ(ZEFT.zeft_tape_fast, 1);
    ted8360->tapeon = 1;
    EXPECT_TRUE(zeft_fast_forward());
    const u32 f0 = zeft_frames_emulated;
    zeft_frame_pass();
    EXPECT_EQ(zeft_frames_emulated - f0, u32(ZEFT_FAST_FRAMES));
    ZEFT.zeft_tape_fast = 0;
    EXPECT_FALSE(zeft_fast_forward());
    ZEFT.zeft_tape_fast = 1;
    gp2x_script_button(GP2X_BTN_PAUSE, 1);
    gp2x_script_button(GP2X_BTN_PAUSE, 0);
    drain();
    EXPECT_FALSE(zeft_fast_forward()) << "paused";
    zeft_speed_reset();
    ted8360->tapeon = 0;
    EXPECT_FALSE(zeft_fast_forward());
}

// Letters A (or another screen code) on the text screen.
int letters_a(u8 code = 1) {
    int n = 0;
    for (int i = 0; i < 1000; i++) n += ted8360->ram[0x0C00 + i] == code;
    return n;
}

TEST_F(Speed, OnePressTypesOneLetterAtAnySpeed) {
    // the script's clock: 1 ms a poll, so 200 frames take a fifth of a second
    gp2x_script_end();
    gp2x_script_begin(1000, 1);
    gp2x_script_set_dry_limit(1000000, nullptr);
    gp2x_set_key_hook(desktop_keys_hook);
    // past the start-up's quiet 0.8 s, after which the buttons are read
    for (int i = 0; i < 900; i++) zeft_frame_pass();
    struct {
        const char *how;
        i32 limiter;
        bool fast;
    } cases[] = {{"limiter off", 0, false}, {"fast-forward", 50, true}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.how);
        ZEFT.zeft_speed_limiter = c.limiter;
        zeft_clock = counting_clock;
        if (c.fast) gp2x_script_button(GP2X_BTN_FAST, 1);
        const int before = letters_a();
        gp2x_key down = {SDLK_a, 'a', 1}, up = {SDLK_a, 'a', 0};
        desktop_keys_hook(&down);
        for (int i = 0; i < 200; i++) zeft_frame_pass();
        desktop_keys_hook(&up);
        if (c.fast) gp2x_script_button(GP2X_BTN_FAST, 0);
        for (int i = 0; i < 30; i++) zeft_frame_pass();
        EXPECT_EQ(letters_a() - before, 1);

        // B of the default mapping types the key 1, held as long as the A
        const int ones = letters_a(0x31);
        if (c.fast) gp2x_script_button(GP2X_BTN_FAST, 1);
        gp2x_script_mask(GP2X_B);
        gp2x_script_idle(200);
        gp2x_script_mask(0);
        if (c.fast) gp2x_script_button(GP2X_BTN_FAST, 0);
        for (int i = 0; i < 300 && gp2x_script_pending(); i++) zeft_frame_pass();
        for (int i = 0; i < 30; i++) zeft_frame_pass();
        EXPECT_EQ(letters_a(0x31) - ones, 1);
    }
    desktop_keys_release_all();
}

}  // namespace
