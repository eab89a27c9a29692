// The drive's data channels 2-14: files opened with their own secondary
// address, each with its own type, mode and position, several at once.
// Secondary addresses 0 and 1 keep the one-read-one-write protocol of
// diskio.cpp; these channels sit beside it (the bytes are in diskio.cpp).
//
// A read channel holds the whole file from its OPEN; a write channel
// collects its bytes and the file is written at CLOSE (image or host
// directory), so an interrupted write never leaves half a file. A "#"
// channel reads and writes the image's block buffer at the B-P position.
#pragma once

#include "machine/types.h"
#include "peripherals/diskio.h"

// Four channels at once: the 1541's buffers allow three files and a "#".
constexpr int DC_SLOTS = 4;

enum DcKind : u8 { DC_FREE = 0, DC_READ = 1, DC_WRITE = 2, DC_DIRECT = 3 };

struct DcChannel {
    u8 kind;
    u8 sa;
    u8 type;     // file type of a write (1 SEQ, 2 PRG, 3 USR)
    u8 replace;  // "@" in the name: an existing file is replaced
    u8 failed;   // too many bytes for one file: 52 at CLOSE
    char name[20];
    i32 pos;
    i32 len;
    u8 data[IEC_OUTPUT_SIZE];
};
extern DcChannel dc_chan[DC_SLOTS];

// OPEN with the name's bytes (suffixes included): sets the status line.
void dc_open(u8 sa, const u8 *name, int n);
// CLOSE: a write channel's file is written now.
void dc_close(u8 sa);
void dc_close_all();
// A byte request on channel sa: IEC_Data and IEC_Status.
void dc_send(u8 sa);
// A data byte for channel sa.
void dc_receive(u8 sa, u8 b);
// The open "#" channel, if any (the block commands move its position).
DcChannel *dc_direct();
void dc_reset();

class StateOut;
class StateIn;
void dc_save_state(StateOut &out);
// false when the state holds impossible values
bool dc_restore_state(StateIn &in);

// From diskio.cpp: the status line, and the host directory's files.
void iec_status(int code, const char *text, int track = 0, int sector = 0);
void iec_image_status();
// NAME.PRG of the drive directory ('*' and '?' allowed) into buf.
int iec_host_read(const char *name, u8 *buf, i32 *len);
// NAME.PRG written whole through a temporary file.
int iec_host_write(const char *name, const u8 *data, i32 n);
// The "$" listing (name starts with '$') into buf.
void iec_listing_into(const char *name, u8 *buf, i32 *len);
