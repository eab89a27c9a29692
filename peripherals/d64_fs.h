// Internals shared by the image's file system (d64_dos.cpp) and its DOS
// commands (d64_cmd.cpp): directory entries, the BAM, chains and the
// whole-disk check. Not for use outside the drive.
#pragma once

#include "machine/types.h"
#include "peripherals/d64.h"

namespace d64fs {

constexpr int DIR_TRACK = 18;
constexpr int BAM_TRACKS = 35;  // the standard BAM covers tracks 1-35
constexpr int MAX_DIR_SECTORS = 18;
constexpr int MAX_ENTRIES = MAX_DIR_SECTORS * 8;

enum FileType : u8 { FT_DEL = 0, FT_SEQ = 1, FT_PRG = 2, FT_USR = 3, FT_REL = 4 };

struct Entry {
    u8 dir_t, dir_s;  // the directory sector holding the entry
    u8 slot;          // 0-7 within it
    u8 raw[32];       // bytes 2-31 of the slot are the entry; 0-1 unused
};

struct Dir {
    int count;  // entries read, empty slots included
    Entry e[MAX_ENTRIES];
    int sectors;
    u8 sec_t[MAX_DIR_SECTORS], sec_s[MAX_DIR_SECTORS];
};

inline int entry_type(const Entry &e) {
    return e.raw[2] & 7;
}
inline bool entry_used(const Entry &e) {
    return e.raw[2] != 0;
}
inline bool entry_closed(const Entry &e) {
    return (e.raw[2] & 0x80) != 0;
}

// Sets dd_status and returns code (so callers can `return fail(...)`).
int fail(int code, int t = 0, int s = 0);

// Reads the directory chain from 18/1. 0, or an error (a loop, a link off
// the disk, a read error) with dd_status set; entries read before the
// error stay in d.
int read_dir(Dir &d);
// Writes an entry back into its directory sector.
int write_entry(const Entry &e);
// The entry's 16-byte name, padded with $A0, matched against a pattern
// ('*' ends it, '?' any one byte).
bool name_matches(const char *pattern, const u8 *name16);
// A name into 16 bytes padded with $A0.
void pack_name(const char *name, u8 *name16);

// Walks a file chain; visit(t, s, data, used) per sector with the sector's
// data bytes. 0, or 66 (a link off the disk, or back into the chain), or a
// read error, with dd_status naming the sector.
template <class F>
int walk_chain(int t, int s, F visit);

// Whole-disk check: every directory sector and file chain (REL side
// sectors included) marked in used[track][sector]. 0 or the first error.
int scan(u8 used[D64_MAX_TRACKS + 1][21]);
// 0 when the disk may be written: mounted, writable, scan clean, BAM free
// bits never on a used sector and every track's count equal to its bits.
int check_writable(u8 used[D64_MAX_TRACKS + 1][21]);

// The BAM sector in memory: loaded by bam_load, written by bam_store.
extern u8 bam[256];
int bam_load();
int bam_store();
bool bam_is_free(int t, int s);
void bam_set(int t, int s, bool free_it);
int bam_track_free(int t);

// Allocates a free sector for a file: the track nearest the directory
// first, then outwards, interleave 10 within a track. *t/*s hold the
// previous sector (t = 0 for the first). 0 or 72 DISK FULL.
int alloc_next(int *t, int *s);
// Frees every sector of a chain in the BAM (stops at the first bad link).
void free_chain(int t, int s);
// Writes data as a new chain; first sector in *ft/*fs, its blocks in
// *blocks. 0 or an error (72 DISK FULL, a write error).
int write_chain(const u8 *data, long n, int *ft, int *fs, int *blocks);
// Adds an entry in the first empty slot, extending the directory on
// track 18 when all are taken. 0 or 72.
int add_entry(const u8 raw[32]);

// Writes a closed file of the type (replacing one of the same name when
// replace) and commits; 0 or the error, with the image rolled back.
int store_file(const char *name, int type, const u8 *data, long n, bool replace);
// Ends a writing command begun with d64_snapshot: rolls back when r is an
// error, else commits. Returns the final code (dd_status set).
int finish(int r);

}  // namespace d64fs

template <class F>
int d64fs::walk_chain(int t, int s, F visit) {
    static u8 seen[D64_MAX_TRACKS + 1][21];
    for (auto &row : seen)
        for (u8 &b : row) b = 0;
    u8 buf[D64_SECTOR_SIZE];
    int pt = t, ps = s;
    for (;;) {
        if (d64_sectors_in(t) == 0 || s < 0 || s >= d64_sectors_in(t)) return fail(66, t, s);
        if (seen[t][s]) return fail(66, pt, ps);
        seen[t][s] = 1;
        if (int e = d64_read_sector(t, s, buf)) return fail(e, t, s);
        int used = buf[0] == 0 ? (buf[1] >= 1 ? buf[1] - 1 : 0) : 254;
        visit(t, s, buf + 2, used);
        if (buf[0] == 0) return 0;
        pt = t, ps = s;
        t = buf[0], s = buf[1];
    }
}
