// A temporary directory for one test, removed with everything in it, and
// small file helpers.
#pragma once

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The constructor makes a uniquely named directory and keeps its path; the destructor deletes the
// tree, so files named through file() last only as long as the object. When creation fails the
// path stays empty, which ok() reports. The free helpers read and write whole files in binary
// mode.
class K4TempDir {
public:
    K4TempDir() {
        const char *base = getenv("TMPDIR");
        std::string t = std::string(base && *base ? base : "/tmp") + "/k4testXXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated
        // copy.
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back(0);
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~K4TempDir() {
        // FTW_DEPTH visits contents before their directory, since remove fails on a non-empty one;
        // FTW_PHYS removes symbolic links themselves without following them to their targets.
        if (!path_.empty())
            nftw(path_.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 16,
                 FTW_DEPTH | FTW_PHYS);
    }
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    std::string mkdir(const std::string &name) const {
        std::string p = file(name);
        ::mkdir(p.c_str(), 0755);
        return p;
    }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

inline bool k4_write_file(const std::string &path, const void *data, size_t size) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    // Closing comes first so that it happens even after a short write; a failed final flush also
    // counts as failure.
    return fclose(f) == 0 && ok;
}

inline bool k4_write_file(const std::string &path, const std::string &text) {
    return k4_write_file(path, text.data(), text.size());
}

inline bool k4_write_file(const std::string &path, const std::vector<unsigned char> &bytes) {
    return k4_write_file(path, bytes.data(), bytes.size());
}

inline std::vector<unsigned char> k4_read_file(const std::string &path) {
    std::vector<unsigned char> out;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return out;
    unsigned char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return out;
}

inline bool k4_exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}
