// The datasette: attaching TAP and raw images, detach and rewind, the
// edges of each format in ticks, the port and sense lines, recording, and
// the pacing of the edges against the processor in either clock.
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

#include "k4_machine.h"
#include "k4_tempdir.h"
#include "machine/tedmem.h"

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

    // Plays n ticks one at a time and records the port's read line.
    std::string play(int n) {
        std::string s;
        for (int i = 0; i < n; i++) {
            m->tap.run_ticks(1);
            s.push_back((m->read(1) & 0x10) ? '1' : '0');
        }
        return s;
    }
    // The KERNAL's direction register, and the motor line low.
    void motor_on() {
        m->wrt(0, 0x0F);
        m->wrt(1, 0x00);
    }
};

TEST_F(TapeTest, AttachChoosesTheFormatByHeader) {
    Bytes ntsc = tap_image(1, {10});
    ntsc[14] = 1;
    struct {
        const char *what;
        Bytes image;
        i32 pos;
        u8 format;
    } cases[] = {
        {"version 1", tap_image(1, {10, 20}), 20, TAP_V1},
        {"version 2", tap_image(2, {10, 20}), 20, TAP_V2},
        {"version 0", tap_image(0, {}), 20, TAP_V0},
        {"ntsc", ntsc, 20, TAP_V1},
        {"raw", Bytes(100, 0x80), 0, TAP_RAW},
        {"short", Bytes{'C', '1', '6'}, 0, TAP_RAW},
        {"empty", Bytes{}, 0, TAP_RAW},
    };
    for (auto &c : cases) {
        ASSERT_EQ(attach("t.tap", c.image), 1) << c.what;
        EXPECT_EQ(m->tap.tapsize, i32(c.image.size())) << c.what;
        EXPECT_EQ(m->tap.tapepos, c.pos) << c.what;
        EXPECT_EQ(m->tap.format, c.format) << c.what;
        EXPECT_EQ(m->tap.ntsc, c.image == ntsc) << c.what;
        EXPECT_EQ(Bytes(m->tap.tapimage, m->tap.tapimage + m->tap.tapsize), c.image) << c.what;
        EXPECT_EQ(m->tapeplay, 0) << c.what;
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
    // PLAY on an empty deck moves nothing.
    motor_on();
    m->tap.press_play();
    EXPECT_EQ(m->tapeon, 0);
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
    ASSERT_EQ(attach("a.tap", tap_image(2, {4, 4, 4})), 1);
    motor_on();
    m->tap.press_play();
    play(40);
    EXPECT_GT(m->tap.tapepos, 20);
    m->tap.rewind();
    EXPECT_EQ(m->tap.tapepos, 20);
    EXPECT_EQ(m->tapeplay, 0);
    // A raw image rewinds to its first sample: it has no header to skip.
    ASSERT_EQ(attach("a.raw", Bytes(50, 0)), 1);
    m->tap.press_play();
    play(200);
    m->tap.rewind();
    EXPECT_EQ(m->tap.tapepos, 0);

    m->tap.press_record();
    m->tap.detach_tap();
    EXPECT_EQ(m->tapeplay, 0);
    EXPECT_EQ(m->taperec, 0);
    EXPECT_EQ(m->tapeon, 0);
    EXPECT_EQ(m->tap.tapsize, 0);
    EXPECT_EQ(m->tap.tapepos, 0);
}

// The line each format gives, tick by tick: whole waves low for the first
// half, half waves alternating from low, the long forms, NTSC lengths
// scaled to PAL ticks, and the end of the tape stopping it.
TEST_F(TapeTest, EdgesOfEachFormat) {
    Bytes ntsc = tap_image(1, {200});
    ntsc[14] = 1;
    struct {
        const char *what;
        Bytes image;
        std::string line;
    } cases[] = {
        {"whole waves, 24-bit form", tap_image(1, {2, 0, 5, 0, 0}),
         "0000000011111111"
         "00111"},
        {"half waves", tap_image(2, {1, 1, 0, 3, 0, 0}),
         "00000000"
         "11111111"
         "000"},
        {"version 0 overflow", tap_image(0, {1, 0}),
         "00001111" + std::string(10000, '0') + std::string(10000, '1')},
        {"ntsc", ntsc, std::string(792, '0') + std::string(793, '1')},
        {"raw samples", Bytes{0x00, 0x80, 0xFF, 0x80, 0x00},
         std::string(40, '1') + std::string(40, '0') + std::string(20, '1')},
    };
    for (auto &c : cases) {
        ASSERT_EQ(attach("t.tap", c.image), 1) << c.what;
        motor_on();
        m->tap.press_play();
        EXPECT_EQ(m->read(0xFD10) & 0x04, 0) << c.what;  // sense: a key is down
        EXPECT_EQ(play(int(c.line.size())), c.line) << c.what;
        EXPECT_EQ(m->tapeplay, 1) << c.what;
        play(1);
        EXPECT_EQ(m->tapeplay, 0) << c.what;  // the end of the image stops the tape
        EXPECT_EQ(m->tapeon, 0) << c.what;
        EXPECT_EQ(m->read(0xFD10) & 0x04, 0x04) << c.what;
    }
}

// The read line is an input of the port: writes of $0001 between edges do
// not change it, the motor line holds the tape, and a program's own write
// of 0 to $FD10 bit 2 reads as a key.
TEST_F(TapeTest, PortAndSenseLines) {
    ASSERT_EQ(attach("t.tap", tap_image(2, {4, 4, 4, 4})), 1);
    motor_on();
    m->tap.press_play();
    EXPECT_EQ(play(40), std::string(32, '0') + "11111111");
    m->wrt(1, 0x07);  // serial lines, write line: the read line stays high
    EXPECT_EQ(m->read(1) & 0x10, 0x10);
    EXPECT_EQ(m->read(1) & 0x0F, 0x07);
    m->wrt(1, 0x08);  // motor off: nothing moves, the line falls
    EXPECT_EQ(play(100), std::string(100, '0'));
    const i32 pos = m->tap.tapepos;
    m->wrt(0, 0x07);  // motor undriven: off as well
    m->wrt(1, 0x00);
    play(100);
    EXPECT_EQ(m->tap.tapepos, pos);
    m->wrt(0, 0x1F);  // bit 4 an output reads the latch
    m->wrt(1, 0x10);
    EXPECT_EQ(m->read(1) & 0x10, 0x10);

    m->tap.press_stop();
    m->wrt(0xFD10, 0xFF);
    EXPECT_EQ(m->read(0xFD10), 0xFF);
    m->wrt(0xFD10, 0xFB);
    EXPECT_EQ(m->read(0xFD10), 0xFB);
    m->wrt(0xFD10, 0xFF);
    m->tap.press_play();
    EXPECT_EQ(m->read(0xFD10), 0xFB);
}

// Recording: the write line's falling edges (bit 1 rising) end whole waves;
// time with the motor off is not on the tape; stop writes a version 1
// image beside the attached one, which is left alone, and the deck then
// plays the recording.
TEST_F(TapeTest, RecordingWritesANewImage) {
    const Bytes old = tap_image(1, {10, 10, 10, 10});
    ASSERT_EQ(attach("old.tap", old), 1);
    motor_on();
    m->tap.press_play();
    play(160);  // two waves played: recording goes on from there
    EXPECT_EQ(m->tap.tapepos, 22);
    m->tap.press_record();
    auto wave = [&](int ticks) {
        m->tap.run_ticks(ticks / 2);
        m->wrt(1, 0x00);
        m->tap.run_ticks(ticks - ticks / 2);
        m->wrt(1, 0x02);
    };
    m->wrt(1, 0x02);  // the first falling edge only starts the clock
    m->tap.run_ticks(5);
    m->wrt(1, 0x00);
    m->tap.run_ticks(5);
    m->wrt(1, 0x02);  // 10 ticks: one unit, rounded
    wave(424);
    wave(851);
    m->wrt(1, 0x08);  // motor off halfway through the next wave
    m->tap.run_ticks(100000);
    m->wrt(1, 0x02);
    m->tap.run_ticks(200);
    m->wrt(1, 0x00);
    m->tap.run_ticks(3000);
    m->wrt(1, 0x02);  // 3200 ticks: the 24-bit form
    m->tap.press_stop();
    EXPECT_EQ(m->tap.lastwrite, 1);

    const Bytes want = tap_image(1, {10, 10, 1, 53, 106, 0, 0x80, 0x0C, 0x00});
    std::vector<u8> got;
    FILE *f = fopen((dir / "old-rec.tap").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int ch;
    while ((ch = fgetc(f)) != EOF) got.push_back(u8(ch));
    fclose(f);
    EXPECT_EQ(got, want);
    FILE *o = fopen((dir / "old.tap").c_str(), "rb");
    ASSERT_NE(o, nullptr);
    fseek(o, 0, SEEK_END);
    EXPECT_EQ(ftell(o), long(old.size()));
    fclose(o);
    EXPECT_FALSE(fs::exists(dir / "old-rec.tap.tmp"));
    // in the deck: the recording, played from the start
    EXPECT_EQ(m->tap.tapsize, i32(want.size()));
    m->tap.rewind();
    m->tap.press_play();
    EXPECT_EQ(play(160),
              std::string(40, '0') + std::string(40, '1') + std::string(40, '0') + std::string(40, '1'));
    // an unwritable place keeps the recording in the deck and says so
    snprintf(m->tap.recordname, sizeof m->tap.recordname, "%s", (dir / "no" / "x.tap").c_str());
    m->tap.press_record();
    wave(424);
    wave(424);
    m->tap.press_stop();
    EXPECT_EQ(m->tap.lastwrite, -1);
    EXPECT_GT(m->tap.tapsize, 20);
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
        m->tap.press_play();
        for (int i = 0; i < 4000 && m->tapeplay; i++) {
            m->tap.run_ticks(rng() % 3000);
            ASSERT_LE(m->tap.tapepos, std::max(m->tap.tapsize, 20));
        }
        m->tap.run_ticks(INT64_MAX);
        EXPECT_EQ(m->tapeplay, 0);
        if (rng() % 4 == 0) m->tap.rewind();
    }
}

// A square wave of 800-tick half waves, timed by a program that polls the
// port and reads TED timer 2 at every change: the edges come 800 ticks
// apart whether the processor runs at single or double clock.
TEST(TapePacing, EdgesLandAtTedTicksInEitherClock) {
    K4TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    const std::string path = tmp.file("sq.tap");
    Bytes img = tap_image(2, Bytes(200, 100));
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(img.data(), 1, img.size(), f);
    fclose(f);
    for (int dbl = 0; dbl < 2; dbl++) {
        K4Machine k;
        k.boot();
        snprintf(k.m->tap.tapefilename, sizeof k.m->tap.tapefilename, "%s", path.c_str());
        ASSERT_EQ(k.m->tap.attach_tap(), 1);
        k.m->tap.press_play();
        // clang-format off
        const u8 prog[] = {
            0x78, 0xAD, 0x13, 0xFF, u8(dbl ? 0x29 : 0x09), u8(dbl ? 0xFD : 0x02), 0x8D, 0x13, 0xFF,
            0xA9, 0x00, 0x85, 0x01,                    // motor on
            0xA9, 0xFF, 0x8D, 0x02, 0xFF, 0x8D, 0x03, 0xFF,  // timer 2 from $FFFF
            0xA2, 0x00, 0xA5, 0x01, 0x29, 0x10, 0x85, 0x03,
            0xA5, 0x01, 0x29, 0x10, 0xC5, 0x03, 0xF0, 0xF8, 0x85, 0x03,  // wait for a change
            0xAD, 0x03, 0xFF, 0xAC, 0x02, 0xFF, 0xCD, 0x03, 0xFF, 0xD0, 0xF5,
            0x9D, 0x00, 0x31, 0x98, 0x9D, 0x00, 0x30,
            0xE8, 0xE0, 0x40, 0xD0, 0xDF,
            0xA9, 0x08, 0x85, 0x01, 0x58, 0x60,
        };
        // clang-format on
        memcpy(k.m->ram + 0x2000, prog, sizeof prog);
        k.type("SYS8192\r", 20);
        // each edge within the polling loop's lag (the screen's fetches
        // stall it in single clock), and 62 of them 62 x 800 ticks long
        auto at = [&](int i) { return u32(k.m->ram[0x3000 + i] | (k.m->ram[0x3100 + i] << 8)); };
        for (int i = 2; i < 64; i++)
            EXPECT_NEAR(i32((at(i - 1) - at(i)) & 0xFFFF), 800, 120)
                << (dbl ? "double" : "single") << " clock, edge " << i;
        EXPECT_NEAR(i32((at(1) - at(63)) & 0xFFFF), 62 * 800, 120) << (dbl ? "double" : "single") << " clock";
    }
}

}  // namespace
