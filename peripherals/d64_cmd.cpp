// DOS commands on the mounted image: scratch, rename, copy, validate,
// format, and the block commands with their one buffer (see d64_dos.h).
//
// The "#" channel (diskio_chan.cpp) reads and writes the block buffer at
// the B-P position; U2/B-W write the buffer as it stands.
//
// Known gaps, for want of a drive processor:
// - One block buffer serves every "#" channel; the channel numbers of the
//   block commands are read and not checked.
// - M-W, M-E, B-E and U3-U8 need drive memory and code: refused with
//   31,SYNTAX ERROR (M-R is answered in diskio.cpp, with zeros).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "peripherals/d64_dos.h"
#include "peripherals/d64_fs.h"

using namespace d64fs;

extern u8 dd_block_buffer[D64_SECTOR_SIZE];

namespace {

u8 loc_used[D64_MAX_TRACKS + 1][21];
Dir loc_dir;

const char *loc_skip_drive(const char *s) {
    if (s[0] >= '0' && s[0] <= '9' && s[1] == ':') return s + 2;
    if (s[0] == ':') return s + 1;
    return s;
}

int loc_find_exact(const char *name) {
    for (int i = 0; i < loc_dir.count; i++)
        if (entry_used(loc_dir.e[i]) && name_matches(name, loc_dir.e[i].raw + 5)) return i;
    return -1;
}

bool loc_plain(const char *name) {
    return name[0] && strlen(name) <= 16 && !strpbrk(name, "*?,=:");
}

int loc_begin() {
    d64_snapshot();
    if (int e = check_writable(loc_used)) return e;
    return read_dir(loc_dir);
}

void loc_scratch(char *arg) {
    if (int e = loc_begin()) return (void)e;
    int count = 0, r = 0;
    for (char *pat = strtok(arg, ","); pat && !r; pat = strtok(nullptr, ",")) {
        pat = const_cast<char *>(loc_skip_drive(pat));
        if (!pat[0] || strlen(pat) > 16) {
            r = fail(30);
            break;
        }
        for (int i = 0; i < loc_dir.count && !r; i++) {
            Entry &e = loc_dir.e[i];
            // A locked file stays.
            if (!entry_used(e) || (e.raw[2] & 0x40) || !name_matches(pat, e.raw + 5)) continue;
            if (entry_closed(e) && entry_type(e) != FT_DEL) {
                free_chain(e.raw[3], e.raw[4]);
                if (entry_type(e) == FT_REL) free_chain(e.raw[21], e.raw[22]);
            }
            e.raw[2] = 0;
            r = write_entry(e);
            count++;
        }
    }
    if (!r) r = bam_store();
    if (finish(r)) return;
    dd_status = {1, count > 99 ? 99 : count, 0};
}

bool loc_two_names(char *arg, char **dst, char **src) {
    char *eq = strchr(arg, '=');
    if (!eq) return fail(30), false;
    *eq = 0;
    *dst = const_cast<char *>(loc_skip_drive(arg));
    *src = eq + 1;
    return true;
}

void loc_rename(char *arg) {
    char *dst, *src;
    if (!loc_two_names(arg, &dst, &src)) return;
    src = const_cast<char *>(loc_skip_drive(src));
    if (!loc_plain(dst) || !loc_plain(src)) return (void)fail(30);
    if (loc_begin()) return;
    int from = loc_find_exact(src);
    if (from < 0) return (void)fail(62);
    if (loc_find_exact(dst) >= 0) return (void)fail(63);
    pack_name(dst, loc_dir.e[from].raw + 5);
    finish(write_entry(loc_dir.e[from]));
}

void loc_copy(char *arg) {
    char *dst, *srcs;
    if (!loc_two_names(arg, &dst, &srcs)) return;
    if (!loc_plain(dst)) return (void)fail(30);
    if (loc_begin()) return;
    if (loc_find_exact(dst) >= 0) return (void)fail(63);
    static u8 data[D64_SECTORS_40 * 254];
    long total = 0;
    int type = -1;
    for (char *src = strtok(srcs, ","); src; src = strtok(nullptr, ",")) {
        src = const_cast<char *>(loc_skip_drive(src));
        if (!loc_plain(src)) return (void)fail(30);
        int i = loc_find_exact(src);
        if (i < 0 || !entry_closed(loc_dir.e[i]) || entry_type(loc_dir.e[i]) == FT_DEL) return (void)fail(62);
        const Entry &e = loc_dir.e[i];
        if (entry_type(e) == FT_REL) return (void)fail(64);
        if (type < 0) type = entry_type(e);
        bool big = false;
        // The same source named twice could outgrow a disk's worth.
        if (walk_chain(e.raw[3], e.raw[4], [&](int, int, const u8 *d, int used) {
                if (total + used > long(sizeof data)) {
                    big = true;
                    return;
                }
                memcpy(data + total, d, size_t(used));
                total += used;
            }))
            return;
        if (big) return (void)fail(52);
    }
    if (type < 0) return (void)fail(30);
    store_file(dst, type, data, total, false);
}

// The BAM rebuilt from the chains, unclosed files dropped.
void loc_validate() {
    if (!d64_mounted()) return (void)fail(74);
    if (int e = scan(loc_used)) return (void)e;
    if (d64_drive.write_protected) return (void)fail(26);
    if (bam_load() || read_dir(loc_dir)) return;
    d64_snapshot();
    int r = 0;
    for (int i = 0; i < loc_dir.count && !r; i++) {
        Entry &e = loc_dir.e[i];
        if (entry_used(e) && !entry_closed(e)) {
            e.raw[2] = 0;
            r = write_entry(e);
        }
    }
    // Bits and counts both rebuilt: either may be what was wrong.
    for (int t = 1; t <= BAM_TRACKS && !r; t++) {
        int n = d64_sectors_in(t), free_count = 0;
        bam[4 * t + 1] = bam[4 * t + 2] = bam[4 * t + 3] = 0;
        for (int s = 0; s < n; s++)
            if (!loc_used[t][s]) {
                bam[4 * t + 1 + s / 8] |= u8(1 << (s % 8));
                free_count++;
            }
        bam[4 * t] = u8(free_count);
    }
    if (!r) r = bam_store();
    finish(r);
}

// N0:NAME,ID formats the whole disk; N0:NAME only clears the directory
// and the BAM, keeping the ID.
void loc_format(char *arg) {
    if (!d64_mounted()) return (void)fail(74);
    if (d64_drive.write_protected) return (void)fail(26);
    char *comma = strchr(arg, ',');
    if (comma) *comma = 0;
    const char *name = loc_skip_drive(arg);
    if (!name[0] || strlen(name) > 16) return (void)fail(34);
    u8 id[2] = {0, 0};
    d64_snapshot();
    u8 old[D64_SECTOR_SIZE];
    if (comma) {
        if (!comma[1]) return (void)fail(34);
        id[0] = u8(comma[1]);
        id[1] = u8(comma[2] ? comma[2] : ' ');
        // A full format: every sector empty, every error byte cleared.
        int sectors = d64_drive.tracks == 40 ? D64_SECTORS_40 : D64_SECTORS_35;
        memset(d64_drive.image, 0, size_t(sectors) * D64_SECTOR_SIZE);
        if (d64_drive.has_errors) memset(d64_drive.image + sectors * D64_SECTOR_SIZE, 1, size_t(sectors));
    } else {
        if (int e = d64_read_sector(DIR_TRACK, 0, old)) return (void)fail(e, DIR_TRACK, 0);
        id[0] = old[0xA2];
        id[1] = old[0xA3];
    }
    memset(bam, 0, sizeof bam);
    bam[0] = DIR_TRACK;
    bam[1] = 1;
    bam[2] = 0x41;
    for (int t = 1; t <= BAM_TRACKS; t++) {
        int n = d64_sectors_in(t);
        bam[4 * t] = u8(n);
        for (int s = 0; s < n; s++) bam[4 * t + 1 + s / 8] |= u8(1 << (s % 8));
    }
    bam_set(DIR_TRACK, 0, false);
    bam_set(DIR_TRACK, 1, false);
    pack_name(name, bam + 0x90);
    memset(bam + 0xA0, 0xA0, 11);
    bam[0xA2] = id[0];
    bam[0xA3] = id[1];
    bam[0xA5] = '2';
    bam[0xA6] = 'A';
    u8 dir[D64_SECTOR_SIZE] = {0, 0xFF};
    int r = bam_store();
    if (!r)
        if (int e = d64_write_sector(DIR_TRACK, 1, dir)) r = fail(e, DIR_TRACK, 1);
    finish(r);
}

// Up to four numbers after the command word: "U1:2 0 18 0", "B-P 2,5".
int loc_numbers(const char *cmd, int *v, int max) {
    const char *p = cmd;
    while (*p && *p != ':' && *p != ' ' && *p != ',') p++;
    int n = 0;
    while (*p && n < max) {
        while (*p == ':' || *p == ' ' || *p == ',' || *p == 0x1D) p++;
        if (*p < '0' || *p > '9') break;
        v[n++] = int(strtol(p, const_cast<char **>(&p), 10));
    }
    return n;
}

void loc_block_read(const char *cmd, bool counted, u8 *out, i32 *len, i32 *pos) {
    int v[4];
    if (loc_numbers(cmd, v, 4) < 4) return (void)fail(30);
    if (!d64_mounted()) return (void)fail(74);
    if (int e = d64_read_sector(v[2], v[3], dd_block_buffer)) return (void)fail(e, v[2], v[3]);
    memcpy(out, dd_block_buffer, D64_SECTOR_SIZE);
    if (counted) {
        *pos = 1;
        *len = dd_block_buffer[0] ? dd_block_buffer[0] + 1 : D64_SECTOR_SIZE;
    } else {
        *pos = 0;
        *len = D64_SECTOR_SIZE;
    }
    dd_status = {0, 0, 0};
}

void loc_block_write(const char *cmd, bool counted, i32 pos) {
    int v[4];
    if (loc_numbers(cmd, v, 4) < 4) return (void)fail(30);
    if (!d64_mounted()) return (void)fail(74);
    if (d64_drive.write_protected) return (void)fail(26);
    if (counted) dd_block_buffer[0] = u8(pos);
    d64_snapshot();
    int e = d64_write_sector(v[2], v[3], dd_block_buffer);
    finish(e ? fail(e, v[2], v[3]) : 0);
}

// B-A/B-F: drive, track, sector. A sector already taken gives 65 with the
// next free one after it (00,00 when there is none).
void loc_block_alloc(const char *cmd, bool allocate) {
    int v[3];
    if (loc_numbers(cmd, v, 3) < 3) return (void)fail(30);
    int t = v[1], s = v[2];
    if (!d64_mounted()) return (void)fail(74);
    if (t < 1 || t > BAM_TRACKS || s < 0 || s >= d64_sectors_in(t)) return (void)fail(66, t, s);
    if (d64_drive.write_protected) return (void)fail(26);
    if (int e = bam_load()) return (void)e;
    if (allocate && !bam_is_free(t, s)) {
        for (int ct = t; ct <= BAM_TRACKS; ct++)
            for (int cs = ct == t ? s + 1 : 0; cs < d64_sectors_in(ct); cs++)
                if (ct != DIR_TRACK && bam_is_free(ct, cs)) return (void)fail(65, ct, cs);
        return (void)fail(65);
    }
    d64_snapshot();
    bam_set(t, s, !allocate);
    finish(bam_store());
}

bool loc_is(const char *cmd, const char *a, const char *b = nullptr) {
    return !strncmp(cmd, a, strlen(a)) || (b && !strncmp(cmd, b, strlen(b)));
}

}  // namespace

