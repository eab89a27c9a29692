// The true drive on the serial bus with our KERNAL: LOAD, the command
// channel, and the high-level drive's port kept out of the way.
#include <gtest/gtest.h>

#include <cstring>

#include "drive1541_fixture.h"
#include "k4_machine.h"
#include "peripherals/d64.h"
#include "peripherals/diskio.h"
#include "peripherals/gcr.h"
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
        ASSERT_EQ(k4_disk_insert(disk.image.c_str(), nullptr), 0);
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

TEST_F(TrueDrive, DirectoryListsTheDisk) {
    start({{"DATA", k4_pattern(3000, 1)}, {"SECOND ONE", {0x01, 0x10, 1}}});
    k.type("\x93LOAD\"$\",8\r", 0);
    ASSERT_TRUE(wait_for("READY.", 3000)) << screen();
    k.type("\x93LIST\r", 0);
    ASSERT_TRUE(wait_for("BLOCKS FREE.", 200)) << screen();
    const std::string s = screen();
    // the name padded with $A0 as the BAM holds it; cc1541 leaves the DOS
    // type $A0 too, which the listing shows as spaces
    EXPECT_NE(s.find("0 \"KESTO TEST######\" K4\n"), std::string::npos) << s;
    EXPECT_NE(s.find("12   \"DATA\"             PRG"), std::string::npos) << s;
    EXPECT_NE(s.find("1    \"SECOND ONE\"       PRG"), std::string::npos) << s;
    EXPECT_NE(s.find("651 BLOCKS FREE."), std::string::npos) << s;
}

// Our loader-like program (tests/progs/mwme.s): drive code uploaded with
// M-W and started with M-E reads sectors straight from VIA2's GCR stream;
// the raw bytes come back by M-R and are decoded here.
TEST_F(TrueDrive, UploadedCodeReadsSectorsThroughTheVia) {
    start({{"DATA", k4_pattern(20000, 5)}});
    std::vector<u8> img = k4_read_file(disk.image);
    std::vector<u8> prog = k4_read_file(std::string(K4_TEST_PROGS) + "/mwme.bin");
    ASSERT_GE(prog.size(), 0x2A0u);
    const int bam = d64_first_sector(18) * 256;
    const u8 where[][2] = {{18, 0}, {17, 5}, {19, 3}};
    for (auto &w : where) {
        SCOPED_TRACE(testing::Message() << "track " << int(w[0]) << " sector " << int(w[1]));
        const u8 id1 = img[bam + 0xA2], id2 = img[bam + 0xA3];
        const u8 hdr[8] = {0x08, u8(w[1] ^ w[0] ^ id2 ^ id1), w[1], w[0], id2, id1, 0x0F, 0x0F};
        gcr_encode4(hdr, prog.data() + 0x280);
        gcr_encode4(hdr + 4, prog.data() + 0x285);
        prog[0x290] = w[0];
        prog[0x291] = w[1];
        memcpy(k.m->ram + 0x2000, prog.data(), prog.size());
        k.m->ram[0x2FFF] = 0;
        k.type("SYS8192\r", 0);
        for (int f = 0; f < 1500 && k.m->ram[0x2FFF] != 1; f++) k.frames(1);
        ASSERT_EQ(k.m->ram[0x2FFF], 1) << screen();
        u8 blk[260];
        int bad = 0;
        for (int g = 0; g < 65; g++) bad += gcr_decode5(k.m->ram + 0x3000 + 5 * g, blk + 4 * g);
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(blk[0], 0x07);
        const size_t off = size_t(d64_first_sector(w[0]) + w[1]) * 256;
        EXPECT_EQ(memcmp(blk + 1, img.data() + off, 256), 0);
        k.frames(20);
    }
}

// The menu's and the loader's way in: the old disk is written back first,
// and stays in when it cannot be; the high-level drive holds none of them.
TEST_F(TrueDrive, AnotherDiskGoesInOnlyOnceTheOldOneIsWrittenBack) {
    start({{"DATA", {0x01, 0x10, 1}}});
    K4Disk other;
    ASSERT_TRUE(other.make({{"OTHER", {0x01, 0x10, 2}}}));
    Drive1541 &d = *k4_true_drive();
    std::vector<u8> want = k4_read_file(disk.image);
    d.disk.image[300] ^= 0xA5;  // as the drive writes it
    d.image_dirty = 1;
    want[300] ^= 0xA5;
    ASSERT_EQ(k4_disk_insert(other.image.c_str(), nullptr), 0);
    EXPECT_TRUE(k4_read_file(disk.image) == want);
    EXPECT_STREQ(k4_disk_path(), d.disk.path);
    EXPECT_NE(std::string(d.disk.path).find(other.dir.path()), std::string::npos);
    EXPECT_FALSE(d64_mounted());

    // its directory gone: the write-back fails, the disk stays in, unwritten
    K4TempDir gone;
    const std::string lost = gone.mkdir("a") + "/lost.d64";
    ASSERT_TRUE(k4_write_file(lost, want.data(), want.size()));
    ASSERT_EQ(k4_disk_insert(lost.c_str(), nullptr), 0);
    d.disk.image[300] ^= 0xFF;
    d.image_dirty = 1;
    ASSERT_EQ(remove(lost.c_str()), 0);
    ASSERT_EQ(remove(gone.file("a").c_str()), 0);
    const char *why = "";
    EXPECT_EQ(k4_disk_insert(other.image.c_str(), &why), 1);
    EXPECT_STRNE(why, "");
    EXPECT_NE(std::string(d.disk.path).find("lost.d64"), std::string::npos);
    EXPECT_TRUE(d.image_dirty);
    EXPECT_EQ(k4_disk_eject(), 1);
    EXPECT_TRUE(d.has_disk());
    d.image_dirty = 0;  // let the fixture switch the drive off
}

TEST_F(TrueDrive, HighLevelPortStaysQuiet) {
    start({{"DATA", {0x01, 0x10, 1}}});
    EXPECT_EQ(IEC_PortOn, 0);
    k.m->wrt(0xFEF0, 0x55);
    EXPECT_NE(k.m->read(0xFEF0), 0x55);
}

}  // namespace
