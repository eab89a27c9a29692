// The tape drive: attaching, detaching and rewinding an image, and the three
// readers that turn it into the cassette read line.
//
// The readers count processor cycles (one call each). Wave lengths in the
// image are in units of 8 cycles; a 0 byte is followed by a 24-bit length
// in cycles, low byte first. At the end of the image a reader clears
// tapeplay: the tape stops there.
#include "peripherals/tape.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "machine/state_io.h"
#include "machine/tedmem.h"

u8 tap_header[16] = {'C', '1', '6', '-', 'T', 'A', 'P', 'E', '-', 'R', 'A', 'W', 2, 2, 0, 0};
u8 tap_header_read[16] = {'C', '1', '6', '-', 'T', 'A', 'P', 'E', '-', 'R', 'A', 'W', 2, 2, 0, 0};

namespace {
FILE *tapfile;
constexpr int SAMPLE_CALLS = 20;  // raw images: one sample every 20 cycles
}  // namespace

// The machine being torn down may already be half gone: only free memory.
TAP::~TAP() {
    free(tapimage);
}

int TAP::attach_tap() {
    // A second attach without a detach in between must not leak the first.
    detach_tap();
    tapfile = fopen(tapefilename, "rb");
    if (!tapfile) return 0;
    // A directory opens as well; only a regular file is an image.
    struct stat st;
    long size = -1;
    if (fstat(fileno(tapfile), &st) == 0 && S_ISREG(st.st_mode) && fseek(tapfile, 0, SEEK_END) == 0)
        size = ftell(tapfile);
    u8 *image = nullptr;
    int ok = size >= 0 && size <= TAP_MAX_IMAGE && fseek(tapfile, 0, SEEK_SET) == 0;
    if (ok) {
        image = static_cast<u8 *>(malloc(size_t(size) + 1));
        ok = image && fread(image, 1, size_t(size), tapfile) == size_t(size);
    }
    fclose(tapfile);
    tapfile = nullptr;
    if (!ok) {
        free(image);
        return 0;
    }
    tapimage = image;
    tapsize = i32(size);
    started = 0;
    // Short files have no header: raw samples, and no version byte to copy.
    if (tapsize > 12) tap_header_read[12] = tapimage[12];
    if (tapsize >= 12 && memcmp(tapimage, tap_header, 12) == 0) {
        tapepos = TAP_HEADER_SIZE;
        reader = (tapsize > 12 && tapimage[12] == 1) ? &TAP::read_whole_wave : &TAP::read_half_wave;
    } else {
        reader = &TAP::read_sample;
    }
    mem->ram[0x0001] |= 0x80;
    return 1;
}

void TAP::detach_tap() {
    free(tapimage);
    tapimage = nullptr;
    tapsize = 0;
    if (tapfile) fclose(tapfile);
    tapfile = nullptr;
    if (mem) mem->tapeplay = mem->taperec = 0;
    tapepos = 0;
}

void TAP::rewind() {
    if (mem) mem->tapeplay = mem->taperec = 0;
    // A raw image has no header to skip: its first sample is at 0.
    tapepos = reader == &TAP::read_sample ? 0 : TAP_HEADER_SIZE;
    started = 0;
}

// The cassette sense line reads "key down" whenever the deck is asked; the
// tape moves only with the motor on (bit 3 of $0001 clear) and an image.
int TAP::playing() {
    mem->ram[0xFD10] &= u8(~0x04);
    return tapimage && !(mem->ram[0x0001] & 0x08);
}

// The next wave length in cycles, at least 1; 0 at the end of the image.
int TAP::next_length(i32 &length) {
    if (tapepos < TAP_HEADER_SIZE || tapepos >= tapsize) return 0;
    u8 b = tapimage[tapepos++];
    if (b) {
        length = b * 8;
        return 1;
    }
    if (tapsize - tapepos < 3) {
        tapepos = tapsize;
        return 0;
    }
    length = tapimage[tapepos] | (tapimage[tapepos + 1] << 8) | (tapimage[tapepos + 2] << 16);
    tapepos += 3;
    if (length < 1) length = 1;
    return 1;
}