void dd_command(const char *command, u8 *out, i32 *len, i32 *pos) {
    char cmd[300];
    snprintf(cmd, sizeof cmd, "%s", command);
    dd_status = {0, 0, 0};
    char *arg = strchr(cmd, ':');
    arg = arg ? arg + 1 : cmd + strlen(cmd);
    if (loc_is(cmd, "B-R")) return loc_block_read(cmd, true, out, len, pos);
    if (loc_is(cmd, "U1", "UA")) return loc_block_read(cmd, false, out, len, pos);
    if (loc_is(cmd, "B-W")) return loc_block_write(cmd, true, *pos);
    if (loc_is(cmd, "U2", "UB")) return loc_block_write(cmd, false, *pos);
    if (loc_is(cmd, "B-A")) return loc_block_alloc(cmd, true);
    if (loc_is(cmd, "B-F")) return loc_block_alloc(cmd, false);
    // UI+ and UI- choose the bus timing, which this drive does not have;
    // the reset commands answer with its name, as after power-on, and there
    // is nothing else to reset.
    if (loc_is(cmd, "UI+", "UI-")) return;
    if (loc_is(cmd, "UI") || loc_is(cmd, "UJ") || loc_is(cmd, "U9") || loc_is(cmd, "U:")) {
        dd_status = {73, 0, 0};
        return;
    }
    if (loc_is(cmd, "B-P")) {
        int v[2];
        if (loc_numbers(cmd, v, 2) < 2) return (void)fail(30);
        *pos = v[1] & 0xFF;
        *len = D64_SECTOR_SIZE;
        return;
    }
    switch (cmd[0]) {
        case 'S': return loc_scratch(arg);
        case 'R': return loc_rename(arg);
        case 'C': return loc_copy(arg);
        case 'V': return loc_validate();
        case 'N': return loc_format(arg);
        case 'I': return;
        default: fail(31); return;
    }
}
