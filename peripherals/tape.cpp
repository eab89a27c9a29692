// The datasette: attaching, detaching and rewinding an image, its keys,
// playing it edge by edge in TED ticks, and recording the write line.
//
// Image lengths are in units of 8 ticks; in versions 1 and 2 a 0 byte is
// followed by a 24-bit length in ticks, low byte first; in version 0 a 0
// byte is an overflow of 20000 ticks. Raw images are sampled every
// kSampleTicks; a sample above 0xBF pulls the line low, one of 0x3F or less
// raises it, others leave it (hysteresis). At the end of the image the
// tape stops and the keys come up, as the deck's do at the end of a tape.
#include "peripherals/tape.h"

#include <strings.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/state_io.h"
#include "machine/tedmem.h"

u8 tap_header[16] = {'C', '1', '6', '-', 'T', 'A', 'P', 'E', '-', 'R', 'A', 'W', 2, 2, 0, 0};
u8 tap_header_read[16] = {'C', '1', '6', '-', 'T', 'A', 'P', 'E', '-', 'R', 'A', 'W', 2, 2, 0, 0};

namespace {
FILE *tapfile;
constexpr i32 kSampleTicks = 20;
constexpr i32 kV0Overflow = 20000;
// While recording the count runs down from this and is wound back up at 0.
constexpr i32 kRecSpan = 1 << 30;
}  // namespace

// The machine being torn down may already be half gone: only free memory.
TAP::~TAP() {
    free(tapimage);
    free(recbuf);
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
    // Short files have no header: raw samples, and no version byte to copy.
    if (tapsize > 12) tap_header_read[12] = tapimage[12];
    if (tapsize >= 12 && memcmp(tapimage, tap_header, 12) == 0) {
        const u8 v = tapsize > 12 ? tapimage[12] : 2;
        format = v == 0 ? TAP_V0 : v == 1 ? TAP_V1 : TAP_V2;
        ntsc = tapsize > 14 && tapimage[14] == 1;
    } else {
        format = TAP_RAW;
        ntsc = 0;
    }
    rewind();
    return 1;
}

void TAP::detach_tap() {
    if (recording) finish_recording();
    free(tapimage);
    tapimage = nullptr;
    tapsize = 0;
    if (tapfile) fclose(tapfile);
    tapfile = nullptr;
    format = TAP_RAW;
    tapepos = 0;
    if (mem) {
        mem->tapeplay = mem->taperec = 0;
        update();
    }
}

void TAP::rewind() {
    if (recording) finish_recording();
    // A raw image has no header to skip: its first sample is at 0.
    tapepos = format == TAP_RAW ? 0 : TAP_HEADER_SIZE;
    started = 0;
    halfpend = 0;
    elapsed = subsec = 0;
    if (mem) {
        mem->tapeplay = mem->taperec = 0;
        mem->tapecount = 0;
        update();
    }
}

void TAP::press_play() {
    if (recording) finish_recording();
    mem->tapeplay = 1;
    mem->taperec = 0;
    update();
}

// Recording starts at once (the motor may still be off): the new image
// takes the old one's data up to here.
void TAP::press_record() {
    if (recording) return;
    free(recbuf);
    reccap = 1 << 16;
    // Only whole-wave data can go on in the new version 1 image; a recording
    // over a half-wave or raw tape starts a blank one.
    const bool whole = format == TAP_V1 || format == TAP_V0;
    const i32 keep = whole && tapepos > TAP_HEADER_SIZE ? tapepos - TAP_HEADER_SIZE : 0;
    while (reccap < TAP_HEADER_SIZE + keep + 16) reccap *= 2;
    recbuf = static_cast<u8 *>(malloc(size_t(reccap)));
    if (!recbuf) {
        reccap = 0;
        return;
    }
    memcpy(recbuf, tap_header, 16);
    recbuf[12] = 1;
    if (format == TAP_V1 || format == TAP_V0) recbuf[14] = ntsc;
    if (keep) memcpy(recbuf + TAP_HEADER_SIZE, tapimage + TAP_HEADER_SIZE, size_t(keep));
    reclen = TAP_HEADER_SIZE + keep;
    recclock = 0;
    reclast = -1;
    recbit = mem->ram[0] & 0x02 ? mem->portlatch & 0x02 : 0;
    recording = 1;
    mem->tapeplay = mem->taperec = 1;
    mem->tapecount = kRecSpan;
    update();
}

void TAP::press_stop() {
    if (recording) finish_recording();
    mem->tapeplay = mem->taperec = 0;
    update();
}

int TAP::moving() const {
    if (!mem || !mem->tapeplay) return 0;
    if (!recording && !tapimage) return 0;
    return (mem->ram[0] & 0x08) && !(mem->portlatch & 0x08);
}

