// The button dispatch, driven through the polling layer's script: which
// emulated keys and joystick lines are down after each frame's poll.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <vector>

#include "config/global.h"
#include "config/kbd_map.h"
#include "hw/gp2x_psp.h"
#include "machine/tedmem.h"
#include "tests/k4_tempdir.h"
#include "ui/psp_kbd.h"
#include "ui/psp_menu.h"
#include "ui/psp_orbik.h"
#include "ui/psp_sdl.h"

// The main menu is the menus' business; here it only counts its openings
// and what the machine had down when it opened.
static int menu_calls;
static int menu_keys_down;
int psp_main_menu() {
    menu_calls++;
    menu_keys_down = 0;
    for (u8 k : ted8360->keys.keystate) menu_keys_down += k != 0;
    return 1;
}

namespace {

constexpr u32 STEP_MS = 20;  // the script's clock advances this much per poll

std::set<int> keys_down() {
    std::set<int> s;
    for (int i = 0; i < 256; i++)
        if (ted8360->keys.keystate[i]) s.insert(i);
    return s;
}

// Joystick inputs (0 up, 1 down, 2 left, 3 right, 4 fire) down now, found
// by comparing with a probe pushed on the same port.
std::set<int> joy_down() {
    std::set<int> s;
    for (int input = 0; input < 5; input++) {
        KEYS probe;
        probe.empty();
        probe.pushjoy(u32(input));
        for (int i = 0; i < 256; i++)
            if (probe.joystate[i] && ted8360->keys.joystate[i]) s.insert(input);
    }
    return s;
}

void no_script_left() {
    ADD_FAILURE() << "the dispatch kept polling after the script ran out";
    abort();
}

class Dispatch : public ::testing::Test {
protected:
    K4TempDir dir;
    char old_cwd[1024];

    void SetUp() override {
        ASSERT_TRUE(getcwd(old_cwd, sizeof old_cwd));
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        dir.mkdir("kbd");
        zeft_default_settings();
        strcpy(ZEFT.zeft_home_dir, ".");
        strcpy(ZEFT.zeft_save_name, "default");
        ZEFT.psp_joystick_cursor = 0;
        psp_kbd_reset_mapping();
        psp_kbd_restart();
        orbik_reset_state();
        ted8360->keys.empty();
        gp2x_ctrl_reset();
        gp2x_script_begin(1000, STEP_MS);
        gp2x_script_set_dry_limit(20000, no_script_left);
        menu_calls = 0;
    }
    void TearDown() override {
        gp2x_script_end();
        ASSERT_EQ(chdir(old_cwd), 0);
    }

