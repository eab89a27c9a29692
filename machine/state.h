// Machine states: the whole running machine in one file, and back.
//
// Layout (all numbers little-endian):
//   0   8 bytes  magic "KESTO4ST"
//   8   u16      version (K4_STATE_VERSION)
//   10  u16      0
//   12  u32      length of the whole file, checksum included
//   16  sections, each: 4-byte tag, u32 payload length, payload
//   end u32      CRC-32 (zlib's) of every byte before it
// Sections, each exactly once: "ROMS" (CRC-32 of each of the eight ROM
// banks, low 0-3 then high 0-3: a state runs only on the ROM contents it
// was made on), "CPU ", "MEM " (with the raster engine), "KEYS", "SND "
// (the sound generator), "DRIV" (the drive), "D64 " (its disk image, by
// path and CRC-32), "TAPE" and, only while device 8 is the true drive,
// "1541" (peripherals/truedrive.h; a state without it switches the true
// drive off). Each payload is the object's own save_state; its restore
// must take exactly the payload.
//
// Reading checks everything it can before it changes anything: magic,
// version, length, checksum, the section table, the ROM banks. Then the
// parts are restored in a fixed order with the tape and the true drive
// last; a part that
// refuses a value brings the machine back from a copy taken just before,
// so a refused state leaves the machine exactly as it was.
#pragma once

#include <cstddef>

#include "machine/types.h"

class MEM;
class CPU;

constexpr u16 K4_STATE_VERSION = 1;
// Largest state file read or written. A state is about 215 KiB; the drive's
// buffers (a loaded file, a save in progress) can add 128 KiB, the true
// drive 10 KiB and the tracks it changed up to 198 KiB more.
constexpr u32 K4_STATE_MAX = 1u << 20;

enum K4StateResult {
    K4_STATE_OK = 0,
    K4_STATE_IO,             // the file cannot be read or written
    K4_STATE_NOT_STATE,      // no magic
    K4_STATE_OTHER_VERSION,  // another version of the format
    K4_STATE_SHORT,          // cut short
    K4_STATE_CHECKSUM,       // bytes changed
    K4_STATE_LENGTHS,        // section lengths or the table disagree
    K4_STATE_ROM,            // made on other ROM contents
    K4_STATE_VALUE,          // a value no machine could hold
    K4_STATE_TAPE,           // the tape image is gone or changed
};

// The machine into buf: the state's size, or 0 when cap is too small.
u32 k4_state_write(const MEM &m, const CPU &c, u8 *buf, u32 cap);
// The machine from a state in memory: K4_STATE_OK, or the refusal with a
// one-line reason in msg (without a newline); the machine is then as it was.
int k4_state_read(MEM &m, CPU &c, const u8 *buf, u32 len, char *msg, size_t msgsize);

// The same through a file. Saving writes a temporary file beside path and
// renames it over path only once all of it is on disk, so a failed save
// leaves whatever path held before.
int k4_state_save_file(const MEM &m, const CPU &c, const char *path, char *msg, size_t msgsize);
int k4_state_load_file(MEM &m, CPU &c, const char *path, char *msg, size_t msgsize);
