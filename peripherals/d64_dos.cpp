// Listing, reading and saving files on the mounted image (see d64_dos.h).
#include "peripherals/d64_dos.h"

#include <cstdio>
#include <cstring>

#include "peripherals/d64_fs.h"

using namespace d64fs;

// Serves the directory listing and whole files from the mounted image, leaving chains, BAM and
// entries to the d64fs helpers. Listings and reads go through a directory read afresh by read_dir
// and leave their outcome in dd_status. Both ways of saving meet in store_file, which takes a
// snapshot, writes the new chain, changes the directory entry, stores the BAM and passes the
// result to finish, which commits or rolls back. The block buffer is shared with the block
// commands; dd_open_buffer hands out a copy of it.
u8 dd_block_buffer[D64_SECTOR_SIZE];

const char *dd_error_text(int code) {
    switch (code) {
        case 0: return " OK";
        case 1: return " FILES SCRATCHED";
        case 20: return "READ ERROR";  // header not found
        case 21: return "READ ERROR";  // no sync
        case 22: return "READ ERROR";  // data block missing
        case 23: return "READ ERROR";  // data checksum
        case 24: return "READ ERROR";  // decoding
        case 25: return "WRITE ERROR";
        case 26: return "WRITE PROTECT ON";
        case 27: return "READ ERROR";   // header checksum
        case 28: return "WRITE ERROR";  // long data block
        case 29: return "DISK ID MISMATCH";
        case 30:
        case 31:
        case 32:
        case 33:
        case 34: return "SYNTAX ERROR";
        case 52: return "FILE TOO LARGE";
        case 60: return "WRITE FILE OPEN";
        case 62: return "FILE NOT FOUND";
        case 63: return "FILE EXISTS";
        case 64: return "FILE TYPE MISMATCH";
        case 65: return "NO BLOCK";
        case 66: return "ILLEGAL TRACK OR SECTOR";
        case 67: return "ILLEGAL TRACK OR SECTOR";
        case 71: return "DIR ERROR";
        case 72: return "DISK FULL";
        case 73: return "KESTO4 DOS 1541";
        case 74: return "DRIVE NOT READY";
        default: return "ERROR";
    }
}

int dd_blocks_free() {
    // A BAM that cannot be loaded gives 0, so the number alone does not tell a damaged disk from a
    // full one.
    if (bam_load()) return 0;
    int n = 0;
    for (int t = 1; t <= BAM_TRACKS; t++)
        if (t != DIR_TRACK) n += bam_track_free(t);
    return n;
}

namespace {

// "PATTERN=T": the pattern into pat, the type letter (or 0) into *type.
void loc_split_filter(const char *pattern, char *pat, size_t size, char *type) {
    // "GAME*=P" becomes pattern "GAME*" and type 'P'; "=S" leaves an empty pattern, which turns
    // into "*" and so lists every SEQ file.
    snprintf(pat, size, "%s", pattern);
    *type = 0;
    if (char *eq = strchr(pat, '=')) {
        *type = eq[1];
        *eq = 0;
    }
    if (!pat[0]) snprintf(pat, size, "*");
}

bool loc_type_ok(char filter, int type) {
    static const char letters[] = "DSPUR";
    // The letters stand in the order of the type numbers, so 'P' accepts type 2 only. Types from 5
    // up show only when there is no filter.
    return filter == 0 || (type < 5 && letters[type] == filter);
}

// Bounded writer for the listing: bytes beyond cap are dropped and at never passes cap, so callers
// need not check each put. 16-bit values go low byte first.
struct Out {
    u8 *p;
    int cap, at;
    void put(u8 b) {
        if (at < cap) p[at++] = b;
    }
    void put16(unsigned v) {
        put(u8(v));
        put(u8(v >> 8));
    }
    void spaces(int n) {
        while (n-- > 0) put(' ');
    }
};

u8 loc_shown(u8 c) {
    return c == 0xA0 ? ' ' : c;
}

}  // namespace

