// Program loading and autostart, and the glue through which the front end
// presses keys, moves the joystick and resets the machine.
//
// The deferred loader (config/global.cpp) resets the machine, lets the
// firmware run ten frames to its prompt and then calls c_zeft_load_prg,
// which works the machine as a user at its keyboard would: a program file
// is copied to its load address through MEM::wrt with the BASIC pointers
// set as the firmware's own LOAD leaves them, and RUN + RETURN is put into
// the firmware's keyboard buffer. A disk image is mounted in drive 8 and a
// disk load of its first file and RUN are typed; a tape image goes into the
// datasette with PLAY down, and LOAD"",1 and RUN are typed.
#pragma once

// Firmware locations written by the loader.
constexpr unsigned K4_KEYBUF_COUNT = 0xEF;  // characters waiting
constexpr unsigned K4_KEYBUF = 0x0527;      // keyboard buffer

// Why the file a user chose cannot be loaded, or nullptr when the loader
// can take it: a path that fits the loader's buffer, naming a regular file
// (a FIFO or a device is refused before anything reads it, so it cannot
// hang the program), readable, of a type the loader knows (.prg, .zip,
// .d64, .tap), a program file with its two-byte load address, an archive
// that can be read and holds a .prg entry. Every way in (the requester's
// Load PRG, kesto4 FILE, kesto4-run --load) asks this before the machine is
// reset, so a refused file leaves the machine as it was.
const char *zeft_load_refusal(const char *path);

// 0 loaded and started, 1 refused (empty or short path, unopenable file,
// unknown type, a program file without a complete load address).
int c_zeft_load_prg(const char *path);
// 1 when the program was placed, 0 when the file cannot be opened, is not
// a regular file or is shorter than its two-byte load address.
int load_file(const char *path);
// Types RUN and RETURN; returns 1.
int StartFile();

void c_zeft_push_key(int code);
void c_zeft_release_key(int code);
void c_zeft_push_joystick(int input);
void c_zeft_release_joystick(int input);
void c_zeft_reset_keyboard();
void c_zeft_reset();
