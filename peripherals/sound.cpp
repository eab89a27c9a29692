// The TED sound generator: two square-wave voices, the noise source of voice
// 2 and D/A mode, rendered into 8-bit unsigned mono samples (silence 128).
//
// Driven one buffer at a time (sound_render_buffer) by the audio device's
// callback or by the WAV recorder: a snapshot of the MEM sound fields is taken
// at the start of the buffer, the half-wave lengths are derived from it in
// floating point, and the per-sample loop then runs on integers in locals.
// Counters are in sixteenths of a sample so that the fractional part of a
// half-wave is carried from wave to wave.
#include "peripherals/sound.h"

#include <cmath>
#include <cstring>

#include "machine/state_io.h"
#include "machine/tedmem.h"

namespace {

// Generator state (one instance, like the chip); touched by one thread only:
// the audio callback, or whoever drives the recorder.
i32 MixingFreq = SOUND_RATE;
SoundState loc_st;
u8 noise[9 * SOUND_NOISE_LEN];

// The half-wave lengths of each frequency value at MixingFreq, worked out on
// first use: every buffer asks for two, and the handheld has no floating
// point unit, so the library's soft-float routines would otherwise run on
// every buffer (and take about 1.5 KB of its instruction cache).
struct HalfLengths {
    i32 high, low;
};
HalfLengths half_memo[1024];
u8 half_known[1024];

// A voice sounds at 110860.45 / (1024 - r) Hz, r being the frequency value
// plus one, modulo 1024; the lengths below are per half-wave, so they are
// derived from twice that rate.
constexpr double TED_SOUND_CLOCK = 110860.45;

// Half-wave lengths below one sample (values 1018-1022) make a counter lose up
// to 13/16 of a sample on every sample and never recover, which would
// overflow after about an hour. Once a counter is below -32 every test the
// step makes on it comes out the same however far below it is (its half ends
// on every sample, topping it up by a length under 16 never brings it back to
// 0 or to its length), so pulling it back to this floor between chunks
// changes no sample. It also keeps a tone that follows such a high one from
// starting with a counter hours deep, which would hold its high halves at one
// sample for about as long.
constexpr i32 COUNTER_FLOOR = -64;
// Samples between two applications of the floor: a counter falls by at most
// 16 per sample, so it stays far from overflow for any buffer length.
constexpr i32 CHUNK = 4096;

void loc_build_noise() {
    // Bit j of the sequence is bit 0 of an 8-bit shift register started at
    // 1; the new bit 0 is the inverted XOR of bits 1, 4, 5 and 7.
    u32 reg = 1;
    for (int j = 0; j < SOUND_NOISE_LEN; j++) {
        u32 bit = reg & 1;
        for (int v = 0; v <= 8; v++) noise[v * SOUND_NOISE_LEN + j] = u8(bit ? 7 * v : 0);
        u32 fb = ((reg >> 1) ^ (reg >> 4) ^ (reg >> 5) ^ (reg >> 7)) & 1;
        reg = ((reg << 1) | (fb ^ 1)) & 0xFF;
    }
}

// One sample of a square wave. The first sample of a half that starts on a
// sample boundary and the sample on which a half ends come out at half level
// (twice halved when both), which softens the edges. The halving is an
// arithmetic shift, so -7 becomes -4.
inline i32 loc_square(i32 &side, i32 &a, i32 &b, i32 la, i32 lb, i32 high, i32 low) {
    i32 v;
    if (side == 0) {
        v = high;
        if (a == la) v >>= 1;
        a -= 16;
        if (a <= 0) {
            b += lb;
            v >>= 1;
            if (b != 0) side = 1;
        }
    } else {
        v = low;
        if (b == lb) v >>= 1;
        b -= 16;
        if (b <= 0) {
            a += la;
            v >>= 1;
            if (a != 0) side = 0;
        }
    }
    return v;
}

inline void loc_floor(i32 &c) {
    if (c < COUNTER_FLOOR) c = COUNTER_FLOOR;
}

}  // namespace

void sound_init(i32 mixing_freq) {
    MixingFreq = mixing_freq > 0 ? mixing_freq : SOUND_RATE;
    loc_st = SoundState{};
    memset(half_known, 0, sizeof half_known);
    loc_build_noise();
}

