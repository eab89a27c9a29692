// The TED sound generator: half-wave lengths, the square-wave edges, noise,
// D/A mode, the master volume, the per-buffer switches and the pitch heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "machine/tedmem.h"
#include "peripherals/sound.h"
#include "sound_measure.h"

namespace {

// Each switch goes in as a mask at its own bit ($10, $20, $40, $80), not as 0 or 1. These are the
// places the switches have in the byte the tests write to $FF11, so $38 there means both voices at
// volume 8. The frequency and volume are passed on unlimited, which lets a test hand the generator
// values out of range.
SoundRegs regs(u32 f1, u32 f2, u32 vol, bool v1, bool v2, bool nz = false, bool da = false) {
    SoundRegs r;
    r.freq1 = f1;
    r.freq2 = f2;
    r.volume = vol;
    r.snd1on = v1 ? 0x10 : 0;
    r.snd2on = v2 ? 0x20 : 0;
    r.noiseon = nz ? 0x40 : 0;
    r.damode = da ? 0x80 : 0;
    return r;
}

// Carries on from the current generator state, so two calls in a row give one continuous stream; a
// test that needs a fresh start calls sound_init first. The vector holds at least one byte so that
// data() is a usable pointer even for length 0, and is emptied afterwards to match the length
// asked for.
std::vector<u8> play(const SoundRegs &r, int len) {
    std::vector<u8> out(size_t(len > 0 ? len : 1), 0xEE);
    sound_generate(r, out.data(), len);
    if (len <= 0) out.clear();
    return out;
}

// Compares the whole structure bytewise, so a counter added to SoundState later is covered too.
bool same_state(const SoundState &a, const SoundState &b) { return memcmp(&a, &b, sizeof a) == 0; }

class Sound : public ::testing::Test {
protected:
    // The generator's state outlives a test. Without this reset the expected samples would depend
    // on which test ran before.
    void SetUp() override { sound_init(SOUND_RATE); }
};

TEST_F(Sound, HalfWaveLengthsAt44100) {
    // Lengths are in sixteenths of a sample. The two halves may differ by one: 73 + 74 = 147 for
    // value 1000 is a period of 9.19 samples. Value 1023 does not give length zero but the longest
    // wave of all.
    struct { u32 f; i32 high, low; } cases[] = {
        {0, 3255, 3255}, {100, 2937, 2938}, {512, 1626, 1627}, {1000, 73, 74},
        {1018, 15, 16},  {1022, 3, 3},      {1023, 3258, 3259},
        {1024 + 100, 2937, 2938},  // only 10 bits count
    };
    for (auto &c : cases) {
        // No valid length is -1, so an output left unwritten fails the comparison.
        i32 high = -1, low = -1;
        sound_half_lengths(c.f, high, low);
        EXPECT_EQ(high, c.high) << "value " << c.f;
        EXPECT_EQ(low, c.low) << "value " << c.f;
    }
}

TEST_F(Sound, HalfWaveShorterThanASampleTogglesEverySampleAtHalfLevel) {
    auto out = play(regs(1022, 0, 8, true, false), 4410);
    // Full level is 56 at volume 8. A sample in which a half ends is halved to 28, giving 156 or
    // 100. The second sample also begins its half exactly on a boundary and is halved twice, to
    // 14, hence 128 - 14 = 114. Later halves carry a remainder and never start on a boundary
    // again.
    const u8 start[] = {156, 114, 156, 100, 156, 100};
    for (size_t i = 0; i < sizeof start; i++) EXPECT_EQ(out[i], start[i]) << "sample " << i;
    for (size_t i = 0; i < out.size(); i++) ASSERT_LE(std::abs(out[i] - 128), 28) << "sample " << i;
}

TEST_F(Sound, SquareWaveLevelsAndSoftenedEdges) {
    // Value 0: halves of 3255/16 = 203.4 samples. From the zeroed start the
    // high half ends in the first sample; the low half then starts on a
    // sample boundary (first sample at half level) and ends in sample 204,
    // also at half level; the next high half does not start on a boundary.
    auto out = play(regs(0, 0, 8, true, false), 1000);
    // The low half of 3255 is used up after 204 steps of 16, which is 3264. The 9 too many are
    // carried into the next low half, which therefore starts at 3246 and has no softened first
    // sample: 408 is at full level.
    struct { int at; u8 s; } want[] = {
        {0, 156}, {1, 100}, {2, 72}, {203, 72}, {204, 100},
        {205, 184}, {406, 184}, {407, 156}, {408, 72},
    };
    for (auto &w : want) EXPECT_EQ(out[w.at], w.s) << "sample " << w.at;
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 128 + 56);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), 128 - 56);
}

