// The main menu and the help viewer: items, colours and values on the
// screen, their actions, and the help text's reading and paging.
#include <string>

#include "machine/tedmem.h"
#include "menu_fixture.h"
#include "peripherals/d64.h"
#include "peripherals/drive1541.h"
#include "peripherals/truedrive.h"
#include "ui/psp_menu.h"
#include "ui/psp_menu_help.h"

using namespace menu_test;

namespace {

// Rows of the main menu.
constexpr int Y_SCREENSHOT = 5, Y_VOLUME = 15, Y_HELP = 35, Y_LOAD = 55, Y_KEYBOARD = 65, Y_RESET = 95,
              Y_BACK = 105, Y_EXIT = 125, Y_SAVE_STATE = 145, Y_LOAD_STATE = 155, Y_DELETE_STATE = 165;

class MainMenu : public MenuTest {};

TEST_F(MainMenu, OpensOnLoadPrgAndWrapsBothWays) {
    then([&] {
        EXPECT_TRUE(shows(10, Y_LOAD, "Load PRG", PSP_SDL_CYAN));
        EXPECT_TRUE(shows(10, Y_HELP, "Help", PSP_SDL_GREEN));
        EXPECT_TRUE(shows(10, Y_EXIT, "Exit", PSP_SDL_RED));
        EXPECT_TRUE(shows(10, Y_BACK, "Back Kesto/4", PSP_SDL_GREY));
        EXPECT_TRUE(shows(10, Y_VOLUME, "Volume          :", PSP_SDL_GREY));
        EXPECT_TRUE(shows(120, Y_VOLUME, "50  ", PSP_SDL_GREY));
        EXPECT_TRUE(shows(300 - 8 * 13, 5, "Game: default", PSP_SDL_WHITE));
        taps(GP2X_UP, 3);
    });
    then([&] {
        EXPECT_TRUE(shows(10, Y_SCREENSHOT, "Save Screenshot :", PSP_SDL_CYAN));
        EXPECT_TRUE(shows(120, Y_SCREENSHOT, "0   ", PSP_SDL_CYAN));
        tap(GP2X_UP);
    });
    then([&] {
        // the state items follow Exit, so the top wraps to the last of them
        EXPECT_TRUE(shows(10, Y_DELETE_STATE, "Delete state    :", PSP_SDL_CYAN));
        EXPECT_TRUE(shows(10, Y_EXIT, "Exit", PSP_SDL_RED));
        EXPECT_TRUE(shows(10, Y_SCREENSHOT, "Save Screenshot :", PSP_SDL_GREY));
        tap(GP2X_DOWN);
    });
    then([&] {
        EXPECT_TRUE(shows(10, Y_SCREENSHOT, "Save Screenshot :", PSP_SDL_CYAN));
        tap(GP2X_A);
    });
    zeft_audio_resume();
    EXPECT_EQ(psp_main_menu(), 1);
    EXPECT_EQ(ZEFT.zeft_audio_paused, 0);
    // Leaving clears the screen; the selection is kept for the next time.
    EXPECT_EQ(pixel(12, Y_SCREENSHOT + 3), PSP_SDL_BLACK);
    then([&] {
        EXPECT_TRUE(shows(10, Y_SCREENSHOT, "Save Screenshot :", PSP_SDL_CYAN));
        EXPECT_EQ(ZEFT.zeft_audio_paused, 1);
        tap(GP2X_SELECT);
    });
    psp_main_menu();
}

// The volume moves in steps of 5: nine raises take the initial 50 to 95, one B gives 100, a second
// B has to stay there rather than reach 105, and X returns to 95.
TEST_F(MainMenu, VolumeStopsAtAHundred) {
    for (int i = 0; i < 9; i++) gp2xIncreaseVolume(0);
    ASSERT_EQ(gp2xGetSoundVolume(), 95);
    then([&] {
        taps(GP2X_UP, 2);
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(shows(120, Y_VOLUME, "100 ", PSP_SDL_CYAN));
        tap(GP2X_B);
        tap(GP2X_Y);  // does nothing
    });
    then([&] {
        EXPECT_EQ(gp2xGetSoundVolume(), 100);
        tap(GP2X_X);
    });
    then([&] {
        EXPECT_TRUE(shows(120, Y_VOLUME, "95  ", PSP_SDL_CYAN));
        tap(GP2X_A);
    });
    psp_main_menu();
}

// A tap is one step, however many polls the button is down for; a held
// button repeats every 0.15 s (the script's clock: 10 ms a poll).
TEST_F(MainMenu, VolumeStepsOncePerPressAndRepeatsWhenHeld) {
    then([&] {
        taps(GP2X_UP, 2);
        gp2x_script_mask(GP2X_B);
        gp2x_script_idle(10);  // 0.1 s down
        gp2x_script_mask(0);
        gp2x_script_idle(16);
    });
    then([&] {
        EXPECT_EQ(gp2xGetSoundVolume(), 55);
        gp2x_script_mask(GP2X_X);
        gp2x_script_idle(10);
        gp2x_script_mask(0);
        gp2x_script_idle(16);
    });
    then([&] {
        EXPECT_EQ(gp2xGetSoundVolume(), 50);
        gp2x_script_mask(GP2X_B);
        gp2x_script_idle(50);  // 0.5 s down: the press and three repeats
        gp2x_script_mask(0);
        gp2x_script_idle(16);
    });
    then([&] {
        EXPECT_EQ(gp2xGetSoundVolume(), 70);
        EXPECT_TRUE(shows(120, Y_VOLUME, "70  ", PSP_SDL_CYAN));
        tap(GP2X_A);
    });
    psp_main_menu();
}

// Each pass opens the menu, requests a shot with B, which also closes the menu, and then has the
// file written itself. The first pass alone walks up to the row; later ones find the cursor where
// the previous opening left it.
TEST_F(MainMenu, ScreenshotRequestAndCounter) {
    dir_.mkdir("scr");
    // The counter shown is the next file's number: 0-9, then 0 again.
    for (int shot = 0; shot < 11; shot++) {
        if (shot == 0) then([&] { taps(GP2X_UP, 3); });
        then([shot] {
            EXPECT_TRUE(shows(120, Y_SCREENSHOT, std::to_string(shot % 10) + "   ", PSP_SDL_CYAN)) << shot;
            tap(GP2X_B);
        });
        psp_screenshot_mode = 0;
        psp_main_menu();
        EXPECT_EQ(psp_screenshot_mode, 10);
        psp_sdl_save_screenshot();
    }
    EXPECT_TRUE(k4_exists(dir_.file("scr/screenshot_9.png")));
    // Eleven saves used the numbers 0 to 9 and then 0 again, which leaves 1 as the next.
    EXPECT_EQ(ZEFT.psp_screenshot_id, 1);
}

TEST_F(MainMenu, RTriggerResetsTheMachineAndTheSaveName) {
    update_save_name("Jumper");
    // A marker in the emulated RAM. It can prove a reset because the power-on pattern holds
    // another value at this address.
    ted8360->ram[0x3000] = 0x5A;
    then([&] {
        EXPECT_TRUE(shows(300 - 8 * 12, 5, "Game: Jumper", PSP_SDL_WHITE));
        tap(GP2X_RTRIGGER);
    });
    // The message is checked from the callback, while it is on the screen. The count below makes
    // sure that the callback ran at all.
    on_message() = [&](const char *) { EXPECT_TRUE(shows(180, 70, "Reset Kesto/4 !", PSP_SDL_RED)); };
    EXPECT_EQ(psp_main_menu(), 1);
    EXPECT_EQ(messages_seen(), 1);
    EXPECT_STREQ(ZEFT.zeft_save_name, "default");
    EXPECT_NE(ted8360->ram[0x3000], 0x5A) << "the power-on pattern was not written again";
}

TEST_F(MainMenu, LoadPrgStartsTheDeferredLoadOrSaysItCannot) {
    ASSERT_TRUE(k4_write_file(dir_.file("prg/game.prg"), std::string("\x01\x10\0\0", 4)));
    // Load PRG, DOWN to game.prg; it is removed before it is chosen.
    then([&] { tap(GP2X_B); });
    then([&] {
        tap(GP2X_DOWN);
        // The requester read its listing before the file goes, so it still offers the entry and
        // the failure shows only when it is chosen.
        remove(dir_.file("prg/game.prg").c_str());
        tap(GP2X_B);
    });
    on_message() = [&](const char *) {
        EXPECT_TRUE(shows(180, 70, "Can't load file !", PSP_SDL_RED));
        EXPECT_TRUE(shows(10, Y_LOAD, "Load PRG", PSP_SDL_CYAN));
    };
    then([&] {
        EXPECT_EQ(messages_seen(), 1);
        ASSERT_TRUE(k4_write_file(dir_.file("prg/game.prg"), std::string("\x01\x10\0\0", 4)));
        tap(GP2X_B);
    });
    // One B is enough: the requester reopens on the row of game.prg, the entry chosen last time,
    // although that choice failed.
    then([&] { tap(GP2X_B); });
    EXPECT_EQ(psp_main_menu(), 1);
    EXPECT_EQ(zeft_prg_to_load, 10);
    EXPECT_STREQ(zeft_prg_to_load_filename, "./prg/game.prg");
}

// The disk line names the image in the drive; B takes it out, and with the
// drive empty B mounts one through the requester without loading it.
TEST_F(MainMenu, DiskLineShowsEjectsAndMountsAnImage) {
    std::string image = dir_.file("prg/game.d64");
    ASSERT_TRUE(k4_write_file(image, std::string(174848, '\0')));
    ASSERT_EQ(d64_mount(image.c_str()), D64_OK);
    then([&] {
        EXPECT_TRUE(shows(10, 85, "Disk            :", PSP_SDL_GREY));
        EXPECT_TRUE(shows(120, 85, "game.d64", PSP_SDL_GREY));
        taps(GP2X_DOWN, 3);
        tap(GP2X_B);
    });
    on_message() = [&](const char *) { EXPECT_TRUE(shows(180, 70, "Disk ejected", PSP_SDL_YELLOW)); };
    then([&] {
        EXPECT_FALSE(d64_mounted());
        EXPECT_TRUE(shows(120, 85, "none", PSP_SDL_CYAN));
        tap(GP2X_B);  // the requester, on .d64 files only
    });
    // "..", then the image: chosen, it is mounted and nothing is loaded.
    then([&] {
        tap(GP2X_DOWN);
        tap(GP2X_B);
    });
    EXPECT_EQ(psp_main_menu(), 1);
    EXPECT_EQ(messages_seen(), 1);
    EXPECT_TRUE(d64_mounted());
    EXPECT_EQ(zeft_prg_to_load, 0);
    d64_eject();
}

// With the true drive as device 8 the disk line says so, and the image the
// line puts in or takes out goes into or out of the true drive only. The
// drive is switched at a reset, taking the image in the drive with it.
TEST_F(MainMenu, DiskLineNamesTheTrueDriveAndFeedsIt) {
    auto disk = [&](const char *text, u16 colour) {
        std::string t = text;
        t.resize(24, ' ');
        return shows(120, 85, t, colour);
    };
    std::string image = dir_.file("prg/game.d64");
    ASSERT_TRUE(k4_write_file(image, std::string(174848, '\0')));
    ASSERT_EQ(d64_mount(image.c_str()), D64_OK);
    ZEFT.zeft_true_drive = 1;
    emulator_reset();
    ASSERT_TRUE(k4_true_drive_is_on());
    EXPECT_TRUE(k4_true_drive()->has_disk());
    EXPECT_FALSE(d64_mounted());
    then([&] {
        EXPECT_TRUE(disk("game.d64 (1541)", PSP_SDL_GREY));
        taps(GP2X_DOWN, 3);
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_FALSE(d64_mounted());
        EXPECT_FALSE(k4_true_drive()->has_disk());
        EXPECT_TRUE(disk("none (1541)", PSP_SDL_CYAN));
        tap(GP2X_B);
    });
    then([&] {
        tap(GP2X_DOWN);  // "..", then the image
        tap(GP2X_B);
    });
    EXPECT_EQ(psp_main_menu(), 1);
    EXPECT_FALSE(d64_mounted());
    ASSERT_TRUE(k4_true_drive()->has_disk());
    EXPECT_NE(std::string(k4_true_drive()->disk.path).find("game.d64"), std::string::npos);

    ZEFT.zeft_true_drive = 0;
    emulator_reset();
    EXPECT_FALSE(k4_true_drive_is_on());
    EXPECT_TRUE(d64_mounted());
    then([&] {
        EXPECT_TRUE(disk("game.d64", PSP_SDL_CYAN));
        tap(GP2X_A);
    });
    psp_main_menu();
    d64_eject();
}

// The tape line: "none" with no tape; with one, B presses PLAY and then
// STOP, X rewinds (stopping), and the counter shows the tape's time.
TEST_F(MainMenu, TapeLineWorksTheDeck) {
    then([&] {
        EXPECT_TRUE(shows(10, 115, "Tape            :", PSP_SDL_GREY));
        EXPECT_TRUE(shows(120, 115, "none", PSP_SDL_GREY));
        tap(GP2X_A);
    });
    psp_main_menu();
    std::string image = dir_.file("prg/t.tap");
    std::string tapbytes = "C16-TAPE-RAW";
    tapbytes += std::string("\x01\x02\x00\x00\x04\x00\x00\x00\x10\x10\x10\x10", 12);
    ASSERT_TRUE(k4_write_file(image, tapbytes));
    TAP &t = ted8360->tap;
    snprintf(t.tapefilename, sizeof t.tapefilename, "%s", image.c_str());
    ASSERT_EQ(t.attach_tap(), 1);
    t.elapsed = 75;
    then([&] {
        EXPECT_TRUE(shows(120, 115, "STOP 1:15", PSP_SDL_GREY));
        taps(GP2X_DOWN, 6);
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_EQ(ted8360->tapeplay, 1);
        EXPECT_TRUE(shows(120, 115, "PLAY 1:15", PSP_SDL_CYAN));
        tap(GP2X_X);
    });
    then([&] {
        EXPECT_EQ(ted8360->tapeplay, 0);
        EXPECT_TRUE(shows(120, 115, "STOP 0:00", PSP_SDL_CYAN));
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(shows(120, 115, "PLAY 0:00", PSP_SDL_CYAN));
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(shows(120, 115, "STOP 0:00", PSP_SDL_CYAN));
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(shows(120, 115, "PLAY 0:00", PSP_SDL_CYAN));
        tap(GP2X_A);
    });
    psp_main_menu();
    t.detach_tap();
}

TEST_F(MainMenu, ExitAsksFirst) {
    then([&] {
        taps(GP2X_DOWN, 7);
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(shows(180, 70, "keypad . to confirm !", PSP_SDL_RED));
        tap(GP2X_A);  // declined: the menu stays
    });
    then([&] {
        EXPECT_FALSE(shows(180, 70, "keypad . to confirm !", PSP_SDL_RED));
        EXPECT_TRUE(shows(10, Y_EXIT, "Exit", PSP_SDL_CYAN));
        tap(GP2X_B);
    });
    then([&] { tap(GP2X_X); });
    EXPECT_EXIT(psp_main_menu(), ::testing::ExitedWithCode(0), "");
}

// What the true drive wrote reaches the image file when the program ends
// through Exit.
TEST_F(MainMenu, ExitWritesTheTrueDrivesDiskBack) {
    std::string image = dir_.file("prg/game.d64");
    ASSERT_TRUE(k4_write_file(image, std::string(174848, '\0')));
    ZEFT.zeft_true_drive = 1;
    emulator_reset();
    ASSERT_TRUE(k4_true_drive_is_on());
    ASSERT_EQ(k4_disk_insert(image.c_str(), nullptr), 0);
    k4_true_drive()->disk.image[1000] = 0x42;  // as the drive writes it
    k4_true_drive()->image_dirty = 1;
    then([&] {
        taps(GP2X_DOWN, 7);
        tap(GP2X_B);
    });
    then([&] { tap(GP2X_X); });
    EXPECT_EXIT(psp_main_menu(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(k4_read_file(image)[1000], 0x42);
    k4_true_drive()->image_dirty = 0;
    ZEFT.zeft_true_drive = 0;
    emulator_reset();
}

// --- the help viewer -------------------------------------------------------

class HelpViewer : public MenuTest {
   protected:
    // Lines end in CR LF while first_shown() expects the bare text, so the loader has to drop both
    // characters.
    void write_help(int lines) {
        std::string t;
        for (int i = 0; i < lines; i++) t += "line " + std::to_string(i) + "\r\n";
        ASSERT_TRUE(k4_write_file(dir_.file("help.txt"), t));
    }
    bool first_shown(int i) {
        std::string t = "line " + std::to_string(i);
        t.resize(HELP_COLUMNS, ' ');
        return shows(0, 0, t, PSP_SDL_CYAN);
    }
};

TEST_F(HelpViewer, PagesThroughThirtyLines) {
    write_help(30);
    then([&] {
        EXPECT_TRUE(first_shown(0));
        tap(GP2X_RIGHT);
    });
    then([&] {
        EXPECT_EQ(psp_help_current, 24);
        EXPECT_TRUE(first_shown(24));
        tap(GP2X_RIGHT);  // 24 + 25 >= 30: stays
        tap(GP2X_DOWN);
    });
    then([&] {
        EXPECT_EQ(psp_help_current, 25);
        tap(GP2X_LEFT);
    });
    then([&] {
        EXPECT_EQ(psp_help_current, 1);
        tap(GP2X_LEFT);
        tap(GP2X_UP);
    });
    then([&] {
        EXPECT_TRUE(first_shown(0));
        taps(GP2X_DOWN, 40);
    });
    then([&] {
        EXPECT_EQ(psp_help_current, 29);
        tap(GP2X_SELECT);
    });
    EXPECT_EQ(psp_help_menu(), 1);
    // Kept for the next opening, as is the text.
    write_help(3);
    then([&] {
        EXPECT_TRUE(first_shown(29));
        tap(GP2X_SELECT);
    });
    psp_help_menu();
}

// B and A (Return and Escape on the desktop) leave the help as they leave
// every other menu, not only SELECT.
TEST_F(HelpViewer, BAndALeaveToo) {
    write_help(3);
    for (u32 b : {GP2X_B, GP2X_A, GP2X_SELECT}) {
        then([b] { tap(b); });
        EXPECT_EQ(psp_help_menu(), 1) << b;
    }
}

TEST_F(HelpViewer, LongLinesContinueAndTheCountIsBounded) {
    std::string t = std::string(600, 'x') + "\n";
    for (int i = 0; i < HELP_MAX_LINES + 10; i++) t += "l\n";
    ASSERT_TRUE(k4_write_file(dir_.file("help.txt"), t));
    psp_help_load("./help.txt");
    // The 600 characters make two pieces, 511 + 89, and HELP_MAX_LINES + 10 short lines follow, so
    // 12 lines more than the limit are offered and dropped.
    ASSERT_EQ(psp_help_line_count(), HELP_MAX_LINES);
    EXPECT_EQ(std::string(psp_help_line(0)), std::string(511, 'x'));
    EXPECT_EQ(std::string(psp_help_line(1)), std::string(89, 'x'));
    EXPECT_STREQ(psp_help_line(2), "l");
    psp_help_forget();

    psp_help_load("./none.txt");
    ASSERT_EQ(psp_help_line_count(), 1);
    EXPECT_STREQ(psp_help_line(0), "no help file found !");
    then([&] {
        // The help.txt written above still exists, so seeing this message shows that the viewer
        // uses the text already loaded.
        EXPECT_TRUE(shows(0, 0, std::string("no help file found !").append(33, ' '), PSP_SDL_CYAN));
        tap(GP2X_SELECT);
    });
    psp_help_menu();
}

}  // namespace
