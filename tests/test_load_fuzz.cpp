// Program files of every shape through the loader.
#include <gtest/gtest.h>

#include <random>

#include "k4_fuzz_targets.h"
#include "machine/cpu.h"

namespace {

TEST(LoadFuzz, ProgramFilesOfAnySizeAndAddress) {
    K4TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::mt19937 rng(4242);
    for (int i = 0; i < 200; i++) {
        size_t size = (i < 3) ? size_t(i) : (rng() % 4 == 0 ? 60000 + rng() % 20000 : rng() % 3000);
        std::vector<uint8_t> b(size);
        for (auto &x : b) x = uint8_t(rng());
        // load addresses near the top of memory and near I/O more often
        if (size >= 2 && (i & 1)) {
            unsigned a = 0xFFFF - rng() % 0x400;
            b[0] = uint8_t(a);
            b[1] = uint8_t(a >> 8);
        }
        ASSERT_EQ(k4_fuzz_prg(dir.path(), b.data(), b.size()), 0) << i;
    }
    c_zeft_reset();
}

}  // namespace