TEST_F(Sound, VolumeAboveEightSoundsAsEight) {
    auto m = std::make_unique<MEM>();
    m->wrt(0xFF0E, 0);
    m->wrt(0xFF12, 0);
    m->wrt(0xFF11, 0x1F);  // voice 1, volume 15
    // Takes the volume through the registers, while direct15 below hands 15 straight to the
    // generator. The limit has to hold on both ways in.
    auto through_mem = play(sound_snapshot(*m), 2000);
    sound_init(SOUND_RATE);
    auto direct15 = play(regs(0, 0, 15, true, false), 2000);
    sound_init(SOUND_RATE);
    auto eight = play(regs(0, 0, 8, true, false), 2000);
    EXPECT_EQ(through_mem, eight);
    EXPECT_EQ(direct15, eight);
    EXPECT_EQ(*std::max_element(eight.begin(), eight.end()), 128 + 56);

    // Noise at volume 15 reads the volume-8 block, not past the table.
    sound_init(SOUND_RATE);
    auto noise15 = play(regs(0, 1022, 15, false, false, true), 600);
    sound_init(SOUND_RATE);
    EXPECT_EQ(noise15, play(regs(0, 1022, 8, false, false, true), 600));
}

TEST_F(Sound, DaModeHoldsTheHighLevelAndFreezesTheWaves) {
    play(regs(300, 700, 8, true, true), 777);  // move the waves somewhere
    SoundState before = sound_state();
    // Each voice switched on adds a constant 56: 128 + 56 = 184, and 240 for both. Noise is
    // switched on in all four cases and adds nothing, even with voice 2 off.
    struct { bool v1, v2; u8 level; } cases[] = {
        {true, true, 240}, {false, false, 128}, {true, false, 184}, {false, true, 184},
    };
    for (auto &c : cases) {
        auto out = play(regs(300, 700, 8, c.v1, c.v2, true, true), 1024);
        for (u8 s : out) ASSERT_EQ(s, c.level);
    }
    SoundState after = sound_state();
    EXPECT_EQ(after.Side1, before.Side1);
    EXPECT_EQ(after.Side2, before.Side2);
    EXPECT_EQ(after.WaveCounter1_1, before.WaveCounter1_1);
    EXPECT_EQ(after.WaveCounter1_2, before.WaveCounter1_2);
    EXPECT_EQ(after.WaveCounter2_1, before.WaveCounter2_1);
    EXPECT_EQ(after.WaveCounter2_2, before.WaveCounter2_2);
    EXPECT_EQ(after.NoiseCounter, before.NoiseCounter);
}

TEST_F(Sound, AllVoicesOffIsSilence) {
    for (u32 vol : {0u, 8u}) {
        auto out = play(regs(512, 512, vol, false, false), 3000);
        for (u8 s : out) ASSERT_EQ(s, 128);
    }
}

TEST_F(Sound, VoiceTwoWinsOverNoise) {
    auto both = play(regs(0, 640, 8, false, true, true), 5000);
    // Has to be read before sound_init below clears it. Zero shows that the noise was not even
    // stepped, not merely left out of the mix.
    EXPECT_EQ(sound_state().NoiseCounter, 0);
    sound_init(SOUND_RATE);
    auto square = play(regs(0, 640, 8, false, true, false), 5000);
    EXPECT_EQ(both, square);
}

TEST_F(Sound, NoiseTableIsOnePeriodOfTheShiftRegister) {
    const u8 *t = sound_noise_table();
    // The table has one block of SOUND_NOISE_LEN entries per volume, 0 to 8. Block 1 holds 0 or 7
    // and so serves as the plain bit pattern here and below.
    const int first[16] = {1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1};
    for (int j = 0; j < 16; j++) EXPECT_EQ(t[SOUND_NOISE_LEN + j], first[j] * 7) << "bit " << j;
    for (int v = 0; v <= 8; v++) {
        int ones = 0;
        for (int j = 0; j < SOUND_NOISE_LEN; j++) {
            u8 e = t[v * SOUND_NOISE_LEN + j];
            ASSERT_TRUE(e == 0 || e == 7 * v) << "volume " << v << " entry " << j;
            // Counted in block 1, not in the block under test, because block 0 is all zeros and
            // would give no ones.
            ones += (t[SOUND_NOISE_LEN + j] != 0);
            ASSERT_EQ(e != 0, v != 0 && t[SOUND_NOISE_LEN + j] != 0);
        }
        EXPECT_EQ(ones, 127);
    }
}

