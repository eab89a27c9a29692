// TED sound: the generator that turns the TED's sound registers into 8-bit
// mono samples, and the audio device glue around it.
//
// The generator (sound.cpp, core) fills a caller's buffer from one snapshot
// of the MEM sound fields, so the device callback, the headless runner's WAV
// recorder and the tests all run the very same code. It is free-running: the
// square-wave sides, half-wave counters and noise position carry over from
// buffer to buffer, the lengths are recomputed from the snapshot every time,
// and it never looks at the emulated clock, so a register write is heard at
// the next buffer.
//
// The device side (sound_sdl.cpp, front end only) opens SDL 1.2's audio and
// calls sound_render_buffer from its callback on the audio thread.
#pragma once

#include <cstdio>

#include "machine/types.h"

class MEM;
class StateOut;
class StateIn;

// The TED sound state as the memory map keeps it ($FF0E-$FF12), copied once
// per buffer. The switches hold masked register bits: non-zero means on.
struct SoundRegs {
    u32 freq1, freq2;  // 10-bit frequency values
    u32 volume;        // 0-8; anything larger is taken as 8
    u32 snd1on, snd2on, noiseon, damode;
};

// What the generator carries from buffer to buffer, and the lengths of the
// last buffer; for tests and diagnostics.
struct SoundState {
    i32 Side1, Side2;
    i32 WaveCounter1_1, WaveCounter1_2, WaveCounter2_1, WaveCounter2_2;
    i32 NoiseCounter;
    i32 WaveLen1_1, WaveLen1_2, WaveLen2_1, WaveLen2_2;
};

constexpr i32 SOUND_RATE = 44100;
constexpr i32 SOUND_NOISE_LEN = 255;  // one period of the 8-bit shift register

// Sample rate in use, wave positions back to 0, noise table built. Runs before
// the first buffer (init_audio on the device, the recorder in the runner).
void sound_init(i32 mixing_freq);

// Reads each MEM sound field once. Another thread may be writing them: every
// field is one aligned word, so each read sees the old or the new value.
SoundRegs sound_snapshot(const MEM &mem);

// One read of such a word, which the compiler may neither repeat nor drop.
template <typename T>
inline T sound_read_once(const T &word) {
    return *static_cast<const volatile T *>(&word);
}

// Half-wave lengths in sixteenths of a sample for a 10-bit frequency value at
// the current rate. Value 1023 is the lowest tone, 0-1022 sound at
// 110860.45 / (1023 - value) Hz.
void sound_half_lengths(u32 freq, i32 &high, i32 &low);

// len samples of the two voices from one snapshot; len <= 0 changes nothing.
void sound_generate(const SoundRegs &regs, u8 *buf, i32 len);

// The mixing volume for a master volume 0-100 (out of range is clamped): SDL's
// full volume 128 times master / 100, rounded down.
i32 sound_mix_volume(i32 master);

// One device buffer as the callback makes it: nothing while paused or while
// sound is switched off (the caller's stream keeps its silence; the wave
// positions stand still), else buf is filled from a fresh snapshot of mem.
// Returns the volume to mix buf into the stream with, or -1 for nothing.
i32 sound_render_buffer(const MEM &mem, i32 snd_enable, i32 paused, i32 master, u8 *buf, i32 len);

// SDL 1.2's SDL_MixAudio for unsigned 8-bit samples, for recorders that have
// no device: src is scaled about 128 by volume / 128 (truncated towards 128),
// added to dst about 128 and clipped to 0-254 (SDL's table ends at 254);
// volume 0 leaves dst as it is.
void sound_mix_u8(u8 *dst, const u8 *src, i32 len, i32 volume);

const SoundState &sound_state();

// The generator's carried state for a machine state (machine/state.h); the
// sample rate stays the device's or the recorder's. The caller keeps the
// audio thread out while either runs (the menus pause the device).
void sound_save_state(StateOut &out);
void sound_restore_state(StateIn &in);
// The noise table: 9 blocks of SOUND_NOISE_LEN entries, block v for volume v.
const u8 *sound_noise_table();

// Records what the device would play, frame by frame, as a WAV file (PCM,
// unsigned 8-bit, mono): each frame one buffer through sound_render_buffer
// mixed into silence with sound_mix_u8.
class SoundRecorder {
public:
    static constexpr i32 FRAME_SAMPLES = SOUND_RATE / 50;  // 882: one PAL frame
    // The largest data chunk a WAV's 32-bit sizes can describe, in frames.
    static constexpr long MAX_FRAMES = (0xFFFFFFFFL - 36) / FRAME_SAMPLES;

    ~SoundRecorder();
    // Creates the file and restarts the generator at 44100 Hz; 0 or 1.
    int open(const char *path);
    // One frame's buffer from the machine's sound state as it is now; 0, or 1
    // when the file cannot take it (or is not open, or is full).
    int frame(const MEM &mem, i32 snd_enable, i32 master);
    // Writes the final sizes into the header and closes; 0 or 1.
    int close();
    u32 samples() const { return samples_; }

private:
    FILE *file_ = nullptr;
    u32 samples_ = 0;
    bool failed_ = false;
};

// Device side (sound_sdl.cpp; only the front end has it).
void init_audio(MEM *mem);
// 1 once init_audio found no audio device it could open: kesto4 runs
// without sound, and the settings menu says so.
extern int audio_device_missing;
void audio_callback(void *userdata, unsigned char *stream, int len);
// The master volume it mixes at is the hardware layer's (gp2xGetSoundVolume).