void TAP::read_whole_wave() {
    if (!playing()) return;
    if (!started || wavecnt <= 0) {
        if (!next_length(wavelen)) {
            mem->tapeplay = 0;
            return;
        }
        started = 1;
        wavecnt = wavelen;
        halflen = wavelen / 2;
        mem->ram[0x0001] &= u8(~0x10);
    }
    if (--wavecnt == halflen) mem->ram[0x0001] |= 0x10;
}

void TAP::read_half_wave() {
    if (!playing()) return;
    if (started && wavecnt > 0) {
        wavecnt--;
        return;
    }
    if (!next_length(wavelen)) {
        mem->tapeplay = 0;
        return;
    }
    if (!started) halfphase = 0;
    started = 1;
    wavecnt = wavelen;
    if (halfphase)
        mem->ram[0x0001] |= 0x10;
    else
        mem->ram[0x0001] &= u8(~0x10);
    halfphase ^= 1;
}

void TAP::read_sample() {
    if (!playing()) return;
    if (started && wavecnt > 0) {
        wavecnt--;
        return;
    }
    if (tapepos >= tapsize) {
        mem->tapeplay = 0;
        return;
    }
    started = 1;
    wavecnt = SAMPLE_CALLS - 1;
    u8 s = tapimage[tapepos++];
    if (s > 0xBF)
        mem->ram[0x0001] &= u8(~0x10);
    else if (s <= 0x3F)
        mem->ram[0x0001] |= 0x10;
}

namespace {

u32 loc_image_crc(const u8 *image, i32 size) {
    return size > 0 ? u32(crc32(0L, image, uInt(size))) : 0;
}

}  // namespace

void TAP::save_state(StateOut &out) const {
    const u32 len = u32(strnlen(tapefilename, sizeof tapefilename - 1));
    out.put32(len);
    out.bytes(tapefilename, len);
    out.puti32(tapsize);
    out.put32(loc_image_crc(tapimage, tapsize));
    out.puti32(tapepos);
    out.puti32(wavecnt);
    out.puti32(wavelen);
    out.puti32(halflen);
    out.put8(started);
    out.put8(halfphase);
    out.put8(reader == &TAP::read_whole_wave ? 0 : reader == &TAP::read_half_wave ? 1 : 2);
    out.put8(tap_header_read[12]);
}

void TAP::restore_state(StateIn &in) {
    char name[sizeof tapefilename] = {};
    const u32 len = in.get32();
    if (!in.check(len < sizeof name)) return;
    in.bytes(name, len);
    const i32 size = in.geti32();
    const u32 crc = in.get32();
    const i32 pos = in.geti32(), cnt = in.geti32(), wlen = in.geti32(), hlen = in.geti32();
    const u8 st = in.get8(), half = in.get8(), kind = in.get8(), version = in.get8();
    if (!in.check(size >= 0 && size <= TAP_MAX_IMAGE && pos >= 0 && pos <= TAP_MAX_IMAGE && kind <= 2)) return;
    u8 *image = nullptr;
    const bool same = size == tapsize && !strcmp(name, tapefilename) && crc == loc_image_crc(tapimage, tapsize);
    if (size > 0 && !same) {
        FILE *f = fopen(name, "rb");
        image = f ? static_cast<u8 *>(malloc(size_t(size) + 1)) : nullptr;
        bool ok = image && fread(image, 1, size_t(size) + 1, f) == size_t(size);
        if (f) fclose(f);
        if (!ok || loc_image_crc(image, size) != crc) {
            free(image);
            in.fail();
            return;
        }
    }
    if (!same) {
        free(tapimage);
        tapimage = image;
        tapsize = size;
    }
    memcpy(tapefilename, name, sizeof tapefilename);
    tapepos = pos;
    wavecnt = cnt;
    wavelen = wlen;
    halflen = hlen;
    started = st;
    halfphase = half;
    reader = kind == 0 ? &TAP::read_whole_wave : kind == 1 ? &TAP::read_half_wave : &TAP::read_sample;
    tap_header_read[12] = version;
}
