// The settings record and its files, the mapping files, save names, state
// slot flags and the clock request seam.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "config/global.h"
#include "config/kbd_map.h"
#include "hw/gp2x_clock.h"
#include "k4_tempdir.h"

namespace {

// Runs with the working directory in a fresh temporary directory, because
// start-up reads ./set/default.set.
struct ConfigTest : ::testing::Test {
    // TearDown changes back out of this directory before the fixture, and this member with it, is
    // destroyed.
    K4TempDir dir;
    char old_cwd[4096];
    // The settings record and the key tables are globals shared by the tests in one process, so
    // they are set again before each test. The directory change has to come before
    // zeft_initialize, which looks up its files by relative path.
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(getcwd(old_cwd, sizeof old_cwd));
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        zeft_initialize();
        psp_kbd_reset_mapping();
    }
    void TearDown() override { ASSERT_EQ(chdir(old_cwd), 0); }
    // Each call overwrites the same t.set, so a returned path holds the given text only until the
    // next call. EXPECT is used because gtest's ASSERT macros need a function returning void.
    std::string set_file(const std::string &text) {
        std::string p = dir.file("t.set");
        EXPECT_TRUE(k4_write_file(p, text));
        return p;
    }
};

// The values checked are those left by SetUp's zeft_initialize, run in a directory with no set or
// save folder.
TEST_F(ConfigTest, StartUpWithoutFilesGivesTheDefaults) {
    EXPECT_EQ(ZEFT.psp_cpu_clock, 200);
    EXPECT_EQ(ZEFT.zeft_snd_enable, 1);
    // The shipped default.set's limit even when no file is read.
    EXPECT_EQ(ZEFT.zeft_speed_limiter, ZEFT_DEFAULT_SPEED);
    EXPECT_EQ(ZEFT.psp_skip_max_frame, 0);
    EXPECT_EQ(ZEFT.psp_active_joystick, 0);
    EXPECT_EQ(ZEFT.psp_joystick_cursor, 0);
    EXPECT_EQ(ZEFT.zeft_tape_fast, 1);
    EXPECT_EQ(ZEFT.zeft_true_drive, 0);
    EXPECT_EQ(ZEFT.zeft_audio_paused, 0);
    EXPECT_STREQ(ZEFT.zeft_save_name, "default");
    EXPECT_STREQ(ZEFT.zeft_home_dir, ".");
    EXPECT_EQ(gp2x_clock_last_request, 200u);
    for (int n = 0; n < 5; n++) EXPECT_EQ(ZEFT.zeft_save_used[n], 0);
}

TEST_F(ConfigTest, StartUpReadsDefaultSetAndSlotFlags) {
    dir.mkdir("set");
    dir.mkdir("save");
    k4_write_file(dir.file("set/default.set"), "psp_cpu_clock=150\nzeft_speed_limiter=50\n");
    // An empty file is enough to mark a slot as used: the flag follows the file's presence, not
    // its contents. The name is sav_, the current save name, then the slot number.
    k4_write_file(dir.file("save/sav_default_0.sta"), "");
    k4_write_file(dir.file("save/sav_default_4.sta"), "");
    // SetUp's start-up ran before these files existed, so a second one is needed to pick them up.
    zeft_initialize();
    EXPECT_EQ(ZEFT.psp_cpu_clock, 150);
    EXPECT_EQ(ZEFT.zeft_speed_limiter, 50);
    EXPECT_EQ(gp2x_clock_last_request, 150u);
    const u8 want[5] = {1, 0, 0, 0, 1};
    for (int n = 0; n < 5; n++) EXPECT_EQ(ZEFT.zeft_save_used[n], want[n]) << n;
}