// Builds the listing as a BASIC program: a load address, then lines made of the next line's
// address, a line number (the block count), text and a 0. The result is the number of bytes
// written.
int dd_listing(const char *pattern, u8 *out, int cap) {
    Out o{out, cap, 0};
    char pat[64], filter;
    loc_split_filter(pattern, pat, sizeof pat, &filter);
    dd_status = {0, 0, 0};
    // The header: disk name, ID and DOS type from the BAM sector.
    u8 b[D64_SECTOR_SIZE];
    // Filled with padding first, so an unreadable BAM sector still gives a header line, with
    // blanks for name and ID.
    memset(b, 0xA0, sizeof b);
    if (int e = d64_read_sector(DIR_TRACK, 0, b)) {
        fail(e, DIR_TRACK, 0);
        memset(b, 0xA0, sizeof b);
    }
    // Address of the line after the header: the header starts at 0x1001 and takes 30 bytes, 4 for
    // link and number, 25 of text and the final 0. Changing the header's length means changing
    // this too.
    unsigned link = 0x101F;
    o.put16(0x1001);
    o.put16(link);
    o.put16(0);
    o.put(0x12);
    o.put('"');
    for (int i = 0; i < 16; i++) o.put(loc_shown(b[0x90 + i]));
    o.put('"');
    o.put(' ');
    for (int i = 0; i < 5; i++) o.put(loc_shown(b[0xA2 + i]));
    o.put(0);

    // Two lines of room are kept for the closing line.
    static Dir d;
    int derr = read_dir(d);
    // An entry takes 32 bytes and the closing line with its end mark another 32, hence 64.
    for (int i = 0; i < d.count && o.at + 64 < cap; i++) {
        const Entry &e = d.e[i];
        if (!entry_used(e) || !loc_type_ok(filter, entry_type(e)) || !name_matches(pat, e.raw + 5)) continue;
        unsigned blocks = e.raw[30] | (e.raw[31] << 8);
        link += 32;
        o.put16(link);
        o.put16(blocks);
        // These spaces and those after the type always add up to 4, which keeps each line at the
        // 32 bytes that link counts on: 5 blocks give 3 + 1, 120 blocks give 1 + 3. They also
        // align the names behind numbers of different width.
        o.spaces(blocks < 10 ? 3 : blocks < 100 ? 2 : blocks < 1000 ? 1 : 0);
        o.put('"');
        int n = 0;
        while (n < 16 && e.raw[5 + n] != 0xA0) o.put(e.raw[5 + n++]);
        o.put('"');
        // What follows a name's first $A0 is shown after its quote.
        for (int k = n + 1; k < 16; k++) o.put(loc_shown(e.raw[5 + k]));
        // Stands in for the first $A0, which the loop above skips, so short and full names take
        // the same width.
        if (n < 16) o.put(' ');
        o.put(entry_closed(e) ? ' ' : '*');
        static const char *types[] = {"DEL", "SEQ", "PRG", "USR", "REL", "???", "???", "???"};
        const char *ty = types[entry_type(e)];
        o.put(u8(ty[0]));
        o.put(u8(ty[1]));
        o.put(u8(ty[2]));
        o.put((e.raw[2] & 0x40) ? '<' : ' ');
        o.spaces(blocks < 10 ? 1 : blocks < 100 ? 2 : blocks < 1000 ? 3 : 4);
        o.put(0);
    }
    if (derr) dd_status = {derr, dd_status.track, dd_status.sector};

    // Here link is the closing line's own address; the line is 30 bytes long, so this points at
    // the two zeros that end the program.
    o.put16(link + 30);
    o.put16(unsigned(dd_blocks_free()));
    const char *bf = "BLOCKS FREE.";
    for (const char *c = bf; *c; c++) o.put(u8(*c));
    o.spaces(13);
    o.put(0);
    o.put(0);
    o.put(0);
    return o.at;
}

namespace {

// The first used, closed entry matching pattern (any type but DEL); -1.
int loc_find(Dir &d, const char *pattern) {
    for (int i = 0; i < d.count; i++) {
        const Entry &e = d.e[i];
        if (entry_used(e) && entry_closed(e) && entry_type(e) != FT_DEL && name_matches(pattern, e.raw + 5))
            return i;
    }
    return -1;
}

}  // namespace

