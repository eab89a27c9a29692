// ZIP archive listing and extraction: just enough of the format to find the
// programs in an archive and inflate one of them.
//
// The deferred loader lists an archive with the filter ".prg" (zip_dir),
// extracts the first entry (zip_extract) into HOME/unzip.EXT, loads that
// file like a plain program and removes it. Every size, offset and count
// read from the archive is checked against the bytes actually read, so a
// damaged or hostile archive gives an error code, never a read outside the
// buffers; an entry that inflates to more than a program can be is refused.
#pragma once

#include "machine/types.h"

constexpr int ZIP_OK = 0;
constexpr int ZIP_ERR_OPEN = 13;     // the archive cannot be opened
constexpr int ZIP_ERR_FORMAT = 14;   // no end record, or no readable directory
constexpr int ZIP_ERR_NOMATCH = 15;  // no entry with an accepted ending
constexpr int ZIP_ERR_EXTRACT = 16;  // extraction failed

// The largest entry zip_extract writes: a load address and 64 KiB.
constexpr long ZIP_ENTRY_MAX = 65536 + 2;

struct zip_info_t {
    const char *zip_name;
    // Accepted name endings, 4 bytes each (".prg"), ended by an entry whose
    // first byte is 0.
    const char *zip_filter;
    // Result list: per accepted entry its stored name, a zero byte and the
    // 32-bit little-endian offset of its local header, back to back.
    // Points into storage owned by this module, replaced by every listing.
    u8 *zip_list;
    i32 zip_count;
};

extern zip_info_t zip_info;

int zip_dir(zip_info_t *request);
// temp_path must hold at least 256 characters; on 0 it names the file. On
// an error no file is left behind.
int zip_extract(const char *archive, char *temp_path, u32 offset, const char *extension);

// Walking the result list: name of entry i and its local header offset.
// Returns nullptr for i outside 0 .. zip_count - 1.
const char *zip_list_entry(const zip_info_t *request, int i, u32 *offset);
