// The audio device glue (sound_sdl.cpp) under SDL's dummy audio driver: the
// device opens with the asked format, its thread runs the callback, the
// callback's output is the core generator's at the master volume, the
// switches silence it, and a device that cannot open is reported.
//
// Its own binary because it links SDL; CTest runs it with
// SDL_AUDIODRIVER=dummy, so no sound card is needed or touched.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "config/global.h"
#include "hw/gp2x_psp.h"
#include "machine/tedmem.h"
#include "peripherals/sound.h"

extern SDL_AudioSpec audiohwspec;

namespace {

MEM *mem;

// The hardware layer's volume moves in steps of 5 from its start-up 50.
void set_master(i32 v) {
    gp2x_ctrl_reset();
    while (gp2xGetSoundVolume() < v) gp2xIncreaseVolume(0);
    while (gp2xGetSoundVolume() > v) gp2xDecreaseVolume(0);
}

class SoundDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        mem = new MEM();
        ZEFT.zeft_audio_paused = 1;  // left over from a menu, say
        Uint32 t0 = SDL_GetTicks();
        init_audio(mem);
        waited_ms = SDL_GetTicks() - t0;
        paused_after_init = ZEFT.zeft_audio_paused;
    }
    static void TearDownTestSuite() {
        SDL_CloseAudio();
        SDL_Quit();
        delete mem;
        mem = nullptr;
    }
    void SetUp() override {
        SDL_LockAudio();
        ZEFT.zeft_snd_enable = 1;
        ZEFT.zeft_audio_paused = 0;
        set_master(50);
        mem->wrt(0xFF11, 0);
        SDL_UnlockAudio();
    }
    static Uint32 waited_ms;
    static i32 paused_after_init;
};
Uint32 SoundDevice::waited_ms;
i32 SoundDevice::paused_after_init;

// What one callback should put into a stream of silence: the core path with
// the recorder's SDL-free mixer, from the given generator state.
std::vector<u8> expected_buffer(i32 master, int len) {
    std::vector<u8> work(size_t(len), 0);
    std::vector<u8> out(size_t(len), 128);
    i32 vol = sound_render_buffer(*mem, 1, 0, master, work.data(), len);
    if (vol >= 0) sound_mix_u8(out.data(), work.data(), len, vol);
    return out;
}

TEST_F(SoundDevice, OpensWithTheAskedFormatAndStartsAfterASecond) {
    char name[32] = "";
    ASSERT_NE(SDL_AudioDriverName(name, sizeof name), nullptr);
    EXPECT_STREQ(name, "dummy");
    EXPECT_EQ(audiohwspec.freq, 44100);
    EXPECT_EQ(audiohwspec.format, AUDIO_U8);
    EXPECT_EQ(audiohwspec.channels, 1);
    EXPECT_EQ(audiohwspec.samples, 1024);
    EXPECT_EQ(audiohwspec.size, 1024u);
    EXPECT_GE(waited_ms, 1000u);
    EXPECT_EQ(paused_after_init, 0);
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
}

TEST_F(SoundDevice, TheDeviceThreadRunsTheGenerator) {
    SDL_LockAudio();
    mem->wrt(0xFF0E, 0x00);
    mem->wrt(0xFF11, 0x18);
    sound_init(44100);
    SDL_UnlockAudio();
    // The dummy driver paces itself like a card: a buffer every 23 ms.
    bool moved = false;
    for (int i = 0; i < 100 && !moved; i++) {
        SDL_Delay(10);
        SDL_LockAudio();
        moved = sound_state().WaveCounter1_1 != 0 || sound_state().WaveCounter1_2 != 0;
        SDL_UnlockAudio();
    }
    EXPECT_TRUE(moved);
}

