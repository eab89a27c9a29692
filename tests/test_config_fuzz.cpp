// Random and mutated text through the settings and mapping readers.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "k4_fuzz_targets.h"

namespace {

TEST(ConfigFuzz, RandomAndMutatedLines) {
    K4TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The fixed seed repeats the same inputs on each run, so the printed i identifies a failing
    // one.
    std::mt19937 rng(777);
    const std::string seed =
        "psp_cpu_clock=200\r\nL_B=70\n#x=1\nzeft_speed_limiter=-99999999999999\nR_JOY_LEFT= +12\n=\n\n";
    const char alphabet[] = "=#\r\n \t-+0123456789abcLRUP_\x00\xff";
    for (int i = 0; i < 600; i++) {
        std::string t = seed;
        int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits; e++) {
            size_t at = rng() % (t.size() + 1);
            // Runs of up to 699 equal characters make overlong lines. The alphabet contains a NUL,
            // so its length comes from sizeof, less the terminator; strlen would stop early.
            if (rng() % 3 == 0) t.insert(at, std::string(rng() % 700, alphabet[rng() % (sizeof alphabet - 1)]));
            else t.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]);
        }
        ASSERT_EQ(k4_fuzz_settings(dir.path(), reinterpret_cast<const uint8_t *>(t.data()), t.size()), 0) << i;
    }
    for (int i = 0; i < 100; i++) {
        std::string t(rng() % 3000, 0);
        for (auto &c : t) c = char(rng());
        ASSERT_EQ(k4_fuzz_settings(dir.path(), reinterpret_cast<const uint8_t *>(t.data()), t.size()), 0) << i;
    }
    // The inputs have changed the global settings and key tables, which later tests in this
    // process share.
    zeft_default_settings();
    psp_kbd_reset_mapping();
}

}  // namespace
