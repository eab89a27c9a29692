// A D64 disk image in drive 8: the image file, its sectors and how a change
// to them reaches the host file.
//
// The whole image lives in memory while it is mounted. Sectors are read and
// written there; d64_commit writes the image to a temporary file beside the
// original and renames it over the original, so the host file always holds
// either the disk before a command or the disk after it. The file system on
// the disk (directory, BAM, files) is d64_dos.h.
//
// Kinds accepted, by size: 35 tracks (174,848 bytes), 35 tracks with one
// error byte per sector (175,531), 40 tracks (196,608) and 40 tracks with
// error bytes (197,376). An error byte of 0 or 1 is a good sector; n from 2
// to 11 makes the sector read as DOS error n + 18 (20-29).
#pragma once

#include "machine/types.h"
#include "peripherals/archdep.h"

constexpr int D64_SECTOR_SIZE = 256;
constexpr int D64_MAX_TRACKS = 40;
constexpr int D64_SECTORS_35 = 683;
constexpr int D64_SECTORS_40 = 768;
constexpr int D64_MAX_BYTES = D64_SECTORS_40 * (D64_SECTOR_SIZE + 1);

// Results of d64_check / d64_mount.
constexpr int D64_OK = 0;
constexpr int D64_ERR_OPEN = 1;  // cannot be opened or read
constexpr int D64_ERR_SIZE = 2;  // not one of the four image sizes
constexpr int D64_ERR_PATH = 3;  // path too long, or not a regular file

// The drive's image state, plain fields so that it can be saved and put
// back: an image is remounted from `path`, the bytes stand for the disk.
struct D64Drive {
    u8 mounted;
    u8 write_protected;  // the file (or its directory) cannot be written
    u8 tracks;           // 35 or 40
    u8 has_errors;       // the error bytes follow the sectors
    char path[AD_PATH_MAX];
    u8 image[D64_MAX_BYTES];
};
extern D64Drive d64_drive;

// The functions without a D64Drive work on d64_drive, the high-level
// drive's; the true drive keeps a D64Drive of its own and hands it in.

// Whether path could be mounted; *why gets a one-line reason when not.
int d64_check(const char *path, const char **why);
// Mounts the image (replacing any mounted one); on failure the drive
// keeps what it had.
int d64_mount(const char *path);
int d64_mount(D64Drive &d, const char *path);
// Takes the image out: the drive's disk is the host directory again.
void d64_eject();
void d64_eject(D64Drive &d);
int d64_mounted();

// Sectors in track t (0 for a track not on this disk).
int d64_sectors_in(int t);
// Reads/writes one sector. Result: 0, a read error 20-29 marked in the
// error bytes, 26 WRITE PROTECT ON, or 66 ILLEGAL TRACK OR SECTOR.
int d64_read_sector(int t, int s, u8 *buf);
int d64_write_sector(int t, int s, const u8 *buf);
int d64_read_sector(const D64Drive &d, int t, int s, u8 *buf);
int d64_write_sector(D64Drive &d, int t, int s, const u8 *buf);
// The error a sector reads with (0, 20-29; 66 for no such sector), its
// bytes in place whatever its error byte says (nullptr for no such
// sector), and the error bytes (nullptr for an image without them).
int d64_sector_error(const D64Drive &d, int t, int s);
u8 *d64_sector_data(D64Drive &d, int t, int s);
u8 *d64_error_bytes(D64Drive &d);
// Sectors of the disk (683 or 768) and bytes of its file (0 when none is
// mounted).
int d64_total_sectors(const D64Drive &d);
u32 d64_image_bytes(const D64Drive &d);

// A command that writes takes a snapshot first and either commits or rolls
// back: nothing half done reaches the host file.
void d64_snapshot();
void d64_rollback();
// Writes the image to the host file atomically. 0, or 25 (WRITE ERROR)
// with the image in memory rolled back to the snapshot.
int d64_commit();
// The image to its host file atomically, the image in memory kept as it
// is either way: 0, 26 (write protected) or 25.
int d64_write_back(const D64Drive &d);

class StateOut;
class StateIn;
// The image for a machine state (peripherals/d64_state.cpp): its path, kind
// and a CRC-32 of its bytes, and the DOS state between commands.
void d64_save_state(StateOut &out);
void d64_restore_state(StateIn &in);
