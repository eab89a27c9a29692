// The front end's fuzz seeds through their entry points (k4_fuzz_front.h):
// every seed passes, and random inputs do too, so the targets stay sound
// between fuzzing runs.
#include "front_fixture.h"
#include "k4_fuzz_front.h"

namespace {

typedef int (*k4_entry)(const std::string &, const uint8_t *, size_t);

struct FrontFuzzSeeds : FrontTest {
    void run(const std::vector<K4FuzzSeed> &seeds, k4_entry entry) {
        ASSERT_FALSE(seeds.empty());
        for (const K4FuzzSeed &s : seeds)
            EXPECT_EQ(entry(dir.path(), s.bytes.data(), s.bytes.size()), 0) << s.name;
        // and a few damaged copies of each
        unsigned x = 12345;
        for (const K4FuzzSeed &s : seeds)
            for (int k = 0; k < 8 && !s.bytes.empty(); k++) {
                std::vector<uint8_t> b = s.bytes;
                for (int f = 0; f < 4; f++) {
                    x = x * 1103515245u + 12345u;
                    b[(x >> 8) % b.size()] ^= uint8_t(x >> 20);
                }
                EXPECT_EQ(entry(dir.path(), b.data(), b.size()), 0) << s.name << " damaged " << k;
            }
    }
};

TEST_F(FrontFuzzSeeds, HelpRequesterAndPictures) {
    run(k4_seeds_help(K4_SOURCE_DIR), k4_fuzz_help);
    run(k4_seeds_requester(), k4_fuzz_requester);
    std::vector<K4FuzzSeed> pictures = k4_seeds_picture(K4_RUNTIME_DIR);
    EXPECT_GE(pictures.size(), 6u) << "the build's background and skin are seeds too";
    run(pictures, k4_fuzz_picture);
    psp_help_forget();
}

}  // namespace