TEST_F(SoundDevice, CallbackMixesTheGeneratorAtTheMasterVolume) {
    for (i32 master : {100, 50, 5}) {
        SDL_LockAudio();  // keeps the device thread out while we call the callback
        mem->wrt(0xFF0E, 0x20);
        mem->wrt(0xFF0F, 0x90);
        mem->wrt(0xFF11, 0x78);  // voice 1 and noise, volume 8
        set_master(master);
        sound_init(44100);
        std::vector<u8> stream(1024, 128);
        audio_callback(nullptr, stream.data(), int(stream.size()));
        sound_init(44100);
        auto want = expected_buffer(master, 1024);
        SDL_UnlockAudio();
        EXPECT_EQ(stream, want) << "master " << master;
    }
}

TEST_F(SoundDevice, PauseAndSoundOffLeaveTheStreamSilent) {
    SDL_LockAudio();
    mem->wrt(0xFF11, 0x38);
    sound_init(44100);
    struct { i32 enable, paused; } cases[] = {{1, 1}, {0, 0}, {0, 1}};
    for (auto &c : cases) {
        ZEFT.zeft_snd_enable = c.enable;
        ZEFT.zeft_audio_paused = c.paused;
        std::vector<u8> stream(1024, 128);
        audio_callback(nullptr, stream.data(), int(stream.size()));
        EXPECT_EQ(stream, std::vector<u8>(1024, 128)) << c.enable << " " << c.paused;
        EXPECT_EQ(sound_state().WaveCounter1_1, 0);
    }
    // Back on: the tone resumes, and a master volume of 0 mixes nothing.
    ZEFT.zeft_snd_enable = 1;
    ZEFT.zeft_audio_paused = 0;
    std::vector<u8> stream(1024, 128);
    audio_callback(nullptr, stream.data(), int(stream.size()));
    EXPECT_NE(stream, std::vector<u8>(1024, 128));
    set_master(0);
    std::vector<u8> quiet(1024, 128);
    audio_callback(nullptr, quiet.data(), int(quiet.size()));
    EXPECT_EQ(quiet, std::vector<u8>(1024, 128));
    SDL_UnlockAudio();
}

TEST_F(SoundDevice, LongerRequestThanTheGrantedBufferStaysInBounds) {
    SDL_LockAudio();
    mem->wrt(0xFF11, 0x18);
    set_master(100);
    sound_init(44100);
    std::vector<u8> stream(4096, 128);
    audio_callback(nullptr, stream.data(), int(stream.size()));
    SDL_UnlockAudio();
    EXPECT_NE(stream[0], 128);
    for (size_t i = 1024; i < stream.size(); i++) ASSERT_EQ(stream[i], 128) << i;
}

TEST_F(SoundDevice, RecorderMixerMatchesSdlMixAudio) {
    // The WAV recorder mixes with sound_mix_u8 instead of the device; for
    // every sample pair and a spread of volumes it must agree with SDL.
    std::vector<u8> src(256 * 256), dst(256 * 256);
    for (int d = 0; d < 256; d++)
        for (int s = 0; s < 256; s++) dst[d * 256 + s] = u8(d), src[d * 256 + s] = u8(s);
    for (int vol : {0, 1, 3, 42, 64, 100, 127, 128}) {
        std::vector<u8> a = dst, b = dst;
        SDL_MixAudio(a.data(), src.data(), Uint32(src.size()), vol);
        sound_mix_u8(b.data(), src.data(), i32(src.size()), vol);
        for (size_t i = 0; i < a.size(); i++)
            ASSERT_EQ(a[i], b[i]) << "volume " << vol << " dst " << i / 256 << " src " << i % 256;
    }
}

TEST(SoundDeviceOpen, FailureIsReportedAndNothingStarts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "k4-no-such-driver", 1);
            mem = new MEM();  // held by a global, so no leak report at exit
            init_audio(mem);
            // The callback must stay harmless even if a device called it.
            unsigned char stream[64];
            memset(stream, 128, sizeof stream);
            audio_callback(nullptr, stream, sizeof stream);
            exit(stream[0] == 128 && SDL_GetAudioStatus() == SDL_AUDIO_STOPPED && audio_device_missing ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "^SDL_OpenAudio failed!\nkesto4: no audio device \\(.+\\): running without sound\n$");
}

}  // namespace
