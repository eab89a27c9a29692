// The tape drive: attaching TAP and raw images, detach and rewind, the
// three readers clocked by hand, and random image files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "machine/tedmem.h"
#include "k4_tempdir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

Bytes tap_image(u8 version, const Bytes &data) {
    Bytes b = {'C', '1', '6', '-', 'T', 'A', 'P', 'E', '-', 'R', 'A', 'W', version, 2, 0, 0};
    u32 n = u32(data.size());
    for (int i = 0; i < 4; i++) b.push_back(u8(n >> (8 * i)));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

class TapeTest : public ::testing::Test {
   protected:
    K4TempDir tmp;
    fs::path dir;
    std::unique_ptr<MEM> m;

    void SetUp() override {
        ASSERT_TRUE(tmp.ok());
        dir = tmp.path();
        m = std::make_unique<MEM>();
    }
    void TearDown() override { m.reset(); }

    // The program loader's sequence: detach, copy the path, attach.
    int attach(const std::string &name, const Bytes &contents) {
        fs::path p = dir / name;
        FILE *f = fopen(p.c_str(), "wb");
        if (!f) return -1;
        if (!contents.empty()) fwrite(contents.data(), 1, contents.size(), f);
        fclose(f);
        return attach_path(p.string());
    }
    int attach_path(const std::string &p) {
        m->tap.detach_tap();
        snprintf(m->tap.tapefilename, sizeof m->tap.tapefilename, "%s", p.c_str());
        return m->tap.attach_tap();
    }

    // Clocks the reader n times and records the cassette read line.
    std::string play(int n) {
        std::string s;
        for (int i = 0; i < n; i++) {
            m->tap.play_cycle();
            s.push_back((m->ram[1] & 0x10) ? '1' : '0');
        }
        return s;
    }
    void motor_on() { m->ram[1] &= u8(~0x08); }
};

TEST_F(TapeTest, AttachChoosesTheReaderByHeader) {
    struct {
        const char *what;
        Bytes image;
        i32 pos;
        void (TAP::*reader)();
    } cases[] = {
        {"version 1", tap_image(1, {10, 20}), 20, &TAP::read_whole_wave},
        {"version 2", tap_image(2, {10, 20}), 20, &TAP::read_half_wave},
        {"version 0", tap_image(0, {}), 20, &TAP::read_half_wave},
        {"raw", Bytes(100, 0x80), 0, &TAP::read_sample},
        {"short", Bytes{'C', '1', '6'}, 0, &TAP::read_sample},
        {"empty", Bytes{}, 0, &TAP::read_sample},
    };
    for (auto &c : cases) {
        m->ram[1] = 0;
        ASSERT_EQ(attach("t.tap", c.image), 1) << c.what;
        EXPECT_EQ(m->tap.tapsize, i32(c.image.size())) << c.what;
        EXPECT_EQ(m->tap.tapepos, c.pos) << c.what;
        EXPECT_TRUE(m->tap.reader == c.reader) << c.what;
        EXPECT_EQ(m->ram[1] & 0x80, 0x80) << c.what;
        EXPECT_EQ(Bytes(m->tap.tapimage, m->tap.tapimage + m->tap.tapsize), c.image) << c.what;
        EXPECT_EQ(m->tap.started, 0) << c.what;
    }
    attach("v1.tap", tap_image(1, {}));
    EXPECT_EQ(tap_header_read[12], 1);
}

TEST_F(TapeTest, MissingFileLeavesTheTapeEmpty) {
    ASSERT_EQ(attach("a.tap", tap_image(1, {5})), 1);
    EXPECT_EQ(attach_path((dir / "nope.tap").string()), 0);
    EXPECT_EQ(m->tap.tapimage, nullptr);
    EXPECT_EQ(m->tap.tapsize, 0);
    EXPECT_EQ(m->tap.tapepos, 0);
    // A directory is not an image either.
    EXPECT_EQ(attach_path(dir.string()), 0);
    EXPECT_EQ(m->tap.tapsize, 0);
}

TEST_F(TapeTest, AttachingTwiceKeepsOnlyTheSecondImage) {
    ASSERT_EQ(attach("a.tap", tap_image(1, Bytes(1000, 3))), 1);
    ASSERT_EQ(attach("b.raw", Bytes(7, 0x11)), 1);
    EXPECT_EQ(m->tap.tapsize, 7);
    EXPECT_EQ(m->tap.tapimage[0], 0x11);
    // Even without the detach in between nothing leaks (the sanitizer build
    // checks that).
    ASSERT_EQ(m->tap.attach_tap(), 1);
    EXPECT_EQ(m->tap.tapsize, 7);
}

TEST_F(TapeTest, DetachAndRewind) {
    // Rewinding an empty tape only resets the flags, position and started.
    m->tapeplay = m->taperec = 1;
    m->tap.started = 1;
    m->tap.rewind();
    EXPECT_EQ(m->tapeplay, 0);
    EXPECT_EQ(m->taperec, 0);
    EXPECT_EQ(m->tap.tapepos, 20);
    EXPECT_EQ(m->tap.started, 0);
    EXPECT_EQ(m->tap.tapimage, nullptr);

    ASSERT_EQ(attach("a.tap", tap_image(2, {4, 4, 4})), 1);
    motor_on();
    play(200);
    EXPECT_GT(m->tap.tapepos, 20);
    m->tap.rewind();
    EXPECT_EQ(m->tap.tapepos, 20);
    // A raw image rewinds to its first sample: it has no header to skip.
    ASSERT_EQ(attach("a.raw", Bytes(50, 0)), 1);
    play(200);
    m->tap.rewind();
    EXPECT_EQ(m->tap.tapepos, 0);

    m->tapeplay = m->taperec = 1;
    m->tap.detach_tap();
    EXPECT_EQ(m->tapeplay, 0);
    EXPECT_EQ(m->taperec, 0);
    EXPECT_EQ(m->tap.tapsize, 0);
    EXPECT_EQ(m->tap.tapepos, 0);
}

TEST_F(TapeTest, WholeWaveReader) {
    // A 16-cycle wave, then a 5-cycle wave given in cycles after a 0 byte.
    ASSERT_EQ(attach("w.tap", tap_image(1, {2, 0, 5, 0, 0})), 1);
    m->tapeplay = 1;
    m->ram[1] |= 0x08;  // motor off: nothing moves, but the sense line reads a key
    m->ram[0xFD10] = 0xFF;
    m->ram[1] |= 0x10;
    EXPECT_EQ(play(5), "11111");
    EXPECT_EQ(m->ram[0xFD10] & 0x04, 0);
    EXPECT_EQ(m->tap.tapepos, 20);
    motor_on();
    EXPECT_EQ(play(16), "0000000111111111");
    EXPECT_EQ(play(5), "00111");
    EXPECT_EQ(m->tapeplay, 1);
    play(1);
    EXPECT_EQ(m->tapeplay, 0);  // end of the image stops the tape
}

TEST_F(TapeTest, HalfWaveReader) {
    ASSERT_EQ(attach("h.tap", tap_image(2, {1, 1, 0, 2, 0, 0})), 1);
    motor_on();
    m->tapeplay = 1;
    // Each half wave lasts its length plus one call, low half first.
    EXPECT_EQ(play(9 + 9 + 3), std::string(9, '0') + std::string(9, '1') + "000");
    EXPECT_EQ(m->tapeplay, 1);
    play(1);
    EXPECT_EQ(m->tapeplay, 0);
}

TEST_F(TapeTest, RawSampleReader) {
    ASSERT_EQ(attach("r.raw", Bytes{0xFF, 0x80, 0x00, 0xC0}), 1);
    motor_on();
    m->tapeplay = 1;
    m->ram[1] |= 0x10;
    // One sample every 20 calls: high sample pulls the line low, a sample in
    // between leaves it, a low sample raises it.
    std::string want = std::string(40, '0') + std::string(20, '1') + std::string(20, '0');
    EXPECT_EQ(play(80), want);
    EXPECT_EQ(m->tapeplay, 1);
    play(1);
    EXPECT_EQ(m->tapeplay, 0);
}

TEST_F(TapeTest, RandomImages) {
    std::mt19937 rng(77);
    for (int round = 0; round < 300; round++) {
        Bytes data(rng() % 200);
        for (auto &b : data) b = u8(rng() % 4 == 0 ? 0 : rng());
        Bytes image;
        switch (rng() % 3) {
            case 0: image = tap_image(u8(rng() % 3), data); break;
            case 1: image = data; break;
            default:  // a header cut anywhere
                image = tap_image(u8(rng()), data);
                image.resize(rng() % (image.size() + 1));
        }
        ASSERT_EQ(attach("f.tap", image), 1);
        motor_on();
        m->tapeplay = 1;
        for (int i = 0; i < 4000 && m->tapeplay; i++) {
            m->tap.play_cycle();
            ASSERT_LE(m->tap.tapepos, std::max(m->tap.tapsize, 20));
        }
        if (rng() % 4 == 0) m->tap.rewind();
    }
}

}  // namespace