SoundRegs sound_snapshot(const MEM &mem) {
    SoundRegs r;
    r.freq1 = sound_read_once(mem.freq1);
    r.freq2 = sound_read_once(mem.freq2);
    r.volume = sound_read_once(mem.volume);
    r.snd1on = sound_read_once(mem.snd1on);
    r.snd2on = sound_read_once(mem.snd2on);
    r.noiseon = sound_read_once(mem.noiseon);
    r.damode = sound_read_once(mem.damode);
    return r;
}

namespace {

// Kept out of line so that the buffer's path holds none of it.
__attribute__((noinline, cold)) void loc_work_out_half_lengths(u32 r) {
    // The precision steps (double, then single) decide the rounding of the
    // lengths and with it the exact pitch; keep them as they are.
    float f = float(2.0 * (TED_SOUND_CLOCK / double(1024 - r)));
    i32 high = i32(double(MixingFreq) * 16.0 / double(f));
    float x = float(MixingFreq) / f;
    half_memo[r] = {high, (std::ceil(x) - x < 0.5f) ? high + 1 : high};
    half_known[r] = 1;
}

}  // namespace

void sound_half_lengths(u32 freq, i32 &high, i32 &low) {
    u32 r = (freq + 1) & 1023;
    if (!half_known[r]) loc_work_out_half_lengths(r);
    high = half_memo[r].high;
    low = half_memo[r].low;
}

void sound_generate(const SoundRegs &regs, u8 *buf, i32 len) {
    if (len <= 0) return;
    i32 vol = regs.volume > 8 ? 8 : i32(regs.volume);
    i32 high1 = regs.snd1on ? 7 * vol : 0;
    i32 high2 = regs.snd2on ? 7 * vol : 0;

    SoundState s = loc_st;
    sound_half_lengths(regs.freq1, s.WaveLen1_1, s.WaveLen1_2);
    sound_half_lengths(regs.freq2, s.WaveLen2_1, s.WaveLen2_2);

    if (regs.damode) {
        // D/A mode holds the output at the voices' high level; the waves and
        // the noise stand still.
        memset(buf, 128 + high1 + high2, size_t(len));
        loc_st = s;
        return;
    }

    i32 side1 = s.Side1, side2 = s.Side2;
    i32 c11 = s.WaveCounter1_1, c12 = s.WaveCounter1_2;
    i32 c21 = s.WaveCounter2_1, c22 = s.WaveCounter2_2;
    i32 nc = s.NoiseCounter;
    const i32 l11 = s.WaveLen1_1, l12 = s.WaveLen1_2;
    const i32 l21 = s.WaveLen2_1, l22 = s.WaveLen2_2;
    const u8 *nz = noise + vol * SOUND_NOISE_LEN;
    const bool voice2 = regs.snd2on != 0;
    const bool noise_on = !voice2 && regs.noiseon;

    for (i32 done = 0; done < len;) {
        i32 n = len - done < CHUNK ? len - done : CHUNK;
        u8 *out = buf + done;
        for (i32 i = 0; i < n; i++) {
            // Voice 1 keeps running while off (its levels are then 0), so it
            // stays in phase; voice 2 wins over the noise, which then waits.
            i32 v = loc_square(side1, c11, c12, l11, l12, high1, -high1);
            if (voice2) {
                v += loc_square(side2, c21, c22, l21, l22, high2, -high2);
            } else if (noise_on) {
                c22 -= 16;
                if (c22 <= 0) {
                    nc = nc == SOUND_NOISE_LEN - 1 ? 0 : nc + 1;
                    c22 += l22;
                }
                v += nz[nc];
            }
            out[i] = u8(128 + v);
        }
        done += n;
        loc_floor(c11);
        loc_floor(c12);
        loc_floor(c21);
        loc_floor(c22);
    }

    s.Side1 = side1;
    s.Side2 = side2;
    s.WaveCounter1_1 = c11;
    s.WaveCounter1_2 = c12;
    s.WaveCounter2_1 = c21;
    s.WaveCounter2_2 = c22;
    s.NoiseCounter = nc;
    loc_st = s;
}

i32 sound_mix_volume(i32 master) {
    if (master < 0) master = 0;
    if (master > 100) master = 100;
    return master * 128 / 100;
}

i32 sound_render_buffer(const MEM &mem, i32 snd_enable, i32 paused, i32 master, u8 *buf, i32 len) {
    // Sound switched off plays silence: the device's stream is left as it
    // came. (Mixing in the buffer of the last tone again and again would hold
    // that tone for as long as sound stays off.)
    if (paused || !snd_enable) return -1;
    if (len > 0) sound_generate(sound_snapshot(mem), buf, len);
    return sound_mix_volume(master);
}

