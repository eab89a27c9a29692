// Running the menus from a test: SDL's dummy video driver, a fresh working
// directory per test, and the polling layer's script for the buttons.
//
// A menu loop waits for buttons; when the script has nothing more for it,
// the next stage of the test runs (after a short quiet spell of polls): it
// looks at the screen and the records, and queues the next buttons. A menu
// that waits once the stages are used up fails the test. The second's wait
// of every message goes to a hook, so the message can be looked at while
// it stands, and the test does not wait.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include "../../k4_tempdir.h"
#include "config/global.h"
#include "config/kbd_map.h"
#include "hw/gp2x_psp.h"
#include "ui/psp_menu.h"
#include "ui/psp_menu_loop.h"
#include "ui/psp_sdl.h"

namespace menu_test {

inline std::deque<std::function<void()>> &stages() {
    static std::deque<std::function<void()>> s;
    return s;
}
inline std::function<void(const char *)> &on_message() {
    static std::function<void(const char *)> f;
    return f;
}
inline int &messages_seen() {
    static int n;
    return n;
}

inline void run_next_stage() {
    if (stages().empty()) {
        fprintf(stderr, "menu test: the menu waits for a button the test did not plan\n");
        abort();
    }
    auto f = stages().front();
    stages().pop_front();
    f();
}

inline void message_pause(int) {
    messages_seen()++;
    if (on_message()) on_message()("");
}

// Press and release, as a player taps a button, and a pause long enough
// (160 ms of the script's clock) for the next tap of the same button to
// count as a new press.
inline void tap(u32 mask) {
    gp2x_script_mask(mask);
    gp2x_script_mask(0);
    gp2x_script_idle(16);
}
inline void taps(u32 mask, int n) {
    for (int i = 0; i < n; i++) tap(mask);
}

inline u16 pixel(int x, int y) { return psp_sdl_get_vram_addr(x, y)[0]; }

// Whether the screen shows exactly this text in this colour at (x, y), on
// the black of a missing background picture: the text is drawn again over
// a copy and the two compared.
inline bool shows(int x, int y, const std::string &text, u16 colour) {
    int w = 6 * int(text.size()), h = 10;
    if (x + w > PSP_SDL_SCREEN_WIDTH || y + h > PSP_SDL_SCREEN_HEIGHT) return false;
    std::vector<u16> before;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) before.push_back(pixel(x + i, y + j));
    psp_sdl_back2_print(x, y, text.c_str(), colour);
    bool same = true;
    size_t k = 0;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++, k++) {
            if (pixel(x + i, y + j) != before[k]) same = false;
            psp_sdl_get_vram_addr(x + i, y + j)[0] = before[k];
        }
    return same;
}

// The test's own working directory; the screen is set up once per process.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        if (getcwd(old_cwd_, sizeof old_cwd_) == nullptr) old_cwd_[0] = 0;
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        // The on-screen keyboard's skins, which the screen set-up and the
        // skin row load.
        ASSERT_EQ(symlink(K4_RUNTIME_DIR "/graphics", "graphics"), 0);
        if (!back_surface) {
            ASSERT_EQ(psp_sdl_init(), 1) << SDL_GetError();
        }
        dir_.mkdir("prg");
        dir_.mkdir("set");
        dir_.mkdir("kbd");
        zeft_initialize();
        zeft_prg_to_load = 0;  // a load an earlier test chose is not this one's
        psp_kbd_reset_mapping();
        psp_menu_restart();
        gp2x_ctrl_reset();
        stages().clear();
        on_message() = nullptr;
        messages_seen() = 0;
        psp_menu_pause = message_pause;
        gp2x_script_begin(1000, 10);
        gp2x_script_set_dry_limit(20, run_next_stage);
    }

    void TearDown() override {
        gp2x_script_end();
        if (chdir(old_cwd_)) {
        }
    }

    // The next stage: runs once the menu waits with nothing queued.
    void then(std::function<void()> f) { stages().push_back(std::move(f)); }

    K4TempDir dir_;
    char old_cwd_[1024];
};

}  // namespace menu_test
