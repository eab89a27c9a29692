// The audio device: SDL 1.2's audio output fed by the TED sound generator.
//
// init_audio opens the device once at start-up (44100 Hz, unsigned 8-bit,
// mono, 1024-sample buffers) and starts it a second later; from then on SDL's
// audio thread calls audio_callback for every buffer, which renders one
// buffer with the core generator (sound.cpp) and mixes it into the stream at
// the master volume. The callback reads the machine's sound fields, the
// sound switch, the pause flag and the master volume without a lock: each is
// one aligned word written whole by the main thread, and a value one buffer
// old does no harm. Front end only: the core never links this file.
#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "config/global.h"
#include "hw/gp2x_psp.h"
#include "machine/tedmem.h"
#include "peripherals/sound.h"

SDL_AudioSpec audiohwspec;  // the format the device granted
int audio_device_missing;

namespace {

i32 MixingFreq;
i32 BufferLength;
u8 *loc_sound_buffer;
i32 loc_sound_bytes;
MEM *loc_ted;  // the machine whose sound fields the callback reads

struct Switches {
    i32 snd_enable, paused, master;
};

// The one place that reads the front end's words.
Switches loc_read_switches() {
    return {sound_read_once(ZEFT.zeft_snd_enable), sound_read_once(ZEFT.zeft_audio_paused), gp2xGetSoundVolume()};
}

void loc_fail() {
    audio_device_missing = 1;
    fputs("SDL_OpenAudio failed!\n", stderr);
    fprintf(stderr, "kesto4: no audio device (%s): running without sound\n", SDL_GetError());
}

// The sound library's drivers report every device they fail to find on
// standard error, line after line; what went wrong in the end is in
// SDL_GetError, which loc_fail gives in one line. So the open runs with
// standard error on /dev/null.
int loc_open_quietly(SDL_AudioSpec *want, SDL_AudioSpec *got) {
    fflush(stderr);
    int saved = dup(2), null = open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
    int rc = SDL_OpenAudio(want, got);
    if (saved >= 0) {
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }
    return rc;
}

}  // namespace

void init_audio(MEM *mem) {
    MixingFreq = SOUND_RATE;
    BufferLength = 1024;
    SDL_AudioSpec want = {};
    want.freq = MixingFreq;
    want.format = AUDIO_U8;
    want.channels = 1;
    want.silence = 128;
    want.samples = Uint16(BufferLength);
    want.callback = audio_callback;
    want.userdata = nullptr;
    SDL_AudioSpec asked = want;
    if (loc_open_quietly(&want, &audiohwspec) < 0) {
        loc_fail();
        return;
    }
    // Given a record to fill, SDL 1.2 hands over the hardware's own format
    // and converts nothing; the rate and buffer length we follow, but our
    // bytes are 8-bit mono. Should the device want anything else, open it
    // again and let SDL convert from the format we asked for.
    if (audiohwspec.format != AUDIO_U8 || audiohwspec.channels != 1) {
        SDL_CloseAudio();
        want = asked;
        if (SDL_OpenAudio(&want, nullptr) < 0) {
            loc_fail();
            return;
        }
        audiohwspec = want;  // SDL has filled in size and silence
    }
    MixingFreq = audiohwspec.freq;
    BufferLength = audiohwspec.samples;
    loc_sound_bytes = i32(audiohwspec.size);
    loc_sound_buffer = static_cast<u8 *>(calloc(size_t(loc_sound_bytes > 0 ? loc_sound_bytes : 1), 1));
    if (!loc_sound_buffer) {
        SDL_CloseAudio();
        loc_fail();
        return;
    }

    // Everything the callback touches is set up while the device is still
    // paused, so no callback can see a half-made generator.
    ZEFT.zeft_audio_paused = 0;
    sound_init(MixingFreq);
    loc_ted = mem;

    SDL_Delay(1000);
    SDL_PauseAudio(0);
}

void audio_callback(void *userdata, unsigned char *stream, int len) {
    (void)userdata;
    if (!loc_ted || !loc_sound_buffer || len <= 0) return;
    Switches sw = loc_read_switches();
    // The sample buffer has the size the device granted; a longer request
    // leaves the rest of the stream at its silence.
    if (len > loc_sound_bytes) len = loc_sound_bytes;
    i32 vol = sound_render_buffer(*loc_ted, sw.snd_enable, sw.paused, sw.master, loc_sound_buffer, len);
    if (vol > 0) SDL_MixAudio(stream, loc_sound_buffer, Uint32(len), vol);
}