TEST_F(Sound, NoiseStepsThroughTheSequence) {
    // With a half-wave under one sample the noise moves on every sample; it
    // advances before the first value is read. Two periods show the wrap.
    const u8 *t = sound_noise_table();
    auto out = play(regs(0, 1022, 8, false, false, true), 2 * SOUND_NOISE_LEN + 3);
    for (size_t k = 0; k < out.size(); k++)
        ASSERT_EQ(out[k], 128 + t[8 * SOUND_NOISE_LEN + (k + 1) % SOUND_NOISE_LEN]) << "sample " << k;
    // A slower noise clock holds each value for several samples.
    sound_init(SOUND_RATE);
    auto slow = play(regs(0, 1000, 8, false, false, true), 400);
    i32 changes = 0;
    for (size_t k = 1; k < slow.size(); k++) changes += slow[k] != slow[k - 1];
    // About 86 steps fit in 400 samples, and a step between two equal bits changes nothing, so the
    // changes stay below 100.
    EXPECT_LT(changes, 400 / 4);
    EXPECT_GT(sound_state().NoiseCounter, 60);  // 400 * 16 / 74 = 86 steps
}

TEST_F(Sound, MasterVolumeScalesTheMix) {
    // Percent to a scale of 128, limited at both ends and truncated: 33 * 128 / 100 = 42.24 gives
    // 42.
    struct { i32 master, mix; } cases[] = {{0, 0}, {50, 64}, {100, 128}, {-5, 0}, {140, 128}, {33, 42}};
    for (auto &c : cases) EXPECT_EQ(sound_mix_volume(c.master), c.mix) << "master " << c.master;

    // Mixed into silence: 184 at half volume is 128 + 56 * 64 / 128; the
    // scaling truncates towards 128 on both sides.
    u8 src[4] = {184, 72, 128, 129};
    struct { i32 vol; u8 out[4]; } mix[] = {
        {128, {184, 72, 128, 129}}, {64, {156, 100, 128, 128}}, {1, {128, 128, 128, 128}},
    };
    for (auto &c : mix) {
        u8 dst[4] = {128, 128, 128, 128};
        sound_mix_u8(dst, src, 4, c.vol);
        EXPECT_EQ(0, memcmp(dst, c.out, 4)) << "volume " << c.vol;
    }
    u8 dst[3] = {10, 250, 77};
    u8 loud[3] = {0, 255, 200};
    sound_mix_u8(dst, loud, 3, 0);  // volume 0 leaves the stream alone
    EXPECT_EQ(dst[0], 10);
    sound_mix_u8(dst, loud, 3, 128);  // and full volume clips, as SDL does, at 254
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[1], 254);
    EXPECT_EQ(dst[2], 77 + 72);
}

TEST_F(Sound, RenderBufferFollowsPauseAndSoundSwitch) {
    auto m = std::make_unique<MEM>();
    m->wrt(0xFF0E, 0x80);
    m->wrt(0xFF11, 0x38);  // both voices, volume 8
    u8 buf[256];

    // The result is the mixing volume, or -1 when nothing was rendered. Master volume 0 still
    // renders and moves the waves on, unlike pause or the sound switch, which freeze them.
    struct { i32 enable, paused, master, result; bool moves; } cases[] = {
        {1, 0, 100, 128, true}, {1, 0, 50, 64, true}, {1, 0, 0, 0, true},
        {0, 0, 100, -1, false}, {1, 1, 100, -1, false}, {0, 1, 100, -1, false},
    };
    for (auto &c : cases) {
        SoundState before = sound_state();
        memset(buf, 0xEE, sizeof buf);
        EXPECT_EQ(sound_render_buffer(*m, c.enable, c.paused, c.master, buf, sizeof buf), c.result);
        EXPECT_EQ(!same_state(before, sound_state()), c.moves);
        // $EE works as a marker because two square voices at volume 8 only give levels a multiple
        // of 14 away from 128, and 238 is 110 away.
        EXPECT_EQ(buf[0] == 0xEE, !c.moves) << "buffer written only when there is sound";
    }
}

TEST_F(Sound, ZeroLengthBufferChangesNothing) {
    auto m = std::make_unique<MEM>();
    m->wrt(0xFF11, 0x78);
    // Moves the waves off their starting point, so that an unwanted reset would show as a change.
    play(regs(900, 1020, 8, true, false, true), 333);
    SoundState before = sound_state();
    u8 guard = 0xEE;
    for (bool da : {false, true}) {
        sound_generate(regs(100, 200, 8, true, true, true, da), &guard, 0);
        EXPECT_TRUE(same_state(before, sound_state()));
    }
    EXPECT_EQ(sound_render_buffer(*m, 1, 0, 100, &guard, 0), 128);
    EXPECT_TRUE(same_state(before, sound_state()));
    EXPECT_EQ(guard, 0xEE);
}

