// Disk images for the true drive's tests, made by Debian's cc1541 (so the
// drive is checked against someone else's idea of the format), and a
// drive to run them in.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "k4_tempdir.h"
#include "peripherals/drive1541.h"

inline std::vector<u8> k4_pattern(size_t n, u32 seed) {
    std::vector<u8> v(n);
    for (size_t i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        v[i] = u8(seed >> 16);
    }
    return v;
}

// A D64 holding the given PRG files (name, contents with the load address).
// cc1541 takes lower case for PETSCII's unshifted letters, which is what
// the machine types: names are given here as typed and lowered for it.
struct K4Disk {
    K4TempDir dir;
    std::string image;
    // more cc1541 options before a file, by its name as given (e.g. "-r 17"
    // to keep it on track 17 and above)
    std::map<std::string, std::string> options;
    bool make(const std::vector<std::pair<std::string, std::vector<u8>>> &files) {
        image = dir.file("disk.d64");
        std::string cmd = "cc1541 -q -n 'kesto test' -i 'k4' ";
        int i = 0;
        for (auto &f : files) {
            std::string p = dir.file("f" + std::to_string(i++) + ".prg");
            if (!k4_write_file(p, f.second)) return false;
            std::string name = f.first;
            for (char &c : name) c = char(tolower(c));
            auto o = options.find(f.first);
            if (o != options.end()) cmd += o->second + " ";
            cmd += "-f '" + name + "' -w '" + p + "' ";
        }
        cmd += "'" + image + "' >/dev/null 2>&1";
        return system(cmd.c_str()) == 0;
    }
};
