// Fuzz entry points for the readers of outside data: each takes the bytes
// of one file, writes them into dir and runs the reader on them the way the
// program would. They return 0 and check their own invariants (a failed
// check returns 1); crashes and out-of-bounds access are for the sanitizers
// to catch. A libFuzzer driver only needs to call one per input with a
// scratch directory; the drivers in fuzz/ do, and the tests feed them their
// seeds (k4_fuzz_seeds.h) and random data.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/global.h"
#include "config/kbd_map.h"
#include "config/zip.h"
#include "k4_tempdir.h"
#include "machine/cpu.h"
#include "machine/state.h"
#include "machine/tedmem.h"
#include "peripherals/archdep.h"
#include "peripherals/diskio.h"
#include "shell/cmdline.h"
#include "shell/loader.h"

// The names in dir, sorted ("." and ".." left out); empty when it cannot be
// read.
inline std::vector<std::string> k4_fuzz_names(const std::string &dir) {
    std::vector<std::string> v;
    DIR *d = opendir(dir.c_str());
    if (!d) return v;
    while (struct dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) v.push_back(e->d_name);
    closedir(d);
    std::sort(v.begin(), v.end());
    return v;
}

// Empties dir (plain files only: a reader that made a directory or anything
// else there is caught by the callers' checks, not hidden here).
inline void k4_fuzz_clear(const std::string &dir) {
    for (const std::string &n : k4_fuzz_names(dir)) remove((dir + "/" + n).c_str());
}

// A ZIP archive: listed with the program filter, every listed entry
// extracted, then loaded through the deferred loader's archive road.
inline int k4_fuzz_zip(const std::string &dir, const uint8_t *data, size_t size) {
    std::string path = dir + "/f.zip";
    if (!k4_write_file(path, data, size)) return 1;
    snprintf(ZEFT.zeft_home_dir, sizeof ZEFT.zeft_home_dir, "%s", dir.c_str());
    static const char filter[8] = {'.', 'p', 'r', 'g', 0, 0, 0, 0};
    zip_info.zip_name = path.c_str();
    zip_info.zip_filter = filter;
    int rc = zip_dir(&zip_info);
    if (rc != ZIP_OK && rc != ZIP_ERR_FORMAT && rc != ZIP_ERR_NOMATCH) return 1;
    if (rc == ZIP_OK) {
        if (zip_info.zip_count <= 0) return 1;
        for (int i = 0; i < zip_info.zip_count && i < 8; i++) {
            u32 offset = 0;
            const char *name = zip_list_entry(&zip_info, i, &offset);
            if (!name || strlen(name) < 4) return 1;
            char temp[256];
            int x = zip_extract(path.c_str(), temp, offset, "prg");
            if (x != ZIP_OK && x != ZIP_ERR_EXTRACT) return 1;
            if (x == ZIP_OK && k4_read_file(temp).size() > size_t(ZIP_ENTRY_MAX)) return 1;
            remove(temp);
        }
    }
    int lr = loc_zeft_load_prg(path.c_str(), 1);
    strcpy(ZEFT.zeft_home_dir, ".");
    // extracted files are removed after loading, failed ones at once
    for (const std::string &n : k4_fuzz_names(dir))
        if (n.rfind("unzip.", 0) == 0) return 1;
    return (lr == 0 || lr == 1) ? 0 : 1;
}

// The machine booted to READY once, then brought back to that moment for
// every input, so that each program starts from the same machine.
inline bool k4_fuzz_fresh_machine() {
    static std::vector<u8> ready;
    static char msg[128];
    if (!ted8360->cpu) ted8360->cpu = machine;
    if (ready.empty()) {
        c_zeft_reset();
        for (int i = 0; i < 8; i++) ted8360->ted_process();
        ready.resize(K4_STATE_MAX);
        u32 n = k4_state_write(*ted8360, *machine, ready.data(), K4_STATE_MAX);
        if (n == 0) return false;
        ready.resize(n);
        return true;
    }
    return k4_state_read(*ted8360, *machine, ready.data(), u32(ready.size()), msg, sizeof msg) == K4_STATE_OK;
}

// A program file, loaded and started on a machine at READY, then run for a
// few frames: whatever the program does (the drive included, whose
// directory is the caller's "disk") must not break the machine or reach
// outside it.
inline int k4_fuzz_prg(const std::string &dir, const uint8_t *data, size_t size) {
    std::string path = dir + "/f.prg";
    if (!k4_write_file(path, data, size)) return 1;
    k4_fuzz_clear(dir + "/disk");
    if (!k4_fuzz_fresh_machine()) return 1;
    int rc = c_zeft_load_prg(path.c_str());
    if (size < 2) return rc == 1 ? 0 : 1;
    if (rc != 0) return 1;
    for (int i = 0; i < 3; i++) ted8360->ted_process();
    IEC_Reset();
    k4_fuzz_clear(dir + "/disk");
    return 0;
}

