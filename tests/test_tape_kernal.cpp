// Our KERNAL on the datasette: programs written by tools/tap_encode.h (an
// encoder apart from the KERNAL's code) load at both ends of the speed
// range and in either TAP version, a damaged first copy is mended from the
// second, SAVE then LOAD and VERIFY round trips, data files, and tapes
// that end or hold only noise.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "k4_machine.h"
#include "k4_tempdir.h"
#include "tools/tap_encode.h"

namespace {

using Bytes = std::vector<u8>;

// 10 PRINT "TAPE";42 : 20 A=7
const Bytes kProgram = {0x01, 0x10, 0x11, 0x10, 0x0A, 0x00, 0x99, 0x20, 0x22, 'T',  'A', 'P',  'E',  0x22,
                        0x3B, '4',  '2',  0x00, 0x19, 0x10, 0x14, 0x00, 'A',  0xB2, '7', 0x00, 0x00, 0x00};

struct TapeMachine {
    K4TempDir tmp;
    K4Machine k;

    TapeMachine() { k.boot(); }
    void insert(const Bytes &image) {
        const std::string p = tmp.file("t.tap");
        FILE *f = fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(image.data(), 1, image.size(), f);
        fclose(f);
        snprintf(k.m->tap.tapefilename, sizeof k.m->tap.tapefilename, "%s", p.c_str());
        ASSERT_EQ(k.m->tap.attach_tap(), 1);
    }
    bool screen_has(const std::string &s) const {
        for (int r = 0; r < 25; r++)
            if (k.text(r).find(s) != std::string::npos) return true;
        return false;
    }
    // Frames until the last row with text is READY. (the command ended).
    bool until_ready(int max_frames) {
        for (int i = 0; i < max_frames; i++) {
            k.frames(5);
            int last = 24;
            while (last > 0 && k.text(last).empty()) last--;
            if (k.text(last) == "READY." && k.m->ram[0xEF] == 0) return true;
        }
        return false;
    }
    std::string screen() const {
        std::string s;
        for (int r = 0; r < 25; r++) s += k.text(r) + "\n";
        return s;
    }
    Bytes ram(u32 a, size_t n) const { return Bytes(k.m->ram + a, k.m->ram + a + n); }
};

Bytes encode(const tapenc::Options &o, const Bytes &prg = kProgram, const char *name = "PROG") {
    tapenc::Writer w(o);
    w.program(prg, name);
    return w.image();
}

tapenc::Options quick() {
    tapenc::Options o;
    o.header_lead = 400;
    o.data_lead = 300;
    return o;
}

// Speeds a fifth off either way, both versions, a gap between the blocks,
// short and long leaders: LOAD"",1 puts the program at BASIC's start.
TEST(TapeKernal, IndependentImagesLoad) {
    struct {
        const char *what;
        int shortw;
        bool half;
        u32 gap;
        int lead;
    } cases[] = {
        {"nominal", 53, false, 0, 400},       {"fast", 42, false, 0, 400},
        {"slow", 64, true, 0, 400},           {"half waves with gaps", 53, true, 300000, 400},
        {"long leader", 53, false, 0, 16382}, {"short leader", 53, false, 0, 64},
    };
    for (auto &c : cases) {
        TapeMachine t;
        tapenc::Options o = quick();
        o.shortw = c.shortw;
        o.half = c.half;
        o.gap = c.gap;
        o.header_lead = c.lead;
        t.insert(encode(o));
        t.k.m->tap.press_play();
        t.k.type("LOAD\"\",1\r", 2);
        ASSERT_TRUE(t.until_ready(400)) << c.what;
        EXPECT_TRUE(t.screen_has("FOUND PROG")) << c.what;
        EXPECT_EQ(t.ram(0x1001, kProgram.size() - 2), Bytes(kProgram.begin() + 2, kProgram.end())) << c.what;
        t.k.type("RUN\r");
        EXPECT_TRUE(t.screen_has("TAPE 42")) << c.what;
    }
}

// A named load passes other programs by; bytes damaged in the first copy
// come from the second; damage in both copies is a LOAD ERROR.
TEST(TapeKernal, NamedLoadAndMending) {
    for (int both = 0; both < 2; both++) {
        tapenc::Options o = quick();
        tapenc::Writer w(o);
        w.program({0x00, 0x30, 1, 2, 3}, "OTHER");
        w.program(kProgram, "PROG");
        Bytes img = w.image();
        // the data block of PROG is the last pair of copies: spoil one wave
        // of a byte in its first copy (and, for `both`, the same in the second)
        // (20 waves a byte: countdown, payload, checksum; then the trailer)
        const size_t body = 9 * 20 + (kProgram.size() - 2) * 20 + 20 + 195;
        const size_t second = img.size() - (243 + body);
        const size_t first = second - (300 + body);
        img[first + 300 + 9 * 20 + 5 * 20 + 6] = 0x01;
        if (both) img[second + 243 + 9 * 20 + 5 * 20 + 6] = 0x01;
        TapeMachine t;
        t.insert(img);
        t.k.m->tap.press_play();
        t.k.type("LOAD\"PROG\",1\r", 2);
        ASSERT_TRUE(t.until_ready(600)) << both;
        EXPECT_TRUE(t.screen_has("FOUND OTHER")) << t.screen();
        if (!both) {
            EXPECT_EQ(t.ram(0x1001, kProgram.size() - 2), Bytes(kProgram.begin() + 2, kProgram.end()));
            EXPECT_EQ(t.k.m->ram[0xB1], 1);  // one byte mended from the second copy
        } else {
            EXPECT_TRUE(t.screen_has("?LOAD  ERROR") || t.screen_has("?LOAD ERROR")) << t.screen();
        }
    }
}

// SAVE with RECORD down, stop (the image is written), rewind, LOAD: the
// program and its variables' place are back; VERIFY then says OK, and
// after a changed byte ?VERIFY ERROR.
TEST(TapeKernal, SaveLoadAndVerifyRoundTrip) {
    TapeMachine t;
    t.k.type("10 PRINT \"ROUND\";6*7\r20 A=1\r");
    const Bytes prog = t.ram(0x1001, 40);
    const u16 vartab = u16(t.k.m->ram[0x2D] | (t.k.m->ram[0x2E] << 8));
    snprintf(t.k.m->tap.recordname, sizeof t.k.m->tap.recordname, "%s", t.tmp.file("rec.tap").c_str());
    t.k.m->tap.press_record();
    t.k.type("SAVE\"RT\",1\r", 2);
    ASSERT_TRUE(t.until_ready(600));
    EXPECT_TRUE(t.screen_has("SAVING RT"));
    t.k.m->tap.press_stop();
    ASSERT_EQ(t.k.m->tap.lastwrite, 1);
    t.k.type("NEW\r");
    t.k.m->tap.rewind();
    t.k.m->tap.press_play();
    t.k.type("LOAD\"RT\",1\r", 2);
    ASSERT_TRUE(t.until_ready(900));
    EXPECT_EQ(t.ram(0x1001, 40), prog);
    EXPECT_EQ(t.k.m->ram[0x2D] | (t.k.m->ram[0x2E] << 8), vartab);
    t.k.type("RUN\r");
    EXPECT_TRUE(t.screen_has("ROUND 42"));

    t.k.m->tap.rewind();
    t.k.m->tap.press_play();
    t.k.type("VERIFY\"RT\",1\r", 2);
    ASSERT_TRUE(t.until_ready(900));
    EXPECT_TRUE(t.screen_has("OK"));
    t.k.type("PRINT CHR$(147)\r");
    t.k.m->ram[0x1008] ^= 1;
    t.k.m->tap.rewind();
    t.k.m->tap.press_play();
    t.k.type("VERIFY\"RT\",1\r", 2);
    ASSERT_TRUE(t.until_ready(900));
    EXPECT_TRUE(t.screen_has("?VERIFY  ERROR") || t.screen_has("?VERIFY ERROR"));
}

// A data file: PRINT# to tape, rewind, INPUT# back.
TEST(TapeKernal, DataFileRoundTrip) {
    TapeMachine t;
    snprintf(t.k.m->tap.recordname, sizeof t.k.m->tap.recordname, "%s", t.tmp.file("seq.tap").c_str());
    t.k.m->tap.press_record();
    t.k.type("OPEN1,1,1,\"DATA\":PRINT#1,\"HELLO\":PRINT#1,123:CLOSE1\r", 2);
    ASSERT_TRUE(t.until_ready(900));
    t.k.m->tap.press_stop();
    t.k.m->tap.rewind();
    t.k.m->tap.press_play();
    t.k.type("OPEN2,1,0,\"DATA\":INPUT#2,A$,B:CLOSE2:PRINT A$;B\r", 2);
    ASSERT_TRUE(t.until_ready(900));
    EXPECT_TRUE(t.screen_has("HELLO 123"));
}

// Tapes that never give a program: the end of an image (the deck stops)
// and noise give BREAK, an end-of-tape block DEVICE NOT PRESENT; none of
// them hangs.
TEST(TapeKernal, BadTapesEnd) {
    tapenc::Options o = quick();
    o.eot = true;
    Bytes eot = encode(o);
    Bytes noise = {'C', '1', '6', '-', 'T', 'A', 'P', 'E', '-', 'R', 'A', 'W', 1, 2, 0, 0, 0, 0, 0, 0};
    u32 seed = 5;
    for (int i = 0; i < 3000; i++) {
        seed = seed * 1103515245 + 12345;
        noise.push_back(u8(20 + (seed >> 16) % 300));
    }
    Bytes cut = encode(quick());
    cut.resize(cut.size() / 2);
    struct {
        const char *what;
        Bytes image;
        const char *want;
    } cases[] = {
        {"cut short", cut, "BREAK"},
        {"noise", noise, "BREAK"},
        {"end of tape", eot, "DEVICE NOT PRESENT"},
    };
    for (auto &c : cases) {
        TapeMachine t;
        t.insert(c.image);
        t.k.m->tap.press_play();
        t.k.type("LOAD\"NONE\",1\r", 2);
        ASSERT_TRUE(t.until_ready(1500)) << c.what;
        EXPECT_TRUE(t.screen_has(c.want)) << c.what;
    }
}

}  // namespace