    void frames(int n) {
        for (int i = 0; i < n; i++) psp_update_keys();
    }
    // Through the start-up state: 0.8 s without a button, then the menu.
    void boot() {
        for (int i = 0; i < 100 && menu_calls == 0; i++) psp_update_keys();
        ASSERT_EQ(menu_calls, 1);
    }
    // One button change per poll: each frame's poll takes one event.
    void to(u32 mask) { gp2x_script_mask(mask); }
};

TEST_F(Dispatch, StartUpIsQuietForEightTenthsOfASecondThenOpensTheMenu) {
    // Polls at 0, 20, ... 780 ms after the first are within the quiet time.
    frames(40);
    EXPECT_EQ(menu_calls, 0);
    frames(1);
    EXPECT_EQ(menu_calls, 1);
    frames(10);
    EXPECT_EQ(menu_calls, 1);
    EXPECT_TRUE(keys_down().empty());
}

TEST_F(Dispatch, AButtonHeldAtStartUpOpensTheMenuAtOnceAndTypesNothing) {
    to(GP2X_B);
    frames(1);
    EXPECT_EQ(menu_calls, 1);
    frames(3);
    EXPECT_TRUE(keys_down().empty());
    to(0);
    frames(3);
    EXPECT_TRUE(keys_down().empty());
}

// With the default mapping: the key or joystick input of each button, down
// in the frame of the press, still down in the frame that sees the release
// and up one frame later.
TEST_F(Dispatch, DefaultButtonsPressAtOnceAndReleaseOnePollLater) {
    struct Case {
        u32 button;
        int key;    // matrix code, -1 none
        int joy;    // joystick input, -1 none
    } cases[] = {
        {GP2X_UP, 29, -1},    {GP2X_RIGHT, 30, -1}, {GP2X_DOWN, 5, -1},   {GP2X_LEFT, 6, -1},
        {GP2X_Y, 8, -1},      {GP2X_B, 7, -1},      {GP2X_X, -1, 4},      {GP2X_A, 39, -1},
        {GP2X_JOY_FIRE, -1, 4},
    };
    boot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        std::set<int> want_keys, want_joy;
        if (c.key >= 0) want_keys.insert(c.key);
        if (c.joy >= 0) want_joy.insert(c.joy);
        to(c.button);
        to(0);
        frames(1);
        EXPECT_EQ(keys_down(), want_keys);
        EXPECT_EQ(joy_down(), want_joy);
        frames(1);  // sees the release
        EXPECT_EQ(keys_down(), want_keys);
        EXPECT_EQ(joy_down(), want_joy);
        frames(1);
        EXPECT_TRUE(keys_down().empty());
        EXPECT_TRUE(joy_down().empty());
    }
}

TEST_F(Dispatch, ShoulderLayersAndTheReleaseOfWhatWasPressed) {
    boot();
    // L + B is ESCAPE; letting go of L first still releases ESCAPE.
    to(GP2X_LTRIGGER);
    to(GP2X_LTRIGGER | GP2X_B);
    frames(2);
    EXPECT_EQ(keys_down(), std::set<int>{38});
    EXPECT_EQ(kbd_ltrigger_mapping_active, 1);
    to(GP2X_B);
    frames(2);
    EXPECT_EQ(kbd_ltrigger_mapping_active, 0);
    EXPECT_EQ(keys_down(), std::set<int>{38});
    to(0);
    frames(2);
    EXPECT_TRUE(keys_down().empty());

    // R + B is the key Y, R + X the key N.
    to(GP2X_RTRIGGER);
    to(GP2X_RTRIGGER | GP2X_B);
    to(GP2X_RTRIGGER | GP2X_B | GP2X_X);
    frames(3);
    EXPECT_EQ(keys_down(), (std::set<int>{11, 60}));
    to(0);
    frames(5);
    EXPECT_TRUE(keys_down().empty());
}

TEST_F(Dispatch, OfTwoShouldersTheLastPressedHoldsItsLayerUntilReleased) {
    boot();
    to(GP2X_LTRIGGER);
    to(GP2X_LTRIGGER | GP2X_RTRIGGER);
    frames(2);
    EXPECT_EQ(kbd_ltrigger_mapping_active, 0);
    EXPECT_EQ(kbd_rtrigger_mapping_active, 1);
    to(GP2X_LTRIGGER);
    frames(2);
    EXPECT_EQ(kbd_ltrigger_mapping_active, 0);
    EXPECT_EQ(kbd_rtrigger_mapping_active, 0);
    to(GP2X_LTRIGGER | GP2X_B);  // no layer while L is merely still down
    frames(1);
    EXPECT_EQ(keys_down(), std::set<int>{7});
}

TEST_F(Dispatch, JoystickAsCursorSwapsThePadsTwoSetsOfMeanings) {
    boot();
    ZEFT.psp_joystick_cursor = 1;
    to(GP2X_UP);
    frames(1);
    EXPECT_TRUE(keys_down().empty());
    EXPECT_EQ(joy_down(), std::set<int>{0});
    to(0);
    frames(2);
    EXPECT_TRUE(joy_down().empty());
    // With the L layer held the swapped pad types cursor keys again.
    to(GP2X_LTRIGGER);
    to(GP2X_LTRIGGER | GP2X_LEFT);
    frames(2);
    EXPECT_EQ(keys_down(), std::set<int>{6});
    EXPECT_TRUE(joy_down().empty());
    to(0);
    frames(4);
    ZEFT.psp_joystick_cursor = 0;
    to(GP2X_RIGHT);
    frames(1);
    EXPECT_EQ(keys_down(), std::set<int>{30});
}

