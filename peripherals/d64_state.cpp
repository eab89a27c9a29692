// The mounted D64 image in a machine state.
//
// The image goes into the state by its path and a CRC-32 of its bytes, not
// the bytes themselves: every command that writes commits the image to its
// host file at once, so between commands the file holds what the drive
// holds. A state whose image file is gone or was written since is refused
// (the machine would otherwise run on a disk whose directory and BAM it has
// not seen) rather than writing the old disk over the newer file.
//
// Restore keeps the image it replaces, so that a state refused by a later
// part can put the drive back without reading the file again.
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "machine/state_io.h"
#include "peripherals/d64.h"
#include "peripherals/d64_dos.h"

extern u8 dd_block_buffer[D64_SECTOR_SIZE];

namespace {

D64Drive loc_prev;  // the image the last restore replaced
u8 loc_file[D64_MAX_BYTES + 1];

u32 loc_bytes(u8 tracks, u8 errors) {
    return u32(tracks == 40 ? D64_SECTORS_40 : D64_SECTORS_35) * u32(D64_SECTOR_SIZE + (errors ? 1 : 0));
}

u32 loc_crc(const D64Drive &d) {
    return d.mounted ? u32(crc32(0L, d.image, uInt(loc_bytes(d.tracks, d.has_errors)))) : 0;
}

bool loc_same(const D64Drive &d, const char *path, u8 tracks, u8 errors, u32 crc) {
    return d.mounted && !strcmp(d.path, path) && d.tracks == tracks && d.has_errors == errors &&
           loc_crc(d) == crc;
}

}  // namespace

void d64_save_state(StateOut &out) {
    const D64Drive &d = d64_drive;
    out.put8(d.mounted);
    const u32 n = d.mounted ? u32(strnlen(d.path, sizeof d.path - 1)) : 0;
    out.put32(n);
    out.bytes(d.path, n);
    out.put8(d.tracks);
    out.put8(d.has_errors);
    out.put8(d.write_protected);
    out.put32(loc_crc(d));
    out.puti32(dd_status.code);
    out.puti32(dd_status.track);
    out.puti32(dd_status.sector);
    out.bytes(dd_block_buffer, sizeof dd_block_buffer);
}

void d64_restore_state(StateIn &in) {
    static char path[AD_PATH_MAX];
    const u8 mounted = in.get8();
    const u32 n = in.get32();
    if (!in.check(n < sizeof path)) return;
    in.bytes(path, n);
    path[n] = 0;
    const u8 tracks = in.get8(), errors = in.get8(), wp = in.get8();
    const u32 crc = in.get32();
    const DdStatus status = {in.geti32(), in.geti32(), in.geti32()};
    const u8 *block = in.take(sizeof dd_block_buffer);
    if (!in.check(mounted <= 1 && (!mounted || ((tracks == 35 || tracks == 40) && errors <= 1 && n > 0))))
        return;

    const bool keep = !mounted || loc_same(d64_drive, path, tracks, errors, crc);
    const bool from_prev = !keep && loc_same(loc_prev, path, tracks, errors, crc);
    const u32 want = loc_bytes(tracks, errors);
    if (!keep && !from_prev) {
        // read the file again: exactly the bytes the state was made on
        FILE *f = fopen(path, "rb");
        const size_t got = f ? fread(loc_file, 1, sizeof loc_file, f) : 0;
        if (f) fclose(f);
        if (!in.check(got == want && u32(crc32(0L, loc_file, uInt(want))) == crc)) return;
    }
    dd_status = status;
    memcpy(dd_block_buffer, block, sizeof dd_block_buffer);
    if (keep) {
        if (!mounted && d64_drive.mounted) {
            loc_prev = d64_drive;
            d64_eject();
        }
        if (mounted) d64_drive.write_protected = wp;
        return;
    }
    if (from_prev) {
        const D64Drive live = d64_drive;
        d64_drive = loc_prev;
        loc_prev = live;
    } else {
        if (d64_drive.mounted) loc_prev = d64_drive;
        memcpy(d64_drive.image, loc_file, want);
        memset(d64_drive.image + want, 0, sizeof d64_drive.image - want);
        memcpy(d64_drive.path, path, n + 1);
        d64_drive.tracks = tracks;
        d64_drive.has_errors = errors;
        d64_drive.mounted = 1;
    }
    // The file may have become read-only since.
    d64_drive.write_protected = u8(wp || access(path, W_OK) != 0);
}