// The check of a file chosen by the user (kesto4 FILE, kesto4-run --load,
// the requester): the first byte picks the file's type, the rest is the
// file. What is accepted must be what the loader then takes.
inline int k4_fuzz_load_check(const std::string &dir, const uint8_t *data, size_t size) {
    static const char *const types[] = {"prg", "zip", "d64", "tap", "PRG", "txt", "", "zip/"};
    if (size == 0) return 0;
    std::string type = types[data[0] % 8];
    std::string path = dir + "/f." + type;
    if (type == "zip/") {
        // a directory named like an archive
        path = dir + "/f.zip";
        remove(path.c_str());
        mkdir(path.c_str(), 0755);
        const char *why = zeft_load_refusal(path.c_str());
        rmdir(path.c_str());
        return why && !strcmp(why, "is a directory") ? 0 : 1;
    }
    if (!k4_write_file(path, data + 1, size - 1)) return 1;
    const char *why = zeft_load_refusal(path.c_str());
    bool ok = !why;
    if (k4_check_load_file("fuzz", "load", path.c_str()) != ok) return 1;
    if (!ok) return why[0] ? 0 : 1;
    if (type == "txt" || type.empty()) return 1;
    if ((type == "prg" || type == "PRG") && size - 1 < 2) return 1;
    if (type == "zip") {
        static const char filter[8] = {'.', 'p', 'r', 'g', 0, 0, 0, 0};
        zip_info.zip_name = path.c_str();
        zip_info.zip_filter = filter;
        if (zip_dir(&zip_info) != ZIP_OK) return 1;
    }
    return 0;
}

// A settings file.
inline int k4_fuzz_settings_file(const std::string &dir, const uint8_t *data, size_t size) {
    std::string path = dir + "/f.set";
    if (!k4_write_file(path, data, size)) return 1;
    return loc_zeft_load_settings(path.c_str()) == 0 ? 0 : 1;
}

// A mapping file; loading one always leaves both trigger layers released.
inline int k4_fuzz_mapping_file(const std::string &dir, const uint8_t *data, size_t size) {
    std::string path = dir + "/f.kbd";
    if (!k4_write_file(path, data, size)) return 1;
    if (psp_kbd_load_mapping(path.c_str()) != 0) return 1;
    return (kbd_ltrigger_mapping_active || kbd_rtrigger_mapping_active) ? 1 : 0;
}

// A settings file and a mapping file with the same bytes.
inline int k4_fuzz_settings(const std::string &dir, const uint8_t *data, size_t size) {
    return k4_fuzz_settings_file(dir, data, size) | k4_fuzz_mapping_file(dir, data, size);
}

// A tape image attached through the program loader and played with PLAY
// down and the motor on to its end (every edge takes at least one image
// byte but the high half of a whole wave, so this ends), then rewound,
// played a little and detached. The read position never leaves the image,
// and the tape stops at its end.
inline int k4_fuzz_tap(const std::string &dir, const uint8_t *data, size_t size) {
    std::string path = dir + "/f.tap";
    if (!k4_write_file(path, data, size)) return 1;
    MEM &m = *ted8360;
    TAP &tap = m.tap;
    if (c_zeft_load_prg(path.c_str()) != 0) return 1;
    if (!tap.tapimage || tap.tapsize != i32(size)) return 1;
    const i32 top = std::max(tap.tapsize, i32(TAP_HEADER_SIZE));
    m.wrt(0, 0x0F);
    m.wrt(1, 0x00);
    for (int pass = 0; pass < 2; pass++) {
        tap.press_play();
        tap.run_ticks(pass ? 5000 : INT64_MAX);
        if (tap.tapepos < 0 || tap.tapepos > top) return 1;
        if (!pass && (m.tapeplay || m.tapeon)) return 1;
        tap.rewind();
        if (m.tapeplay || tap.tapepos < 0 || tap.tapepos > top) return 1;
    }
    tap.detach_tap();
    return (tap.tapimage || tap.tapsize) ? 1 : 0;
}

