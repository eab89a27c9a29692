// Program loading, autostart and the key/joystick/reset glue (see loader.h).
//
// Choices where the file format leaves room:
// - A program whose bytes would run past $FFFF stops at $FFFF: the rest is
//   dropped rather than wrapped into the zero page and the stack, which
//   would wreck the firmware's state. The end pointers are then $FFFF.
// - A file shorter than two bytes has no complete load address; it is
//   refused and nothing in the machine changes.
// - The type is the last three characters of the path; a path shorter than
//   that has no type and is refused.
#include "shell/loader.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "machine/cpu.h"
#include "machine/tedmem.h"

namespace {

// A load address and at most 64 KiB of program: anything beyond would lie
// above $FFFF wherever the program starts.
constexpr size_t PRG_MAX = 65536 + 2;
u8 loc_prg_buffer[PRG_MAX];

void poke(unsigned addr, u8 v) { ted8360->wrt(addr, v); }

void type_text(const u8 *codes, u8 count) {
    poke(K4_KEYBUF_COUNT, count);
    for (u8 i = 0; i < count; i++) poke(K4_KEYBUF + i, codes[i]);
}

}  // namespace

int load_file(const char *path) {
    FILE *f = fopen(path, "rb");
    if (!f) return 0;
    size_t size = fread(loc_prg_buffer, 1, PRG_MAX, f);
    fclose(f);
    if (size < 2) return 0;

    unsigned a = loc_prg_buffer[0] | (loc_prg_buffer[1] << 8);
    size_t n = size - 2;
    if (n > 0x10000 - a) n = 0x10000 - a;
    for (size_t k = 0; k < n; k++) poke(unsigned(a + k), loc_prg_buffer[k + 2]);

    unsigned e = unsigned(a + n);
    if (e > 0xFFFF) e = 0xFFFF;
    static const unsigned pointers[] = {0x2D, 0x2F, 0x31, 0x9D};
    for (unsigned p : pointers) {
        poke(p, u8(e));
        poke(p + 1, u8(e >> 8));
    }
    return 1;
}

int StartFile() {
    static const u8 run[] = {0x52, 0x55, 0x4E, 0x0D};
    type_text(run, sizeof run);
    return 1;
}

int c_zeft_load_prg(const char *path) {
    if (!path) return 1;
    size_t len = strlen(path);
    if (len < 3) return 1;
    FILE *f = fopen(path, "rb");
    if (!f) return 1;
    fclose(f);

    const char *type = path + len - 3;
    if (!strcasecmp(type, "d64")) {
        // D, shifted L (the abbreviation of DLOAD), "*, RETURN, RUN, RETURN
        static const u8 dload[] = {0x44, 0xCC, 0x22, 0x2A, 0x0D, 0x52, 0x55, 0x4E, 0x0D};
        type_text(dload, sizeof dload);
        return 0;
    }
    if (!strcasecmp(type, "prg")) {
        if (load_file(path) != 1) return 1;
        StartFile();
        return 0;
    }
    if (!strcasecmp(type, "tap")) {
        TAP &tap = ted8360->tap;
        // A cut-off name would attach some other file.
        if (len >= sizeof tap.tapefilename) return 1;
        tap.detach_tap();
        memcpy(tap.tapefilename, path, len + 1);
        if (!tap.attach_tap()) return 1;
        // As a player starts a tape: PLAY, then L, shifted O (LOAD), "",1,
        // RETURN, R, shifted U (RUN), RETURN: ten keys, the whole queue.
        // The RUN waits in the queue while the tape loads.
        tap.press_play();
        static const u8 load[] = {0x4C, 0xCF, 0x22, 0x22, 0x2C, 0x31, 0x0D, 0x52, 0xD5, 0x0D};
        type_text(load, sizeof load);
        return 0;
    }
    return 1;
}

void c_zeft_push_key(int code) { ted8360->keys.pushkey(u32(code)); }
void c_zeft_release_key(int code) { ted8360->keys.releasekey(u32(code)); }
void c_zeft_push_joystick(int input) { ted8360->keys.pushjoy(u32(input)); }
void c_zeft_release_joystick(int input) { ted8360->keys.releasejoy(u32(input)); }
void c_zeft_reset_keyboard() { ted8360->keys.empty(); }
void c_zeft_reset() { machine->reset(); }
