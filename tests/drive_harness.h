// Test side of the drive: a fixture with a private drive directory and a
// small client that speaks the port protocol byte by byte, as the KERNAL
// does (probe, bus commands, OPEN/CLOSE, data bytes, byte requests).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "k4_tempdir.h"
#include "peripherals/archdep.h"
#include "peripherals/diskio.h"

namespace drivetest {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

inline void port(u8 b) {
    WriteParallelIEC(0xFEF0, b);
}
inline u8 data_port() {
    return ReadParallelIEC(0xFEF0);
}
inline u8 status_port() {
    return ReadParallelIEC(0xFEF1);
}
inline u8 handshake_port() {
    return ReadParallelIEC(0xFEF2);
}

inline void bus(u8 b) {
    port(0x81);
    port(b);
}
inline void send_byte(u8 b) {
    port(0x83);
    port(b);
}
inline void send_text(const std::string &s) {
    for (char c : s) send_byte(u8(c));
}

// LISTEN, OPEN 0, the name, UNLISTEN: the status the firmware then reads.
inline u8 open_for_load(const std::string &name) {
    bus(0x20);
    port(0x82);
    port(0xF0);
    send_text(name);
    bus(0x3F);
    return status_port();
}

// TALK, byte requests until status 3 (with a bound so that a faulty drive
// cannot hang the test), UNTALK, CLOSE 0. statuses gets the status after
// every byte when given.
inline Bytes talk_all(std::vector<u8> *statuses = nullptr) {
    Bytes out;
    bus(0x40);
    for (int i = 0; i < 70000; i++) {
        port(0x84);
        out.push_back(data_port());
        u8 st = status_port();
        if (statuses) statuses->push_back(st);
        if (st == IEC_LAST_BYTE) break;
    }
    bus(0x5F);
    port(0xE0);
    return out;
}

struct LoadResult {
    u8 status;
    Bytes bytes;
};

inline LoadResult load(const std::string &name) {
    LoadResult r;
    r.status = open_for_load(name);
    if (r.status == IEC_OK) r.bytes = talk_all();
    return r;
}

struct SaveResult {
    u8 name_status;   // after the UNLISTEN that ends the name
    u8 data_status;   // after the UNLISTEN that ends the data
    u8 close_status;  // after CLOSE 1
};

// LISTEN, OPEN 1, name, UNLISTEN; LISTEN, data, UNLISTEN; CLOSE 1.
inline SaveResult save(const std::string &name, const Bytes &bytes, bool close = true) {
    SaveResult r{};
    bus(0x20);
    port(0x82);
    port(0xF1);
    send_text(name);
    bus(0x3F);
    r.name_status = status_port();
    bus(0x20);
    for (u8 b : bytes) send_byte(b);
    bus(0x3F);
    r.data_status = status_port();
    if (close) {
        port(0xE1);
        r.close_status = status_port();
    }
    return r;
}

inline bool write_file(const fs::path &p, const Bytes &b) { return k4_write_file(p.string(), b); }
inline Bytes read_file(const fs::path &p) { return k4_read_file(p.string()); }

inline Bytes pattern_bytes(size_t n, unsigned seed = 1) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) b[i] = u8((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
    return b;
}

inline std::vector<std::string> names_in(const fs::path &dir) {
    std::vector<std::string> v;
    std::error_code ec;
    for (auto &e : fs::directory_iterator(dir, ec)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

// A temporary root holding the drive directory "disk" (created unless told
// otherwise) and room beside it for files the drive must never reach.
class DriveTest : public ::testing::Test {
   protected:
    K4TempDir tmp;
    fs::path root, disk;
    fs::path cwd_before;

    void SetUp() override {
        ASSERT_TRUE(tmp.ok());
        root = tmp.path();
        disk = root / "disk";
        fs::create_directory(disk);
        ASSERT_TRUE(ad_set_drive_dir(disk.c_str()));
        IEC_Reset();
        std::error_code ec;
        cwd_before = fs::current_path(ec);
    }

    void TearDown() override {
        IEC_Reset();
        std::error_code ec;
        // The drive must never move the process.
        EXPECT_EQ(fs::current_path(ec), cwd_before);
        ad_set_drive_dir(nullptr);
    }
};

}  // namespace drivetest