TEST_F(Dispatch, AShiftedSignPressesShiftWithItsKey) {
    boot();
    psp_kbd_mapping[KBD_CIRCLE] = 17;  // "!"
    to(GP2X_B);
    frames(1);
    EXPECT_EQ(keys_down(), (std::set<int>{7, 57}));
    to(0);
    frames(2);
    EXPECT_TRUE(keys_down().empty());
}

// Whatever number a mapping file holds, only keys, joystick and layers do
// something, and nothing is read outside a table.
TEST_F(Dispatch, MappingValuesOutsideTheKeysDoNothing) {
    boot();
    const int values[] = {-4, -1000, 87, 255, 4096, 1 << 30, -(1 << 30)};
    for (int v : values) {
        SCOPED_TRACE(v);
        psp_kbd_mapping[KBD_CIRCLE] = v;
        psp_kbd_mapping_L[KBD_CROSS] = v;
        to(GP2X_B);
        to(GP2X_B | GP2X_LTRIGGER);
        to(GP2X_B | GP2X_LTRIGGER | GP2X_X);
        frames(3);
        EXPECT_TRUE(keys_down().empty());
        EXPECT_TRUE(joy_down().empty());
        to(0);
        frames(5);
    }
    EXPECT_EQ(zeft_decode_key(-1, 1), 0);
    EXPECT_EQ(zeft_decode_key(KBD_ALL_BUTTONS, 1), 0);
    EXPECT_EQ(zeft_decode_key(1 << 30, 0), 0);
    EXPECT_TRUE(keys_down().empty());
}

// Seeded random mappings (any number, as a file may hold) and random button
// play, START and SELECT aside: only keys of the table are ever pressed, and
// once every button is up again every key is.
TEST_F(Dispatch, RandomMappingsAndButtonsLeaveNothingHeld) {
    boot();
    std::set<int> valid;
    for (const zeft_key_trans_t &k : psp_zeft_key_info)
        if (k.code >= 0) valid.insert(k.code);
    valid.insert(57);
    unsigned seed = 12345;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    const int specials[] = {-3, -2, -1, 0, 17, 59, 82, 86, 87, -4, 100000};
    for (int round = 0; round < 200; round++) {
        int *tables[3] = {psp_kbd_mapping, psp_kbd_mapping_L, psp_kbd_mapping_R};
        for (int *t : tables)
            for (int i = 0; i < KBD_ALL_BUTTONS; i++)
                t[i] = next() % 3 ? int(next() % 100) - 5 : specials[next() % 11];
        ZEFT.psp_joystick_cursor = int(next() % 2);
        for (int step = 0; step < 12; step++) {
            u32 mask = next() & 0x1CFF;  // the pad, the face buttons, both shoulders, the stick press
            to(mask);
            while (gp2x_script_pending()) frames(1);
            frames(int(next() % 3));
            for (int k : keys_down()) EXPECT_TRUE(valid.count(k)) << k;
        }
        to(0);
        while (gp2x_script_pending()) frames(1);
        frames(2);
        EXPECT_TRUE(keys_down().empty()) << "round " << round;
        EXPECT_TRUE(joy_down().empty()) << "round " << round;
    }
    EXPECT_EQ(menu_calls, 1);
    EXPECT_EQ(psp_kbd_is_orbik_mode(), 0);
}

