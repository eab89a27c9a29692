// GCR: the 1541's group code recording, and the disk surface built from a
// D64 image track by track.
//
// A track is kept as the bytes the head reads in one turn, byte aligned:
// every sector is a sync (5 x $FF), its header block (8 bytes as 10 GCR
// bytes), a gap of 9 x $55, a sync, its data block (260 bytes as 325 GCR
// bytes) and a gap of $55 up to the next sector; what a turn leaves over
// goes to the gap after the last sector. The length of a track is what a
// turn at 300 rpm holds at the zone's bit rate: 200,000 us over 26, 28, 30
// or 32 us a byte. Sector 0 of every track starts at byte 0 (the angle
// between tracks is not known; nothing we read relies on it).
#pragma once

#include <cstddef>

#include "machine/types.h"

typedef unsigned long long u64;

constexpr int GCR_TRACK_MAX = 7692;  // zone 3: 200000 / 26
constexpr int GCR_TRACKS_MAX = 40;
constexpr int GCR_SECTORS_35 = 683;
constexpr size_t GCR_IMAGE_35 = 174848;

// The 5-bit code of each nibble.
extern const u8 kGcrCode[16];

// Four bytes into five GCR bytes.
void gcr_encode4(const u8 in[4], u8 out[5]);
// Five GCR bytes into four; returns the number of 5-bit groups that are
// not codes (each decoded as 0).
int gcr_decode5(const u8 in[5], u8 out[4]);

// Geometry of the 1541 format, tracks 1-40.
int d64_sectors(int track);       // 21, 19, 18 or 17; 0 outside 1-40
int d64_zone(int track);          // 3 (tracks 1-17) down to 0 (31 and up)
int d64_first_sector(int track);  // sectors before the track in an image
int gcr_byte_time(int zone);      // microseconds a byte: 32, 30, 28, 26 for zones 0-3
int gcr_track_len(int zone);      // bytes in one turn

// The GCR track `track` of a D64 image (image holds `sectors` sectors,
// 683 or 768) with the disk ID id1/id2 in every header. Returns the
// track's length in bytes (0 if the image has no such track: out is then
// filled with $00, which never reads as a sync).
//
// errors, when given, holds the image's error bytes (one a sector; 0 and
// 1 are good, n = 2-11 stands for DOS error n + 18), and the track shows
// each fault as the head would meet it: 20 the sector has no header (sync
// and header are gap), 21 the whole track has no sync marks, 22 its data
// block has another mark than $07, 23 a wrong data checksum, 24 a data
// group that is no GCR code, 27 a wrong header checksum, 29 another disk
// ID in the header. 25, 26 and 28 describe writes and read as good.
int gcr_build_track(const u8 *image, int sectors, int track, u8 id1, u8 id2, u8 *out,
                    const u8 *errors = nullptr);

// The sectors of a GCR track back to their 256 bytes: every data block
// found behind a header of this track whose checksums hold is copied into
// image. Returns the number of sectors written back. With errors given, a
// sector whose data block was bad (22-24) and now reads whole was written
// over: its error byte becomes 1, good. Header faults stay, as they would
// on the disk.
int gcr_decode_track(const u8 *gcr, int len, int track, u8 *image, int sectors, u8 *errors = nullptr);