TEST_F(ConfigTest, SettingsLinesAreReadLeniently) {
    struct {
        const char *text;
        int clock, limiter;
    } cases[] = {
        {"PSP_CPU_CLOCK=150\n", 150, 0},          // keys ignore case
        {"psp_cpu_clock = 150\n", 200, 0},        // the key ends in a space
        {"zeft_speed_limiter=abc\n", 200, 0},
        {"zeft_speed_limiter=50fps\n", 200, 50},
        {"zeft_speed_limiter= \t-7\n", 200, 0},  // strtol skips white space; no negative limit
        {"#psp_cpu_clock=150\n", 200, 0},
        {"psp_cpu_clock\n", 200, 0},
        {"psp_cpu_clock=1\r\npsp_cpu_clock=120\r\n", 120, 0},  // the last wins, CR cut
        {"unknown=5\nzeft_speed_limiter=99999999999\n", 200, 60},
        {"psp_cpu_clock=150", 150, 0},  // no line feed at the end
        {"", 200, 0},
    };
    for (auto &c : cases) {
        zeft_default_settings();
        // The limiter starts from 0, so a refused or unreadable line shows as 0, while "50fps"
        // gives 50 because the number ends at the first letter. 99999999999 is beyond 32 bits and
        // still ends at the upper limit, 60.
        ZEFT.zeft_speed_limiter = 0;
        EXPECT_EQ(loc_zeft_load_settings(set_file(c.text).c_str()), 0);
        EXPECT_EQ(ZEFT.psp_cpu_clock, c.clock) << c.text;
        EXPECT_EQ(ZEFT.zeft_speed_limiter, c.limiter) << c.text;
    }
}

// The rest of an overlong line is not a line of its own.
TEST_F(ConfigTest, TailOfALongLineIsNotASetting) {
    // The # and 510 x's make 511 characters, exactly what fgets puts in a 512-byte buffer. A
    // reader that took the next piece for a new line would then see psp_cpu_clock=99 at its start.
    // The skip value after it shows that reading goes on at the next real line.
    std::string line = "#" + std::string(510, 'x') + "psp_cpu_clock=99\npsp_skip_max_frame=2\n";
    loc_zeft_load_settings(set_file(line).c_str());
    EXPECT_EQ(ZEFT.psp_cpu_clock, 200);
    EXPECT_EQ(ZEFT.psp_skip_max_frame, 2);
}

TEST_F(ConfigTest, MissingFileChangesNothingAndLeavesTheClock) {
    // 120 is not the default, so a load that fell back to the defaults would be noticed.
    ZEFT.psp_cpu_clock = 120;
    ZEFT.psp_skip_cur_frame = 4;
    // The number of requests is compared, not the last frequency, since a repeated request for the
    // same frequency would not show in the latter.
    unsigned before = gp2x_clock_request_count;
    // A missing settings file is not an error: the result is 0, as for a file that was read.
    EXPECT_EQ(loc_zeft_load_settings(dir.file("none.set").c_str()), 0);
    EXPECT_EQ(ZEFT.psp_cpu_clock, 120);
    EXPECT_EQ(ZEFT.psp_skip_cur_frame, 4);
    EXPECT_EQ(gp2x_clock_request_count, before);
}

TEST_F(ConfigTest, LoadingRestartsTheSkipCountdownAndSetsTheClock) {
    ZEFT.psp_skip_max_frame = 5;
    // With 3 frames still to skip and a new maximum of 0, the old countdown would outlast the
    // setting it came from, so a load puts it to 0.
    ZEFT.psp_skip_cur_frame = 3;
    loc_zeft_load_settings(set_file("psp_skip_max_frame=0\npsp_cpu_clock=180\n").c_str());
    EXPECT_EQ(ZEFT.psp_skip_max_frame, 0);
    EXPECT_EQ(ZEFT.psp_skip_cur_frame, 0);
    EXPECT_EQ(gp2x_clock_last_request, 180u);
}

