// ZIP listing and extraction (see zip.h).
//
// Read from the archive: the end-of-central-directory record (found by a
// backward scan), the central directory (names and local header offsets)
// and an entry's local header (compressed size, method, name and extra
// lengths). Signatures of the directory and local headers and the CRCs are
// not checked; the inflate stream's own end marker tells a complete entry.
//
// Where the format is read defensively:
// - The end record is searched at every offset, back to the start of the
//   file, in overlapping windows, so that no comment length hides it.
// - The directory size is the full 32-bit field; a directory larger than
//   the work buffer, a name running past the directory read, or a count of
//   entries larger than the directory holds gives 14.
// - A name holding a zero byte is skipped: the result list is walked by
//   the zero after each name, and no file name can hold one.
// - A local header or data start beyond the end of the file, a method
//   other than deflate (8), or more output than ZIP_ENTRY_MAX gives 16.
#include "config/zip.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <zlib.h>

#include "config/global.h"

zip_info_t zip_info = {nullptr, nullptr, nullptr, 0};

namespace {

constexpr long GP_BUFFER = 131072;
constexpr long ZIP_CHUNK = 16384;
constexpr long EOCD_SIZE = 22;
constexpr long CDIR_ENTRY = 46;
constexpr long LOCAL_HEADER = 30;

// The work buffer; extraction uses its first 16 KiB for compressed input
// and the second 16 KiB for inflated output.
u8 pbGPBuffer[GP_BUFFER];
// Each result entry is shorter than its directory entry (name + 5 bytes
// against name + 46), so a list never outgrows the directory it came from.
u8 loc_zip_list[GP_BUFFER];

u32 rd16(const u8 *p) { return u32(p[0]) | u32(p[1]) << 8; }
u32 rd32(const u8 *p) { return rd16(p) | rd16(p + 2) << 16; }

long file_size(FILE *f) {
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    return ftell(f);
}

bool read_at(FILE *f, long pos, u8 *buf, long len) {
    if (fseek(f, pos, SEEK_SET) != 0) return false;
    return fread(buf, 1, size_t(len), f) == size_t(len);
}

// Finds the end record and reads entry count, directory size and offset.
// Scans back from the end of the file one position at a time; windows
// overlap by 21 bytes so that a record across a window edge is seen.
bool find_end_record(FILE *f, long size, u32 *count, u32 *dsize, u32 *doff, int *err) {
    long end = size;
    while (end - EOCD_SIZE >= 0) {
        long start = end > GP_BUFFER ? end - GP_BUFFER : 0;
        long len = end - start;
        if (!read_at(f, start, pbGPBuffer, len)) {
            *err = ZIP_ERR_FORMAT;
            return false;
        }
        for (long p = len - EOCD_SIZE; p >= 0; p--) {
            const u8 *r = pbGPBuffer + p;
            if (rd32(r) != 0x06054B50) continue;
            // A record claiming no entries may be a stray signature inside
            // some entry's data; an earlier one may be the real one.
            if (rd16(r + 10) == 0) continue;
            *count = rd16(r + 10);
            *dsize = rd32(r + 12);
            *doff = rd32(r + 16);
            return true;
        }
        if (start == 0) break;
        end = start + EOCD_SIZE - 1;
    }
    *err = ZIP_ERR_FORMAT;
    return false;
}

bool accepted(const u8 *name, u32 len, const char *filter) {
    if (len < 4 || !filter) return false;
    if (memchr(name, 0, len)) return false;
    for (const char *f = filter; f[0]; f += 4)
        if (!strncasecmp(reinterpret_cast<const char *>(name) + len - 4, f, 4)) return true;
    return false;
}

int list_directory(zip_info_t *req, FILE *f) {
    long size = file_size(f);
    if (size < 0) return ZIP_ERR_FORMAT;
    u32 count = 0, dsize = 0, doff = 0;
    int err = 0;
    if (!find_end_record(f, size, &count, &dsize, &doff, &err)) return err;
    if (dsize == 0 || dsize > u32(GP_BUFFER)) return ZIP_ERR_FORMAT;
    if (!read_at(f, long(doff), pbGPBuffer, long(dsize))) return ZIP_ERR_FORMAT;

    u32 pos = 0, out = 0;
    i32 accepted_count = 0;
    for (u32 i = 0; i < count; i++) {
        if (dsize - pos < u32(CDIR_ENTRY)) return ZIP_ERR_FORMAT;
        const u8 *e = pbGPBuffer + pos;
        u32 nlen = rd16(e + 28), xlen = rd16(e + 30), clen = rd16(e + 32);
        if (dsize - pos - CDIR_ENTRY < nlen) return ZIP_ERR_FORMAT;
        const u8 *name = e + CDIR_ENTRY;
        if (accepted(name, nlen, req->zip_filter)) {
            memcpy(loc_zip_list + out, name, nlen);
            out += nlen;
            loc_zip_list[out++] = 0;
            memcpy(loc_zip_list + out, e + 42, 4);
            out += 4;
            accepted_count++;
        }
        u32 step = u32(CDIR_ENTRY) + nlen + xlen + clen;
        if (step > dsize - pos) {
            // The last entry may end in extra or comment bytes beyond what
            // was read: nothing more is needed from it.
            if (i + 1 < count) return ZIP_ERR_FORMAT;
            break;
        }
        pos += step;
    }
    if (accepted_count == 0) return ZIP_ERR_NOMATCH;
    req->zip_list = loc_zip_list;
    req->zip_count = accepted_count;
    return ZIP_OK;
}

}  // namespace