// The raster engine keeps whether anything counts through a run of steps:
// a change within one is taken to the cycle, as a TED register write is.
void TAP::update() {
    const u8 on = u8(moving());
    mem->ram[0xFD10] = userlatch & (mem->tapeplay ? 0xFB : 0xFF);
    if (on == mem->tapeon) return;
    if (ted::batch_active) ted::catch_up(*mem);
    mem->tapeon = on;
    mem->rasterdirty = 1;
    if (ted::batch_active) ted::end_batch(*mem);
    if (on && !recording && mem->tapecount <= 0) mem->tapecount = 1;  // the first edge at once
    // A standing tape gives the port no signal (it reads 0); the tape's own
    // level is kept, so that it goes on in the same phase.
    set_level(level);
}

void TAP::user_write(u8 v) {
    userlatch = v;
    mem->ram[0xFD10] = v & (mem->tapeplay ? 0xFB : 0xFF);
}

void TAP::set_level(u8 l) {
    level = l;
    const u8 line = mem->tapeon && !recording ? l : 0;
    mem->portin = u8((mem->portin & ~0x10) | (line << 4));
    mem->compose_port();
}

void TAP::port_changed() {
    if (recording) {
        const u8 bit = mem->ram[0] & 0x02 ? mem->portlatch & 0x02 : 0;
        if (bit != recbit) {
            recbit = bit;
            // the line falls: a whole wave ends (on a moving tape only)
            if (bit && mem->tapeon) record_edge();
        }
    }
    update();
}

// The next length in ticks, at least 1; 0 at the end of the image.
int TAP::next_length(i32 &length) {
    if (tapepos < TAP_HEADER_SIZE || tapepos >= tapsize) return 0;
    u8 b = tapimage[tapepos++];
    if (b) {
        length = b * 8;
    } else if (format == TAP_V0) {
        length = kV0Overflow;
    } else {
        if (tapsize - tapepos < 3) {
            tapepos = tapsize;
            return 0;
        }
        length = tapimage[tapepos] | (tapimage[tapepos + 1] << 8) | (tapimage[tapepos + 2] << 16);
        tapepos += 3;
    }
    if (ntsc) length = i32(uint64_t(length) * TAP_PAL_HZ / TAP_NTSC_HZ);
    if (length < 1) length = 1;
    return 1;
}

// Raw samples from tapepos, each lasting kSampleTicks: a sample that
// changes the line at the very start takes effect now, a later one is left
// for the next edge (rawpend). Ticks to that edge, 0 at the end.
i32 TAP::raw_run() {
    if (halfpend) set_level(level ^ 1);
    halfpend = 0;
    i32 n = 0;
    while (tapepos < tapsize) {
        const u8 s = tapimage[tapepos];
        if ((s > 0xBF && level) || (s <= 0x3F && !level)) {
            if (n) {
                halfpend = 1;
                break;
            }
            set_level(level ^ 1);
        }
        tapepos++;
        n += kSampleTicks;
    }
    return n;
}

void TAP::edge() {
    if (recording) {
        recclock += kRecSpan;
        mem->tapecount = kRecSpan;
        return;
    }
    i32 len = 0;
    if (format == TAP_RAW) {
        len = raw_run();
        if (!len) goto end;
    } else if (halfpend) {
        set_level(1);
        len = halfpend;
        halfpend = 0;
    } else {
        i32 l;
        if (!next_length(l)) goto end;
        if (format == TAP_V2) {
            set_level(started ? level ^ 1 : 0);
            len = l;
        } else {
            set_level(0);
            len = l / 2 > 0 ? l / 2 : 1;
            halfpend = l - len > 0 ? l - len : 1;
        }
    }
    started = 1;
    mem->tapecount = len;
    subsec += u32(len);
    while (subsec >= TAP_PAL_HZ) {
        subsec -= TAP_PAL_HZ;
        elapsed++;
    }
    return;
end:
    // end of the tape: the keys come up and the motor stops turning it
    tapepos = tapsize;
    mem->tapeplay = mem->taperec = 0;
    update();
}

void TAP::run_ticks(i64 n) {
    while (n > 0 && mem->tapeon) {
        const i64 step = mem->tapecount < n ? mem->tapecount : n;
        mem->tapecount -= i32(step);
        n -= step;
        if (mem->tapecount == 0) edge();
    }
}

void TAP::record_path(char *out, size_t n) const {
    if (recordname[0]) {
        snprintf(out, n, "%s", recordname);
        return;
    }
    if (!tapefilename[0]) {
        snprintf(out, n, "tape-rec.tap");
        return;
    }
    // a recording of ours is recorded on again under its own name
    const size_t len = strlen(tapefilename);
    if (len > 8 && strcasecmp(tapefilename + len - 8, "-rec.tap") == 0) {
        snprintf(out, n, "%s", tapefilename);
        return;
    }
    const size_t base = len > 4 && strcasecmp(tapefilename + len - 4, ".tap") == 0 ? len - 4 : len;
    snprintf(out, n, "%.*s-rec.tap", int(base), tapefilename);
}

int TAP::rec_put(u8 b) {
    if (reclen >= reccap) {
        if (reccap >= TAP_MAX_IMAGE) return 0;
        u8 *n = static_cast<u8 *>(realloc(recbuf, size_t(reccap) * 2));
        if (!n) return 0;
        recbuf = n;
        reccap *= 2;
    }
    recbuf[reclen++] = b;
    return 1;
}

