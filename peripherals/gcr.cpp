// GCR coding and the track layout described in gcr.h.
#include "peripherals/gcr.h"

#include <cstring>

const u8 kGcrCode[16] = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F, 0x16, 0x17,
                         0x09, 0x19, 0x1A, 0x1B, 0x0D, 0x1D, 0x1E, 0x15};

namespace {

// 5-bit code -> nibble, 0xFF for the 16 groups that are not codes.
struct Decode {
    u8 t[32];
    Decode() {
        memset(t, 0xFF, sizeof t);
        for (int n = 0; n < 16; n++) t[kGcrCode[n]] = u8(n);
    }
};
const Decode kDecode;

constexpr int SYNC_LEN = 5;
constexpr int HEADER_GAP = 9;
constexpr int SECTOR_BYTES = SYNC_LEN + 10 + HEADER_GAP + SYNC_LEN + 325;

}  // namespace

void gcr_encode4(const u8 in[4], u8 out[5]) {
    // 40 bits, the first nibble's code in the top bits
    u64 bits = 0;
    for (int i = 0; i < 4; i++) bits = (bits << 10) | (u64(kGcrCode[in[i] >> 4]) << 5) | kGcrCode[in[i] & 15];
    for (int i = 0; i < 5; i++) out[i] = u8(bits >> (32 - 8 * i));
}

int gcr_decode5(const u8 in[5], u8 out[4]) {
    u64 bits = 0;
    for (int i = 0; i < 5; i++) bits = (bits << 8) | in[i];
    int bad = 0;
    for (int i = 0; i < 4; i++) {
        u8 hi = kDecode.t[(bits >> (35 - 10 * i)) & 31];
        u8 lo = kDecode.t[(bits >> (30 - 10 * i)) & 31];
        if (hi == 0xFF) bad++, hi = 0;
        if (lo == 0xFF) bad++, lo = 0;
        out[i] = u8((hi << 4) | lo);
    }
    return bad;
}

int d64_sectors(int track) {
    if (track < 1 || track > GCR_TRACKS_MAX) return 0;
    if (track <= 17) return 21;
    if (track <= 24) return 19;
    if (track <= 30) return 18;
    return 17;
}

int d64_zone(int track) {
    if (track <= 17) return 3;
    if (track <= 24) return 2;
    if (track <= 30) return 1;
    return 0;
}

int d64_first_sector(int track) {
    int n = 0;
    for (int t = 1; t < track; t++) n += d64_sectors(t);
    return n;
}

int gcr_byte_time(int zone) {
    return 32 - 2 * (zone & 3);
}

int gcr_track_len(int zone) {
    return 200000 / gcr_byte_time(zone);
}

static void encode_block(const u8 *in, int n, u8 *out) {
    for (int i = 0; i < n; i += 4, out += 5) gcr_encode4(in + i, out);
}

// The DOS error an image's error byte gives a sector (0 for a good one).
static int sector_fault(const u8 *errors, int index) {
    const u8 e = errors ? errors[index] : 1;
    return e >= 2 && e <= 11 ? e + 18 : 0;
}