// Everything the settings menu shows is kept, the port too, and the main
// menu's volume with it; a file without them (an older one) keeps the
// current values.
TEST_F(ConfigTest, SaveAndLoadRoundTripEveryValueShownAndTheVolume) {
    // Saving does not create the set directory; without it zeft_save_settings returns 1.
    dir.mkdir("set");
    // Values such as clock 166, sound 0 and fast tape 0 differ from the defaults 200, 1 and 1, so
    // the reload below cannot succeed merely by leaving the defaults in place.
    ZEFT.psp_cpu_clock = 166;
    ZEFT.psp_joystick_cursor = 1;
    ZEFT.psp_skip_max_frame = 3;
    ZEFT.zeft_snd_enable = 0;
    ZEFT.zeft_render_mode = 0;
    ZEFT.zeft_speed_limiter = 30;
    ZEFT.psp_active_joystick = 1;
    ZEFT.zeft_tape_fast = 0;
    ZEFT.zeft_true_drive = 1;
    gp2xSetSoundVolume(35);
    ASSERT_EQ(zeft_save_settings(), 0);
    std::vector<unsigned char> bytes = k4_read_file(dir.file("set/default.set"));
    // The whole text is compared, so adding, renaming or reordering a saved key means changing
    // this string too.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "psp_cpu_clock=166\npsp_joystick_cursor=1\npsp_skip_max_frame=3\n"
              "zeft_snd_enable=0\nzeft_render_mode=0\nzeft_speed_limiter=30\npsp_active_joystick=1\n"
              "zeft_tape_fast=0\nzeft_true_drive=1\nzeft_volume=35\n");
    // The save goes through a temporary file beside the real one, and none may remain after a
    // success.
    EXPECT_FALSE(k4_exists(dir.file("set/default.set.tmp")));

    zeft_default_settings();
    // zeft_default_settings leaves the skip maximum alone, so it is moved off 3 by hand. The
    // volume is kept outside the ZEFT record and is moved off 35 in the same way.
    ZEFT.psp_skip_max_frame = 0;
    gp2xSetSoundVolume(50);
    zeft_load_settings();
    EXPECT_EQ(ZEFT.psp_cpu_clock, 166);
    EXPECT_EQ(ZEFT.psp_joystick_cursor, 1);
    EXPECT_EQ(ZEFT.psp_skip_max_frame, 3);
    EXPECT_EQ(ZEFT.zeft_snd_enable, 0);
    EXPECT_EQ(ZEFT.zeft_render_mode, 0);
    EXPECT_EQ(ZEFT.zeft_speed_limiter, 30);
    EXPECT_EQ(ZEFT.psp_active_joystick, 1);
    EXPECT_EQ(ZEFT.zeft_tape_fast, 0);
    EXPECT_EQ(ZEFT.zeft_true_drive, 1);
    EXPECT_EQ(gp2xGetSoundVolume(), 35);

    // The order matters: the first file names no volume and must keep the 35 from the reload
    // above. The next two are cut to the ends of the range, 150 to 100 and -5 to 0.
    struct { const char *text; int volume; } cases[] = {
        {"psp_cpu_clock=100\n", 35}, {"zeft_volume=150\n", 100}, {"ZEFT_VOLUME=-5\n", 0}, {"zeft_volume=65\n", 65}};
    for (auto &c : cases) {
        k4_write_file(dir.file("set/default.set"), c.text);
        zeft_load_settings();
        EXPECT_EQ(gp2xGetSoundVolume(), c.volume) << c.text;
        // None of these files names the port or the true drive setting, so both keep the 1 loaded
        // earlier.
        EXPECT_EQ(ZEFT.psp_active_joystick, 1) << c.text;
        EXPECT_EQ(ZEFT.zeft_true_drive, 1) << c.text;
    }
    // SetUp makes no volume call of its own, so the last case's 65 could otherwise carry over into
    // later tests of the same process.
    gp2xSetSoundVolume(50);
}

