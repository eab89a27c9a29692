// The one check of a file a user chose, made before anything is reset: by
// the requester's Load PRG (through the deferred load), kesto4 FILE and
// kesto4-run --load. A refused file leaves the machine as it was, and a
// FIFO named like a program is refused without blocking.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/global.h"
#include "k4_tempdir.h"
#include "k4_zipbuild.h"
#include "machine/cpu.h"
#include "machine/tedmem.h"
#include "shell/loader.h"

namespace {

struct LoadCheck : ::testing::Test {
    K4TempDir dir;
    std::string put(const std::string &name, const k4_bytes &bytes) {
        std::string p = dir.file(name);
        EXPECT_TRUE(k4_write_file(p, bytes));
        return p;
    }
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        zeft_prg_to_load = 0;
    }
};

TEST_F(LoadCheck, RefusalsAndTheirReasons) {
    std::string fifo = dir.file("pipe.prg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string fifo_zip = dir.file("pipe.zip");
    ASSERT_EQ(mkfifo(fifo_zip.c_str(), 0600), 0);
    std::string fifo_tap = dir.file("pipe.tap");
    ASSERT_EQ(mkfifo(fifo_tap.c_str(), 0600), 0);
    std::string fifo_d64 = dir.file("pipe.d64");
    ASSERT_EQ(mkfifo(fifo_d64.c_str(), 0600), 0);
    dir.mkdir("dir.prg");
    struct {
        std::string path;
        const char *why;  // nullptr: accepted
    } cases[] = {
        {put("game.prg", k4_program(0x1001, 10)), nullptr},
        {put("GAME2.PRG", {0x01, 0x10}), nullptr},
        {put("game.zip", k4_build_zip({{"x/GAME.PRG", k4_program(0x1001, 4)}})), nullptr},
        {put("disk.d64", k4_bytes(174848, 0)), nullptr},
        {put("t.tap", k4_bytes(20, 0)), nullptr},
        {put("one.prg", {0x01}), "too short for a program file"},
        {put("empty.prg", {}), "too short for a program file"},
        {put("bad.zip", k4_bytes(100, 'Z')), "not a ZIP archive that can be read"},
        {put("text.zip", k4_build_zip({{"readme.txt", k4_bytes(5, 'a')}})), "the archive holds no .prg file"},
        {put("notes.txt", {1, 2}), "unknown file type (.prg, .zip, .d64 or .tap)"},
        {put(".prg", {1, 2}), "unknown file type (.prg, .zip, .d64 or .tap)"},
        {fifo, "not a regular file"},
        {fifo_zip, "not a regular file"},
        {fifo_tap, "not a regular file"},
        {fifo_d64, "not a regular file"},
        {dir.file("dir.prg"), "is a directory"},
        {dir.file("missing.prg"), "No such file or directory"},
        {"", "no file name"},
        {std::string(300, 'p') + ".prg", "path too long"},
    };
    for (auto &c : cases) {
        const char *why = zeft_load_refusal(c.path.c_str());
        if (!c.why)
            EXPECT_EQ(why, nullptr) << c.path << ": " << why;
        else
            EXPECT_STREQ(why ? why : "(accepted)", c.why) << c.path;
    }
    EXPECT_STREQ(zeft_load_refusal(nullptr), "no file name");
    // The loader itself never opens a FIFO for reading either.
    EXPECT_EQ(c_zeft_load_prg(fifo.c_str()), 1);
    EXPECT_EQ(load_file(fifo.c_str()), 0);
    if (getuid() != 0) {
        std::string locked = put("locked.prg", k4_program(0x1001, 4));
        chmod(locked.c_str(), 0);
        EXPECT_STREQ(zeft_load_refusal(locked.c_str()), "Permission denied");
    }
}

// What the requester's Load PRG and kesto4 FILE go through: a file that
// cannot load is refused before the reset, so the running program stays.
TEST_F(LoadCheck, RefusedFilesLeaveTheMachineRunning) {
    MEM &m = *ted8360;
    std::string fifo = dir.file("pipe.prg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> refused = {put("short.prg", {7}), put("bad.zip", k4_bytes(64, 0)), fifo,
                                        dir.file("missing.prg")};
    m.ram[0x3000] = 0x5A;
    std::vector<u8> before(m.ram, m.ram + 65536);
    for (const std::string &p : refused) {
        EXPECT_EQ(zeft_set_load_prg(p.c_str(), p.size() > 4 && p.compare(p.size() - 4, 4, ".zip") == 0), 1)
            << p;
        EXPECT_EQ(zeft_prg_to_load, 0) << p;
        EXPECT_TRUE(std::vector<u8>(m.ram, m.ram + 65536) == before) << p;
    }
    EXPECT_EQ(zeft_set_load_prg(put("ok.prg", k4_program(0x1001, 4)).c_str(), 0), 0);
    EXPECT_EQ(zeft_prg_to_load, 10);
    zeft_prg_to_load = 0;
}

}  // namespace
