// Seed inputs for the fuzz entry points of k4_fuzz_targets.h, built in code
// so that no binary file is kept in the repository: each is a well-formed
// input that reaches deep into its reader (a full load, a deflated entry, a
// long wave, a save through the drive), for the fuzzer to damage. The
// libFuzzer drivers write them out as their first corpus; the tests run
// them through the entry points, which keeps them valid as the readers
// change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/global.h"
#include "config/kbd_map.h"
#include "k4_tempdir.h"
#include "k4_zipbuild.h"

struct K4FuzzSeed {
    std::string name;
    std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> k4_seed_text(const std::string &s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

inline std::vector<K4FuzzSeed> k4_seeds_prg() {
    return {
        {"basic", k4_program(0x1001, 300)},
        {"top", k4_program(0xFFF0, 40)},
        {"io-page", k4_program(0xFEE0, 32)},
        {"address-only", {0x01, 0x10}},
        {"short", {0x01}},
        {"long", k4_program(0x0400, 70000)},
    };
}

inline std::vector<K4FuzzSeed> k4_seeds_zip() {
    return {
        {"two", k4_build_zip({{"GAME.PRG", k4_program(0x1001, 3000), 8, 6}, {"readme.txt", {'h', 'i'}, 8, 6}},
                             "comment")},
        {"stored", k4_build_zip({{"d/one.prg", k4_program(0x2001, 40), 0, 0},
                                 {"two.PRG", k4_program(0x1001, 10), 8, 1}})},
        {"big", k4_build_zip({{"a.prg", k4_bytes(70000, 0), 8, 9}})},
        {"none", k4_build_zip({{"x.txt", {'x'}, 0, 0}})},
    };
}

inline std::vector<uint8_t> k4_seed_tap(uint8_t version, const std::vector<uint8_t> &waves) {
    std::vector<uint8_t> b = {'C', '1', '6', '-', 'T', 'A', 'P', 'E', '-', 'R', 'A', 'W', version, 2, 0, 0};
    uint32_t n = uint32_t(waves.size());
    for (int i = 0; i < 4; i++) b.push_back(uint8_t(n >> (8 * i)));
    b.insert(b.end(), waves.begin(), waves.end());
    return b;
}

inline std::vector<K4FuzzSeed> k4_seeds_tap() {
    // short and long pulses, a 0 escape with a 24-bit length, and one cut
    // short at the very end
    std::vector<uint8_t> waves = {0x30, 0x30, 0x42, 0x42, 0x56, 0x00, 0x10,
                                  0x02, 0x00, 0x30, 0x42, 0x00, 0x05};
    std::vector<uint8_t> raw(400);
    for (size_t i = 0; i < raw.size(); i++) raw[i] = (i / 3) & 1 ? 0xF0 : 0x10;
    std::vector<uint8_t> cut = k4_seed_tap(2, waves);
    cut.resize(15);
    return {
        {"whole-wave", k4_seed_tap(1, waves)},
        {"half-wave", k4_seed_tap(2, waves)},
        {"version-0", k4_seed_tap(0, waves)},
        {"raw", raw},
        {"cut-header", cut},
    };
}

// The files the program itself writes, so that every key name is in them.
inline std::vector<K4FuzzSeed> k4_seeds_settings() {
    K4TempDir dir;
    std::string path = dir.file("s.set");
    zeft_default_settings();
    std::vector<uint8_t> saved;
    if (loc_zeft_save_settings(path.c_str()) == 0) saved = k4_read_file(path);
    return {
        {"saved", saved},
        {"edited",
         k4_seed_text("# comment\r\npsp_cpu_clock=133\r\nZEFT_SPEED_LIMITER= -60\n=\nzeft_snd_enable\n"
                      "zeft_render_mode=99999999999999999999\n")},
    };
}

inline std::vector<K4FuzzSeed> k4_seeds_mapping() {
    K4TempDir dir;
    std::string path = dir.file("m.kbd");
    psp_kbd_reset_mapping();
    std::vector<uint8_t> saved;
    if (psp_kbd_save_mapping(path.c_str()) == 0) saved = k4_read_file(path);
    return {
        {"saved", saved},
        {"layers",
         k4_seed_text("LTRIGGER=-2\nRTRIGGER=-3\nL_A=60\nR_JOY_FIRE=86\n#UP=1\nSTART=-99\nX=2147483648\n")},
    };
}

// Drive streams in the port protocol the firmware speaks (see diskio.cpp),
// with 0xFF escaped as k4_fuzz_drive expects.
class K4DriveStream {
   public:
    std::vector<uint8_t> bytes;
    K4DriveStream &port(uint8_t b) {
        bytes.push_back(b);
        if (b == 0xFF) bytes.push_back(0xFF);
        return *this;
    }
    K4DriveStream &bus(uint8_t b) { return port(0x81).port(b); }
    K4DriveStream &text(const std::string &s) {
        for (char c : s) port(0x83).port(uint8_t(c));
        return *this;
    }
    K4DriveStream &data(const std::vector<uint8_t> &d) {
        for (uint8_t c : d) port(0x83).port(c);
        return *this;
    }
    K4DriveStream &order(uint8_t o) {
        bytes.push_back(0xFF);
        bytes.push_back(o);
        return *this;
    }
    // OPEN 0 with a name, then n byte requests, UNTALK, CLOSE 0
    K4DriveStream &load(const std::string &name, int n) {
        port(0x55).bus(0x20).port(0x82).port(0xF0).text(name).bus(0x3F).bus(0x40);
        for (int i = 0; i < n; i++) port(0x84);
        return bus(0x5F).port(0xE0);
    }
    // A DOS command on the command channel, then its status line read.
    K4DriveStream &dos(const std::string &cmd) {
        bus(0x20).port(0xFF).text(cmd).bus(0x3F).port(0x86);
        for (int i = 0; i < 24; i++) port(0x85);
        return *this;
    }
    K4DriveStream &save(const std::string &name, const std::vector<uint8_t> &d, bool close = true) {
        bus(0x20).port(0x82).port(0xF1).text(name).bus(0x3F).bus(0x20).data(d).bus(0x3F);
        return close ? port(0xE1) : *this;
    }
};

// The load check: the first byte picks the type (k4_fuzz_load_check).
inline std::vector<K4FuzzSeed> k4_seeds_load_check() {
    auto with = [](uint8_t type, std::vector<uint8_t> b) {
        b.insert(b.begin(), type);
        return b;
    };
    return {
        {"prg", with(0, k4_program(0x1001, 20))},
        {"zip", with(1, k4_build_zip({{"GAME.PRG", k4_program(0x1001, 30)}}))},
        {"zip-no-program", with(1, k4_build_zip({{"notes.txt", {'x'}}}))},
        {"d64", with(2, std::vector<uint8_t>(683 * 256, 0))},
        {"tap", with(3, k4_seed_tap(1, {0x30, 0x42}))},
        {"short", with(4, {1})},
        {"text", with(5, {'h', 'i'})},
        {"directory", {7}},
    };
}

inline std::vector<K4FuzzSeed> k4_seeds_drive() {
    std::vector<uint8_t> prog = k4_program(0x1001, 40);
    prog.push_back(0xFF);
    return {
        {"load", K4DriveStream().load("GAME", 20).bytes},
        {"listing", K4DriveStream().load("$", 120).bytes},
        {"pattern", K4DriveStream().load("0:L*", 4).load("A", 4).bytes},
        {"save", K4DriveStream().save("0:NEW", prog).load("NEW", 50).bytes},
        {"save-open", K4DriveStream().save("GAME", prog, false).order(0).order(1).order(2).bytes},
        {"refused",
         K4DriveStream().load("../OUTSIDE", 2).save("../X", {1, 2}).load(std::string(300, 'A'), 1).bytes},
        {"page", K4DriveStream().order(3).port(0x10).port(0x55).load("a", 3).bytes},
        // Every DOS command with its separators, rename and copy among
        // them, onto existing names, the link and past the buffer.
        {"rename", K4DriveStream().dos("R0:NEW=GAME").dos("R:A=LOWER").dos("R0:LINK=A").load("NEW", 4).bytes},
        {"copy", K4DriveStream().dos("C0:BOTH=GAME,A").dos("C:LINK=A").dos("C0:GAME=LOWER").load("BOTH", 8).bytes},
        {"scratch", K4DriveStream().dos("S0:A*,L?WER").dos("S:LINK").load("$", 40).bytes},
        {"others", K4DriveStream().dos("V0").dos("I0").dos("N0:DISK,ID").dos("UI").dos("M-R\x01\x02").bytes},
        // Channels 2-14 side by side: a SEQ write, a read, an append, the
        // block buffer and M-R.
        {"channels", K4DriveStream()
                         .bus(0x20).port(0x82).port(0xF2).text("0:A,S,W").bus(0x3F)
                         .bus(0x20).port(0x82).port(0xF3).text("GAME").bus(0x3F)
                         .bus(0x20).port(0x82).port(0x62).text("HI\r").bus(0x3F)
                         .bus(0x40).port(0x82).port(0x63).port(0x84).port(0x84).bus(0x5F)
                         .bus(0x20).port(0x82).port(0xE2).bus(0x3F)
                         .bus(0x20).port(0x82).port(0xF2).text("A,A").bus(0x3F)
                         .bus(0x20).port(0x82).port(0xF4).text("#").bus(0x3F)
                         .dos("B-P 4 1").dos(std::string("M-R\0\x05\x02", 6))
                         .bus(0x20).port(0x82).port(0xEF).bus(0x3F)
                         .load("A", 4)
                         .bytes},
        {"names", K4DriveStream()
                      .save(std::string("A\0B", 3), {1, 2})
                      .save(".", {1})
                      .dos("S0:" + std::string(260, 'Q'))
                      .dos(std::string("R0:X\rY=GAME", 11))
                      .bytes},
    };
}