void TAP::record_wave(i64 ticks) {
    if (ticks < 1) ticks = 1;
    const i64 units = (ticks + 4) / 8;
    if (units >= 1 && units <= 255) {
        rec_put(u8(units));
        return;
    }
    // longer (or shorter than a unit): the exact count, in chunks of 24 bits
    while (ticks > 0) {
        const i64 c = ticks > 0xFFFFFF ? 0xFFFFFF : ticks;
        rec_put(0);
        rec_put(u8(c));
        rec_put(u8(c >> 8));
        rec_put(u8(c >> 16));
        ticks -= c;
    }
}

void TAP::record_edge() {
    if (ted::batch_active) ted::catch_up(*mem);
    const i64 now = recclock + (kRecSpan - mem->tapecount);
    // the first edge only starts the clock: no wave ends there
    if (reclast >= 0) record_wave(now - reclast);
    reclast = now;
}

// The recording becomes the tape in the deck and is written out; a file
// that cannot be written leaves it in the deck all the same (nothing of
// what was recorded is lost before the next eject), and lastwrite says so.
void TAP::finish_recording() {
    recording = 0;
    if (!recbuf) return;
    const u32 n = u32(reclen - TAP_HEADER_SIZE);
    for (int i = 0; i < 4; i++) recbuf[16 + i] = u8(n >> (8 * i));
    char path[300], tmp[310];
    record_path(path, sizeof path);
    snprintf(tmp, sizeof tmp, "%s.tmp", path);
    lastwrite = -1;
    FILE *f = fopen(tmp, "wb");
    if (f) {
        const bool ok = fwrite(recbuf, 1, size_t(reclen), f) == size_t(reclen);
        if (fclose(f) == 0 && ok && rename(tmp, path) == 0)
            lastwrite = 1;
        else
            remove(tmp);
    }
    free(tapimage);
    tapimage = recbuf;
    tapsize = reclen;
    recbuf = nullptr;
    reclen = reccap = 0;
    format = TAP_V1;
    ntsc = tapimage[14] == 1;
    tapepos = tapsize;  // the head stands behind what was recorded
    started = 1;
    halfpend = 0;
    const size_t plen = strlen(path);
    if (lastwrite == 1 && plen < sizeof tapefilename) memcpy(tapefilename, path, plen + 1);
    mem->tapecount = 0;
}

namespace {

u32 loc_image_crc(const u8 *image, i32 size) {
    return size > 0 ? u32(crc32(0L, image, uInt(size))) : 0;
}

}  // namespace

// A recording in progress is not part of a state: it is written out (and
// is the tape in the deck) before a state is taken, so nothing of it is lost.
void TAP::save_state(StateOut &out) const {
    const u32 len = u32(strnlen(tapefilename, sizeof tapefilename - 1));
    out.put32(len);
    out.bytes(tapefilename, len);
    out.puti32(tapsize);
    out.put32(loc_image_crc(tapimage, tapsize));
    out.puti32(tapepos);
    out.put8(format);
    out.put8(ntsc);
    out.put8(started);
    out.put8(level);
    out.puti32(halfpend);
    out.put32(elapsed);
    out.put32(subsec);
    out.put8(userlatch);
    out.put8(tap_header_read[12]);
}

void TAP::restore_state(StateIn &in) {
    char name[sizeof tapefilename] = {};
    const u32 len = in.get32();
    if (!in.check(len < sizeof name)) return;
    in.bytes(name, len);
    const i32 size = in.geti32();
    const u32 crc = in.get32();
    const i32 pos = in.geti32();
    const u8 fmt = in.get8(), nt = in.get8(), st = in.get8(), lv = in.get8();
    const i32 half = in.geti32();
    const u32 secs = in.get32(), sub = in.get32();
    const u8 latch = in.get8(), version = in.get8();
    if (!in.check(size >= 0 && size <= TAP_MAX_IMAGE && pos >= 0 && pos <= size + TAP_HEADER_SIZE &&
                  fmt <= TAP_RAW && nt <= 1 && lv <= 1 && half >= 0 && sub < TAP_PAL_HZ))
        return;
    u8 *image = nullptr;
    const bool same =
        size == tapsize && !strcmp(name, tapefilename) && crc == loc_image_crc(tapimage, tapsize);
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
    // nothing can fail from here on
    if (recording) finish_recording();
    if (!same) {
        free(tapimage);
        tapimage = image;
        tapsize = size;
    }
    memcpy(tapefilename, name, sizeof tapefilename);
    tapepos = pos;
    format = fmt;
    ntsc = nt;
    started = st;
    level = lv;
    halfpend = half;
    elapsed = secs;
    subsec = sub;
    userlatch = latch;
    tap_header_read[12] = version;
    // A state taken while recording comes back playing: the recording was
    // not in it. The count it had ran to a recording's span.
    if (mem) {
        mem->taperec = 0;
        if (mem->tapecount > (1 << 24)) mem->tapecount = 1;
        update();
    }
}