// Every value read is kept within what its menu offers.
TEST_F(ConfigTest, ValuesFromAFileAreKeptInTheMenusRanges) {
    // The member pointer picks the field each line should change. Out of range does not always
    // mean the nearest end: a limiter of 1 rises to 10 while 0 and below give 0, and render mode 3
    // gives 0 where sound 7 gives 1.
    struct {
        const char *line;
        i32 ZEFT_t::*field;
        i32 want;
    } cases[] = {
        {"psp_skip_max_frame=2147483647", &ZEFT_t::psp_skip_max_frame, 25},
        {"psp_skip_max_frame=-5", &ZEFT_t::psp_skip_max_frame, 0},
        {"psp_skip_max_frame=7", &ZEFT_t::psp_skip_max_frame, 7},
        {"zeft_speed_limiter=1", &ZEFT_t::zeft_speed_limiter, 10},
        {"zeft_speed_limiter=1000", &ZEFT_t::zeft_speed_limiter, 60},
        {"zeft_speed_limiter=0", &ZEFT_t::zeft_speed_limiter, 0},
        {"zeft_speed_limiter=-2147483648", &ZEFT_t::zeft_speed_limiter, 0},
        {"psp_cpu_clock=2147483647", &ZEFT_t::psp_cpu_clock, 260},
        {"psp_cpu_clock=-2147483648", &ZEFT_t::psp_cpu_clock, 60},
        {"psp_cpu_clock=133", &ZEFT_t::psp_cpu_clock, 133},
        {"zeft_snd_enable=7", &ZEFT_t::zeft_snd_enable, 1},
        {"zeft_snd_enable=-1", &ZEFT_t::zeft_snd_enable, 0},
        {"psp_joystick_cursor=99", &ZEFT_t::psp_joystick_cursor, 1},
        {"zeft_render_mode=3", &ZEFT_t::zeft_render_mode, 0},
        {"psp_active_joystick=2", &ZEFT_t::psp_active_joystick, 1},
        {"psp_active_joystick=-9", &ZEFT_t::psp_active_joystick, 0},
        {"zeft_tape_fast=5", &ZEFT_t::zeft_tape_fast, 1},
        {"zeft_tape_fast=-1", &ZEFT_t::zeft_tape_fast, 0},
        {"zeft_true_drive=2147483647", &ZEFT_t::zeft_true_drive, 1},
        {"zeft_true_drive=-3", &ZEFT_t::zeft_true_drive, 0},
        {"zeft_true_drive=1", &ZEFT_t::zeft_true_drive, 1},
    };
    for (auto &c : cases) {
        zeft_default_settings();
        loc_zeft_load_settings(set_file(std::string(c.line) + "\n").c_str());
        EXPECT_EQ(ZEFT.*(c.field), c.want) << c.line;
    }
    // A mapping value that names no key or layer keeps the button's default.
    dir.mkdir("kbd");
    // The reset makes the two values read next the buttons' defaults, which the refused lines must
    // leave in place.
    psp_kbd_reset_mapping();
    int up = psp_kbd_mapping[0], right = psp_kbd_mapping[1];
    k4_write_file(dir.file("kbd/default.kbd"), "UP=2147483647\nRIGHT=-4\nR_UP=-3\nDOWN=86\n");
    ASSERT_EQ(zeft_kbd_load(), 0);
    EXPECT_EQ(psp_kbd_mapping[0], up);
    EXPECT_EQ(psp_kbd_mapping[1], right);
    // Negative values down to -3 are accepted as layers, while the -4 given for RIGHT is refused.
    EXPECT_EQ(psp_kbd_mapping_R[0], -3);
    EXPECT_EQ(psp_kbd_mapping[2], 86);
}

