// Pictures from disk (see psp_picture.h).
#include "ui/psp_picture.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

unsigned be16(const u8 *p) {
    return unsigned(p[0]) << 8 | p[1];
}
u32 be32(const u8 *p) {
    return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
}

// The signature, then IHDR, which a PNG must have first.
int probe_png(const u8 *d, size_t n, int *w, int *h) {
    static const u8 sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n < 24 || memcmp(d, sig, 8) != 0 || be32(d + 8) != 13 || memcmp(d + 12, "IHDR", 4) != 0) return 0;
    u32 pw = be32(d + 16), ph = be32(d + 20);
    if (pw == 0 || ph == 0 || pw > 0x7FFFFFFF || ph > 0x7FFFFFFF) return 0;
    *w = int(pw);
    *h = int(ph);
    return PICTURE_PNG;
}

// Every chunk within the bytes, up to IEND. The decoder is given no PNG
// whose chunks run past the end: a damaged length (up to 2^31 - 1) would
// have it skip, and checksum, gigabytes that are not there.
bool png_chunks_fit(const u8 *d, size_t n) {
    size_t at = 8;
    while (at + 12 <= n) {
        u32 len = be32(d + at);
        if (len > 0x7FFFFFFF || len > n - at - 12) return false;
        bool end = memcmp(d + at + 4, "IEND", 4) == 0;
        at += 12 + size_t(len);
        if (end) return true;
    }
    return false;
}

// The markers up to the first start of frame, whose size is the one the
// decoder allocates for. A scan or the end before it: no size known.
int probe_jpeg(const u8 *d, size_t n, int *w, int *h) {
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return 0;
    size_t at = 2;
    while (at + 4 <= n) {
        if (d[at] != 0xFF) return 0;
        u8 m = d[at + 1];
        if (m == 0xFF) {  // fill byte
            at++;
            continue;
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (m == 0xD8 || m == 0xD9 || m == 0xDA) return 0;
        unsigned len = be16(d + at + 2);
        if (len < 2) return 0;
        bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            if (len < 7 || at + 9 > n) return 0;
            int fh = int(be16(d + at + 5)), fw = int(be16(d + at + 7));
            if (fw == 0 || fh == 0) return 0;  // a height given later (DNL) is not taken
            *w = fw;
            *h = fh;
            return PICTURE_JPEG;
        }
        at += 2 + len;
    }
    return 0;
}

void say(const char **why, const char *text) {
    if (why) *why = text;
}

}  // namespace

int psp_picture_probe(const u8 *data, size_t size, int *w, int *h) {
    if (int k = probe_png(data, size, w, h)) return k;
    return probe_jpeg(data, size, w, h);
}

SDL_Surface *psp_picture_decode(const u8 *data, size_t size, int max_w, int max_h, const char **why) {
    int w = 0, h = 0;
    int kind = psp_picture_probe(data, size, &w, &h);
    if (!kind) {
        say(why, "not a PNG or JPEG picture");
        return nullptr;
    }
    if (w > max_w || h > max_h) {
        say(why, "picture too large");
        return nullptr;
    }
    if (kind == PICTURE_PNG && !png_chunks_fit(data, size)) {
        say(why, "damaged picture");
        return nullptr;
    }
    SDL_RWops *rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) {
        say(why, "out of memory");
        return nullptr;
    }
    SDL_Surface *s = kind == PICTURE_PNG ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!s) {
        say(why, "damaged picture");
        return nullptr;
    }
    // The decoder must have made what the header said, or the bound above
    // meant nothing.
    if (s->w != w || s->h != h) {
        SDL_FreeSurface(s);
        say(why, "damaged picture");
        return nullptr;
    }
    return s;
}

SDL_Surface *psp_picture_load(const char *path, int max_w, int max_h, const char **why) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        say(why, "cannot be opened");
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        size_t(st.st_size) > PICTURE_MAX_FILE) {
        close(fd);
        say(why, "not a picture file");
        return nullptr;
    }
    std::vector<u8> bytes(size_t(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t r = read(fd, bytes.data() + got, bytes.size() - got);
        if (r <= 0) break;
        got += size_t(r);
    }
    close(fd);
    return psp_picture_decode(bytes.data(), got, max_w, max_h, why);
}