TEST_F(Dispatch, AMappingFileWithOneLineChangesOnlyThatEntry) {
    ASSERT_TRUE(k4_write_file(dir.file("kbd/default.kbd"), "L_B=70\n"));
    psp_kbd_mapping[KBD_CIRCLE] = 12;  // the start-up replaces what was there
    boot();
    int normal[KBD_ALL_BUTTONS], left[KBD_ALL_BUTTONS], right[KBD_ALL_BUTTONS];
    memcpy(normal, psp_kbd_mapping, sizeof normal);
    memcpy(left, psp_kbd_mapping_L, sizeof left);
    memcpy(right, psp_kbd_mapping_R, sizeof right);
    psp_kbd_reset_mapping();
    left[KBD_CIRCLE] = psp_kbd_mapping_L[KBD_CIRCLE];
    EXPECT_EQ(0, memcmp(normal, psp_kbd_mapping, sizeof normal));
    EXPECT_EQ(0, memcmp(left, psp_kbd_mapping_L, sizeof left));
    EXPECT_EQ(0, memcmp(right, psp_kbd_mapping_R, sizeof right));
    psp_kbd_load_mapping("kbd/default.kbd");
    to(GP2X_LTRIGGER);
    to(GP2X_LTRIGGER | GP2X_B);
    frames(2);
    EXPECT_EQ(keys_down(), std::set<int>{15});  // HOME
}

TEST_F(Dispatch, SelectOpensTheMenuAndTheMachineGetsItsKeysBack) {
    boot();
    to(GP2X_A);
    frames(1);
    EXPECT_EQ(keys_down(), std::set<int>{39});
    to(GP2X_A | GP2X_SELECT);
    frames(1);
    EXPECT_EQ(menu_calls, 2);
    EXPECT_TRUE(keys_down().empty());
    to(0);
    frames(4);
    EXPECT_TRUE(keys_down().empty());
    EXPECT_EQ(menu_calls, 2);
}

// START held for a few polls, then released.
void tap_start() {
    gp2x_script_mask(GP2X_START);
    gp2x_script_idle(4);
    gp2x_script_mask(0);
}

TEST_F(Dispatch, OnScreenKeyboardTypesHoldsAndClosesAsTheStartRuleSays) {
    boot();
    // The first START after start-up reads its own press as "close".
    tap_start();
    frames(1);
    EXPECT_EQ(psp_kbd_is_orbik_mode(), 0);
    frames(2);  // the frame loop sees START's release
    // From the second on, a press opens and the next one closes.
    tap_start();
    frames(1);
    EXPECT_EQ(psp_kbd_is_orbik_mode(), 1);
    frames(30);
    EXPECT_EQ(psp_kbd_is_orbik_mode(), 1);
    EXPECT_TRUE(keys_down().empty());

    // A on the centre cell is M; it stays down 0.3 s and is let go once.
    gp2x_script_mask(GP2X_A);
    gp2x_script_idle(40);
    gp2x_script_mask(0);
    u32 down_polls = 0, presses = 0;
    bool was_down = false;
    for (int i = 0; i < 60; i++) {
        u32 before = gp2x_poll_count;
        frames(1);
        bool down = keys_down() == std::set<int>{36};
        if (down && !was_down) presses++;
        if (down) down_polls += gp2x_poll_count - before;
        was_down = down;
    }
    EXPECT_EQ(presses, 1u);  // held A types one M
    EXPECT_GE(down_polls * STEP_MS, 300u);
    EXPECT_LE(down_polls * STEP_MS, 300u + 3 * STEP_MS);
    EXPECT_TRUE(keys_down().empty());

    tap_start();
    frames(20);
    EXPECT_EQ(psp_kbd_is_orbik_mode(), 0);
    EXPECT_EQ(menu_calls, 1);
}

