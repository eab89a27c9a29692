// Machine states of every kind of damage through the state reader: its
// seeds are taken, and damaged ones (with the checksum made right, so the
// damage reaches the sections) are refused with the machine unchanged or
// taken and run, never anything else.
#include <gtest/gtest.h>

#include <random>

#include "k4_fuzz_state.h"

namespace {

TEST(StateFuzz, SeedsAndDamagedStates) {
    K4TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<K4FuzzSeed> seeds = k4_seeds_state();
    ASSERT_EQ(seeds.size(), 4u);
    std::mt19937 rng(2626);
    for (const K4FuzzSeed &s : seeds) {
        EXPECT_EQ(k4_fuzz_state(dir.path(), s.bytes.data(), s.bytes.size()), 0) << s.name;
        for (int i = 0; i < 60; i++) {
            std::vector<uint8_t> b = s.bytes;
            switch (i % 4) {
                case 0:  // bytes changed anywhere after the header
                    for (int k = 0; k < 1 + int(rng() % 8); k++)
                        b[16 + rng() % (b.size() - 16)] = uint8_t(rng());
                    break;
                case 1:  // bytes changed in the small sections at the end
                    for (int k = 0; k < 1 + int(rng() % 4); k++)
                        b[b.size() - 1 - rng() % 2000] = uint8_t(rng());
                    break;
                case 2:  // cut anywhere
                    b.resize(rng() % b.size());
                    break;
                default:  // a stretch removed or repeated
                {
                    size_t at = 16 + rng() % (b.size() - 32), n = 1 + rng() % 64;
                    if (rng() & 1)
                        b.erase(b.begin() + long(at), b.begin() + long(std::min(b.size(), at + n)));
                    else
                        b.insert(b.begin() + long(at), b.begin() + long(at - 8), b.begin() + long(at));
                }
            }
            ASSERT_EQ(k4_fuzz_state(dir.path(), b.data(), b.size()), 0) << s.name << " " << i;
        }
    }
    k4_true_drive_off(*ted8360);
    machine->reset();
}

}  // namespace
