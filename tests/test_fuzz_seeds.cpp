// The fuzz seeds through their entry points: every seed passes, and the
// seeds reach what they were built to reach (a save through the drive ends
// as a program on its disk), so the corpus the fuzzers start from stays
// meaningful as the readers change.
#include <gtest/gtest.h>

#include "k4_fuzz_seeds.h"
#include "k4_fuzz_tapeload.h"
#include "k4_fuzz_targets.h"
#include "machine/cpu.h"

namespace {

typedef int (*k4_entry)(const std::string &, const uint8_t *, size_t);

void run_seeds(const std::vector<K4FuzzSeed> &seeds, k4_entry entry) {
    K4TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_FALSE(seeds.empty());
    for (const K4FuzzSeed &s : seeds)
        EXPECT_EQ(entry(dir.path(), s.bytes.data(), s.bytes.size()), 0) << s.name;
}

TEST(FuzzSeeds, EveryReaderTakesItsSeeds) {
    // a program loaded over $FE00-$FEFF talks to the drive
    K4TempDir drive;
    ASSERT_TRUE(drive.ok() && ad_set_drive_dir(drive.path().c_str()));
    run_seeds(k4_seeds_prg(), k4_fuzz_prg);
    run_seeds(k4_seeds_zip(), k4_fuzz_zip);
    run_seeds(k4_seeds_tap(), k4_fuzz_tap);
    run_seeds(k4_seeds_tapeload(), k4_fuzz_tapeload);
    run_seeds(k4_seeds_settings(), k4_fuzz_settings_file);
    run_seeds(k4_seeds_mapping(), k4_fuzz_mapping_file);
    run_seeds(k4_seeds_drive(), k4_fuzz_drive);
    run_seeds(k4_seeds_load_check(), k4_fuzz_load_check);
    ad_set_drive_dir(nullptr);
    zeft_default_settings();
    psp_kbd_reset_mapping();
    c_zeft_reset();
}

TEST(FuzzSeeds, TheSettingsSeedsAreTheProgramsOwnFiles) {
    for (const K4FuzzSeed &s : k4_seeds_settings()) EXPECT_FALSE(s.bytes.empty()) << s.name;
    for (const K4FuzzSeed &s : k4_seeds_mapping()) EXPECT_FALSE(s.bytes.empty()) << s.name;
    std::vector<uint8_t> saved = k4_seeds_mapping()[0].bytes;
    std::string mapping(saved.begin(), saved.end());
    EXPECT_NE(mapping.find("R_JOY_LEFT="), std::string::npos);
}

TEST(FuzzSeeds, TheDriveSaveSeedSavesAndTheTapeSeedsPlayToTheEnd) {
    K4TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const K4FuzzSeed &s : k4_seeds_drive()) {
        if (s.name != "save" && s.name != "rename" && s.name != "copy") continue;
        ASSERT_EQ(k4_fuzz_drive(dir.path(), s.bytes.data(), s.bytes.size()), 0);
        std::vector<unsigned char> game(700);
        for (size_t i = 0; i < game.size(); i++) game[i] = u8(i * 7 + (i >> 8));
        if (s.name == "save") {
            std::vector<unsigned char> want = k4_program(0x1001, 40);
            want.push_back(0xFF);
            EXPECT_EQ(k4_read_file(dir.file("disk/NEW.PRG")), want);
        } else if (s.name == "rename") {
            // reached the rename: GAME is now NEW, the link was not replaced
            EXPECT_EQ(k4_read_file(dir.file("disk/NEW.PRG")), game);
            EXPECT_FALSE(k4_exists(dir.file("disk/GAME.PRG")));
        } else {
            // reached the copy: BOTH is GAME then A
            std::vector<unsigned char> both = game;
            both.insert(both.end(), {1, 0x10, 0x42});
            EXPECT_EQ(k4_read_file(dir.file("disk/BOTH.PRG")), both);
        }
    }
    ad_set_drive_dir(nullptr);
    // the whole image plays to its end, which stops the tape
    for (const K4FuzzSeed &s : k4_seeds_tap()) {
        std::string path = dir.file("t.tap");
        ASSERT_TRUE(k4_write_file(path, s.bytes));
        ASSERT_EQ(c_zeft_load_prg(path.c_str()), 0);
        TAP &tap = ted8360->tap;
        ted8360->wrt(0, 0x0F);
        ted8360->wrt(1, 0x00);
        tap.press_play();
        tap.run_ticks(INT64_MAX);
        EXPECT_EQ(ted8360->tapeplay, 0) << s.name;
        EXPECT_EQ(tap.tapepos, tap.tapsize) << s.name;
        tap.detach_tap();
    }
}

}  // namespace
