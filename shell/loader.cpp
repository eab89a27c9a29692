// Program loading, autostart and the key/joystick/reset glue (see loader.h).
//
// Choices where the file format leaves room:
// - A program whose bytes would run past $FFFF stops at $FFFF: the rest is
//   dropped rather than wrapped into the zero page and the stack, which
//   would wreck the firmware's state. The end pointers are then $FFFF.
// - A file shorter than two bytes has no complete load address; it is
//   refused and nothing in the machine changes.
// - The type is the last three characters of the path; a path shorter than
//   that has no type and is refused.
#include "shell/loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "config/global.h"
#include "config/zip.h"
#include "machine/cpu.h"
#include "machine/tedmem.h"
#include "peripherals/d64.h"
#include "peripherals/drive1541.h"
#include "peripherals/truedrive.h"
#include "shell/cmdline.h"

namespace {

// A load address and at most 64 KiB of program: anything beyond would lie
// above $FFFF wherever the program starts.
constexpr size_t PRG_MAX = 65536 + 2;
u8 loc_prg_buffer[PRG_MAX];

void poke(unsigned addr, u8 v) { ted8360->wrt(addr, v); }

void type_text(const u8 *codes, u8 count) {
    poke(K4_KEYBUF_COUNT, count);
    for (u8 i = 0; i < count; i++) poke(K4_KEYBUF + i, codes[i]);
}

// Opens path for reading without waiting on a FIFO's writer, and keeps it
// open only when it is a regular file: -1 otherwise, with errno set, or 0
// and *kind the file's type bits when it is another kind.
int open_regular(const char *path, mode_t *kind) {
    *kind = 0;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    *kind = st.st_mode & S_IFMT;
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return -2;
    }
    return fd;
}

}  // namespace

const char *zeft_load_refusal(const char *path) {
    static char why[128];
    if (!path || !path[0]) return "no file name";
    // A path cut to the loader's buffer would name some other file.
    if (strlen(path) >= size_t(ZEFT_PATH_MAX)) return "path too long";
    mode_t kind;
    int fd = open_regular(path, &kind);
    if (fd == -1) {
        snprintf(why, sizeof why, "%s", strerror(errno));
        return why;
    }
    if (fd < 0) return kind == S_IFDIR ? "is a directory" : "not a regular file";
    struct stat st;
    int ok = fstat(fd, &st) == 0;
    close(fd);
    if (!ok) return "cannot be read";
    if (k4_has_type(path, ".prg")) return st.st_size < 2 ? "too short for a program file" : nullptr;
    if (k4_has_type(path, ".zip")) {
        static zip_info_t info;
        static const char filter[8] = {'.', 'p', 'r', 'g', 0, 0, 0, 0};
        info.zip_name = path;
        info.zip_filter = filter;
        int rc = zip_dir(&info);
        if (rc == ZIP_ERR_NOMATCH) return "the archive holds no .prg file";
        if (rc != ZIP_OK) return "not a ZIP archive that can be read";
        u32 offset = 0;
        for (int i = 0; i < info.zip_count; i++) {
            const char *e = zip_list_entry(&info, i, &offset);
            if (e && k4_has_type(e, ".prg")) return nullptr;
        }
        return "the archive holds no .prg file";
    }
    if (k4_has_type(path, ".d64")) {
        const char *d64_why = nullptr;
        return d64_check(path, &d64_why) == D64_OK ? nullptr : d64_why;
    }
    if (k4_has_type(path, ".tap")) return nullptr;
    return "unknown file type (.prg, .zip, .d64 or .tap)";
}

int load_file(const char *path) {
    mode_t kind;
    int fd = open_regular(path, &kind);
    if (fd < 0) return 0;
    FILE *f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return 0;
    }
    size_t size = fread(loc_prg_buffer, 1, PRG_MAX, f);
    fclose(f);
    if (size < 2) return 0;

    unsigned a = loc_prg_buffer[0] | (loc_prg_buffer[1] << 8);
    size_t n = size - 2;
    if (n > 0x10000 - a) n = 0x10000 - a;
    for (size_t k = 0; k < n; k++) poke(unsigned(a + k), loc_prg_buffer[k + 2]);

    unsigned e = unsigned(a + n);
    if (e > 0xFFFF) e = 0xFFFF;
    static const unsigned pointers[] = {0x2D, 0x2F, 0x31, 0x9D};
    for (unsigned p : pointers) {
        poke(p, u8(e));
        poke(p + 1, u8(e >> 8));
    }
    return 1;
}

int StartFile() {
    static const u8 run[] = {0x52, 0x55, 0x4E, 0x0D};
    type_text(run, sizeof run);
    return 1;
}

int c_zeft_load_prg(const char *path) {
    if (!path) return 1;
    size_t len = strlen(path);
    if (len < 3) return 1;
    mode_t kind;
    int fd = open_regular(path, &kind);
    if (fd < 0) return 1;
    close(fd);

    const char *type = path + len - 3;
    if (!strcasecmp(type, "d64")) {
        // The image goes into drive 8 and its first file is loaded as a
        // player would: DLOAD"* finds the directory's first file.
        // into the drive in use as device 8, which DLOAD then reaches
        if (k4_disk_insert(path, nullptr)) return 1;
        // D, shifted L (the abbreviation of DLOAD), "*, RETURN, RUN, RETURN
        static const u8 dload[] = {0x44, 0xCC, 0x22, 0x2A, 0x0D, 0x52, 0x55, 0x4E, 0x0D};
        type_text(dload, sizeof dload);
        return 0;
    }
    if (!strcasecmp(type, "prg")) {
        if (load_file(path) != 1) return 1;
        StartFile();
        return 0;
    }
    if (!strcasecmp(type, "tap")) {
        TAP &tap = ted8360->tap;
        // A cut-off name would attach some other file.
        if (len >= sizeof tap.tapefilename) return 1;
        tap.detach_tap();
        memcpy(tap.tapefilename, path, len + 1);
        if (!tap.attach_tap()) return 1;
        // As a player starts a tape: PLAY, then L, shifted O (LOAD), "",1,
        // RETURN, R, shifted U (RUN), RETURN: ten keys, the whole queue.
        // The RUN waits in the queue while the tape loads.
        tap.press_play();
        static const u8 load[] = {0x4C, 0xCF, 0x22, 0x22, 0x2C, 0x31, 0x0D, 0x52, 0xD5, 0x0D};
        type_text(load, sizeof load);
        return 0;
    }
    return 1;
}

void c_zeft_push_key(int code) { ted8360->keys.pushkey(u32(code)); }
void c_zeft_release_key(int code) { ted8360->keys.releasekey(u32(code)); }
void c_zeft_push_joystick(int input) { ted8360->keys.pushjoy(u32(input)); }
void c_zeft_release_joystick(int input) { ted8360->keys.releasejoy(u32(input)); }
void c_zeft_reset_keyboard() { ted8360->keys.empty(); }
void c_zeft_reset() {
    machine->reset();
    k4_true_drive_reset();
}
