// The machine state file: header, sections, checksum (layout in state.h).
#include "machine/state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/cpu.h"
#include "machine/state_io.h"
#include "machine/tedmem.h"
#include "peripherals/archdep.h"
#include "peripherals/d64.h"
#include "peripherals/diskio.h"
#include "peripherals/drive1541.h"
#include "peripherals/sound.h"
#include "peripherals/truedrive.h"

namespace {

// Turns the whole machine into one checksummed block of bytes and back, in memory or as a file.
// Writing puts a 16-byte header first, then one tagged section per part, then a CRC. Reading goes
// the other way in stages: parse checks the whole layout and records where each section lies, the
// ROM checksums are compared with the loaded banks, and only then are the parts restored one by
// one. A snapshot taken just before that lets a refused part be undone. The two static buffers are
// shared between calls, so saves and loads must not overlap.
const u8 kMagic[8] = {'K', 'E', 'S', 'T', 'O', '4', 'S', 'T'};
// Magic in bytes 0-7, version in 8-9, two zero bytes, then the total length in 12-15. The total
// counts header and trailer too.
constexpr u32 kHeader = 16;
constexpr u32 kTrailer = 4;

// In the order they are restored: the tape and the true drive last
// (state.h). The true drive's section is the one that may be absent.
enum Part { P_ROMS, P_CPU, P_MEM, P_KEYS, P_SND, P_DRIV, P_D64, P_TAPE, P_1541, P_COUNT };
// Indexed by Part, so both lists must keep the same order. Four characters go into the comparison;
// the fifth byte is the string's terminator.
const char kTags[P_COUNT][5] = {"ROMS", "CPU ", "MEM ", "KEYS", "SND ", "DRIV", "D64 ", "TAPE", "1541"};

u32 le32(const u8 *p) {
    return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

u32 crc(const u8 *p, u32 n) {
    return u32(crc32(0L, p, uInt(n)));
}

// Banks in the order of the ROMS section: low 0-3, high 0-3.
const u8 *bank(const MEM &m, int i) {
    return i < 4 ? m.romlo[i] : m.romhi[i - 4];
}

// Index 4 gives "KERNAL, high bank 0": the low two bits number the bank within its half.
void bank_name(int i, char *out, size_t size) {
    static const char *const known[8] = {"BASIC, ", "function ROM, ", "", "", "KERNAL, ", "", "", ""};
    snprintf(out, size, "%s%s bank %d", known[i], i < 4 ? "low" : "high", i & 3);
}

void save_part(int part, const MEM &m, const CPU &c, StateOut &out) {
    // Leaves before begin, so a machine without the true drive gets no section at all rather than
    // an empty one.
    if (part == P_1541 && !k4_true_drive_is_on()) return;
    const u32 at = out.begin(kTags[part]);
    switch (part) {
        case P_ROMS:
            // The ROM bytes themselves are not stored, just a CRC per bank, 8 x 4 = 32 bytes. A
            // state can therefore be loaded only over the same ROM contents.
            for (int i = 0; i < 8; i++) out.put32(crc(bank(m, i), ROMBANK));
            break;
        case P_CPU: c.save_state(out); break;
        case P_MEM: m.save_state(out); break;
        case P_KEYS: m.keys.save_state(out); break;
        case P_SND: sound_save_state(out); break;
        case P_DRIV: IEC_SaveState(out); break;
        case P_D64: d64_save_state(out); break;
        case P_TAPE: m.tap.save_state(out); break;
        case P_1541: k4_true_drive_save_state(out); break;
    }
    out.end(at);
}

// A view into the caller's buffer, valid only while that buffer is unchanged. A null p means the
// section is absent; a present section of length 0 still has a non-null p.
struct Section {
    const u8 *p = nullptr;
    u32 len = 0;
};

// One part from its payload: false when it refused a value or did not
// take exactly its payload.
bool restore_part(int part, MEM &m, CPU &c, const Section &s) {
    StateIn in(s.p, s.len);
    switch (part) {
        case P_CPU: c.restore_state(in); break;
        case P_MEM: m.restore_state(in); break;
        case P_KEYS: m.keys.restore_state(in); break;
        case P_SND: sound_restore_state(in); break;
        case P_DRIV: IEC_RestoreState(in); break;
        case P_D64: d64_restore_state(in); break;
        case P_TAPE: m.tap.restore_state(in); break;
        case P_1541:
            // An absent section is passed on as null instead of being skipped, so the true drive's
            // code also hears of a state made without it.
            if (!k4_true_drive_restore_state(m, s.p ? &in : nullptr)) return false;
            break;
        default: break;
    }
    return in.ok() && in.left() == 0;
}

// Text is a format with at most one %s, filled from arg. A null msg or a zero size drops the text
// and still returns the code, which the undo path uses.
int refuse(int code, char *msg, size_t size, const char *text, const char *arg = "") {
    if (msg && size) snprintf(msg, size, text, arg);
    return code;
}

// The header, the checksum and the section table of buf, into sec.
int parse(const u8 *buf, u32 len, Section sec[P_COUNT], char *msg, size_t size) {
    // Compares only as many magic bytes as there are, so a file holding just "KESTO" counts as cut
    // short and not as foreign. An empty file is foreign.
    const u32 have = len < 8 ? len : 8;
    if (len == 0 || memcmp(buf, kMagic, have))
        return refuse(K4_STATE_NOT_STATE, msg, size, "not a Kesto/4 state file");
    if (len < kHeader) return refuse(K4_STATE_SHORT, msg, size, "the state file is cut short");
    const u32 version = u32(buf[8] | (buf[9] << 8));
    if (version != K4_STATE_VERSION) {
        char v[16];
        snprintf(v, sizeof v, "%u", version);
        return refuse(K4_STATE_OTHER_VERSION, msg, size,
                      "a state file of version %s; this program reads version 1", v);
    }
    const u32 total = le32(buf + 12);
    // Must come before the checksum: it keeps total - kTrailer from wrapping below zero.
    if (total < kHeader + kTrailer || total > K4_STATE_MAX)
        return refuse(K4_STATE_LENGTHS, msg, size, "the state file is damaged: its length field is wrong");
    if (len < total) return refuse(K4_STATE_SHORT, msg, size, "the state file is cut short");
    if (len > total)
        return refuse(K4_STATE_LENGTHS, msg, size, "the state file is damaged: bytes after its end");
    if (crc(buf, total - kTrailer) != le32(buf + total - kTrailer))
        return refuse(K4_STATE_CHECKSUM, msg, size, "the state file is damaged: bad checksum");
    u32 at = kHeader;
    const u32 end = total - kTrailer;
    while (at < end) {
        if (end - at < 8)
            return refuse(K4_STATE_LENGTHS, msg, size, "the state file is damaged: section lengths disagree");
        const u32 n = le32(buf + at + 4);
        int part = 0;
        while (part < P_COUNT && memcmp(buf + at, kTags[part], 4)) part++;
        // Written as a subtraction because at + 8 + n could wrap in 32 bits. With end 96 and at
        // 80, n may be at most 8.
        if (n > end - at - 8)
            return refuse(K4_STATE_LENGTHS, msg, size, "the state file is damaged: section lengths disagree");
        // The test for P_COUNT comes first, as sec has no entry there. The second half relies on
        // the caller passing a fresh table with every p null.
        if (part == P_COUNT || sec[part].p)
            return refuse(K4_STATE_LENGTHS, msg, size,
                          "the state file is damaged: unknown or repeated section");
        sec[part].p = buf + at + 8;
        sec[part].len = n;
        at += 8 + n;
    }
    for (int part = 0; part < P_COUNT; part++)
        if (!sec[part].p && part != P_1541)
            return refuse(K4_STATE_LENGTHS, msg, size, "the state file is damaged: section %s missing",
                          kTags[part]);
    return K4_STATE_OK;
}

// The copy a refused restore goes back to, and the file buffer.
u8 loc_undo[K4_STATE_MAX];
u8 loc_file[K4_STATE_MAX + 1];

}  // namespace

// Returns the number of bytes written, or 0 when the state does not fit in cap.
u32 k4_state_write(const MEM &m, const CPU &c, u8 *buf, u32 cap) {
    StateOut out(buf, cap);
    out.bytes(kMagic, sizeof kMagic);
    out.put16(K4_STATE_VERSION);
    out.put16(0);
    out.put32(0);
    for (int part = 0; part < P_COUNT; part++) save_part(part, m, c, out);
    if (!out.ok() || out.size() > cap - kTrailer) return 0;
    const u32 total = out.size() + kTrailer;
    // The length is known only now, so it replaces the zero put in the header, low byte first:
    // 0x1234 becomes 34 12 00 00. This has to precede the CRC, which covers the header.
    for (int i = 0; i < 4; i++) buf[12 + i] = u8(total >> (8 * i));
    out.put32(crc(buf, out.size()));
    return out.ok() ? total : 0;
}

int k4_state_read(MEM &m, CPU &c, const u8 *buf, u32 len, char *msg, size_t size) {
    Section sec[P_COUNT];
    if (int rc = parse(buf, len, sec, msg, size)) return rc;
    if (sec[P_ROMS].len != 32)
        return refuse(K4_STATE_LENGTHS, msg, size, "the state file is damaged: section lengths disagree");
    for (int i = 0; i < 8; i++)
        if (le32(sec[P_ROMS].p + 4 * i) != crc(bank(m, i), ROMBANK)) {
            char name[40];
            bank_name(i, name, sizeof name);
            return refuse(K4_STATE_ROM, msg, size, "the state was made with other ROM contents (%s)", name);
        }
    // What the true drive wrote reaches its file before any part reads a
    // disk file again (the high-level drive's part would take a stale copy)
    if (k4_true_drive_flush() != DRIVE_OK)
        return refuse(K4_STATE_IO, msg, size, "the true drive's disk could not be written back");
    // Goes into its own buffer because sec may still point into loc_file.
    const u32 undo = k4_state_write(m, c, loc_undo, sizeof loc_undo);
    // Starts after P_ROMS, which was compared above and has nothing to restore.
    for (int part = P_CPU; part < P_COUNT; part++) {
        if (restore_part(part, m, c, sec[part])) continue;
        // Back to the machine as it was; its own state always restores.
        Section back[P_COUNT];
        // The undo includes the refused part itself, since it may have taken its values before the
        // check for leftover bytes failed.
        if (undo && parse(loc_undo, undo, back, nullptr, 0) == K4_STATE_OK)
            // a refusing true drive has changed nothing
            for (int p = P_CPU; p <= part && p != P_1541; p++) restore_part(p, m, c, back[p]);
        if (part == P_D64)
            return refuse(K4_STATE_TAPE, msg, size,
                          "the disk image of the state is missing or was written since, or its section is damaged");
        if (part == P_1541)
            return refuse(K4_STATE_TAPE, msg, size,
                          "the true drive's part of the state is damaged or made on another drive ROM, "
                          "or its disk image is missing or was written since");
        if (part == P_TAPE)
            return refuse(
                K4_STATE_TAPE, msg, size,
                "the tape image of the state is missing or changed, or its tape section is damaged");
        return refuse(K4_STATE_VALUE, msg, size, "the state file is damaged: impossible values in section %s",
                      kTags[part]);
    }
    return K4_STATE_OK;
}

int k4_state_save_file(const MEM &m, const CPU &c, const char *path, char *msg, size_t size) {
    // The state is complete in memory before the path is touched, so one that does not fit leaves
    // an existing file alone.
    const u32 n = k4_state_write(m, c, loc_file, sizeof loc_file);
    if (!n) return refuse(K4_STATE_IO, msg, size, "the machine state does not fit the state buffer");
    const ad_piece file = {loc_file, n};
    if (!ad_replace_file(path, &file, 1, 0644)) {
        char what[4200];
        snprintf(what, sizeof what, "cannot write %s: %s", path, strerror(errno));
        // The text goes through "%s" so that a percent sign in the path is not read as a format.
        return refuse(K4_STATE_IO, msg, size, "%s", what);
    }
    return K4_STATE_OK;
}

int k4_state_load_file(MEM &m, CPU &c, const char *path, char *msg, size_t size) {
    FILE *f = fopen(path, "rb");
    struct stat st;
    // Opening a directory for reading can succeed, hence the check for a regular file.
    if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Kept at once, because fclose may change errno.
        const int err = errno;
        if (f) fclose(f);
        char what[4200];
        snprintf(what, sizeof what, "cannot read %s: %s", path, f ? "not a plain file" : strerror(err));
        return refuse(K4_STATE_IO, msg, size, "%s", what);
    }
    const size_t n = fread(loc_file, 1, sizeof loc_file, f);
    // A short read is normal at the end of the file; only ferror tells a failure, and it must be
    // asked before fclose.
    const bool bad = ferror(f);
    fclose(f);
    if (bad) return refuse(K4_STATE_IO, msg, size, "cannot read %s", path);
    // One byte more than the largest state: a longer file is refused by its
    // length field (or its magic) without reading all of it.
    return k4_state_read(m, c, loc_file, u32(n), msg, size);
}
