// The main menu's state items: the slot chosen with LEFT and RIGHT and its
// flag shown, saving (asking first over a used slot), loading (asking
// nothing, back to the emulation), deleting (asking first), and the
// reason shown when a state cannot be taken.
#include <string>

#include "machine/tedmem.h"
#include "menu_fixture.h"
#include "ui/psp_menu.h"

using namespace menu_test;

namespace {

constexpr int Y_SAVE = 145, Y_LOAD = 155, Y_DELETE = 165;

class StateMenu : public MenuTest {};

TEST_F(StateMenu, SaveLoadAndDeleteInASlot) {
    const std::string slot2 = dir_.file("save/sav_default_2.sta");
    std::string last_message;
    on_message() = [&](const char *) {
        for (const char *m : {"State saved !", "State deleted !", "Can't load state !"})
            if (shows(180, 70, m, PSP_SDL_YELLOW) || shows(180, 70, m, PSP_SDL_RED)) last_message = m;
    };
    then([&] {
        taps(GP2X_UP, 6);  // from Load PRG over the top: Delete, Load, Save state
    });
    then([&] {
        EXPECT_TRUE(shows(10, Y_SAVE, "Save state      :", PSP_SDL_CYAN));
        EXPECT_TRUE(shows(120, Y_SAVE, "0 free  ", PSP_SDL_CYAN));
        EXPECT_TRUE(shows(10, Y_LOAD, "Load state      :", PSP_SDL_GREY));
        taps(GP2X_LEFT, 3);  // 0, 4, 3, 2
    });
    then([&] {
        EXPECT_TRUE(shows(120, Y_SAVE, "2 free  ", PSP_SDL_CYAN));
        ted8360->ram[0x3000] = 0x5A;
        tap(GP2X_B);  // a free slot: saved at once
    });
    then([&] {
        EXPECT_EQ(last_message, "State saved !");
        EXPECT_TRUE(k4_exists(slot2));
        EXPECT_TRUE(shows(120, Y_SAVE, "2 used  ", PSP_SDL_CYAN));
        EXPECT_EQ(ZEFT.zeft_save_used[2], 1);
        ted8360->ram[0x3000] = 0x00;
        tap(GP2X_DOWN);
        tap(GP2X_B);  // load: no question, back to the emulation
    });
    EXPECT_EQ(psp_main_menu(), 1);
    EXPECT_EQ(ted8360->ram[0x3000], 0x5A);

    // Saving over the used slot asks; A declines and the file stays.
    const auto saved = k4_read_file(slot2);
    then([&] {
        EXPECT_TRUE(shows(10, Y_LOAD, "Load state      :", PSP_SDL_CYAN));
        ted8360->ram[0x3000] = 0x11;
        tap(GP2X_UP);
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(shows(180, 70, PSP_MENU_CONFIRM_TEXT, PSP_SDL_RED));
        tap(GP2X_A);
    });
    then([&] {
        EXPECT_EQ(k4_read_file(slot2), saved);
        taps(GP2X_DOWN, 2);
        tap(GP2X_B);  // delete asks too; X confirms
    });
    then([&] {
        EXPECT_TRUE(shows(180, 70, PSP_MENU_CONFIRM_TEXT, PSP_SDL_RED));
        tap(GP2X_X);
    });
    then([&] {
        EXPECT_EQ(last_message, "State deleted !");
        EXPECT_FALSE(k4_exists(slot2));
        EXPECT_EQ(ZEFT.zeft_save_used[2], 0);
        EXPECT_TRUE(shows(120, Y_DELETE, "2 free  ", PSP_SDL_CYAN));
        tap(GP2X_UP);
        tap(GP2X_B);  // load of the empty slot: refused, the reason shown
    });
    then([&] {
        EXPECT_EQ(last_message, "Can't load state !");
        EXPECT_EQ(ted8360->ram[0x3000], 0x11);
        tap(GP2X_A);
    });
    EXPECT_EQ(psp_main_menu(), 1);
}

TEST_F(StateMenu, ARefusedStateShowsWhy) {
    dir_.mkdir("save");
    ASSERT_TRUE(k4_write_file(dir_.file("save/sav_default_0.sta"), std::string("KESTO4ST\x09\0", 10)));
    update_save_name("");
    bool shown = false;
    on_message() = [&](const char *) {
        shown = shows(180, 70, "Can't load state !", PSP_SDL_RED) &&
                shows(10, 190, "the state file is cut short", PSP_SDL_RED);
    };
    then([&] {
        taps(GP2X_UP, 5);
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(shown);
        EXPECT_TRUE(shows(120, Y_LOAD, "0 used  ", PSP_SDL_CYAN));
        tap(GP2X_A);
    });
    EXPECT_EQ(psp_main_menu(), 1);
}

}  // namespace
