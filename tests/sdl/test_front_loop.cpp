// The frame loop's pass on the dummy video driver: the picture copied
// through the palette, frame skipping with its polls, the screenshot and
// deferred-load countdowns.
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "front_fixture.h"
#include "machine/cpu.h"
#include "machine/tedmem.h"
#include "config/kbd_map.h"
#include "shell/main.h"

namespace {

struct Loop : FrontTest {
    void SetUp() override {
        FrontTest::SetUp();
        ted8360->cpu = machine;
        ZEFT.zeft_speed_limiter = 0;
        ZEFT.psp_skip_max_frame = 0;
        ZEFT.psp_skip_cur_frame = 0;
    }
    // The back surface is the visible window of the TED screen through g_pal,
    // but for the trigger-layer markers over its top corners (11 x 4 each).
    static bool surface_is_picture() {
        std::vector<u8> rgb(320 * 240 * 3);
        palette_window_rgb(ted8360->screen, rgb.data());
        for (int i = 0; i < 320 * 240; i++) {
            int x = i % 320, y = i / 320;
            if (y <= 3 && (x <= 10 || x >= 309)) continue;
            u8 p[3];
            rgb565_to_rgb(px(i % 320, i / 320), p);
            if (memcmp(p, &rgb[i * 3], 3)) return false;
        }
        return true;
    }
};

TEST_F(Loop, APassShowsTheFrameThroughThePalette) {
    for (int i = 0; i < 60; i++) zeft_frame_pass();
    EXPECT_TRUE(surface_is_picture());
    // The booted screen is not one colour.
    EXPECT_LT(count(px(0, 0)), 320 * 240);
}

TEST_F(Loop, SkippingRunsEveryFrameAndItsPollButShowsOnlyTheLast) {
    struct { i32 max, cur_before; u32 frames; i32 cur_after; } cases[] = {
        {0, 0, 1, 0},
        {2, 0, 1, 2},  // the first pass after a change shows at once
        {2, 2, 3, 2},
        {1, 1, 2, 1},
        // A countdown left with skipping switched off is dropped, never
        // counted down for ever.
        {0, 5, 1, 0},
    };
    for (auto &c : cases) {
        ZEFT.psp_skip_max_frame = c.max;
        ZEFT.psp_skip_cur_frame = c.cur_before;
        u32 f0 = zeft_frames_emulated, p0 = gp2x_poll_count;
        zeft_frame_pass();
        EXPECT_EQ(zeft_frames_emulated - f0, c.frames) << c.max << " " << c.cur_before;
        EXPECT_EQ(gp2x_poll_count - p0, c.frames) << c.max << " " << c.cur_before;
        EXPECT_EQ(ZEFT.psp_skip_cur_frame, c.cur_after) << c.max << " " << c.cur_before;
        EXPECT_TRUE(surface_is_picture());
    }
}

TEST_F(Loop, ScreenshotIsTakenAfterTheTenthFlip) {
    dir.mkdir("scr");
    psp_screenshot_mode = 10;
    for (int i = 0; i < 9; i++) zeft_frame_pass();
    EXPECT_FALSE(k4_exists(dir.file("scr/screenshot_0.png")));
    EXPECT_EQ(psp_screenshot_mode, 1);
    zeft_frame_pass();
    EXPECT_TRUE(k4_exists(dir.file("scr/screenshot_0.png")));
    EXPECT_EQ(psp_screenshot_mode, 0);
    EXPECT_EQ(ZEFT.psp_screenshot_id, 1);
}

TEST_F(Loop, DeferredLoadRunsAfterTheTenthPassSkippedFramesIncluded) {
    for (int i = 0; i < 60; i++) zeft_frame_pass();
    const unsigned char prg[] = {0x01, 0x10, 0xAA, 0xBB};
    ASSERT_TRUE(k4_write_file(dir.file("game.prg"), prg, sizeof prg));
    ZEFT.psp_skip_max_frame = 1;
    ZEFT.psp_skip_cur_frame = 0;
    ASSERT_EQ(zeft_set_load_prg(dir.file("game.prg").c_str(), 0), 0);
    u32 f0 = zeft_frames_emulated;
    for (int i = 0; i < 9; i++) zeft_frame_pass();
    EXPECT_NE(ted8360->ram[0x1001], 0xAA);
    zeft_frame_pass();
    EXPECT_EQ(ted8360->ram[0x1001], 0xAA);
    EXPECT_EQ(ted8360->ram[0x1002], 0xBB);
    EXPECT_EQ(zeft_frames_emulated - f0, 19u);  // 1 + 9 x 2
    EXPECT_STREQ(ZEFT.zeft_save_name, "game");
}

// The joystick demo answers the pad's joystick with the settings a player
// starts with (port 1), and port 2 as well.
TEST_F(Loop, JoystickDemoFollowsThePadOnEitherPort) {
    auto ball_column = [] {
        for (int col = 0; col < 40; col++)
            if (ted8360->ram[0x0C00 + 40 * 12 + col] == 81) return col;
        return -1;
    };
    for (int port : {0, 1}) {
        for (int i = 0; i < 60; i++) zeft_frame_pass();
        ASSERT_EQ(zeft_set_load_prg(K4_RUNTIME_DIR "/prg/joystick.prg", 0), 0);
        for (int i = 0; i < 100; i++) zeft_frame_pass();
        ASSERT_EQ(ball_column(), 20) << port;
        ZEFT.psp_active_joystick = port;
        zeft_key_event(85, 1);  // JOY_RIGHT
        for (int i = 0; i < 30; i++) zeft_frame_pass();
        zeft_key_event(85, 0);
        for (int i = 0; i < 20; i++) zeft_frame_pass();  // the loop draws it again
        EXPECT_GT(ball_column(), 20) << port;
    }
    ZEFT.psp_active_joystick = 0;
}

// The limiter at 50 fps over 100 passes of the real loop: the period of a
// shown frame is 20 ms on average and steady, and the wait is slept, not
// spun. The bounds are loose for a shared machine; the figures are printed.
TEST_F(Loop, LimiterPacesSteadilyAndSleeps) {
    auto ns = [](clockid_t id) {
        timespec t;
        clock_gettime(id, &t);
        return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
    };
    ZEFT.zeft_speed_limiter = 50;
    for (int i = 0; i < 5; i++) zeft_frame_pass();
    constexpr int N = 100;
    std::vector<double> period;
    double w0 = ns(CLOCK_MONOTONIC), c0 = ns(CLOCK_THREAD_CPUTIME_ID), last = w0;
    for (int i = 0; i < N; i++) {
        zeft_frame_pass();
        double now = ns(CLOCK_MONOTONIC);
        period.push_back((now - last) / 1e6);
        last = now;
    }
    double wall = last - w0, cpu = ns(CLOCK_THREAD_CPUTIME_ID) - c0;
    double mean = 0, var = 0, lo = 1e9, hi = 0;
    for (double p : period) mean += p / N, lo = std::min(lo, p), hi = std::max(hi, p);
    for (double p : period) var += (p - mean) * (p - mean) / N;
    printf("frame period %.3f ms, spread (sd) %.3f ms, min %.3f, max %.3f; processor %.0f%% of the wall time\n",
           mean, std::sqrt(var), lo, hi, 100 * cpu / wall);
    EXPECT_NEAR(mean, 20.0, 1.0);
    EXPECT_LT(cpu / wall, 0.6);
}

}  // namespace
