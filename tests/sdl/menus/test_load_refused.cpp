// A program chosen in the requester that cannot load: the message, and the
// running machine left as it was (no reset, no load pending).
#include <string>

#include "machine/tedmem.h"
#include "menu_fixture.h"
#include "ui/psp_menu.h"

using namespace menu_test;

namespace {

class LoadRefused : public MenuTest {};

TEST_F(LoadRefused, DamagedProgramKeepsTheMachineAndSaysSo) {
    ASSERT_TRUE(k4_write_file(dir_.file("prg/game.prg"), std::string("\x01", 1)));  // no whole load address
    ted8360->ram[0x3000] = 0x5A;
    then([&] { tap(GP2X_B); });
    then([&] {
        tap(GP2X_DOWN);
        tap(GP2X_B);
    });
    on_message() = [&](const char *) { EXPECT_TRUE(shows(180, 70, "Can't load file !", PSP_SDL_RED)); };
    then([&] {
        EXPECT_EQ(messages_seen(), 1);
        tap(GP2X_A);
    });
    EXPECT_EQ(psp_main_menu(), 1);
    EXPECT_EQ(zeft_prg_to_load, 0);
    EXPECT_EQ(ted8360->ram[0x3000], 0x5A) << "the machine was reset";
}

}  // namespace
