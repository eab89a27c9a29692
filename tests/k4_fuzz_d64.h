// Fuzz entry point for the D64 image reader: a disk built once through the
// drive itself (formatted, three files saved), damaged by the input, then
// worked through the drive's port by the rest of the input.
//
// Input: a count n (first byte), then n patches of three bytes (sector,
// offset in it, value; sectors 0-18 are those of track 18, where the
// directory and the BAM lie, larger numbers spread over the disk), then a
// port byte stream as k4_fuzz_drive reads it, where order 4 (0xFF 4)
// mounts the image file again, as a save state or a restart would.
//
// Checks: the drive's state stays in range after every byte, the image file
// keeps its size and nothing else appears beside it, and the drive
// directory stays empty (an image in the drive never reaches the host
// directory). Loops in chains or the directory would show as a timeout.
#pragma once

#include "k4_fuzz_seeds.h"
#include "k4_fuzz_targets.h"
#include "peripherals/d64.h"

inline const std::vector<uint8_t> &k4_fuzz_d64_base() {
    static std::vector<uint8_t> base;
    if (!base.empty()) return base;
    K4TempDir t;
    std::string path = t.file("base.d64");
    std::vector<uint8_t> zero(174848, 0);
    if (!k4_write_file(path, zero.data(), zero.size()) || d64_mount(path.c_str()) != D64_OK) return base;
    K4DriveStream s;
    s.bus(0x20).port(0x82).port(0xFF).text("N0:FUZZ DISK,FZ").bus(0x3F);  // the command channel
    std::vector<uint8_t> big(2000), small = {1, 0x10, 0x42};
    for (size_t i = 0; i < big.size(); i++) big[i] = uint8_t(i * 7 + (i >> 8));
    s.save("GAME", big).save("A", small).save("NOTES", std::vector<uint8_t>(600, 0x41));
    IEC_Reset();
    for (size_t i = 0; i < s.bytes.size(); i++) {
        uint8_t b = s.bytes[i];
        if (b == 0xFF) i++;  // an escaped 0xFF
        WriteParallelIEC(0xFEF0, b);
    }
    d64_eject();
    base = k4_read_file(path);
    return base;
}

inline int k4_fuzz_d64(const std::string &dir, const uint8_t *data, size_t size) {
    std::vector<uint8_t> img = k4_fuzz_d64_base();
    if (img.size() != 174848) return 1;
    size_t at = 0;
    unsigned n = size > 0 ? data[at++] : 0;
    for (unsigned k = 0; k < n && at + 3 <= size; k++, at += 3) {
        unsigned sector = data[at] < 19 ? 357 + data[at] : (data[at] * 3u) % 683;
        img[sector * 256 + data[at + 1]] = data[at + 2];
    }
    const std::string path = dir + "/f.d64";
    if (!k4_write_file(path, img.data(), img.size())) return 1;
    const std::string disk = dir + "/disk";
    mkdir(disk.c_str(), 0755);
    k4_fuzz_clear(disk);
    if (!ad_set_drive_dir(disk.c_str())) return 1;
    IEC_Reset();
    if (d64_mount(path.c_str()) != D64_OK) return 1;
    int rc = 0;
    for (size_t i = at; i < size && !rc; i++) {
        uint8_t b = data[i];
        if (b == 0xFF && i + 1 < size) {
            uint8_t order = data[++i];
            if (order == 0)
                WriteParallelIEC(0xFEF2, 0x00);
            else if (order == 1)
                WriteParallelIEC(0xFEF2, 0x40);
            else if (order == 2)
                IEC_Reset();
            else if (order == 4)
                rc = d64_mount(path.c_str()) != D64_OK;
            else
                WriteParallelIEC(0xFEF0, 0xFF);
        } else {
            WriteParallelIEC(0xFEF0, b);
        }
        if (k4_fuzz_drive_check_state()) rc = 1;
    }
    IEC_Reset();
    d64_eject();
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || st.st_size != 174848) rc = 1;
    if (!k4_fuzz_names(disk).empty()) rc = 1;
    for (const std::string &name : k4_fuzz_names(dir))
        if (name != "disk" && name.rfind("f.", 0) != 0) rc = 1;
    // the drive's temporary image would start "f.d64.": none may be left
    for (const std::string &name : k4_fuzz_names(dir))
        if (name.rfind("f.d64.", 0) == 0) rc = 1;
    return rc;
}

inline std::vector<K4FuzzSeed> k4_seeds_d64() {
    auto patches = [](std::initializer_list<uint8_t> p) {
        std::vector<uint8_t> v;
        v.push_back(uint8_t(p.size() / 3));
        v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    auto with = [](std::vector<uint8_t> head, const K4DriveStream &s) {
        head.insert(head.end(), s.bytes.begin(), s.bytes.end());
        return head;
    };
    auto cmd = [](const std::string &c) {
        K4DriveStream s;
        s.bus(0x20).port(0x82).port(0xFF).text(c).bus(0x3F);
        for (int i = 0; i < 40; i++) s.port(0x85);
        return s;
    };
    std::vector<uint8_t> none = {0};
    std::vector<uint8_t> prog = k4_program(0x1001, 600);
    return {
        {"d64-listing", with(none, K4DriveStream().load("$", 200).load("$0:*=P", 100))},
        {"d64-load", with(none, K4DriveStream().load("GAME", 300).load("N*", 30))},
        {"d64-save", with(none, K4DriveStream().save("@0:A", prog).load("A", 50).order(4).load("$", 100))},
        {"d64-commands", with(none, cmd("S0:A"))},
        {"d64-rename-copy", with(none,
                                 [&] {
                                     K4DriveStream s = cmd("R0:B=A");
                                     K4DriveStream c = cmd("C0:C=GAME,NOTES");
                                     s.bytes.insert(s.bytes.end(), c.bytes.begin(), c.bytes.end());
                                     K4DriveStream v = cmd("V0");
                                     s.bytes.insert(s.bytes.end(), v.bytes.begin(), v.bytes.end());
                                     return s;
                                 }())},
        {"d64-blocks", with(none,
                            [&] {
                                K4DriveStream s = K4DriveStream();
                                s.bus(0x20).port(0x82).port(0xF0).text("#").bus(0x3F).bus(0x40);
                                K4DriveStream u = cmd("U1:2 0 18 0");
                                s.bytes.insert(s.bytes.end(), u.bytes.begin(), u.bytes.end());
                                for (int i = 0; i < 20; i++) s.port(0x84);
                                K4DriveStream a = cmd("B-A 0 1 0");
                                s.bytes.insert(s.bytes.end(), a.bytes.begin(), a.bytes.end());
                                K4DriveStream w = cmd("U2:2 0 1 1");
                                s.bytes.insert(s.bytes.end(), w.bytes.begin(), w.bytes.end());
                                return s;
                            }())},
        // the directory links back to itself; a chain leaves the disk
        {"d64-dir-loop", with(patches({1, 0, 18, 1, 1, 1}), K4DriveStream().load("$", 100).load("GAME", 10))},
        {"d64-bam", with(patches({0, 4, 0, 0, 5, 0, 0, 72, 3}), cmd("V0").save("X", prog).load("$", 80))},
        {"d64-header", with(none, cmd("N0:NEW,ID").load("$", 60))},
    };
}