// A player typing at a normal pace gets every character: presses 0.2 s
// apart and 0.04 s short all arrive, each as its own press, in order; the
// same key twice is two presses.
TEST_F(Dispatch, OnScreenKeyboardNeverDropsADistinctPress) {
    boot();
    tap_start();
    frames(3);
    tap_start();
    frames(20);
    ASSERT_EQ(psp_kbd_is_orbik_mode(), 1);
    // A A B X: M M N space, each down 2 polls (40 ms) and 10 polls apart.
    const u32 seq[] = {GP2X_A, GP2X_A, GP2X_B, GP2X_X};
    for (u32 b : seq) {
        gp2x_script_mask(b);
        gp2x_script_idle(1);
        gp2x_script_mask(0);
        gp2x_script_idle(7);
    }
    std::vector<int> pressed;
    bool was_down = false;
    for (int i = 0; i < 200; i++) {
        frames(1);
        std::set<int> k = keys_down();
        if (!k.empty() && !was_down) pressed.push_back(*k.begin());
        EXPECT_LE(k.size(), 1u);
        was_down = !k.empty();
    }
    EXPECT_EQ(pressed, (std::vector<int>{36, 36, 60, 39}));
    EXPECT_TRUE(keys_down().empty());
}

// CTL, C= and SHF latch until the next key: CTRL then 1 holds CTRL with
// the 1, and both are let go together. INS is SHIFT with INST/DEL.
TEST_F(Dispatch, OnScreenModifiersLatchAndInsertIsShiftDelete) {
    boot();
    tap_start();
    frames(3);
    tap_start();
    frames(20);
    ASSERT_EQ(psp_kbd_is_orbik_mode(), 1);
    auto type = [&](u32 mask) {
        gp2x_script_mask(mask);
        gp2x_script_idle(3);
        gp2x_script_mask(0);
    };
    type(GP2X_LTRIGGER);  // digits and control keys
    frames(20);
    ASSERT_EQ(orbik_get_mode(), 1);
    // Yellow text above the keyboard while a key is latched.
    auto latch_shown = [] {
        SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);
        SDL_Surface *saved = back_surface;
        back_surface = s;
        psp_kbd_display_active_mapping();
        const u16 *px = static_cast<const u16 *>(s->pixels);
        int n = 0;
        for (int y = 14; y < 24; y++)
            for (int x = 160; x < 184; x++) n += px[y * 320 + x] == psp_sdl_rgb(255, 255, 0);
        back_surface = saved;
        SDL_FreeSurface(s);
        return n > 0;
    };
    EXPECT_FALSE(latch_shown());
    type(GP2X_UP | GP2X_LEFT | GP2X_Y);  // CTL
    frames(40);
    EXPECT_EQ(keys_down(), (std::set<int>{23}));
    EXPECT_TRUE(latch_shown());
    type(GP2X_UP | GP2X_LEFT | GP2X_B);  // 1
    std::set<int> together;
    for (int i = 0; i < 40; i++) {
        frames(1);
        if (keys_down().size() > together.size()) together = keys_down();
    }
    EXPECT_EQ(together, (std::set<int>{23, 7}));
    EXPECT_TRUE(keys_down().empty());
    EXPECT_FALSE(latch_shown());
    type(GP2X_RTRIGGER | GP2X_Y);  // INS, centre cell of the symbols
    std::set<int> ins;
    for (int i = 0; i < 40; i++) {
        frames(1);
        if (ins.empty()) ins = keys_down();
    }
    EXPECT_EQ(ins, (std::set<int>{0, 57}));
    EXPECT_TRUE(keys_down().empty());
}