int zip_dir(zip_info_t *req) {
    req->zip_list = nullptr;
    req->zip_count = 0;
    if (!req->zip_name) return ZIP_ERR_OPEN;
    FILE *f = fopen(req->zip_name, "rb");
    if (!f) return ZIP_ERR_OPEN;
    int rc = list_directory(req, f);
    fclose(f);
    return rc;
}

const char *zip_list_entry(const zip_info_t *req, int i, u32 *offset) {
    if (!req->zip_list || i < 0 || i >= req->zip_count) return nullptr;
    const u8 *p = req->zip_list;
    for (int k = 0; k < i; k++) p += strlen(reinterpret_cast<const char *>(p)) + 1 + 4;
    const char *name = reinterpret_cast<const char *>(p);
    if (offset) *offset = rd32(p + strlen(name) + 1);
    return name;
}

namespace {

int inflate_entry(FILE *in, FILE *out, u32 offset) {
    long size = file_size(in);
    if (size < 0 || long(offset) > size - LOCAL_HEADER) return ZIP_ERR_EXTRACT;
    u8 hdr[LOCAL_HEADER];
    if (!read_at(in, long(offset), hdr, LOCAL_HEADER)) return ZIP_ERR_EXTRACT;
    // Method 0 (stored) would be fed to inflate as if deflated and could
    // even pass as a valid stream with wrong bytes.
    if (rd16(hdr + 8) != 8) return ZIP_ERR_EXTRACT;
    u32 remaining = rd32(hdr + 18);
    long data = long(offset) + LOCAL_HEADER + long(rd16(hdr + 26)) + long(rd16(hdr + 28));
    if (data > size || fseek(in, data, SEEK_SET) != 0) return ZIP_ERR_EXTRACT;

    z_stream zs;
    memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, -15) != Z_OK) return ZIP_ERR_EXTRACT;
    u8 *inbuf = pbGPBuffer;
    u8 *outbuf = pbGPBuffer + ZIP_CHUNK;
    int status = Z_OK;
    long total = 0;
    bool failed = false;
    while (remaining > 0 && status == Z_OK && !failed) {
        size_t want = remaining < u32(ZIP_CHUNK) ? remaining : size_t(ZIP_CHUNK);
        size_t got = fread(inbuf, 1, want, in);
        if (got == 0) break;
        remaining -= u32(got);
        zs.next_in = inbuf;
        zs.avail_in = uInt(got);
        // Keep inflating while input is left or the output came out full:
        // a full output buffer can leave output pending inside zlib even
        // when all input has been taken.
        for (;;) {
            zs.next_out = outbuf;
            zs.avail_out = uInt(ZIP_CHUNK);
            status = inflate(&zs, Z_NO_FLUSH);
            if (status == Z_BUF_ERROR) status = Z_OK;  // no progress: wants input
            size_t produced = size_t(ZIP_CHUNK) - zs.avail_out;
            total += long(produced);
            if (total > ZIP_ENTRY_MAX || fwrite(outbuf, 1, produced, out) != produced) {
                failed = true;
                break;
            }
            if (status != Z_OK) break;
            if (zs.avail_in == 0 && zs.avail_out != 0) break;
        }
    }
    inflateEnd(&zs);
    return (!failed && status == Z_STREAM_END) ? ZIP_OK : ZIP_ERR_EXTRACT;
}

}  // namespace

int zip_extract(const char *archive, char *temp_path, u32 offset, const char *extension) {
    if (!archive || !temp_path || !extension) return ZIP_ERR_EXTRACT;
    // The extension comes from a name inside the archive; it must not lead
    // the temporary file out of the home directory.
    if (strchr(extension, '/')) return ZIP_ERR_EXTRACT;
    int n = snprintf(temp_path, ZEFT_PATH_MAX, "%s/unzip.%s", ZEFT.zeft_home_dir, extension);
    if (n < 0 || n >= ZEFT_PATH_MAX) return ZIP_ERR_EXTRACT;
    FILE *out = fopen(temp_path, "wb");
    if (!out) return ZIP_ERR_EXTRACT;
    FILE *in = fopen(archive, "rb");
    int rc = in ? inflate_entry(in, out, offset) : ZIP_ERR_EXTRACT;
    if (in) fclose(in);
    if (fclose(out) != 0) rc = ZIP_ERR_EXTRACT;
    // The caller removes the file only after loading it: a failed
    // extraction would otherwise leave a partial program in the home
    // directory, under a name that changes with the entry's letter case.
    if (rc != ZIP_OK) remove(temp_path);
    return rc;
}