int gcr_build_track(const u8 *image, int sectors, int track, u8 id1, u8 id2, u8 *out, const u8 *errors) {
    const int ns = d64_sectors(track);
    const int first = d64_first_sector(track);
    if (ns == 0 || first + ns > sectors) {
        memset(out, 0, GCR_TRACK_MAX);
        return 0;
    }
    const int len = gcr_track_len(d64_zone(track));
    memset(out, 0x55, size_t(len));
    const int gap = (len - ns * SECTOR_BYTES) / ns;
    // 21 names a track without sync marks: a drive reports it only when no
    // sync passes the head at all, so one sector marked so takes them all
    bool sync = true;
    for (int s = 0; s < ns; s++)
        if (sector_fault(errors, first + s) == 21) sync = false;
    const u8 mark = sync ? 0xFF : 0x55;
    u8 *p = out;
    for (int s = 0; s < ns; s++) {
        const u8 *data = image + size_t(first + s) * 256;
        const int fault = sector_fault(errors, first + s);
        if (fault != 20) {
            // 20: no header at all (its sync and block are gap)
            memset(p, mark, SYNC_LEN);
            u8 i1 = id1, i2 = id2;
            if (fault == 29) i1 = u8(~id1), i2 = u8(~id2);  // another disk's ID
            u8 sum = u8(s ^ track ^ i2 ^ i1);
            if (fault == 27) sum = u8(~sum);
            const u8 hdr[8] = {0x08, sum, u8(s), u8(track), i2, i1, 0x0F, 0x0F};
            encode_block(hdr, 8, p + SYNC_LEN);
        }
        p += SYNC_LEN + 10 + HEADER_GAP;  // the gap is already $55
        memset(p, mark, SYNC_LEN);
        p += SYNC_LEN;
        u8 blk[260];
        // 22: a block that is not a data block (its mark is neither $07
        // nor a header's $08, nor begins as either does in GCR)
        blk[0] = fault == 22 ? 0xFF : 0x07;
        memcpy(blk + 1, data, 256);
        u8 x = 0;
        for (int i = 0; i < 256; i++) x ^= data[i];
        blk[257] = fault == 23 ? u8(~x) : x;
        blk[258] = blk[259] = 0;
        encode_block(blk, 260, p);
        // 24: a group of the data that is no GCR code
        if (fault == 24) memset(p + 5, 0, 5);
        p += 325 + gap;
    }
    return len;
}

int gcr_decode_track(const u8 *gcr, int len, int track, u8 *image, int sectors, u8 *errors) {
    const int ns = d64_sectors(track);
    const int first = d64_first_sector(track);
    if (ns == 0 || first + ns > sectors || len <= 0 || len > GCR_TRACK_MAX) return 0;
    // Twice round, so that a block across the track's end reads whole.
    static u8 ring[2 * GCR_TRACK_MAX + 400];
    memcpy(ring, gcr, size_t(len));
    memcpy(ring + len, gcr, size_t(len));
    const int end = 2 * len;
    auto after_sync = [&](int i) {
        // the first byte past a run of at least two $FF from i on, or -1
        while (i + 1 < end && !(ring[i] == 0xFF && ring[i + 1] == 0xFF)) i++;
        while (i < end && ring[i] == 0xFF) i++;
        return i < end ? i : -1;
    };
    int written = 0;
    bool done[21] = {};
    int i = 0;
    while (i < len) {
        const int h = after_sync(i);
        if (h < 0 || h >= len + len / 2) break;
        i = h + 1;
        if (h + 10 > end) break;
        u8 hdr[8];
        int bad = gcr_decode5(ring + h, hdr) + gcr_decode5(ring + h + 5, hdr + 4);
        if (bad || hdr[0] != 0x08 || hdr[3] != track || hdr[2] >= ns) continue;
        // a header checksum the image marks as bad (27) is the sector's own
        if ((hdr[1] ^ hdr[2] ^ hdr[3] ^ hdr[4] ^ hdr[5]) != 0 && sector_fault(errors, first + hdr[2]) != 27)
            continue;
        const int d = after_sync(h + 10);
        if (d < 0 || d + 325 > end) continue;
        u8 blk[260];
        for (int k = 0; k < 65; k++) bad += gcr_decode5(ring + d + 5 * k, blk + 4 * k);
        u8 x = 0;
        for (int k = 1; k <= 256; k++) x ^= blk[k];
        if (bad || blk[0] != 0x07 || x != blk[257] || done[hdr[2]]) continue;
        memcpy(image + size_t(first + hdr[2]) * 256, blk + 1, 256);
        // a whole data block where the image had a bad one: it was written
        const int f = sector_fault(errors, first + hdr[2]);
        if (f >= 22 && f <= 24) errors[first + hdr[2]] = 1;
        done[hdr[2]] = true;
        written++;
    }
    return written;
}