void sound_mix_u8(u8 *dst, const u8 *src, i32 len, i32 volume) {
    if (volume <= 0) return;
    if (volume > 128) volume = 128;
    for (i32 i = 0; i < len; i++) {
        i32 s = (i32(src[i]) - 128) * volume / 128;
        i32 d = i32(dst[i]) + s;
        // SDL's 8-bit mixing table tops out at 254, not 255.
        dst[i] = u8(d < 0 ? 0 : d > 254 ? 254 : d);
    }
}

const SoundState &sound_state() { return loc_st; }

void sound_save_state(StateOut &out) {
    const SoundState &s = loc_st;
    const i32 v[] = {s.Side1,          s.Side2,          s.WaveCounter1_1, s.WaveCounter1_2,
                     s.WaveCounter2_1, s.WaveCounter2_2, s.NoiseCounter,   s.WaveLen1_1,
                     s.WaveLen1_2,     s.WaveLen2_1,     s.WaveLen2_2};
    for (i32 x : v) out.puti32(x);
}

void sound_restore_state(StateIn &in) {
    SoundState s;
    i32 *const f[] = {&s.Side1,          &s.Side2,          &s.WaveCounter1_1, &s.WaveCounter1_2,
                      &s.WaveCounter2_1, &s.WaveCounter2_2, &s.NoiseCounter,   &s.WaveLen1_1,
                      &s.WaveLen1_2,     &s.WaveLen2_1,     &s.WaveLen2_2};
    for (i32 *p : f) *p = in.geti32();
    // The noise position indexes its table; a counter beyond the floor the
    // generator keeps could overflow in a long buffer.
    bool ok = s.NoiseCounter >= 0 && s.NoiseCounter < SOUND_NOISE_LEN;
    for (int i = 2; i < 6; i++) ok = ok && *f[i] >= COUNTER_FLOOR - 16 * CHUNK && *f[i] <= (1 << 24);
    if (in.check(ok)) loc_st = s;
}

const u8 *sound_noise_table() { return noise; }

// ---------------------------------------------------------------------------
// WAV recorder

namespace {

void loc_le32(u8 *p, u32 v) {
    p[0] = u8(v);
    p[1] = u8(v >> 8);
    p[2] = u8(v >> 16);
    p[3] = u8(v >> 24);
}

bool loc_put32_at(FILE *f, long pos, u32 v) {
    u8 b[4];
    loc_le32(b, v);
    return fseek(f, pos, SEEK_SET) == 0 && fwrite(b, 1, 4, f) == 4;
}

}  // namespace

SoundRecorder::~SoundRecorder() {
    if (file_) close();
}

int SoundRecorder::open(const char *path) {
    if (file_) close();
    samples_ = 0;
    failed_ = false;
    file_ = fopen(path, "wb");
    if (!file_) return 1;
    // The sizes are written as 0 now and filled in by close().
    u8 h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                16, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                1, 0, 8, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    loc_le32(h + 24, SOUND_RATE);  // samples per second
    loc_le32(h + 28, SOUND_RATE);  // bytes per second
    if (fwrite(h, 1, sizeof h, file_) != sizeof h) failed_ = true;
    sound_init(SOUND_RATE);
    return failed_ ? 1 : 0;
}

int SoundRecorder::frame(const MEM &mem, i32 snd_enable, i32 master) {
    if (!file_ || failed_) return 1;
    if (samples_ / FRAME_SAMPLES >= u32(MAX_FRAMES)) {
        failed_ = true;
        return 1;
    }
    u8 work[FRAME_SAMPLES];
    u8 out[FRAME_SAMPLES];
    memset(out, 128, sizeof out);
    i32 vol = sound_render_buffer(mem, snd_enable, 0, master, work, FRAME_SAMPLES);
    if (vol >= 0) sound_mix_u8(out, work, FRAME_SAMPLES, vol);
    if (fwrite(out, 1, sizeof out, file_) != sizeof out) {
        failed_ = true;
        return 1;
    }
    samples_ += FRAME_SAMPLES;
    return 0;
}

int SoundRecorder::close() {
    if (!file_) return 1;
    bool ok = !failed_;
    ok = loc_put32_at(file_, 4, 36 + samples_) && ok;
    ok = loc_put32_at(file_, 40, samples_) && ok;
    ok = (fclose(file_) == 0) && ok;
    file_ = nullptr;
    return ok ? 0 : 1;
}
