// Builds ZIP archives in memory for the tests (zlib raw deflate), and
// records where each record lies so that tests can damage them on purpose.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// An archive is built in one growing buffer: local headers with their data, then the central
// directory, then the end record. That order matters because each later part stores offsets and
// sizes of the earlier ones. A caller that passes a layout gets those offsets back and can
// overwrite fields in place with the put helpers.
typedef std::vector<unsigned char> k4_bytes;

struct K4ZipEntry {
    std::string name;
    k4_bytes data;
    int method = 8;  // 8 deflate, 0 stored
    // Read only when method is 8.
    int level = 6;
};

struct K4ZipLayout {
    std::vector<size_t> local;  // offset of each local header
    std::vector<size_t> central;  // offset of each central directory entry
    // Offset and size of the central directory, then the offset of the end record.
    size_t cdir = 0, cdir_size = 0, eocd = 0;
};

// Overwrites existing bytes, low byte first: 0x1234 becomes 0x34, 0x12. The vector must already
// reach at + 1.
inline void k4_put16(k4_bytes &b, size_t at, unsigned v) {
    b[at] = (unsigned char)v;
    b[at + 1] = (unsigned char)(v >> 8);
}
inline void k4_put32(k4_bytes &b, size_t at, uint32_t v) {
    k4_put16(b, at, v & 0xFFFF);
    k4_put16(b, at + 2, v >> 16);
}

inline k4_bytes k4_deflate_raw(const k4_bytes &in, int level) {
    z_stream s{};
    // Negative window bits give bare deflate data without zlib's header and checksum, as ZIP
    // entries require.
    deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so the single Z_FINISH call can complete; the unused tail is cut
    // off afterwards.
    k4_bytes out(deflateBound(&s, uLong(in.size())) + 16);
    s.next_in = const_cast<Bytef *>(in.data());
    s.avail_in = uInt(in.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(out.size() - s.avail_out);
    deflateEnd(&s);
    return out;
}

inline k4_bytes k4_build_zip(const std::vector<K4ZipEntry> &entries, const std::string &comment = "",
                             K4ZipLayout *layout = nullptr) {
    k4_bytes z;
    K4ZipLayout lay;
    auto add16 = [&](unsigned v) { z.push_back((unsigned char)v), z.push_back((unsigned char)(v >> 8)); };
    auto add32 = [&](uint32_t v) { add16(v & 0xFFFF), add16(v >> 16); };
    std::vector<k4_bytes> packed;
    std::vector<uint32_t> crcs;
    for (const K4ZipEntry &e : entries) {
        // Any method other than 8 keeps the data as it is, yet its number still goes into both
        // headers.
        packed.push_back(e.method == 8 ? k4_deflate_raw(e.data, e.level) : e.data);
        // The checksum covers the unpacked bytes, whatever the method.
        crcs.push_back(uint32_t(crc32(0, e.data.data(), uInt(e.data.size()))));
    }
    for (size_t i = 0; i < entries.size(); i++) {
        const K4ZipEntry &e = entries[i];
        lay.local.push_back(z.size());
        add32(0x04034B50);
        add16(20), add16(0), add16(unsigned(e.method)), add16(0), add16(0);
        add32(crcs[i]), add32(uint32_t(packed[i].size())), add32(uint32_t(e.data.size()));
        add16(unsigned(e.name.size())), add16(0);
        z.insert(z.end(), e.name.begin(), e.name.end());
        z.insert(z.end(), packed[i].begin(), packed[i].end());
    }
    lay.cdir = z.size();
    for (size_t i = 0; i < entries.size(); i++) {
        const K4ZipEntry &e = entries[i];
        lay.central.push_back(z.size());
        add32(0x02014B50);
        add16(20), add16(20), add16(0), add16(unsigned(e.method)), add16(0), add16(0);
        add32(crcs[i]), add32(uint32_t(packed[i].size())), add32(uint32_t(e.data.size()));
        add16(unsigned(e.name.size())), add16(0), add16(0), add16(0), add16(0);
        add32(0), add32(uint32_t(lay.local[i]));
        z.insert(z.end(), e.name.begin(), e.name.end());
    }
    // Taken before the end record is added. One stored byte named x.txt gives a local record of 30
    // + 5 + 1 = 36 bytes, so cdir is 36, cdir_size is 46 + 5 = 51 and eocd is 87.
    lay.cdir_size = z.size() - lay.cdir;
    lay.eocd = z.size();
    add32(0x06054B50);
    add16(0), add16(0), add16(unsigned(entries.size())), add16(unsigned(entries.size()));
    add32(uint32_t(lay.cdir_size)), add32(uint32_t(lay.cdir));
    add16(unsigned(comment.size()));
    z.insert(z.end(), comment.begin(), comment.end());
    if (layout) *layout = lay;
    return z;
}

// A program file: load address, then n bytes of a recognisable pattern.
inline k4_bytes k4_program(unsigned load, size_t n, unsigned seed = 1) {
    k4_bytes p = {(unsigned char)load, (unsigned char)(load >> 8)};
    uint32_t x = seed;
    for (size_t i = 0; i < n; i++) {
        // Unsigned arithmetic wraps, so a seed gives the same bytes on every run; seed 1 starts
        // with 0xC6.
        x = x * 1103515245u + 12345u;
        p.push_back((unsigned char)(x >> 16));
    }
    return p;
}
