// The mounted D64 image: sizes, sector offsets, error bytes and the atomic
// write-back (see d64.h).
#include "peripherals/d64.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Holds a disk image whole in memory and serves it by track and sector. Mounting judges the file
// by its size, reads it and fills a D64Drive; after that, loc_index turns a track and sector into
// a position, and sector reads and writes touch memory only. A command on d64_drive calls
// d64_snapshot, changes sectors, then ends with d64_commit, which writes the host file and
// restores the snapshot on failure, or with d64_rollback. The snapshot belongs to d64_drive alone;
// d64_write_back serves any D64Drive and restores nothing.
D64Drive d64_drive;

namespace {

// One level deep: a second d64_snapshot overwrites the first, so a command must not take another
// once it has begun to change sectors.
u8 loc_snapshot[D64_MAX_BYTES];

// Tracks 1 to 35 add up to 17*21 + 7*19 + 6*18 + 5*17 = 683 sectors, and five more tracks of 17
// make 768; the size constants depend on these sums.
int loc_sectors(int t) {
    if (t < 1 || t > D64_MAX_TRACKS) return 0;
    return t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17;
}

int loc_total_sectors(const D64Drive &d) {
    return d.tracks == 40 ? D64_SECTORS_40 : D64_SECTORS_35;
}

int loc_image_bytes(const D64Drive &d) {
    return loc_total_sectors(d) * (D64_SECTOR_SIZE + (d.has_errors ? 1 : 0));
}

// Index of the sector among all sectors of the disk, or -1.
int loc_index(const D64Drive &d, int t, int s) {
    if (t < 1 || t > d.tracks || s < 0 || s >= loc_sectors(t)) return -1;
    // Track 18, sector 0 follows 17 tracks of 21 sectors: index 357, byte offset 357 * 256 =
    // 91392.
    int n = 0;
    for (int k = 1; k < t; k++) n += loc_sectors(k);
    return n + s;
}

// The kind of image a file of this size is: tracks and error bytes.
int loc_kind(long long size, u8 *tracks, u8 *errors) {
    switch (size) {
        case D64_SECTORS_35 * 256: *tracks = 35, *errors = 0; return 1;
        case D64_SECTORS_35 * 257: *tracks = 35, *errors = 1; return 1;
        case D64_SECTORS_40 * 256: *tracks = 40, *errors = 0; return 1;
        case D64_SECTORS_40 * 257: *tracks = 40, *errors = 1; return 1;
        default: return 0;
    }
}

// Opens path as a regular file; O_NONBLOCK so that a FIFO cannot stall.
int loc_open_regular(const char *path, int flags, struct stat *st) {
    int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    // Asked of the open descriptor rather than the path, so type and size belong to the very file
    // that gets read.
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int d64_check(const char *path, const char **why) {
    static const char *unused;
    if (!why) why = &unused;
    if (!path || strlen(path) >= sizeof d64_drive.path) return *why = "path too long", D64_ERR_PATH;
    struct stat st;
    int fd = loc_open_regular(path, O_RDONLY, &st);
    if (fd < 0) return *why = "cannot be opened as a disk image", D64_ERR_OPEN;
    close(fd);
    u8 t, e;
    if (!loc_kind(st.st_size, &t, &e))
        return *why = "not a D64 image (174848, 175531, 196608 or 197376 bytes)", D64_ERR_SIZE;
    return *why = "", D64_OK;
}

int d64_mount(const char *path) {
    return d64_mount(d64_drive, path);
}

int d64_mount(D64Drive &d, const char *path) {
    int rc = d64_check(path, nullptr);
    if (rc != D64_OK) return rc;
    // The rename of a commit must replace the image itself, not a link to it.
    char real[PATH_MAX];
    if (!realpath(path, real) || strlen(real) >= sizeof d.path) return D64_ERR_PATH;
    struct stat st;
    int fd = loc_open_regular(real, O_RDONLY, &st);
    if (fd < 0) return D64_ERR_OPEN;
    u8 tracks, errors;
    // The size is judged again because the file may have changed since d64_check closed it.
    if (!loc_kind(st.st_size, &tracks, &errors)) {
        close(fd);
        return D64_ERR_SIZE;
    }
    // The file is read here first, so a short or failed read leaves d untouched; static, as nearly
    // 200 KB is a lot for a stack.
    static u8 bytes[D64_MAX_BYTES];
    long long want = st.st_size, got = 0;
    while (got < want) {
        ssize_t n = read(fd, bytes + got, size_t(want - got));
        if (n <= 0) break;
        got += n;
    }
    close(fd);
    if (got != want) return D64_ERR_OPEN;

    // Writable only when both the file and its directory are: the commit
    // makes a new file there.
    char dir[PATH_MAX];
    memcpy(dir, real, strlen(real) + 1);
    char *slash = strrchr(dir, '/');
    if (slash == dir)
        dir[1] = 0;
    else if (slash)
        *slash = 0;
    // Opening without O_TRUNC tests write permission and leaves the contents alone. A refusal does
    // not fail the mount, it only makes the disk write protected.
    int fdw = open(real, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    int writable = fdw >= 0 && access(dir, W_OK | X_OK) == 0;
    if (fdw >= 0) close(fdw);

    memcpy(d.image, bytes, size_t(want));
    memset(d.image + want, 0, size_t(D64_MAX_BYTES - want));
    memcpy(d.path, real, strlen(real) + 1);
    d.tracks = tracks;
    d.has_errors = errors;
    d.write_protected = u8(!writable);
    d.mounted = 1;
    return D64_OK;
}

void d64_eject() {
    d64_eject(d64_drive);
}

// The image, tracks and has_errors stay as they were. Sector calls look at tracks and not at
// mounted, so a caller must ask for the mounted state itself.
void d64_eject(D64Drive &d) {
    d.mounted = 0;
    d.path[0] = 0;
    d.write_protected = 0;
}

int d64_mounted() {
    return d64_drive.mounted;
}

int d64_sectors_in(int t) {
    return t >= 1 && t <= d64_drive.tracks ? loc_sectors(t) : 0;
}

u32 d64_image_bytes(const D64Drive &d) {
    return d.mounted ? u32(loc_image_bytes(d)) : 0;
}

int d64_total_sectors(const D64Drive &d) {
    return loc_total_sectors(d);
}

u8 *d64_sector_data(D64Drive &d, int t, int s) {
    const int i = loc_index(d, t, s);
    return i < 0 ? nullptr : d.image + i * D64_SECTOR_SIZE;
}

u8 *d64_error_bytes(D64Drive &d) {
    return d.has_errors ? d.image + loc_total_sectors(d) * D64_SECTOR_SIZE : nullptr;
}

int d64_sector_error(const D64Drive &d, int t, int s) {
    const int i = loc_index(d, t, s);
    if (i < 0) return 66;
    if (!d.has_errors) return 0;
    const u8 e = d.image[loc_total_sectors(d) * D64_SECTOR_SIZE + i];
    // Byte 5 gives error 23; 0, 1 and values above 11 count as good.
    return e >= 2 && e <= 11 ? e + 18 : 0;
}

int d64_read_sector(int t, int s, u8 *buf) {
    return d64_read_sector(d64_drive, t, s, buf);
}

int d64_read_sector(const D64Drive &d, int t, int s, u8 *buf) {
    const int i = loc_index(d, t, s);
    if (i < 0) return 66;
    // On an error buf is left untouched; the sector's bytes can still be reached through
    // d64_sector_data.
    if (int e = d64_sector_error(d, t, s)) return e;
    memcpy(buf, d.image + i * D64_SECTOR_SIZE, D64_SECTOR_SIZE);
    return 0;
}

int d64_write_sector(int t, int s, const u8 *buf) {
    return d64_write_sector(d64_drive, t, s, buf);
}

int d64_write_sector(D64Drive &d, int t, int s, const u8 *buf) {
    const int i = loc_index(d, t, s);
    if (i < 0) return 66;
    if (d.write_protected) return 26;
    // A sector whose header is damaged cannot be found to be written.
    if (int e = d64_sector_error(d, t, s)) return e;
    memcpy(d.image + i * D64_SECTOR_SIZE, buf, D64_SECTOR_SIZE);
    return 0;
}

void d64_snapshot() {
    memcpy(loc_snapshot, d64_drive.image, size_t(loc_image_bytes(d64_drive)));
}

void d64_rollback() {
    // The length comes from the current image's kind, so the image that was mounted at the
    // snapshot must still be mounted here.
    memcpy(d64_drive.image, loc_snapshot, size_t(loc_image_bytes(d64_drive)));
}

int d64_write_back(const D64Drive &d) {
    if (!d.mounted) return 0;
    if (d.write_protected) return 26;
    const ad_piece image = {d.image, size_t(loc_image_bytes(d))};
    return ad_replace_file(d.path, &image, 1, 0644) ? 0 : 25;
}

int d64_commit() {
    const int rc = d64_write_back(d64_drive);
    // Runs for 26 as well as 25, so a snapshot must have been taken before any commit.
    if (rc) d64_rollback();
    return rc;
}