// The drive's port byte stream. dir gets a drive directory "disk" holding
// three programs and, beside it, a file the drive must never reach. Every
// input byte is written to $FEF0, except 0xFF, which takes the next byte as
// an order: 0 and 1 write 0x00 and 0x40 to the handshake port $FEF2, 2
// resets the drive, 3 writes the byte after it to another address of the
// page, anything else writes 0xFF itself to $FEF0. After every write the
// drive's state must be in range; at the end nothing may have appeared
// beside the drive directory, and the drive directory holds only programs
// the drive could load back, with no temporary save left over.
inline const char *k4_fuzz_outside_name() {
    return "OUTSIDE.PRG";
}

inline int k4_fuzz_drive_check_state() {
    if (IEC_OutputBufferLength < 0 || IEC_OutputBufferLength >= IEC_OUTPUT_SIZE) return 1;
    if (IEC_OutputBufferPointer < 0 || IEC_OutputBufferPointer > IEC_OUTPUT_SIZE) return 1;
    if (IEC_InputBufferPointer < 0 || IEC_InputBufferPointer > IEC_INPUT_SIZE) return 1;
    if (IEC_DriveStatus > 2) return 1;
    u8 st = ReadParallelIEC(0xFEF1);
    if (st != IEC_OK && st != IEC_NOT_FOUND && st != IEC_LAST_BYTE) return 1;
    u8 hs = ReadParallelIEC(0xFEF2);
    if (hs != 0x00 && hs != 0xFF) return 1;
    ReadParallelIEC(0xFEF0);
    return 0;
}

// A symbolic link in the drive directory to the file outside: loads may
// follow it, nothing may replace it or write through it.
inline const char *k4_fuzz_link_name() {
    return "LINK.PRG";
}

inline int k4_fuzz_drive(const std::string &dir, const uint8_t *data, size_t size) {
    const std::string disk = dir + "/disk";
    const std::string outside = dir + "/" + k4_fuzz_outside_name();
    const std::string link = disk + "/" + k4_fuzz_link_name();
    static const uint8_t outside_bytes[] = {1, 0x10, 0xAA};
    mkdir(disk.c_str(), 0755);
    k4_fuzz_clear(disk);
    std::vector<uint8_t> game(700);
    for (size_t i = 0; i < game.size(); i++) game[i] = uint8_t(i * 7 + (i >> 8));
    static const uint8_t small[] = {1, 0x10, 0x42};
    if (!k4_write_file(disk + "/GAME.PRG", game.data(), game.size()) ||
        !k4_write_file(disk + "/a.prg", small, sizeof small) ||
        !k4_write_file(disk + "/lower.prg", small, 2) ||
        !k4_write_file(outside, outside_bytes, sizeof outside_bytes))
        return 1;
    remove(link.c_str());
    if (symlink((std::string("../") + k4_fuzz_outside_name()).c_str(), link.c_str()) != 0) return 1;
    if (!ad_set_drive_dir(disk.c_str())) return 1;
    IEC_Reset();
    for (size_t i = 0; i < size; i++) {
        uint8_t b = data[i];
        if (b == 0xFF && i + 1 < size) {
            uint8_t order = data[++i];
            if (order == 0)
                WriteParallelIEC(0xFEF2, 0x00);
            else if (order == 1)
                WriteParallelIEC(0xFEF2, 0x40);
            else if (order == 2)
                IEC_Reset();
            else if (order == 3 && i + 2 < size) {
                WriteParallelIEC(0xFE00u | data[i + 1], data[i + 2]);
                i += 2;
            } else
                WriteParallelIEC(0xFEF0, 0xFF);
        } else {
            WriteParallelIEC(0xFEF0, b);
        }
        if (k4_fuzz_drive_check_state()) return 1;
    }
    IEC_Reset();
    std::vector<std::string> expected = {k4_fuzz_outside_name(), "disk"};
    std::vector<std::string> found = k4_fuzz_names(dir);
    // the caller's own files may lie beside
    found.erase(std::remove_if(found.begin(), found.end(),
                               [](const std::string &n) { return n.rfind("f.", 0) == 0; }),
                found.end());
    if (found != expected) return 1;
    std::vector<unsigned char> o = k4_read_file(outside);
    if (o.size() != sizeof outside_bytes || memcmp(o.data(), outside_bytes, o.size())) return 1;
    char target[64] = {};
    if (readlink(link.c_str(), target, sizeof target - 1) < 0 || std::string(target) != std::string("../") + k4_fuzz_outside_name())
        return 1;
    for (const std::string &n : k4_fuzz_names(disk)) {
        struct stat st;
        if (n == k4_fuzz_link_name()) continue;
        if (lstat((disk + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 1;
        if (st.st_size >= IEC_OUTPUT_SIZE) return 1;
        if (n.rfind(".kesto4-save", 0) == 0) return 1;
    }
    return 0;
}
