// Random and mutated archives through the ZIP reader and the archive load.
#include <gtest/gtest.h>

#include <random>

#include "k4_fuzz_targets.h"
#include "k4_zipbuild.h"

namespace {

// Damages an archive the ways that matter to the reader: random bytes,
// extreme values in 16- and 32-bit fields, cuts and insertions.
k4_bytes mutate(k4_bytes z, std::mt19937 &rng) {
    int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits && !z.empty(); e++) {
        size_t at = rng() % z.size();
        switch (rng() % 6) {
        case 0: z[at] = u8(rng()); break;
        case 1:
            if (at + 2 <= z.size()) k4_put16(z, at, (rng() & 1) ? 0xFFFF : rng() % 300);
            break;
        case 2:
            if (at + 4 <= z.size()) k4_put32(z, at, (rng() & 1) ? 0xFFFFFFFFu - rng() % 64 : rng() % 100000);
            break;
        case 3: z.resize(at); break;
        case 4: z.insert(z.begin() + long(at), size_t(rng() % 40), u8(rng())); break;
        case 5: z.erase(z.begin() + long(at), z.begin() + long(std::min(z.size(), at + rng() % 40))); break;
        }
    }
    return z;
}

TEST(ZipFuzz, MutatedAndRandomArchives) {
    K4TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::mt19937 rng(12345);
    std::vector<k4_bytes> seeds = {
        k4_build_zip({{"GAME.PRG", k4_program(0x1001, 3000), 8, 6}, {"readme.txt", {'h', 'i'}, 8, 6}}, "comment"),
        k4_build_zip({{"a.prg", k4_bytes(70000, 0), 8, 9}}),
        k4_build_zip({{"d/one.prg", k4_program(0x2001, 40), 0, 0}, {"two.PRG", k4_program(0x1001, 10), 8, 1}}),
        k4_build_zip({{std::string(400, 'n') + ".prg", k4_program(0x1001, 10), 8, 6}}),
    };
    for (int i = 0; i < 1500; i++) {
        k4_bytes z = mutate(seeds[size_t(i) % seeds.size()], rng);
        ASSERT_EQ(k4_fuzz_zip(dir.path(), z.data(), z.size()), 0) << "iteration " << i;
    }
    for (int i = 0; i < 300; i++) {
        k4_bytes z(rng() % 600);
        for (auto &b : z) b = u8(rng());
        // plant an end record now and then, so the directory walk is reached
        if (z.size() > 40 && (i & 1)) {
            size_t at = z.size() - 22 - rng() % 16;
            k4_put32(z, at, 0x06054B50);
        }
        ASSERT_EQ(k4_fuzz_zip(dir.path(), z.data(), z.size()), 0) << "random " << i;
    }
}

}  // namespace
