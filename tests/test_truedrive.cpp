// The true drive on the serial bus with our KERNAL: LOAD, the command
// channel, and the high-level drive's port kept out of the way.
#include <gtest/gtest.h>

#include <cstring>

#include "drive1541_fixture.h"
#include "k4_machine.h"
#include "peripherals/diskio.h"
#include "peripherals/iecbus.h"
#include "peripherals/truedrive.h"

namespace {

struct TrueDrive : testing::Test {
    K4Machine k;
    K4Disk disk;
    void start(const std::vector<std::pair<std::string, std::vector<u8>>> &files) {
        ASSERT_TRUE(disk.make(files));
        k.boot();
        k4_true_drive_on(*k.m);
        ASSERT_EQ(k4_true_drive_insert(disk.image.c_str()), DRIVE_OK);
        k.frames(5);
    }
    void TearDown() override {
        if (k.m) k4_true_drive_off(*k.m);
    }
    std::string screen() const {
        std::string s;
        for (int r = 0; r < 25; r++) s += k.text(r) + "\n";
        return s;
    }
    // frames until `text` is on the screen (at most n)
    bool wait_for(const std::string &text, int n) {
        for (int f = 0; f < n; f++) {
            for (int r = 0; r < 25; r++)
                if (k.text(r).find(text) != std::string::npos) return true;
            k.frames(1);
        }
        return false;
    }
};

TEST_F(TrueDrive, LoadThroughTheBusGivesTheFile) {
    // at $4000: BASIC relinks the program lines from $1001 after a LOAD
    std::vector<u8> prg = {0x00, 0x40};
    std::vector<u8> body = k4_pattern(1200, 11);
    prg.insert(prg.end(), body.begin(), body.end());
    start({{"DATA", prg}, {"OTHER", {0x01, 0x10, 1, 2, 3}}});
    k.type("\x93LOAD\"DATA\",8,1\r", 0);
    ASSERT_TRUE(wait_for("READY.", 3000)) << screen();
    EXPECT_TRUE(wait_for("LOADING", 1)) << screen();
    EXPECT_EQ(memcmp(k.m->ram + 0x4000, body.data(), body.size()), 0);
    // the end address of the load
    EXPECT_EQ(k.m->ram[0x9D] | k.m->ram[0x9E] << 8, 0x4000 + int(body.size()));
}

TEST_F(TrueDrive, MissingFileIsNotFound) {
    start({{"DATA", {0x01, 0x10, 1, 2, 3}}});
    k.type("\x93LOAD\"NOPE\",8\r", 0);
    EXPECT_TRUE(wait_for("FILE NOT FOUND", 1000)) << screen();
}

TEST_F(TrueDrive, HighLevelPortStaysQuiet) {
    start({{"DATA", {0x01, 0x10, 1}}});
    EXPECT_EQ(IEC_PortOn, 0);
    k.m->wrt(0xFEF0, 0x55);
    EXPECT_NE(k.m->read(0xFEF0), 0x55);
}

}  // namespace
