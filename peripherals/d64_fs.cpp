// The image's file system internals (see d64_fs.h): directory, BAM,
// chains, allocation and the whole-disk check.
#include "peripherals/d64_fs.h"

#include <cstring>

#include "peripherals/d64_dos.h"

// Turns raw sectors of the mounted image into directory entries, file chains and sector
// allocation. A write starts from check_writable, which walks the whole disk and leaves the BAM
// sector loaded in bam; alloc_next, bam_set and free_chain then change only that copy, and
// bam_store puts it back into the image. Nearly every failure goes through fail, so dd_status
// names the sector at fault. Dir and loop-check buffers are static, so these functions must not be
// re-entered.
DdStatus dd_status;

namespace d64fs {

u8 bam[256];

int fail(int code, int t, int s) {
    dd_status = {code, t, s};
    return code;
}

int read_dir(Dir &d) {
    d.count = 0;
    d.sectors = 0;
    static u8 seen[D64_MAX_TRACKS + 1][21];
    memset(seen, 0, sizeof seen);
    int t = DIR_TRACK, s = 1;
    u8 buf[D64_SECTOR_SIZE];
    while (t != 0) {
        // Link bytes come straight from the disk, so they are checked before they index seen or
        // reach a read. The sector limit tested below also keeps d.e in bounds: 18 sectors of 8
        // slots fill its 144 entries.
        if (d64_sectors_in(t) == 0 || s >= d64_sectors_in(t)) return fail(66, t, s);
        // A directory that comes back on itself, or longer than track 18
        // can hold, is damaged: listing it would never end.
        if (seen[t][s] || d.sectors == MAX_DIR_SECTORS) return fail(71, t, s);
        seen[t][s] = 1;
        if (int e = d64_read_sector(t, s, buf)) return fail(e, t, s);
        d.sec_t[d.sectors] = u8(t);
        d.sec_s[d.sectors] = u8(s);
        d.sectors++;
        for (int k = 0; k < 8; k++) {
            Entry &e = d.e[d.count++];
            e.dir_t = u8(t);
            e.dir_s = u8(s);
            e.slot = u8(k);
            memcpy(e.raw, buf + 32 * k, 32);
            // In slot 0 these two bytes are the sector's own link, not entry data.
            e.raw[0] = e.raw[1] = 0;
        }
        t = buf[0];
        s = buf[1];
    }
    return 0;
}

// Reads the sector first and replaces 30 bytes of one slot, so the other seven entries and the
// directory link in bytes 0-1 survive.
int write_entry(const Entry &e) {
    u8 buf[D64_SECTOR_SIZE];
    if (int r = d64_read_sector(e.dir_t, e.dir_s, buf)) return fail(r, e.dir_t, e.dir_s);
    memcpy(buf + 32 * e.slot + 2, e.raw + 2, 30);
    if (int r = d64_write_sector(e.dir_t, e.dir_s, buf)) return fail(r, e.dir_t, e.dir_s);
    return 0;
}

bool name_matches(const char *pattern, const u8 *name16) {
    for (int i = 0;; i++) {
        u8 p = u8(pattern[i]);
        // Position 16 counts as padding, so a full 16-character name can still end in a match. '?'
        // needs a real character: "AB?" matches "ABC" but not "AB".
        u8 c = i < 16 ? name16[i] : 0xA0;
        if (p == '*') return true;
        if (p == 0) return c == 0xA0;
        if (i >= 16 || c == 0xA0) return false;
        if (p != '?' && p != c) return false;
    }
}

void pack_name(const char *name, u8 *name16) {
    memset(name16, 0xA0, 16);
    for (int i = 0; i < 16 && name[i]; i++) name16[i] = u8(name[i]);
}

int bam_load() {
    if (int e = d64_read_sector(DIR_TRACK, 0, bam)) return fail(e, DIR_TRACK, 0);
    return 0;
}

int bam_store() {
    if (int e = d64_write_sector(DIR_TRACK, 0, bam)) return fail(e, DIR_TRACK, 0);
    return 0;
}

bool bam_is_free(int t, int s) {
    if (t < 1 || t > BAM_TRACKS) return false;
    // Each track has four bytes: a free count, then a bitmap with 1 for free. Track 17, sector 10
    // is bit 2 of byte 4*17+1+1 = 70.
    return (bam[4 * t + 1 + s / 8] >> (s % 8)) & 1;
}

void bam_set(int t, int s, bool free_it) {
    if (t < 1 || t > BAM_TRACKS || s >= d64_sectors_in(t)) return;
    u8 &b = bam[4 * t + 1 + s / 8];
    u8 bit = u8(1 << (s % 8));
    // A bit already in the wanted state leaves the count alone; otherwise freeing a sector twice
    // would count it twice.
    if (free_it == bool(b & bit)) return;
    b ^= bit;
    bam[4 * t] = u8(bam[4 * t] + (free_it ? 1 : -1));
}

int bam_track_free(int t) {
    return t >= 1 && t <= BAM_TRACKS ? bam[4 * t] : 0;
}

int scan(u8 used[D64_MAX_TRACKS + 1][21]) {
    memset(used, 0, sizeof(u8) * (D64_MAX_TRACKS + 1) * 21);
    used[DIR_TRACK][0] = 1;
    static Dir d;
    if (int e = read_dir(d)) return e;
    for (int i = 0; i < d.sectors; i++) used[d.sec_t[i]][d.sec_s[i]] = 1;
    int crossed = 0;
    // walk_chain catches a loop within one chain; this catches a sector shared with the directory,
    // the BAM or another chain. The visitor cannot stop the walk, so only the first crossing is
    // recorded and the error is returned after the walk.
    auto mark = [&](int t, int s, const u8 *, int) {
        if (used[t][s] && !crossed) {
            crossed = 1;
            fail(71, t, s);
        }
        used[t][s] = 1;
    };
    for (int i = 0; i < d.count; i++) {
        const Entry &e = d.e[i];
        // Unclosed files are not the disk's: validate drops them.
        if (!entry_used(e) || !entry_closed(e) || entry_type(e) == FT_DEL) continue;
        if (int r = walk_chain(e.raw[3], e.raw[4], mark)) return r;
        if (entry_type(e) == FT_REL)
            if (int r = walk_chain(e.raw[21], e.raw[22], mark)) return r;
        if (crossed) return 71;
    }
    return 0;
}

int check_writable(u8 used[D64_MAX_TRACKS + 1][21]) {
    if (!d64_mounted()) return fail(74);
    if (d64_drive.write_protected) return fail(26);
    if (int e = scan(used)) return e;
    if (int e = bam_load()) return e;
    // Only a used sector marked free is refused; one marked used that no chain reaches passes.
    // Tracks above 35 have no entry here to compare.
    for (int t = 1; t <= BAM_TRACKS; t++) {
        int bits = 0;
        for (int s = 0; s < d64_sectors_in(t); s++) {
            bool f = bam_is_free(t, s);
            bits += f;
            if (f && used[t][s]) return fail(71, t, s);
        }
        // alloc_next skips tracks by this count, so it has to agree with the bitmap.
        if (bits != bam[4 * t]) return fail(71, t, 0);
    }
    return 0;
}

namespace {

// Tracks in the order the drive fills them: nearest the directory first,
// below before above.
int loc_track_order(int k) {
    // k = 0, 1, 2, 3, ... -> 17, 19, 16, 20, ...
    int d = k / 2 + 1;
    // Distance 0 never occurs, so a file's first sector never lands on the directory track.
    return k % 2 == 0 ? DIR_TRACK - d : DIR_TRACK + d;
}

int loc_free_from(int t, int s) {
    int n = d64_sectors_in(t);
    for (int k = 0; k < n; k++) {
        int c = (s + k) % n;
        if (bam_is_free(t, c)) return c;
    }
    return -1;
}

}  // namespace

int alloc_next(int *t, int *s) {
    constexpr int INTERLEAVE = 10;
    if (*t != 0 && bam_track_free(*t) > 0) {
        int n = d64_sectors_in(*t);
        int next = *s + INTERLEAVE;
        // Past the end the count goes round one short, as the 1541's does,
        // so that successive passes take different sectors.
        if (next >= n) next = next - n - (next - n > 0 ? 1 : 0);
        int c = loc_free_from(*t, next);
        if (c >= 0) {
            *s = c;
            bam_set(*t, c, false);
            return 0;
        }
    }
    // Another track: onward in the direction the file was going, then the
    // nearest free one.
    if (*t != 0 && *t != DIR_TRACK) {
        // Moving away from track 18 means this search never crosses the directory track.
        int step = *t < DIR_TRACK ? -1 : 1;
        for (int c = *t + step; c >= 1 && c <= BAM_TRACKS; c += step)
            if (bam_track_free(c) > 0) {
                int f = loc_free_from(c, 0);
                if (f < 0) continue;
                *t = c, *s = f;
                bam_set(c, f, false);
                return 0;
            }
    }
    // Distances run to 34 although 17 reaches both ends; the range test drops tracks that do not
    // exist.
    for (int k = 0; k < 2 * (BAM_TRACKS - 1); k++) {
        int c = loc_track_order(k);
        if (c < 1 || c > BAM_TRACKS || bam_track_free(c) == 0) continue;
        int f = loc_free_from(c, 0);
        if (f < 0) continue;
        *t = c, *s = f;
        bam_set(c, f, false);
        return 0;
    }
    return fail(72);
}

void free_chain(int t, int s) {
    // Only the BAM copy changes; the sectors keep their data and links.
    walk_chain(t, s, [](int ct, int cs, const u8 *, int) { bam_set(ct, cs, true); });
}

// An error midway leaves the sectors already written and their BAM bits as they are; nothing is
// undone here.
int write_chain(const u8 *data, long n, int *ft, int *fs, int *blocks) {
    int t = 0, s = 0;
    if (int e = alloc_next(&t, &s)) return e;
    *ft = t, *fs = s;
    *blocks = 0;
    long at = 0;
    u8 buf[D64_SECTOR_SIZE];
    for (;;) {
        // Two of the 256 bytes hold the link. Empty data still takes one block, with a chunk of 0.
        long chunk = n - at > 254 ? 254 : n - at;
        memset(buf, 0, sizeof buf);
        memcpy(buf + 2, data + at, size_t(chunk));
        at += chunk;
        int nt = t, ns = s;
        if (at < n) {
            // The next sector is allocated before this one is written, because its address goes
            // into this one's link.
            if (int e = alloc_next(&nt, &ns)) return e;
            buf[0] = u8(nt), buf[1] = u8(ns);
        } else {
            // Track 0 ends the chain and the second byte is the index of the last data byte. For
            // 300 bytes the second block holds 46 and stores 47, from which walk_chain gets 46
            // again.
            buf[0] = 0, buf[1] = u8(chunk + 1);
        }
        if (int e = d64_write_sector(t, s, buf)) return fail(e, t, s);
        ++*blocks;
        if (at >= n) return 0;
        t = nt, s = ns;
    }
}

// Reusing an empty slot leaves the BAM untouched, but a new directory sector is marked only in
// bam, so bam_store must follow.
int add_entry(const u8 raw[32]) {
    static Dir d;
    if (int e = read_dir(d)) return e;
    for (int i = 0; i < d.count; i++)
        if (!entry_used(d.e[i])) {
            memcpy(d.e[i].raw + 2, raw + 2, 30);
            return write_entry(d.e[i]);
        }
    // A new directory sector on track 18, three on from the last one.
    int lt = d.sec_t[d.sectors - 1], ls = d.sec_s[d.sectors - 1];
    int n = d64_sectors_in(DIR_TRACK);
    int s = -1;
    for (int k = 0; k < n && s < 0; k++) {
        // From sector 1 the search starts at 4 and wraps round the track.
        int c = (ls + 3 + k) % n;
        if (bam_is_free(DIR_TRACK, c)) s = c;
    }
    if (s < 0 || d.sectors == MAX_DIR_SECTORS) return fail(72);
    bam_set(DIR_TRACK, s, false);
    u8 buf[D64_SECTOR_SIZE] = {0, 0xFF};
    memcpy(buf + 2, raw + 2, 30);
    // The new sector is written with its end mark before the old last sector links to it, so the
    // chain never leads to an unwritten sector.
    if (int e = d64_write_sector(DIR_TRACK, s, buf)) return fail(e, DIR_TRACK, s);
    u8 last[D64_SECTOR_SIZE];
    if (int e = d64_read_sector(lt, ls, last)) return fail(e, lt, ls);
    last[0] = DIR_TRACK;
    last[1] = u8(s);
    if (int e = d64_write_sector(lt, ls, last)) return fail(e, lt, ls);
    return 0;
}

}  // namespace d64fs
