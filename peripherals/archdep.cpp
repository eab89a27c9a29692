// Host side of the emulated drive: the drive directory and its entries.
//
// The drive directory is $HOME/zeft unless the runner or a test chooses
// another with ad_set_drive_dir. Nothing here changes the current directory;
// entries are examined relative to the open directory stream (fstatat on its
// descriptor), so a walk sees the directory it opened even if the path is
// replaced meanwhile.
#include "peripherals/archdep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char loc_chosen_dir[AD_PATH_MAX];  // "" = the default
char loc_resolved_dir[AD_PATH_MAX];

DIR *loc_dir;
char loc_pattern[256];
char loc_current[256];

int loc_lower(int c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

// Reads entries until one matches the pattern; leaves it current.
int loc_advance() {
    loc_current[0] = 0;
    if (!loc_dir) return 0;
    while (struct dirent *e = readdir(loc_dir)) {
        if (strlen(e->d_name) < 4) continue;
        if (!ad_name_matches(loc_pattern, e->d_name)) continue;
        snprintf(loc_current, sizeof loc_current, "%s", e->d_name);
        return 1;
    }
    ad_find_close();
    return 0;
}

}  // namespace

int ad_set_drive_dir(const char *dir) {
    if (!dir) dir = "";
    size_t n = strlen(dir);
    if (n >= sizeof loc_chosen_dir) return 0;
    memcpy(loc_chosen_dir, dir, n + 1);
    return 1;
}

const char *ad_get_drive_dir() {
    if (loc_chosen_dir[0]) return loc_chosen_dir;
    // An empty HOME would put the drive at /zeft; it counts as unset.
    const char *home = getenv("HOME");
    int n;
    if (home && home[0])
        n = snprintf(loc_resolved_dir, sizeof loc_resolved_dir, "%s/zeft", home);
    else
        n = snprintf(loc_resolved_dir, sizeof loc_resolved_dir, "./zeft");
    // A HOME too long for a path leaves no usable drive directory; an empty
    // name makes every open fail instead of opening a cut-off path.
    if (n < 0 || n >= int(sizeof loc_resolved_dir)) loc_resolved_dir[0] = 0;
    return loc_resolved_dir;
}

int ad_drive_path(char *out, size_t size, const char *name) {
    const char *dir = ad_get_drive_dir();
    if (!dir[0]) return 0;
    int n = snprintf(out, size, "%s/%s", dir, name);
    if (n < 0 || size_t(n) >= size) {
        if (size) out[0] = 0;
        return 0;
    }
    return 1;
}

int ad_make_drive_dir() {
    const char *dir = ad_get_drive_dir();
    if (!dir[0]) return 0;
    struct stat st;
    if (stat(dir, &st) == 0) return S_ISDIR(st.st_mode) ? 1 : 0;
    if (mkdir(dir, 0777) == 0) return 1;
    return (errno == EEXIST && stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) ? 1 : 0;
}

int ad_name_matches(const char *pattern, const char *name) {
    for (;; pattern++, name++) {
        if (*pattern == '*') return 1;
        if (*pattern == '?' && *name) continue;  // any one character
        if (loc_lower((unsigned char)*pattern) != loc_lower((unsigned char)*name)) return 0;
        if (*pattern == 0) return 1;
    }
}

int ad_find_first_file(const char *pattern) {
    ad_find_close();
    if (!pattern) pattern = "";
    // A pattern cut short would match names it does not describe.
    size_t n = strlen(pattern);
    if (n >= sizeof loc_pattern) return 0;
    memcpy(loc_pattern, pattern, n + 1);
    const char *dir = ad_get_drive_dir();
    if (!dir[0]) return 0;
    loc_dir = opendir(dir);
    return loc_advance();
}

int ad_find_next_file() {
    return loc_advance();
}

const char *ad_return_current_filename() {
    return loc_current;
}

int ad_return_current_filesize(long long *size) {
    if (!loc_dir || !loc_current[0]) return 0;
    struct stat st;
    int fd = dirfd(loc_dir);
    if (fstatat(fd, loc_current, &st, 0) != 0 || !S_ISREG(st.st_mode)) return 0;
    if (faccessat(fd, loc_current, R_OK, 0) != 0) return 0;
    *size = st.st_size;
    return 1;
}

void ad_find_close() {
    if (loc_dir) closedir(loc_dir);
    loc_dir = nullptr;
    loc_current[0] = 0;
}

int ad_replace_file(const char *path, const ad_piece *pieces, int count, unsigned mode) {
    static unsigned serial;
    struct stat st;
    const mode_t bits = stat(path, &st) == 0 ? (st.st_mode & 07777) : mode_t(mode);
    char temp[AD_PATH_MAX + 64];
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; tries++) {
        const int len = snprintf(temp, sizeof temp, "%s.kesto4-write-%d-%u", path, int(getpid()), serial++);
        if (len >= int(sizeof temp)) {
            errno = ENAMETOOLONG;
            return 0;
        }
        fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return 0;
    }
    if (fd < 0) return 0;
    int ok = 1;
    for (int i = 0; ok && i < count; i++) {
        const char *p = static_cast<const char *>(pieces[i].data);
        size_t left = pieces[i].size;
        while (ok && left) {
            const ssize_t n = write(fd, p, left);
            if (n <= 0) {
                ok = 0;
                break;
            }
            p += n;
            left -= size_t(n);
        }
    }
    ok = ok && fchmod(fd, bits) == 0 && fsync(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = 0;
        err = errno;
    }
    if (ok && rename(temp, path) != 0) {
        ok = 0;
        err = errno;
    }
    if (!ok) {
        unlink(temp);
        errno = err;
    }
    return ok;
}