int dd_read_file(const char *name, u8 *out, int cap, i32 *len, int *type) {
    dd_status = {0, 0, 0};
    static Dir d;
    // The entries before a damaged directory sector are still found; the
    // directory's error is reported only when the name is not among them.
    read_dir(d);
    DdStatus dir_error = dd_status;
    int i = loc_find(d, name);
    if (i < 0) {
        if (dir_error.code) return dd_status = dir_error, 0;
        return fail(62), 0;
    }
    const Entry &e = d.e[i];
    if (entry_type(e) == FT_REL) return fail(64), 0;
    // Filled before the chain is read, so the type may be set even when the result is 0.
    if (type) *type = entry_type(e);
    int at = 0, big = 0;
    int r = walk_chain(e.raw[3], e.raw[4], [&](int, int, const u8 *data, int used) {
        // A block that does not fit is not copied at all. The walk goes on, but big makes the
        // whole read fail with 52 and *len stays unset.
        if (at + used > cap) {
            big = 1;
            return;
        }
        memcpy(out + at, data, size_t(used));
        at += used;
    });
    if (r) return 0;
    if (big) return fail(52), 0;
    *len = at;
    // Clears a directory error left by read_dir when the file was found in spite of it.
    dd_status = {0, 0, 0};
    return 1;
}

void dd_open_buffer(u8 *out, i32 *len, i32 *pos) {
    memcpy(out, dd_block_buffer, sizeof dd_block_buffer);
    *len = D64_SECTOR_SIZE;
    *pos = 0;
    dd_status = {0, 0, 0};
}

int dd_save_file(const char *name, const u8 *data, long n) {
    bool replace = false;
    if (name[0] == '@') {
        replace = true;
        name++;
    }
    // "@0:GAME" loses its '@' above and "0:" here, leaving GAME with replace set; the '@' must
    // therefore come before the drive number.
    if (name[0] >= '0' && name[0] <= '9' && name[1] == ':')
        name += 2;
    else if (name[0] == ':')
        name++;
    return d64fs::store_file(name, FT_PRG, data, n, replace) == 0;
}

int dd_write_file(const char *name, int type, const u8 *data, long n, bool replace) {
    return d64fs::store_file(name, type, data, n, replace) == 0;
}

int d64fs::store_file(const char *name, int type, const u8 *data, long n, bool replace) {
    // Besides the pattern characters, this refuses ',', '=' and ':', which the DOS commands use as
    // separators and could not accept within a name.
    if (!name[0] || strlen(name) > 16 || strpbrk(name, "*?,=:")) return fail(33);
    static u8 used[D64_MAX_TRACKS + 1][21];
    // Must come before the first sector write, since finish restores this copy on any error.
    d64_snapshot();
    if (int e = check_writable(used)) return e;
    static Dir d;
    if (int e = read_dir(d)) return e;
    // A pattern character was refused above, so a match is the same name.
    int old = -1;
    for (int i = 0; i < d.count && old < 0; i++)
        if (entry_used(d.e[i]) && name_matches(name, d.e[i].raw + 5)) old = i;
    if (old >= 0 && !replace) return fail(63);

    // The new chain is written while the old one is still allocated, so a
    // full disk leaves the old file as it was.
    int ft, fs, blocks;
    int r = write_chain(data, n, &ft, &fs, &blocks);
    if (!r && old >= 0) {
        Entry &e = d.e[old];
        if (entry_closed(e) && entry_type(e) != FT_DEL) free_chain(e.raw[3], e.raw[4]);
        // Bit 7 marks the file as closed: a PRG, type 2, is stored as 0x82.
        e.raw[2] = u8(0x80 | type);
        e.raw[3] = u8(ft);
        e.raw[4] = u8(fs);
        // Low byte first: 300 blocks are stored as 0x2C, 0x01. The listing shows this number and
        // does not count the chain.
        e.raw[30] = u8(blocks);
        e.raw[31] = u8(blocks >> 8);
        r = write_entry(e);
    } else if (!r) {
        u8 raw[32] = {};
        raw[2] = u8(0x80 | type);
        raw[3] = u8(ft);
        raw[4] = u8(fs);
        pack_name(name, raw + 5);
        raw[30] = u8(blocks);
        raw[31] = u8(blocks >> 8);
        r = add_entry(raw);
    }
    // Stored last, when the new chain has been taken and the old one freed, so that one write
    // covers both.
    if (!r) r = bam_store();
    return finish(r);
}

// Ends a changing command. A nonzero r undoes the changes in memory and comes back unchanged, with
// dd_status left as the failing step set it.
int d64fs::finish(int r) {
    if (r) {
        d64_rollback();
        return r;
    }
    // No rollback is needed here, as d64_commit has already done it when it fails.
    if (int e = d64_commit()) return fail(e);
    dd_status = {0, 0, 0};
    return 0;
}
