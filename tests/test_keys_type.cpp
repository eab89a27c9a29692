// Typing a text through the key table, frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/kbd_map.h"
#include "machine/tedmem.h"
#include "shell/typist.h"

namespace {

// The matrix as the firmware's scan sees it after each frame's step: the
// set of key codes down, as a sorted list.
std::vector<int> down(const KEYS &k) {
    std::vector<int> v;
    for (int c = 0; c < 256; c++)
        if (k.keystate[c]) v.push_back(c);
    return v;
}

TEST(Typist, EachKeyHeldThenReleasedWithShiftWhereImplied) {
    KEYS &k = ted8360->keys;
    k.empty();
    static k4_typist t;
    ASSERT_EQ(k4_typist_set(&t, "a!\\n", nullptr), 0);
    ASSERT_EQ(t.count, 3);
    std::vector<std::vector<int>> frames;
    while (k4_typist_step(&t)) frames.push_back(down(k));
    frames.push_back(down(k));
    const std::vector<int> A = {17}, BANG = {7, 57}, RET = {8}, NONE = {};
    const std::vector<std::vector<int>> want = {
        A, A, A, NONE, NONE, BANG, BANG, BANG, NONE, NONE, RET, RET, RET, NONE, NONE,
    };
    EXPECT_EQ(frames, want);
    EXPECT_EQ(k4_typist_step(&t), 0);
}

TEST(Typist, TextsThatCannotBeTyped) {
    static k4_typist t;
    struct {
        const char *text;
        int bad;
    } cases[] = {{"RUN\\x", 3}, {"ab\\", 2}, {"\t", 0}, {"ok~", 2}, {"\x07", 0}};
    for (auto &c : cases) {
        int bad = -1;
        EXPECT_EQ(k4_typist_set(&t, c.text, &bad), 1) << c.text;
        EXPECT_EQ(bad, c.bad) << c.text;
        EXPECT_EQ(t.count, 0);
    }
    std::string lots(K4_TYPE_MAX + 1, 'x');
    int bad = -1;
    EXPECT_EQ(k4_typist_set(&t, lots.c_str(), &bad), 1);
    EXPECT_EQ(bad, K4_TYPE_MAX);
    // what the keyboard has
    EXPECT_EQ(k4_typist_set(&t, "PRINT \"HI\";1+2*3/4-5=<>?:@,.()$%&'#\n", nullptr), 0);
    EXPECT_EQ(k4_key_for_char('z'), k4_key_for_char('Z'));
    EXPECT_EQ(k4_key_for_char('\n'), ZEFT_ID_RETURN);
}

}  // namespace