TEST_F(Sound, BufferBoundariesDoNotShowInTheOutput) {
    // The generator is free-running: cutting one stream into buffers of any
    // size (across the internal chunks too) gives the same samples.
    SoundRegs r = regs(1001, 1021, 8, true, false, true);
    auto whole = play(r, 9000);
    sound_init(SOUND_RATE);
    std::vector<u8> pieces;
    // The sizes must add up to the 9000 samples of the uncut stream.
    for (int n : {1, 7, 1024, 882, 4097, 0, 2989}) {
        auto p = play(r, n);
        pieces.insert(pieces.end(), p.begin(), p.end());
    }
    ASSERT_EQ(pieces.size(), whole.size());
    EXPECT_EQ(pieces, whole);
}

// The generator's square and noise steps with 64-bit counters and no floor:
// what the output would be if nothing were done about the drift.
struct Unbounded {
    int64_t side1 = 0, a1 = 0, b1 = 0, noise = 0, a2 = 0, b2 = 0;
    // One sample of one voice. s is the side playing (0 high, 1 low), a and b what is left of each
    // side in sixteenths of a sample. When a side runs out, the other is topped up by its own
    // length, so an overshoot stays in the counter as a negative remainder.
    int64_t square(int64_t &s, int64_t &a, int64_t &b, int64_t la, int64_t lb, int64_t lvl) {
        int64_t v = s == 0 ? lvl : -lvl;
        int64_t &mine = s == 0 ? a : b, &other = s == 0 ? b : a;
        int64_t len = s == 0 ? la : lb, olen = s == 0 ? lb : la;
        if (mine == len) v >>= 1;
        mine -= 16;
        if (mine <= 0) {
            other += olen;
            v >>= 1;
            // If topping up brings the other side to exactly 0, it has no length left to play and
            // the side is not changed.
            if (other != 0) s ^= 1;
        }
        return v;
    }
};

TEST_F(Sound, HighTonesKeepTheirCountersBoundedWithoutChangingASample) {
    for (u32 f = 1018; f <= 1022; f++) {
        sound_init(SOUND_RATE);
        // The two values run in opposite directions so that one of them is always short enough to
        // drift: at 1018 the noise clock loses 16 - 3 = 13 per sample, at 1022 the square wave
        // falls behind instead.
        SoundRegs r = regs(f, 2040 - f, 8, true, false, true);  // noise clocked by 1022..1018
        i32 l11, l12, l21, l22;
        sound_half_lengths(r.freq1, l11, l12);
        sound_half_lengths(r.freq2, l21, l22);
        Unbounded ref;
        const u8 *nz = sound_noise_table() + 8 * SOUND_NOISE_LEN;
        u8 buf[1024];
        for (int b = 0; b < 10 * SOUND_RATE / 1024; b++) {
            sound_generate(r, buf, sizeof buf);
            for (int i = 0; i < 1024; i++) {
                int64_t v = ref.square(ref.side1, ref.a1, ref.b1, l11, l12, 56);
                ref.b2 -= 16;
                // At most one noise step per sample, however far the counter is behind, and before
                // the value is read.
                if (ref.b2 <= 0) ref.noise = (ref.noise + 1) % SOUND_NOISE_LEN, ref.b2 += l22;
                v += nz[ref.noise];
                ASSERT_EQ(buf[i], 128 + v) << "value " << f << " buffer " << b << " sample " << i;
            }
            const SoundState &s = sound_state();
            // The real counters must stay near zero while those of the reference run away.
            for (i32 c : {s.WaveCounter1_1, s.WaveCounter1_2, s.WaveCounter2_2}) ASSERT_GE(c, -64);
        }
        EXPECT_LT(std::min(ref.a1, ref.b2), -100000) << "value " << f << ": the drift this is about";
    }
}

TEST_F(Sound, OneSecondSoundsAtTheRegistersPitch) {
    for (u32 f : {0u, 100u, 512u, 900u, 1000u}) {
        double want = 110860.45 / (1023 - f);
        for (int voice = 1; voice <= 2; voice++) {
            sound_init(SOUND_RATE);
            // The silent voice gets a different frequency, so mixed-up voices would be heard as a
            // wrong pitch.
            auto out = play(voice == 1 ? regs(f, 3, 8, true, false) : regs(5, f, 8, false, true), SOUND_RATE);
            double got = measure_pitch(out.data(), out.size(), SOUND_RATE);
            // Whole sixteenths limit the accuracy: value 1000 has a period of 147 / 16 samples, or
            // 4800 Hz against 4820 wanted, already 0.42% off.
            EXPECT_NEAR(got, want, want * 0.005) << "value " << f << " voice " << voice;
        }
    }
}

}  // namespace