// Every character of the four layouts that has a key reaches the machine as
// that key (with SHIFT where the key needs it); the others press nothing.
TEST_F(Dispatch, EveryTypableCharacterOfTheOnScreenKeyboardPressesItsKey) {
    boot();
    tap_start();
    frames(3);
    tap_start();
    frames(20);
    ASSERT_EQ(psp_kbd_is_orbik_mode(), 1);
    const u32 dirs_x[3] = {GP2X_LEFT, 0, GP2X_RIGHT}, dirs_y[3] = {GP2X_UP, 0, GP2X_DOWN};
    const u32 buttons[4] = {GP2X_Y, GP2X_A, GP2X_X, GP2X_B};
    int typed = 0;
    for (int i = 0; i < 180; i++) {
        int mode = i / 90, shift = i / 45 % 2, cell = i % 45 / 5, p = i % 5;
        if (p == 4) continue;
        int ch = modeChar[i];
        SCOPED_TRACE(testing::Message() << "character " << ch << " mode " << mode << " shift " << shift << " cell "
                                        << cell << " position " << p);
        for (int tries = 0; orbik_get_mode() != mode && tries < 3; tries++) {
            gp2x_script_mask(GP2X_LTRIGGER);
            gp2x_script_idle(10);
            gp2x_script_mask(0);
            frames(30);
        }
        ASSERT_EQ(orbik_get_mode(), mode);
        u32 mask = dirs_x[cell % 3] | dirs_y[cell / 3] | (shift ? GP2X_RTRIGGER : 0u) | buttons[p];
        gp2x_script_mask(mask);
        gp2x_script_idle(12);
        gp2x_script_mask(0);
        std::set<int> seen;
        for (int f = 0; f < 50; f++) {
            frames(1);
            if (seen.empty()) seen = keys_down();
        }
        std::set<int> want;
        int id = ch > ORBIK_START ? zeft_get_key_from_ascii(ch) : -1;
        if (id >= 0) {
            want.insert(psp_zeft_key_info[id].code);
            if (psp_zeft_key_info[id].shift) want.insert(57);
            typed++;
        }
        EXPECT_EQ(seen, want);
        if (id == 32 || id == 72 || id == 73) {
            // SHIFT, CTRL and C= latch; the same key again lets go.
            EXPECT_EQ(keys_down(), want);
            gp2x_script_mask(mask);
            gp2x_script_idle(12);
            gp2x_script_mask(0);
            frames(50);
        }
        EXPECT_TRUE(keys_down().empty());
        EXPECT_EQ(psp_kbd_is_orbik_mode(), 1);
    }
    EXPECT_EQ(typed, 124);  // of 144: 7 empty places, 13 characters without a key
}

TEST_F(Dispatch, SelectOnTheOnScreenKeyboardLeavesItForTheMenu) {
    boot();
    tap_start();
    frames(3);
    tap_start();
    frames(20);
    ASSERT_EQ(psp_kbd_is_orbik_mode(), 1);
    gp2x_script_mask(GP2X_SELECT);
    gp2x_script_idle(10);
    gp2x_script_mask(0);
    frames(20);
    EXPECT_EQ(psp_kbd_is_orbik_mode(), 0);
    EXPECT_EQ(menu_calls, 2);
}

TEST_F(Dispatch, LayerMarkersAreBlueWhileTheirLayerIsHeld) {
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);
    ASSERT_TRUE(s);
    SDL_Surface *saved = back_surface;
    back_surface = s;
    u16 *px = static_cast<u16 *>(s->pixels);
    for (int i = 0; i < 320 * 240; i++) px[i] = 0xFFFF;
    kbd_ltrigger_mapping_active = 1;
    kbd_rtrigger_mapping_active = 0;
    psp_kbd_display_active_mapping();
    const u16 blue = psp_sdl_rgb(0, 0, 255), black = psp_sdl_rgb(0, 0, 0);
    EXPECT_EQ(px[0], blue);
    EXPECT_EQ(px[3 * 320 + 10], blue);
    EXPECT_EQ(px[11], 0xFFFF);
    EXPECT_EQ(px[4 * 320], 0xFFFF);
    EXPECT_EQ(px[309], black);
    EXPECT_EQ(px[3 * 320 + 319], black);
    EXPECT_EQ(px[308], 0xFFFF);
    kbd_ltrigger_mapping_active = 0;
    kbd_rtrigger_mapping_active = 1;
    psp_kbd_display_active_mapping();
    EXPECT_EQ(px[0], black);
    EXPECT_EQ(px[319], blue);
    back_surface = saved;
    SDL_FreeSurface(s);
}

}  // namespace
