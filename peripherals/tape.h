// TAP: the cassette unit, holding one tape image read whole into memory.
//
// The program loader fills tapefilename and calls detach_tap then
// attach_tap; MEM rewinds the tape at every ROM load. An image is a
// "C16-TAPE-RAW" file (version 1: one data byte per whole wave, other
// versions: per half wave) or any other file, taken as raw 8-bit samples.
// Nothing plays the tape yet: the readers are ready to be clocked once per
// processor cycle through play_cycle(), and drive the processor port's
// cassette read line (bit 4 of $0001) and the sense line ($FD10 bit 2).
#pragma once

#include "machine/types.h"

class MEM;
class StateOut;
class StateIn;

// Bytes of the TAP header; data starts behind it.
constexpr int TAP_HEADER_SIZE = 20;
// Largest image attached. A C90 cassette holds about 45 minutes a side; at a
// few thousand half waves a second that is far below this, and the handheld
// has 64 MiB of memory in all.
constexpr i32 TAP_MAX_IMAGE = 32 * 1024 * 1024;

extern u8 tap_header[16];
extern u8 tap_header_read[16];

class TAP {
   public:
    i32 tapsize = 0;         // bytes of the attached image, 0 when none
    u8 *tapimage = nullptr;  // the whole image file
    i32 wavecnt = 0;         // reader calls left in the current wave
    i32 wavelen = 0;         // length of the current wave in calls
    i32 halflen = 0;         // whole-wave reader: where the read line rises
    u8 started = 0;          // the reader has taken its first wave
    u8 halfphase = 0;        // half-wave reader: 1 while in the high half
    void (TAP::*reader)() = &TAP::read_whole_wave;
    MEM *mem = nullptr;           // the owning memory map, set by MEM's constructor
    char tapefilename[256] = {};  // path of the image, filled before attach_tap
    i32 tapepos = 0;              // index of the next image byte

    TAP() = default;
    ~TAP();
    TAP(const TAP &) = delete;
    TAP &operator=(const TAP &) = delete;

    // 1 attached, 0 not (file not opened, unreadable or too large: the tape
    // is then empty).
    int attach_tap();
    void detach_tap();
    void rewind();

    // One processor cycle of tape play.
    void play_cycle() { (this->*reader)(); }

    void read_whole_wave();
    void read_half_wave();
    void read_sample();

    // The tape for a machine state (machine/state.h): the image by its path,
    // size and CRC-32 rather than its bytes, and the position in it. Restore
    // reads the image file again when the attached one is another; a file
    // that is gone or changed is refused (in.ok() false, nothing changed).
    // Restore runs last of all the machine's parts: nothing after it can
    // fail, so a refusal never has to bring an old image back from disk.
    void save_state(StateOut &out) const;
    void restore_state(StateIn &in);

   private:
    int next_length(i32 &length);
    int playing();
};
