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

// The drive's shortcuts (running ahead of the computer, skipped delay
// loops, parked polls) against every cycle run: a LOAD gives the same bytes
// at the same moment, and the computer's RAM is the same at every frame.
struct LoadTrace {
    std::vector<u32> ram_hash;  // per frame
    std::vector<u8> marks;      // raster line and column, jiffy clock at the end
    std::vector<u8> loaded;
    u64 ran_ahead, skipped, parked, missed;  // the drive's counters
};

void trace_load(TrueDrive &t, bool shortcuts, const std::vector<u8> &prg, LoadTrace &out) {
    t.k.boot();
    k4_true_drive_on(*t.k.m);
    // both runs on the same time base, from the same disk angle and head
    Drive1541 *d = k4_true_drive();
    d->clock = 0;
    d->via1 = VIA6522();
    d->via2 = VIA6522();
    d->halftrack = 36;
    d->head_pos = 0;
    d->reset();
    iec_attach(*t.k.m, g_serialbus);
    d->shortcuts = u8(shortcuts);
    if (!shortcuts) d->lookahead = 0;
    d->ran_ahead = d->skipped = d->parked_cycles = d->blind_missed = 0;
    ASSERT_EQ(k4_true_drive_insert(t.disk.image.c_str()), DRIVE_OK);
    // SETNAM "DATA", SETLFS 1,8,1, LOAD; then $FF1D, $FF1C, $FF1E and the
    // jiffy clock to $2F00-$2F03, and $2F04 = 1
    static const u8 code[] = {0xA9, 0x04, 0xA2, 0x40, 0xA0, 0x20, 0x20, 0xBD, 0xFF, 0xA9, 0x01, 0xA2, 0x08,
                              0xA0, 0x01, 0x20, 0xBA, 0xFF, 0xA9, 0x00, 0x20, 0xD5, 0xFF, 0xAD, 0x1D, 0xFF,
                              0x8D, 0x00, 0x2F, 0xAD, 0x1C, 0xFF, 0x8D, 0x01, 0x2F, 0xAD, 0x1E, 0xFF, 0x8D,
                              0x02, 0x2F, 0xA5, 0xA5, 0x8D, 0x03, 0x2F, 0xA9, 0x01, 0x8D, 0x04, 0x2F, 0x60};
    memcpy(t.k.m->ram + 0x2000, code, sizeof code);
    memcpy(t.k.m->ram + 0x2040, "DATA", 4);
    t.k.type("SYS8192\r", 0);
    for (int f = 0; f < 3000 && t.k.m->ram[0x2F04] != 1; f++) {
        t.k.frames(1);
        u32 h = 2166136261u;
        for (int a = 0; a < 0x10000; a++) h = (h ^ t.k.m->ram[a]) * 16777619u;
        out.ram_hash.push_back(h);
    }
    out.marks.assign(t.k.m->ram + 0x2F00, t.k.m->ram + 0x2F05);
    out.loaded.assign(t.k.m->ram + 0x4000, t.k.m->ram + 0x4000 + prg.size() - 2);
    out.ran_ahead = d->ran_ahead;
    out.skipped = d->skipped;
    out.parked = d->parked_cycles;
    out.missed = d->blind_missed;
    k4_true_drive_off(*t.k.m);
}

TEST_F(TrueDrive, ShortcutsLoadTheSameBytesAtTheSameMoment) {
    std::vector<u8> prg = {0x00, 0x40};
    std::vector<u8> body = k4_pattern(1500, 9);
    prg.insert(prg.end(), body.begin(), body.end());
    ASSERT_TRUE(disk.make({{"DATA", prg}}));
    LoadTrace every, fast;
    ASSERT_NO_FATAL_FAILURE(trace_load(*this, false, prg, every));
    ASSERT_NO_FATAL_FAILURE(trace_load(*this, true, prg, fast));
    ASSERT_EQ(every.marks[4], 1) << "the LOAD did not end";
    EXPECT_EQ(every.loaded, body);
    EXPECT_EQ(fast.loaded, body);
    EXPECT_EQ(fast.marks, every.marks);
    ASSERT_EQ(fast.ram_hash.size(), every.ram_hash.size());
    EXPECT_TRUE(fast.ram_hash == every.ram_hash);
    // the shortcuts were taken, and never past a look at the bus
    EXPECT_GT(fast.ran_ahead, 0u);
    EXPECT_GT(fast.skipped, 0u);
    EXPECT_GT(fast.parked, 0u);
    EXPECT_EQ(fast.missed, 0u);
    EXPECT_EQ(every.ran_ahead + every.skipped + every.parked, 0u);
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

// With the computer at its prompt and the disk in, the drive's processor
// runs under 5% of its cycles: the rest it sleeps in its idle loop (the
// 10 ms job timer wakes it for about 150 cycles).
TEST_F(TrueDrive, TheDriveSleepsWhileTheComputerWaitsAtItsPrompt) {
    start({{"DATA", {0x01, 0x10, 1}}});
    k.frames(150);  // the motor's two seconds after the start-up
    Drive1541 &d = *k4_true_drive();
    ASSERT_FALSE(d.motor);
    const u64 c0 = d.clock, asleep0 = d.slept + d.skipped + d.parked_cycles;
    k.frames(100);
    const u64 ran = (d.clock - c0) - (d.slept + d.skipped + d.parked_cycles - asleep0);
    EXPECT_GT(d.clock - c0, 100u * 19000);
    EXPECT_LT(double(ran) / double(d.clock - c0), 0.05) << ran;
}

TEST_F(TrueDrive, HighLevelPortStaysQuiet) {
    start({{"DATA", {0x01, 0x10, 1}}});
    EXPECT_EQ(IEC_PortOn, 0);
    k.m->wrt(0xFEF0, 0x55);
    EXPECT_NE(k.m->read(0xFEF0), 0x55);
}

}  // namespace
