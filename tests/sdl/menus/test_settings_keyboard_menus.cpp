// The settings menu and the keyboard mapping menu: values on the screen,
// their steps and bounds, working copies kept or dropped on the way out,
// loading, saving and resetting, the layer rule and typing a key.
#include <sys/stat.h>

#include <climits>
#include <string>

#include "hw/gp2x_clock.h"
#include "menu_fixture.h"
#include "peripherals/sound.h"
#include "peripherals/truedrive.h"
#include "ui/psp_menu_kbd.h"
#include "ui/psp_menu_set.h"
#include "ui/psp_orbik.h"

using namespace menu_test;

namespace {

// --- settings ----------------------------------------------------------------

constexpr int Y_SOUND = 15, Y_JOYSTICK = 25, Y_SPEED = 35, Y_SKIP = 45, Y_CURSOR = 65, Y_CLOCK = 75,
              Y_TRUE_DRIVE = 85, Y_TAPE_FAST = 95, Y_LOAD = 115;

class SettingsMenu : public MenuTest {
protected:
    bool value(int y, const std::string &text, u16 colour = PSP_SDL_CYAN) { return shows(140, y, text, colour); }
};

TEST_F(SettingsMenu, ValuesStepWithinTheirBounds) {
    ZEFT.zeft_speed_limiter = 0;
    ZEFT.psp_skip_max_frame = 25;
    ZEFT.psp_cpu_clock = 260;
    ZEFT.zeft_snd_enable = 5;
    then([&] {
        EXPECT_TRUE(shows(10, Y_LOAD, "Load settings", PSP_SDL_CYAN));
        EXPECT_TRUE(value(Y_SOUND, "no  ", PSP_SDL_GREY));
        EXPECT_TRUE(value(Y_JOYSTICK, "player 1  ", PSP_SDL_GREY));
        EXPECT_TRUE(value(Y_SPEED, "no     ", PSP_SDL_GREY));
        taps(GP2X_UP, 7);  // speed limiter
        tap(GP2X_X);
    });
    then([&] {
        EXPECT_TRUE(value(Y_SPEED, "60 fps "));
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(value(Y_SPEED, "no     "));
        tap(GP2X_B);
        tap(GP2X_DOWN);  // skip frame, at 25
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(value(Y_SKIP, "25  "));
        taps(GP2X_UP, 3);  // sound enable, loaded as 5
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(value(Y_SOUND, "no  "));
        tap(GP2X_X);
    });
    then([&] {
        EXPECT_TRUE(value(Y_SOUND, "yes "));
        taps(GP2X_UP, 7);  // wraps to "Back to Menu", then up to the clock
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(value(Y_CLOCK, "260 "));
        taps(GP2X_X, 21);
    });
    then([&] {
        EXPECT_TRUE(value(Y_CLOCK, "60  "));
        tap(GP2X_A);  // leave without applying
    });
    EXPECT_EQ(psp_settings_menu(), 1);
    EXPECT_EQ(ZEFT.zeft_speed_limiter, 0);
    EXPECT_EQ(ZEFT.zeft_snd_enable, 5);
    EXPECT_EQ(ZEFT.psp_cpu_clock, 260);
}

// Left and right step the selected value as X and B do, and leave the
// actions alone. Without an audio device the sound switch says why it is
// silent.
TEST_F(SettingsMenu, LeftAndRightStepValuesAndAMissingDeviceIsShown) {
    audio_device_missing = 1;
    ZEFT.zeft_speed_limiter = 0;
    then([&] {
        EXPECT_TRUE(value(Y_SOUND, "off: no audio device", PSP_SDL_GREY));
        taps(GP2X_UP, 7);  // speed limiter
        tap(GP2X_LEFT);
    });
    then([&] {
        EXPECT_TRUE(value(Y_SPEED, "60 fps "));
        taps(GP2X_RIGHT, 2);
    });
    then([&] {
        EXPECT_TRUE(value(Y_SPEED, "10 fps "));
        taps(GP2X_UP, 2);  // sound enable
        tap(GP2X_RIGHT);
    });
    then([&] {
        EXPECT_TRUE(value(Y_SOUND, "no  "));
        tap(GP2X_LEFT);
    });
    then([&] {
        EXPECT_TRUE(value(Y_SOUND, "off: no audio device"));
        taps(GP2X_DOWN, 11);  // "Reset settings": left and right do nothing
        tap(GP2X_RIGHT);
        tap(GP2X_LEFT);
    });
    then([&] {
        EXPECT_EQ(messages_seen(), 0);
        tap(GP2X_SELECT);
    });
    psp_settings_menu();
    audio_device_missing = 0;
    EXPECT_EQ(ZEFT.zeft_speed_limiter, 10);
    EXPECT_EQ(ZEFT.zeft_snd_enable, 1);
}

TEST_F(SettingsMenu, SelectAppliesAndRestartsTheSkipCount) {
    ZEFT.psp_skip_cur_frame = 7;
    unsigned requests = gp2x_clock_request_count;
    then([&] {
        taps(GP2X_UP, 6);  // skip frame
        tap(GP2X_B);
        taps(GP2X_UP, 2);  // joystick
        tap(GP2X_B);
        taps(GP2X_UP, 8);  // clock, via the wrap
        tap(GP2X_X);
    });
    then([&] {
        EXPECT_TRUE(value(Y_CLOCK, "190 "));
        EXPECT_TRUE(value(Y_JOYSTICK, "player 2  ", PSP_SDL_GREY));
        tap(GP2X_SELECT);
    });
    psp_settings_menu();
    EXPECT_EQ(ZEFT.psp_skip_max_frame, 1);
    EXPECT_EQ(ZEFT.psp_skip_cur_frame, 0);
    EXPECT_EQ(ZEFT.psp_active_joystick, 1);
    EXPECT_EQ(ZEFT.psp_cpu_clock, 190);
    EXPECT_EQ(gp2x_clock_last_request, 190u);
    EXPECT_EQ(gp2x_clock_request_count, requests + 1);
}

// A stepper brings its value into range before stepping, whatever put it
// out of range: no overflow, the nearest bound.
TEST_F(SettingsMenu, SteppersStartFromAnyValue) {
    ZEFT.psp_skip_max_frame = INT_MAX;
    ZEFT.psp_cpu_clock = INT_MAX;
    ZEFT.zeft_speed_limiter = INT_MIN;
    then([&] {
        taps(GP2X_UP, 6);  // skip frame
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(value(Y_SKIP, "25  "));
        tap(GP2X_UP);  // speed limiter
        tap(GP2X_X);
    });
    then([&] {
        EXPECT_TRUE(value(Y_SPEED, "60 fps "));
        taps(GP2X_DOWN, 4);  // clock
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(value(Y_CLOCK, "260 "));
        tap(GP2X_A);
    });
    EXPECT_EQ(psp_settings_menu(), 1);
}

TEST_F(SettingsMenu, SavesLoadsAndResets) {
    ASSERT_TRUE(k4_write_file(dir_.file("set/other.set"), "zeft_speed_limiter=30\npsp_cpu_clock=150\n"));
    std::string said;
    on_message() = [&](const char *) {
        for (const char *m : {"File saved !", "Can't save file !", "File loaded !", "Reset Settings !"})
            for (u16 c : {PSP_SDL_YELLOW, PSP_SDL_RED})
                if (shows(170, 110, m, c)) said = std::string(m) + (c == PSP_SDL_RED ? " red" : " yellow");
    };
    then([&] {
        taps(GP2X_UP, 3);  // clock: 210, then save (applies)
        tap(GP2X_B);
        taps(GP2X_DOWN, 4);
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_EQ(said, "File saved ! yellow");
        EXPECT_EQ(ZEFT.psp_cpu_clock, 210);
        // A save that cannot be written says so and leaves the old file.
        dir_.mkdir("set/default.set.tmp");
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_EQ(said, "Can't save file ! red");
        rmdir(dir_.file("set/default.set.tmp").c_str());
        tap(GP2X_UP);  // load other.set: "..", default.set, other.set
        tap(GP2X_B);
    });
    then([&] {
        taps(GP2X_DOWN, 2);
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_EQ(said, "File loaded !" + std::string(" yellow"));
        EXPECT_TRUE(value(Y_SPEED, "30 fps ", PSP_SDL_GREY));
        EXPECT_TRUE(value(Y_CLOCK, "150 ", PSP_SDL_GREY));
        ZEFT.psp_skip_max_frame = 3;
        taps(GP2X_DOWN, 2);  // reset
        tap(GP2X_X);
    });
    then([&] {
        EXPECT_EQ(said, "Reset Settings !" + std::string(" red"));
        EXPECT_TRUE(value(Y_CLOCK, "200 ", PSP_SDL_GREY));
        EXPECT_TRUE(value(Y_SOUND, "yes ", PSP_SDL_GREY));
        EXPECT_TRUE(value(Y_SPEED, ZEFT_DEFAULT_SPEED ? "50 fps " : "no     ", PSP_SDL_GREY));
        EXPECT_TRUE(value(Y_CURSOR, "no  ", PSP_SDL_GREY));
        EXPECT_TRUE(value(Y_SKIP, "3   ", PSP_SDL_GREY));
        tap(GP2X_A);
    });
    psp_settings_menu();
    std::vector<unsigned char> bytes = k4_read_file(dir_.file("set/default.set"));
    std::string saved(bytes.begin(), bytes.end());
    EXPECT_NE(saved.find("psp_cpu_clock=210\n"), std::string::npos) << saved;
    EXPECT_EQ(ZEFT.psp_cpu_clock, 200);  // load and reset act on the record
}

// The true drive's and the tape's rows are kept by "Save settings" like the
// others. Device 8 changes only at the next reset, which the row says until
// then; --true-drive keeps the true drive for the run whatever the row says.
TEST_F(SettingsMenu, TrueDriveAndTapeRowsAreSavedAndTheDriveWaitsForAReset) {
    auto drive_value = [&](const char *text, u16 colour = PSP_SDL_CYAN) {
        std::string t = text;
        t.resize(18, ' ');
        return value(Y_TRUE_DRIVE, t, colour);
    };
    ZEFT.zeft_true_drive = 0;
    ZEFT.zeft_tape_fast = 1;
    then([&] {
        EXPECT_TRUE(shows(10, Y_TRUE_DRIVE, "True drive 1541    :", PSP_SDL_GREY));
        EXPECT_TRUE(drive_value("no", PSP_SDL_GREY));
        EXPECT_TRUE(shows(10, Y_TAPE_FAST, "Tape fast-forward  :", PSP_SDL_GREY));
        EXPECT_TRUE(value(Y_TAPE_FAST, "yes ", PSP_SDL_GREY));
        taps(GP2X_UP, 2);  // true drive
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(drive_value("yes (at reset)"));
        tap(GP2X_DOWN);  // tape fast-forward
        tap(GP2X_LEFT);
    });
    then([&] {
        EXPECT_TRUE(value(Y_TAPE_FAST, "no  "));
        taps(GP2X_DOWN, 2);  // save settings, which applies
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_EQ(ZEFT.zeft_true_drive, 1);
        EXPECT_EQ(ZEFT.zeft_tape_fast, 0);
        EXPECT_FALSE(k4_true_drive_is_on());
        tap(GP2X_A);
    });
    psp_settings_menu();
    std::vector<unsigned char> bytes = k4_read_file(dir_.file("set/default.set"));
    std::string saved(bytes.begin(), bytes.end());
    EXPECT_NE(saved.find("zeft_true_drive=1\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("zeft_tape_fast=0\n"), std::string::npos) << saved;

    emulator_reset();
    EXPECT_TRUE(k4_true_drive_is_on());
    then([&] {
        EXPECT_TRUE(drive_value("yes", PSP_SDL_GREY));
        taps(GP2X_UP, 3);  // from "Save settings", where the menu was left
        tap(GP2X_X);
    });
    then([&] {
        EXPECT_TRUE(drive_value("no (at reset)"));
        tap(GP2X_SELECT);
    });
    psp_settings_menu();
    EXPECT_TRUE(k4_true_drive_is_on());
    emulator_reset();
    EXPECT_FALSE(k4_true_drive_is_on());

    zeft_true_drive_forced = 1;
    emulator_reset();
    EXPECT_TRUE(k4_true_drive_is_on());
    then([&] {
        EXPECT_TRUE(drive_value("no (--true-drive)"));
        tap(GP2X_A);
    });
    psp_settings_menu();
    zeft_true_drive_forced = 0;
    emulator_reset();
    EXPECT_FALSE(k4_true_drive_is_on());
}

// --- keyboard mapping ---------------------------------------------------------

constexpr int Y_MAPPING = 15, Y_UP = 35, Y_X = 75, Y_B = 105, Y_LOADKBD = 195;

class KeyboardMenu : public MenuTest {
protected:
    // The on-screen keyboard has state of its own, which is put back after the common set-up so
    // that no test starts with another's.
    void SetUp() override {
        MenuTest::SetUp();
        orbik_reset_state();
    }
    bool value(int y, const std::string &text, u16 colour = PSP_SDL_CYAN) {
        std::string t = text;
        t.resize(12, ' ');
        return shows(80, y, t, colour);
    }
};

// The key values form a ring from -3 (R MAPPING) to 86 (JOY_FIRE). Starting at the low end, X
// wraps to 86 and B wraps back. The edits go to a working copy, so after A the table still holds
// the value set here.
TEST_F(KeyboardMenu, StepsThroughEveryValueAndDropsChangesOnA) {
    psp_kbd_mapping[KBD_UP] = KBD_RTRIGGER_MAPPING;
    then([&] {
        EXPECT_TRUE(shows(10, Y_LOADKBD, "Load Keyboard", PSP_SDL_CYAN));
        EXPECT_TRUE(shows(80, Y_MAPPING, std::string("standard").append(12, ' '), PSP_SDL_YELLOW));
        EXPECT_TRUE(value(Y_UP, "R MAPPING", PSP_SDL_GREY));
        EXPECT_TRUE(value(Y_B, "1", PSP_SDL_GREY));
        taps(GP2X_UP, 15);  // up to "Up       :"
        tap(GP2X_X);
    });
    then([&] {
        EXPECT_TRUE(value(Y_UP, "JOY_FIRE"));
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(value(Y_UP, "R MAPPING"));
        // Held B steps every 0.1 s: at once, then at 110, 220 and 330 ms.
        gp2x_script_mask(GP2X_B);
        // 35 polls of 10 ms hold the button for about 350 ms: room for four steps, too short for a
        // fifth at 440 ms.
        gp2x_script_idle(35);
        gp2x_script_mask(0);
    });
    then([&] {
        EXPECT_TRUE(value(Y_UP, "2"));  // -3 -> -2, -1, 0, 1 (the key 2)
        tap(GP2X_A);
    });
    psp_keyboard_menu();
    EXPECT_EQ(psp_kbd_mapping[KBD_UP], KBD_RTRIGGER_MAPPING);
}

// A value that names no key (put there by anything but the menu) is stepped
// from "UNASSIGNED", never past the end of the numbers.
TEST_F(KeyboardMenu, StepFromAValueOutOfRange) {
    psp_kbd_mapping[KBD_UP] = INT_MAX;
    then([&] {
        taps(GP2X_UP, 15);
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(value(Y_UP, "1"));  // -1 -> 0, the key 1
        tap(GP2X_A);
    });
    psp_keyboard_menu();
}

// A layer switch set in the standard table goes to the left and right tables as well: only the
// standard one is edited here, yet the left page shows L MAPPING and all three tables hold it
// afterwards.
TEST_F(KeyboardMenu, LayerSwitchOnTheNormalTableReachesBothLayers) {
    then([&] {
        taps(GP2X_UP, 11);  // "X        :"
        taps(GP2X_X, 2);    // JOY_FIRE 86 -> 85 -> 84 ...
    });
    then([&] {
        EXPECT_TRUE(value(Y_X, "JOY_LEFT"));
        // Straight to -2: B wraps 86 -> -3, then -2.
        taps(GP2X_B, 4);
    });
    then([&] {
        EXPECT_TRUE(value(Y_X, "L MAPPING"));
        taps(GP2X_UP, 5);  // "Mapping  :": left, then right
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(shows(80, Y_MAPPING, std::string("left").append(16, ' '), PSP_SDL_CYAN));
        EXPECT_TRUE(value(Y_X, "L MAPPING", PSP_SDL_GREY));
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(shows(80, Y_MAPPING, std::string("right").append(15, ' '), PSP_SDL_CYAN));
        tap(GP2X_SELECT);
    });
    psp_keyboard_menu();
    EXPECT_EQ(psp_kbd_mapping[KBD_CROSS], KBD_LTRIGGER_MAPPING);
    EXPECT_EQ(psp_kbd_mapping_L[KBD_CROSS], KBD_LTRIGGER_MAPPING);
    EXPECT_EQ(psp_kbd_mapping_R[KBD_CROSS], KBD_LTRIGGER_MAPPING);
    EXPECT_EQ(menu_kbd_selected, KBD_RTRIGGER_MAPPING);  // kept for the next opening
}

// START opens the on-screen keyboard and moves the cursor from the Skin row to the first button
// row. While it is open the directions pick a key and do not move the menu. START closes it, and
// SELECT then keeps the typed key.
TEST_F(KeyboardMenu, TypingAssignsTheKeyTyped) {
    then([&] {
        taps(GP2X_DOWN, 4);  // wraps to "Skin     :"
        tap(GP2X_START);
    });
    then([&] {
        // The cursor jumped to "Up" and the keyboard is drawn at (160, 40):
        // its picture covers the pixels there.
        EXPECT_TRUE(shows(10, Y_UP, "Up       :", PSP_SDL_CYAN));
        EXPECT_NE(pixel(160 + 75, 40 + 75), PSP_SDL_BLACK);
        gp2x_script_mask(GP2X_UP | GP2X_LEFT);
        // The direction is held alone for 120 ms of script time before A joins it, so the cell is
        // chosen before the key is pressed.
        gp2x_script_idle(12);
        gp2x_script_mask(GP2X_UP | GP2X_LEFT | GP2X_A);  // top-left cell, A: "A"
        gp2x_script_idle(12);
        gp2x_script_mask(0);
        gp2x_script_idle(12);
        tap(GP2X_START);  // closes the keyboard
    });
    then([&] {
        EXPECT_TRUE(value(Y_UP, "A"));
        EXPECT_EQ(pixel(160 + 75, 40 + 75), PSP_SDL_BLACK);
        tap(GP2X_DOWN);  // menu keys act again
        tap(GP2X_SELECT);
    });
    psp_keyboard_menu();
    EXPECT_EQ(psp_kbd_mapping[KBD_UP], 33);
}

TEST_F(KeyboardMenu, SkinRowCyclesThroughTheSkins) {
    // The build's skins are "contrast" and "default"; start-up took default.
    ASSERT_EQ(psp_kbd_last_skin, 1);
    // The two skins are numbered 0 and 1, so 1 - start is the other one. B moves to it and X has
    // to bring the first one back.
    int start = psp_kbd_skin;
    then([&] {
        taps(GP2X_DOWN, 4);  // wraps to "Skin     :"
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_EQ(psp_kbd_skin, 1 - start);
        EXPECT_TRUE(shows(80, 5, start == 1 ? "contrast" : "default", PSP_SDL_CYAN));
        tap(GP2X_X);
    });
    then([&] {
        EXPECT_EQ(psp_kbd_skin, start);
        tap(GP2X_A);
    });
    psp_keyboard_menu();
    EXPECT_TRUE(orbik_isinitialized());
}

// A skin whose pictures cannot be loaded is passed over with a message;
// the program goes on with a skin that loads.
TEST_F(KeyboardMenu, ABrokenSkinKeepsTheRunningOne) {
    ASSERT_EQ(unlink("graphics"), 0);
    dir_.mkdir("graphics");
    dir_.mkdir("graphics/aaa-broken");
    for (const char *f : guiStrings) ASSERT_TRUE(k4_write_file(dir_.file(std::string("graphics/aaa-broken") + f), "BM"));
    for (const char *skin : {"contrast", "default"})
        ASSERT_EQ(symlink((K4_RUNTIME_DIR "/graphics/" + std::string(skin)).c_str(), ("graphics/" + std::string(skin)).c_str()), 0);
    orbik_free();
    psp_kbd_skin = -1;
    psp_kbd_skin_first = 1;
    orbik_load();
    ASSERT_EQ(psp_kbd_last_skin, 2);
    ASSERT_EQ(psp_kbd_skin, 2);  // default
    on_message() = [&](const char *) { EXPECT_TRUE(shows(180, 80, "Can't load skin !", PSP_SDL_RED)); };
    then([&] {
        taps(GP2X_DOWN, 4);  // "Skin     :"
        tap(GP2X_B);         // the broken skin is next, after it contrast
    });
    then([&] {
        EXPECT_EQ(messages_seen(), 1);
        EXPECT_EQ(psp_kbd_skin, 1);
        EXPECT_TRUE(shows(80, 5, "contrast", PSP_SDL_CYAN));
        tap(GP2X_X);  // back: the broken skin again, then round to default
    });
    then([&] {
        EXPECT_EQ(messages_seen(), 2);
        EXPECT_EQ(psp_kbd_skin, 2);
        EXPECT_TRUE(shows(80, 5, "default", PSP_SDL_CYAN));
        tap(GP2X_A);
    });
    testing::internal::CaptureStderr();
    psp_keyboard_menu();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(orbik_isinitialized());
    EXPECT_NE(err.find("can't load image ./graphics/aaa-broken/keys.png: not a PNG or JPEG picture"), std::string::npos)
        << err;
    // The build's skins again for the tests that follow.
    orbik_free();
    for (const char *f : guiStrings) unlink((std::string("graphics/aaa-broken") + f).c_str());
    rmdir("graphics/aaa-broken");
    unlink("graphics/contrast");
    unlink("graphics/default");
    ASSERT_EQ(rmdir("graphics"), 0);
    ASSERT_EQ(symlink(K4_RUNTIME_DIR "/graphics", "graphics"), 0);
    psp_kbd_skin = -1;
    psp_kbd_skin_first = 1;
    orbik_load();
}

// Saving applies the working copy and writes default.kbd. Loading game.kbd, which names only the
// left layer's B, also returns the standard B from key 2 to its default, key 1. Reset works on the
// tables themselves, so leaving with A does not undo it, and the left B goes from 70 back to 69.
TEST_F(KeyboardMenu, SaveLoadAndResetOfMappings) {
    std::string said;
    on_message() = [&](const char *) {
        for (const char *m : {"File saved !", "Can't save file !", "File loaded !", "Reset Keyboard !"})
            for (u16 c : {PSP_SDL_YELLOW, PSP_SDL_RED})
                if (shows(180, 80, m, c)) said = std::string(m) + (c == PSP_SDL_RED ? " red" : " yellow");
    };
    ASSERT_TRUE(k4_write_file(dir_.file("kbd/game.kbd"), "L_B=70\n"));
    then([&] {
        taps(GP2X_UP, 8);  // "B        :" -> key 2
        tap(GP2X_B);
        // Eight steps lead from the B row down to Load Keyboard, and the ninth reaches the save
        // row.
        taps(GP2X_DOWN, 9);  // save
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_EQ(said, "File saved ! yellow");
        tap(GP2X_UP);  // load game.kbd: "..", default.kbd, game.kbd
        tap(GP2X_B);
    });
    then([&] {
        taps(GP2X_DOWN, 2);
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_EQ(said, "File loaded ! yellow");
        EXPECT_EQ(psp_kbd_mapping_L[KBD_CIRCLE], 70);
        EXPECT_TRUE(value(Y_B, "1", PSP_SDL_GREY));
        taps(GP2X_DOWN, 2);  // reset, then leave with A: the defaults stay
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_EQ(said, "Reset Keyboard ! red");
        tap(GP2X_A);
    });
    psp_keyboard_menu();
    std::vector<unsigned char> bytes = k4_read_file(dir_.file("kbd/default.kbd"));
    std::string saved(bytes.begin(), bytes.end());
    EXPECT_NE(saved.find("B=1\n"), std::string::npos);
    EXPECT_EQ(psp_kbd_mapping_L[KBD_CIRCLE], 69);
}

}  // namespace
