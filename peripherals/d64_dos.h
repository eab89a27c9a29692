// The Commodore DOS file system on the mounted D64 image (d64.h): the
// directory on track 18, the BAM in 18/0, file chains, and the DOS
// commands. diskio.cpp calls these when an image is in the drive.
//
// Every operation sets dd_status (the classic "code,text,track,sector"
// status line's numbers). Operations that write check the whole disk first
// (every chain walked, the BAM compared with them): a disk whose chains
// leave the disk, loop or cross, or whose BAM marks a used sector free or
// miscounts a track, is not written (71 DIR ERROR, or the chain's own
// error), so the damage does not spread; V reports the same errors.
#pragma once

#include "machine/types.h"

struct DdStatus {
    int code;
    int track;
    int sector;
};
extern DdStatus dd_status;

// The status text of a DOS code, as the status line shows it.
const char *dd_error_text(int code);

// "$" listing of the image as a BASIC program loading at $1001. pattern is
// what follows "$0:" (may be empty) with an optional "=P", "=S", "=U",
// "=R" or "=D" type filter. Result: the length written to out.
int dd_listing(const char *pattern, u8 *out, int cap);

// Reads the first closed file matching name (patterns allowed) into out.
// 1 and *len set when read; 0 with dd_status set (62 not found, 64 for a
// REL file, a chain's error).
// *type (if given) gets the file's type (1 SEQ, 2 PRG, 3 USR).
int dd_read_file(const char *name, u8 *out, int cap, i32 *len, int *type = nullptr);
// Writes data as a closed file of the given type (1 SEQ, 2 PRG, 3 USR);
// replace: an existing file of that name is replaced. 1 when committed.
int dd_write_file(const char *name, int type, const u8 *data, long n, bool replace);
// The one block buffer of the "#" channels and the block commands.
extern u8 dd_block_buffer[256];
// "#" opens the block buffer for reading: its 256 bytes go to out.
void dd_open_buffer(u8 *out, i32 *len, i32 *pos);

// Saves data as a closed PRG file. name may start with "@", a drive
// number and ':' ("@0:NAME" replaces an existing file). 1 when written
// and committed to the host file.
int dd_save_file(const char *name, const u8 *data, long n);

// A DOS command from the command channel (S, R, C, V, I, N, B-P, B-A,
// B-F, B-R, B-W, U1, U2, M-R/M-W/M-E). Block reads fill the block buffer
// and through it the drive's output buffer, *len and *pos.
void dd_command(const char *cmd, u8 *out, i32 *len, i32 *pos);

// The free blocks the BAM counts (tracks 1-35 without 18).
int dd_blocks_free();