TEST_F(ConfigTest, FailedWritesKeepThePreviousFile) {
    // no set directory: nothing can be created
    EXPECT_EQ(zeft_save_settings(), 1);
    EXPECT_EQ(zeft_kbd_save(), 1);

    dir.mkdir("set");
    k4_write_file(dir.file("set/default.set"), "psp_cpu_clock=100\n");
    // A directory already holding the temporary name makes opening it for writing fail. The real
    // file must not have been touched by then, so its old text survives.
    dir.mkdir("set/default.set.tmp");  // the temporary file cannot be made
    EXPECT_EQ(zeft_save_settings(), 1);
    std::vector<unsigned char> bytes = k4_read_file(dir.file("set/default.set"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "psp_cpu_clock=100\n");
}

TEST_F(ConfigTest, DefaultsLeaveTheSkipMaximumAndAudioPauses) {
    ZEFT.psp_skip_max_frame = 3;
    ZEFT.psp_cpu_clock = 100;
    zeft_default_settings();
    EXPECT_EQ(ZEFT.psp_skip_max_frame, 3);
    EXPECT_EQ(ZEFT.psp_cpu_clock, 200);
    zeft_audio_pause();
    EXPECT_EQ(ZEFT.zeft_audio_paused, 1);
    zeft_audio_resume();
    EXPECT_EQ(ZEFT.zeft_audio_paused, 0);
}

TEST(ClockSeam, PassesOnlyThirtyThreeToTwoSixtySix) {
    gp2xPowerSetClockFrequency(100);
    unsigned count = gp2x_clock_request_count;
    gp2xPowerSetClockFrequency(32);
    gp2xPowerSetClockFrequency(267);
    // Converted to unsigned, -1 becomes 4294967295, which is over the upper limit and so is
    // refused like 267.
    gp2xPowerSetClockFrequency(0xFFFFFFFFu);  // a negative setting from a file
    // A refused frequency changes neither the count nor the last request. The limits themselves,
    // 33 and 266, are accepted.
    EXPECT_EQ(gp2x_clock_request_count, count);
    EXPECT_EQ(gp2x_clock_last_request, 100u);
    gp2xPowerSetClockFrequency(33);
    EXPECT_EQ(gp2x_clock_last_request, 33u);
    gp2xPowerSetClockFrequency(266);
    EXPECT_EQ(gp2x_clock_last_request, 266u);
}

TEST_F(ConfigTest, MappingFileGivesDefaultsForWhatItDoesNotName) {
    dir.mkdir("kbd");
    psp_kbd_mapping[0] = 5;  // a current value the file does not name
    k4_write_file(dir.file("kbd/default.kbd"), "l_b=70\nbogus=3\n# R_A=1\n");
    // The layer flag is set beforehand so that its clearing by the load can be seen.
    kbd_ltrigger_mapping_active = 1;
    EXPECT_EQ(zeft_kbd_load(), 0);
    EXPECT_EQ(kbd_ltrigger_mapping_active, 0);
    EXPECT_EQ(psp_kbd_mapping_L[5], 70);
    // The 5 set above is gone: a file that can be read is applied over the defaults, not over the
    // current table.
    EXPECT_EQ(psp_kbd_mapping[0], 66);
    EXPECT_EQ(psp_kbd_mapping_L[0], 82);
    EXPECT_EQ(psp_kbd_mapping_R[7], 59);
    EXPECT_EQ(psp_kbd_mapping_R[5], 57);

    // an unreadable file leaves the tables but still clears the layers
    psp_kbd_mapping[4] = 1;
    kbd_rtrigger_mapping_active = 1;
    // Here the result is 1, unlike a missing settings file, and the table keeps its current 1
    // instead of going back to the defaults.
    EXPECT_EQ(psp_kbd_load_mapping(dir.file("kbd/none.kbd").c_str()), 1);
    EXPECT_EQ(psp_kbd_mapping[4], 1);
    EXPECT_EQ(kbd_rtrigger_mapping_active, 0);
}

TEST_F(ConfigTest, MappingSaveWritesFiftyOneLinesAndReadsBack) {
    dir.mkdir("kbd");
    psp_kbd_mapping[5] = 12;
    psp_kbd_mapping_L[16] = -1;
    psp_kbd_mapping_R[12] = 80;
    ASSERT_EQ(zeft_kbd_save(), 0);
    std::vector<unsigned char> bytes = k4_read_file(dir.file("kbd/default.kbd"));
    std::string text(bytes.begin(), bytes.end());
    // There is one line for each entry of three tables of 17: the plain one, the L layer and the R
    // layer.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 51);
    // rfind with position 0 can match only at the start, so this tests how the file begins.
    EXPECT_EQ(text.rfind("UP=66\nRIGHT=67\n", 0), 0u);
    // Entry 16 is the last of the L table, so its line is directly followed by the first of the R
    // table.
    EXPECT_NE(text.find("\nL_JOY_LEFT=-1\nR_UP=82\n"), std::string::npos);
    // Without this reset the changed entries would still be in memory and the load would prove
    // nothing.
    psp_kbd_reset_mapping();
    ASSERT_EQ(zeft_kbd_load(), 0);
    EXPECT_EQ(psp_kbd_mapping[5], 12);
    EXPECT_EQ(psp_kbd_mapping_L[16], -1);
    EXPECT_EQ(psp_kbd_mapping_R[12], 80);
}

TEST_F(ConfigTest, SaveNames) {
    struct {
        const char *in, *out;
    } cases[] = {
        {"./prg/Jumper", "Jumper"},
        {"sav_Jumper_3", "Jumper"},
        {"sav_Jumper_9", "sav_Jumper_9"},
        {"SAV_x_0", "x"},
        {"prg/sav_a_b_5", "a_b"},
        {"sav_", "sav_"},
        {"sav__1", "default"},  // nothing between: no name at all
        {"", "default"},
        {"dir/", "default"},
    };
    // The directory goes first, then a sav_ prefix in either case together with its closing digit.
    // "prg/sav_a_b_5" gives "a_b", since inner underscores stay, but "sav_Jumper_9" is kept whole
    // because 9 is not taken as a slot number.
    for (auto &c : cases) {
        update_save_name(c.in);
        EXPECT_STREQ(ZEFT.zeft_save_name, c.out) << c.in;
    }
    std::string longname(400, 'n');
    update_save_name(longname.c_str());
    // 400 characters are cut to 255, which with the closing zero makes 256 bytes.
    EXPECT_EQ(strlen(ZEFT.zeft_save_name), 255u);
    reset_save_name();
    EXPECT_STREQ(ZEFT.zeft_save_name, "default");
}

TEST_F(ConfigTest, StateSlots) {
    dir.mkdir("save");
    k4_write_file(dir.file("save/sav_Jumper_2.sta"), "x");
    // Changing the name also looks up the slots again, so the flags now describe Jumper's files
    // without a new start-up.
    update_save_name("Jumper");
    const u8 want[5] = {0, 0, 1, 0, 0};
    for (int n = 0; n < 5; n++) EXPECT_EQ(ZEFT.zeft_save_used[n], want[n]);

    // The numbers just outside 0 to 4 and one far beyond are refused with 1 by all three calls.
    for (int bad : {-1, 5, 1000}) {
        EXPECT_EQ(zeft_snapshot_del_slot(bad), 1);
        EXPECT_EQ(zeft_snapshot_save_slot(bad), 1);
        EXPECT_EQ(zeft_snapshot_load_slot(bad), 1);
    }
    EXPECT_EQ(zeft_snapshot_save_slot(0), 0);
    EXPECT_EQ(ZEFT.zeft_save_used[0], 1);
    EXPECT_TRUE(k4_exists(dir.file("save/sav_Jumper_0.sta")));
    // Slot 2 holds only the "x" written above, so its flag is set although it cannot be loaded.
    EXPECT_EQ(zeft_snapshot_load_slot(2), 1);  // not a state
    EXPECT_NE(std::string(zeft_state_message()).find("not a Kesto/4 state"), std::string::npos);
    EXPECT_EQ(zeft_snapshot_load_slot(1), 1);  // no file
    // The failed loads must not have changed the current name.
    EXPECT_STREQ(ZEFT.zeft_save_name, "Jumper");
    // This reads back the state saved to slot 0 above, so the save has to come first.
    EXPECT_EQ(zeft_snapshot_load_slot(0), 0) << zeft_state_message();
    EXPECT_EQ(zeft_snapshot_del_slot(2), 0);
    EXPECT_EQ(ZEFT.zeft_save_used[2], 0);
    EXPECT_FALSE(k4_exists(dir.file("save/sav_Jumper_2.sta")));
    EXPECT_EQ(zeft_snapshot_del_slot(0), 0);
    // -1 means there was no file to delete, as opposed to 1 for a slot number out of range.
    EXPECT_EQ(zeft_snapshot_del_slot(0), -1);  // already gone
    EXPECT_EQ(ZEFT.zeft_save_used[0], 0);
}

TEST_F(ConfigTest, LoadStateReadsTheGamesFiles) {
    dir.mkdir("set");
    dir.mkdir("kbd");
    k4_write_file(dir.file("set/Jumper.set"), "psp_cpu_clock=133\n");
    k4_write_file(dir.file("kbd/Jumper.kbd"), "B=70\n");
    // No save directory is made here, so the 0 does not depend on a state file being there. The
    // name Jumper is taken from the path, without directory, prefix, slot and extension, and then
    // selects the .set and .kbd files.
    EXPECT_EQ(zeft_load_state("./save/sav_Jumper_1.sta"), 0);
    EXPECT_STREQ(ZEFT.zeft_save_name, "Jumper");
    EXPECT_EQ(ZEFT.psp_cpu_clock, 133);
    EXPECT_EQ(psp_kbd_mapping[5], 70);
}

}  // namespace
