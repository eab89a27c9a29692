// TAP: the datasette, holding one tape image read whole into memory.
//
// The program loader fills tapefilename and calls detach_tap then
// attach_tap; MEM rewinds the tape at every ROM load. An image is a
// "C16-TAPE-RAW" file (versions 0 and 1: one data byte per whole wave,
// version 2: per half wave) or any other file, taken as raw 8-bit samples.
//
// The tape moves while PLAY is down (MEM::tapeplay) and the motor line
// (processor port bit 3) is driven low. It is paced in TED single-clock
// ticks, the unit of the image, whatever the processor's clock: MEM keeps
// the ticks to the next edge in tapecount, and the raster engine counts it
// down where it counts the TED timers, so an edge reaches the port at the
// processor cycle of its tick. At each edge edge() sets the read line (port
// input bit 4) and loads the next length.
//
// With RECORD down as well, the write line (port bit 1) is timed instead:
// each of its falling edges (line level = NOT bit 1) ends a whole wave of
// a new version 1 image. The image keeps the old tape's data up to the
// point where recording began; it is written to recordname when the tape
// is stopped or ejected (through a temporary file and a rename), and it is
// then the tape in the deck, so a rewind plays back what was recorded.
//
// Everything the tape is (image, position, level, pending half wave,
// recording) is in plain fields, so a saved state can take them as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/types.h"

typedef int64_t i64;

class MEM;
class StateOut;
class StateIn;

// Bytes of the TAP header; data starts behind it.
constexpr int TAP_HEADER_SIZE = 20;
// Largest image attached or recorded. A C90 cassette holds about 45 minutes
// a side; at a few thousand waves a second that is far below this, and the
// handheld has 64 MiB of memory in all.
constexpr i32 TAP_MAX_IMAGE = 32 * 1024 * 1024;
// TED single-clock rates of the image's video byte (0 PAL, 1 NTSC).
constexpr u32 TAP_PAL_HZ = 886724;
constexpr u32 TAP_NTSC_HZ = 894886;

extern u8 tap_header[16];
extern u8 tap_header_read[16];

enum TapFormat : u8 { TAP_V0 = 0, TAP_V1 = 1, TAP_V2 = 2, TAP_RAW = 3 };

class TAP {
   public:
    i32 tapsize = 0;              // bytes of the attached image, 0 when none
    u8 *tapimage = nullptr;       // the whole image file
    u8 format = TAP_RAW;          // how the data bytes are read
    u8 ntsc = 0;                  // lengths are NTSC ticks: scaled to PAL ones
    u8 started = 0;               // the first edge has been played
    u8 level = 0;                 // the read line as the tape drives it, 0/1
    i32 halfpend = 0;             // whole waves: ticks of the high half to come; raw: a change is due
    i32 tapepos = 0;              // index of the next image byte
    u32 elapsed = 0;              // seconds of tape played since the start (the counter)
    u32 subsec = 0;               // ticks of the second in progress
    MEM *mem = nullptr;           // the owning memory map, set by MEM's constructor
    char tapefilename[256] = {};  // path of the image, filled before attach_tap
    // Recording: the new image (header and data), its length and room, the
    // tick of the last falling edge of the write line, the ticks counted
    // since recording began (while the tape moved), the last write-line bit.
    u8 *recbuf = nullptr;
    i32 reclen = 0, reccap = 0;
    i64 recclock = 0, reclast = 0;
    u8 recbit = 0;
    u8 recording = 0;
    char recordname[256] = {};  // where a recording is written; empty: derived (record_path)
    u8 userlatch = 0xFF;        // last value written to $FD10 (the sense line's port)
    int lastwrite = 0;          // 0, or the result of the last recording's write (-1 failed)

    TAP() = default;
    ~TAP();
    TAP(const TAP &) = delete;
    TAP &operator=(const TAP &) = delete;

    // 1 attached, 0 not (file not opened, unreadable or too large: the tape
    // is then empty).
    int attach_tap();
    void detach_tap();
    void rewind();

    // The deck's keys. Record presses PLAY as well. Stop ends a recording
    // (writing it) and lifts both keys.
    void press_play();
    void press_record();
    void press_stop();

    // The port changed (a write of $0000 or $0001): motor and write line.
    void port_changed();
    // mem->tapecount reached 0 with the tape running.
    void edge();
    // Plays n ticks without the raster engine (tests and tools): what the
    // engine's count does, edge by edge.
    void run_ticks(i64 n);
    // $FD10 written: the sense line reads a pressed key (bit 2 low) while
    // PLAY is down, the written value otherwise.
    void user_write(u8 v);

    // Where the recording goes: recordname, or beside the attached image
    // as NAME-rec.tap, or ./tape-rec.tap on a blank tape.
    void record_path(char *out, size_t n) const;
    // 1 the tape moves now (an image or a recording, PLAY, motor on).
    int moving() const;

    // The tape for a machine state (machine/state.h): the image by its path,
    // size and CRC-32 rather than its bytes, and the position in it. Restore
    // reads the image file again when the attached one is another; a file
    // that is gone or changed is refused (in.ok() false, nothing changed).
    // Restore runs last of all the machine's parts: nothing after it can
    // fail, so a refusal never has to bring an old image back from disk.
    void save_state(StateOut &out) const;
    void restore_state(StateIn &in);

   private:
    void update();
    int next_length(i32 &length);
    i32 raw_run();
    void set_level(u8 l);
    void record_edge();
    void record_wave(i64 ticks);
    int rec_put(u8 b);
    void finish_recording();
};
