// The runner's recording path: SoundRecorder writing what the device would
// play, frame by frame, and kesto4-run --wav around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "machine/tedmem.h"
#include "peripherals/sound.h"
#include "k4_tempdir.h"
#include "sound_measure.h"

namespace {

u32 le32(const u8 *p) { return p[0] | p[1] << 8 | p[2] << 16 | u32(p[3]) << 24; }
u32 le16(const u8 *p) { return p[0] | p[1] << 8; }

// Checks the header of an 8-bit mono 44100 Hz PCM WAV and returns its samples.
std::vector<u8> wav_samples(const std::vector<u8> &w) {
    if (w.size() < 44) {
        ADD_FAILURE() << "no WAV header";
        return {};
    }
    EXPECT_EQ(0, memcmp(w.data(), "RIFF", 4));
    EXPECT_EQ(le32(&w[4]), w.size() - 8);
    EXPECT_EQ(0, memcmp(&w[8], "WAVEfmt ", 8));
    EXPECT_EQ(le32(&w[16]), 16u);
    EXPECT_EQ(le16(&w[20]), 1u);   // PCM
    EXPECT_EQ(le16(&w[22]), 1u);   // mono
    EXPECT_EQ(le32(&w[24]), 44100u);
    EXPECT_EQ(le32(&w[28]), 44100u);
    EXPECT_EQ(le16(&w[32]), 1u);
    EXPECT_EQ(le16(&w[34]), 8u);
    EXPECT_EQ(0, memcmp(&w[36], "data", 4));
    EXPECT_EQ(le32(&w[40]), w.size() - 44);
    return std::vector<u8>(w.begin() + 44, w.end());
}

void set_tone(MEM &m, u32 f, u8 ff11) {
    m.wrt(0xFF0E, u8(f));
    m.wrt(0xFF12, u8((m.ram[0xFF12] & ~3) | (f >> 8)));
    m.wrt(0xFF11, ff11);
}

TEST(SoundWav, RecordsTheRegistersPitchFrameByFrame) {
    K4TempDir dir;
    auto m = std::make_unique<MEM>();
    SoundRecorder rec;
    std::string path = dir.file("tone.wav");
    ASSERT_EQ(rec.open(path.c_str()), 0);
    // Voice 1 for one second, then voice 2 at another pitch: the change is
    // picked up at the next frame's buffer.
    set_tone(*m, 800, 0x18);
    for (int f = 0; f < 50; f++) ASSERT_EQ(rec.frame(*m, 1, 100), 0);
    m->wrt(0xFF0F, u8(300));
    m->wrt(0xFF10, u8(300 >> 8));
    m->wrt(0xFF11, 0x28);
    for (int f = 0; f < 50; f++) ASSERT_EQ(rec.frame(*m, 1, 100), 0);
    EXPECT_EQ(rec.samples(), 100u * 882);
    ASSERT_EQ(rec.close(), 0);

    auto s = wav_samples(k4_read_file(path));
    ASSERT_EQ(s.size(), 100u * 882);
    struct { size_t from; u32 f; } halves[] = {{0, 800}, {44100, 300}};
    for (auto &h : halves) {
        double want = 110860.45 / (1023 - h.f);
        EXPECT_NEAR(measure_pitch(s.data() + h.from, 44100, 44100), want, want * 0.005) << "value " << h.f;
    }
}

TEST(SoundWav, RecordingFollowsSwitchAndMasterVolume) {
    K4TempDir dir;
    auto m = std::make_unique<MEM>();
    set_tone(*m, 0, 0x18);
    struct { i32 enable, master; int peak; } cases[] = {
        {1, 100, 184}, {1, 50, 156}, {1, 0, 128}, {0, 100, 128},
    };
    for (auto &c : cases) {
        SoundRecorder rec;
        std::string path = dir.file("v.wav");
        ASSERT_EQ(rec.open(path.c_str()), 0);
        for (int f = 0; f < 3; f++) ASSERT_EQ(rec.frame(*m, c.enable, c.master), 0);
        ASSERT_EQ(rec.close(), 0);
        auto s = wav_samples(k4_read_file(path));
        ASSERT_EQ(s.size(), 3u * 882);
        EXPECT_EQ(*std::max_element(s.begin(), s.end()), c.peak) << c.enable << " " << c.master;
    }
}

TEST(SoundWav, RecorderErrors) {
    SoundRecorder rec;
    auto m = std::make_unique<MEM>();
    EXPECT_EQ(rec.open("/nonexistent-dir/x.wav"), 1);
    EXPECT_EQ(rec.frame(*m, 1, 100), 1);
    EXPECT_EQ(rec.close(), 1);
    // An empty recording is still a well-formed file.
    K4TempDir dir;
    std::string path = dir.file("empty.wav");
    ASSERT_EQ(rec.open(path.c_str()), 0);
    ASSERT_EQ(rec.close(), 0);
    EXPECT_TRUE(wav_samples(k4_read_file(path)).empty());
}

int run(const std::string &args) {
    std::string cmd = std::string(K4_RUN_PATH) + " " + args + " >/dev/null 2>&1";
    int st = system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(SoundWav, RunnerWritesOneBufferPerFrame) {
    K4TempDir dir;
    std::string out = dir.file("out.wav");
    ASSERT_EQ(run("--frames 100 --wav " + out), 0);
    EXPECT_EQ(wav_samples(k4_read_file(out)).size(), 100u * 882);
    ASSERT_EQ(run("--frames 0 --wav " + out), 0);
    EXPECT_EQ(wav_samples(k4_read_file(out)).size(), 0u);

    EXPECT_EQ(run("--wav"), 2);
    EXPECT_EQ(run("--frames 1 --wav " + dir.file("no/such/dir.wav")), 2);
    EXPECT_EQ(run("--frames 100000000 --wav " + out), 2);  // beyond a WAV's 4 GiB
}

TEST(SoundWav, RunnerRecordsTheToneAProgramSets) {
    // A KERNAL file in the runner's working directory takes the built-in
    // one's place; its reset code sets voice 1 to value 700 and waits.
    K4TempDir dir;
    const u32 f = 700;
    std::vector<u8> rom(ROMBANK, 0xEA);
    const u8 code[] = {
        0x78,                            // SEI
        0xA9, u8(f), 0x8D, 0x0E, 0xFF,   // LDA #lo : STA $FF0E
        0xA9, u8(f >> 8), 0x8D, 0x12, 0xFF,  // LDA #hi : STA $FF12
        0xA9, 0x18, 0x8D, 0x11, 0xFF,    // LDA #$18 : STA $FF11 (voice 1, volume 8)
        0x4C, 0x10, 0xC0,                // JMP $C010
    };
    memcpy(rom.data(), code, sizeof code);
    rom[0x3FF0] = 0x40;  // RTI, for any interrupt
    rom[0x3FFA] = 0xF0, rom[0x3FFB] = 0xFF;
    rom[0x3FFC] = 0x00, rom[0x3FFD] = 0xC0;
    rom[0x3FFE] = 0xF0, rom[0x3FFF] = 0xFF;
    FILE *k = fopen(dir.file("KERNAL").c_str(), "wb");
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(fwrite(rom.data(), 1, rom.size(), k), rom.size());
    ASSERT_EQ(fclose(k), 0);

    std::string cmd = "cd '" + dir.path() + "' && " + K4_RUN_PATH + " --frames 100 --wav out.wav";
    ASSERT_EQ(system(cmd.c_str()), 0);
    auto s = wav_samples(k4_read_file(dir.file("out.wav")));
    ASSERT_EQ(s.size(), 100u * 882);
    double want = 110860.45 / (1023 - f);
    EXPECT_NEAR(measure_pitch(s.data() + 882, s.size() - 882, 44100), want, want * 0.005);
}

}  // namespace
