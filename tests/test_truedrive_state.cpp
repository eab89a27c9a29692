// The true drive in machine states: a state taken in the middle of a LOAD
// goes on to the same end as the run that was never interrupted, and the
// disk comes back only onto the file it was made on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "drive1541_fixture.h"
#include "k4_machine.h"
#include "machine/state.h"
#include "peripherals/diskio.h"
#include "peripherals/truedrive.h"

namespace {

struct TrueDriveState : testing::Test {
    K4Machine k;
    K4Disk disk;
    std::vector<u8> body = k4_pattern(2500, 21);
    void SetUp() override {
        std::vector<u8> prg = {0x00, 0x40};
        prg.insert(prg.end(), body.begin(), body.end());
        ASSERT_TRUE(disk.make({{"DATA", prg}}));
        k.boot();
        k4_true_drive_on(*k.m);
        ASSERT_EQ(k4_disk_insert(disk.image.c_str(), nullptr), 0);
        k.frames(5);
    }
    void TearDown() override {
        if (k.m) k4_true_drive_off(*k.m);
    }
    std::vector<u8> save() {
        static u8 buf[K4_STATE_MAX];
        const u32 n = k4_state_write(*k.m, *k.c, buf, sizeof buf);
        return std::vector<u8>(buf, buf + n);
    }
    int load(const std::vector<u8> &s) {
        char msg[256] = "";
        const int rc = k4_state_read(*k.m, *k.c, s.data(), u32(s.size()), msg, sizeof msg);
        why = msg;
        return rc;
    }
    bool ready() const {
        for (int r = 0; r < 25; r++)
            if (k.text(r).find("READY.") != std::string::npos && r > 1) return true;
        return false;
    }
    std::string why;  // of the last load
    Drive1541 &drive() { return *k4_true_drive(); }
    // The drive's head moved by n half-tracks (inward for n > 0), as the
    // stepper does it: the track it leaves is decoded into the image.
    void step(int n) {
        Drive1541 &d = drive();
        d.via2.ddrb |= 3;
        for (int i = 0; i < (n < 0 ? -n : n); i++)
            d.write(0x1C00, u8((d.via2.orb & ~3) | ((d.phase + (n > 0 ? 1 : 3)) & 3)));
    }
};

TEST_F(TrueDriveState, AStateMidLoadEndsAsTheRunNeverInterrupted) {
    k.type("\x93LOAD\"DATA\",8,1\r", 0);
    k.frames(40);
    ASSERT_FALSE(ready());
    ASSERT_TRUE(drive().motor) << "the transfer is under way";
    const std::vector<u8> mid = save();
    ASSERT_FALSE(mid.empty());

    int n = 0;
    while (!ready() && n < 3000) k.frames(1), n++;
    ASSERT_TRUE(ready());
    k.frames(10);
    const std::vector<u8> end = save();
    const u64 drive_clock = drive().clock;
    EXPECT_EQ(memcmp(k.m->ram + 0x4000, body.data(), body.size()), 0);

    // again from the middle, on a machine that went on elsewhere meanwhile
    k.type("\x93PRINT 1\r", 10);
    memset(k.m->ram + 0x4000, 0, body.size());
    ASSERT_EQ(load(mid), K4_STATE_OK);
    int m = 0;
    while (!ready() && m < 3000) k.frames(1), m++;
    EXPECT_EQ(m, n) << "frames to READY";
    k.frames(10);
    EXPECT_EQ(drive().clock, drive_clock);
    EXPECT_EQ(memcmp(k.m->ram + 0x4000, body.data(), body.size()), 0);
    // the whole machine, both processors, the bus and the disk alike
    EXPECT_TRUE(save() == end);
}

// Our loader-like program (tests/progs/mwme.s): its drive code, uploaded
// by M-W, reads a sector's raw GCR from VIA2. A state taken while it reads
// goes on to the same bytes, on the same cycle.
TEST_F(TrueDriveState, AStateWhileUploadedCodeReadsTheDiskGoesOnExactly) {
    std::vector<u8> prog = k4_read_file(std::string(K4_TEST_PROGS) + "/mwme.bin");
    ASSERT_GE(prog.size(), 0x2A0u);
    const std::vector<u8> img = k4_read_file(disk.image);
    const u8 *bam = img.data() + d64_first_sector(18) * 256;
    const u8 t = 17, sec = 9;
    const u8 hdr[8] = {0x08, u8(sec ^ t ^ bam[0xA3] ^ bam[0xA2]), sec, t, bam[0xA3], bam[0xA2], 0x0F, 0x0F};
    gcr_encode4(hdr, prog.data() + 0x280);
    gcr_encode4(hdr + 4, prog.data() + 0x285);
    prog[0x290] = t;
    prog[0x291] = sec;
    memcpy(k.m->ram + 0x2000, prog.data(), prog.size());
    k.m->ram[0x2FFF] = 0;
    k.type("SYS8192\r", 0);
    // a frame's end with the drive in its own code, the motor on
    int f = 0;
    while (f < 1500 && !(drive().motor && (drive().cpu.pc & 0xFF00) == 0x0500 && k.m->ram[0x2FFF] == 0))
        k.frames(1), f++;
    ASSERT_LT(f, 1500) << "the drive code never seen at work";
    const std::vector<u8> mid = save();
    int n = 0;
    while (k.m->ram[0x2FFF] != 1 && n < 1500) k.frames(1), n++;
    ASSERT_EQ(k.m->ram[0x2FFF], 1);
    const std::vector<u8> raw(k.m->ram + 0x3000, k.m->ram + 0x3000 + 325);
    const std::vector<u8> end = save();

    memset(k.m->ram + 0x3000, 0, 325);
    ASSERT_EQ(load(mid), K4_STATE_OK) << why;
    int m = 0;
    while (k.m->ram[0x2FFF] != 1 && m < 1500) k.frames(1), m++;
    EXPECT_EQ(m, n);
    EXPECT_TRUE(std::vector<u8>(k.m->ram + 0x3000, k.m->ram + 0x3000 + 325) == raw);
    EXPECT_TRUE(save() == end);
    // and it is the sector
    u8 blk[260];
    for (int g = 0; g < 65; g++) gcr_decode5(raw.data() + 5 * g, blk + 4 * g);
    EXPECT_EQ(memcmp(blk + 1, img.data() + size_t(d64_first_sector(t) + sec) * 256, 256), 0);
}

TEST_F(TrueDriveState, TheDiskComesBackOnlyOntoItsOwnFile) {
    Drive1541 &d = drive();  // the one drive, on or off
    ASSERT_EQ(d.halftrack % 2, 0);
    const int t = d.halftrack / 2, sector = 3;
    const size_t at = size_t(d64_first_sector(t) + sector) * 256;
    const std::vector<u8> file0 = k4_read_file(disk.image);
    // the drive writes a sector: the GCR track changes under the head and
    // is decoded into the image when the head moves on
    std::vector<u8> changed = file0;
    const std::vector<u8> data = k4_pattern(256, 99);
    memcpy(changed.data() + at, data.data(), 256);
    const u8 *bam = changed.data() + d64_first_sector(18) * 256;
    gcr_build_track(changed.data(), 683, t, bam[0xA2], bam[0xA3], d.track);
    d.track_dirty = 1;
    step(2);
    step(-2);
    ASSERT_TRUE(d.image_dirty);
    ASSERT_TRUE(k4_read_file(disk.image) == file0) << "written back only later";
    const std::vector<u8> state = save();

    struct Case {
        const char *what;
        std::function<void()> since;
        int result;
        bool dirty_after;  // the restored drive still has to write back
    };
    const Case cases[] = {
        // the drive writes its disk back before another comes in: the file
        // then holds what the state's drive held
        {"nothing since", [] {}, K4_STATE_OK, false},
        // the changes come from the state: its drive has yet to write them
        {"the drive off, the file as it was at the save",
         [&] {
             ASSERT_EQ(k4_true_drive_off(*k.m), DRIVE_OK);
             ASSERT_TRUE(k4_write_file(disk.image, file0.data(), file0.size()));
         },
         K4_STATE_OK, true},
        {"the file written by someone else",
         [&] {
             std::vector<u8> other = changed;
             other[5] ^= 0xFF;
             ASSERT_TRUE(k4_write_file(disk.image, other.data(), other.size()));
         },
         K4_STATE_TAPE, false},
        {"the file gone", [&] { ASSERT_EQ(remove(disk.image.c_str()), 0); }, K4_STATE_TAPE, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.since();
        const std::vector<u8> before = save();
        ASSERT_EQ(load(state), c.result) << why;
        if (c.result != K4_STATE_OK) {
            EXPECT_TRUE(save() == before) << "a refused state changes nothing";
            continue;
        }
        EXPECT_EQ(memcmp(d.disk.image + at, data.data(), 256), 0);
        EXPECT_EQ(bool(d.image_dirty), c.dirty_after);
        ASSERT_EQ(k4_true_drive_flush(), DRIVE_OK);
        EXPECT_TRUE(k4_read_file(disk.image) == changed);
    }
}

TEST_F(TrueDriveState, AStateOfAnotherDriveRomIsRefused) {
    const std::vector<u8> state = save();
    drive().rom[0x1234] ^= 0x01;  // as if another DOS1541 were in use
    const std::vector<u8> before = save();
    EXPECT_EQ(load(state), K4_STATE_TAPE);
    EXPECT_NE(why.find("drive ROM"), std::string::npos) << why;
    EXPECT_TRUE(save() == before);
    drive().rom[0x1234] ^= 0x01;
    EXPECT_EQ(load(state), K4_STATE_OK) << why;
}

// The high-level drive's part of a state reads the disk file again: what
// the true drive wrote there since is in it first, so the state is refused
// as one whose disk was written since, not taken with a stale disk.
TEST_F(TrueDriveState, WhatTheTrueDriveWroteIsInTheFileBeforeAStateReadsIt) {
    ASSERT_EQ(k4_true_drive_off(*k.m), DRIVE_OK);
    ASSERT_EQ(k4_disk_insert(disk.image.c_str(), nullptr), 0);
    ASSERT_TRUE(d64_mounted());
    const std::vector<u8> high_level = save();
    d64_eject();
    k4_true_drive_on(*k.m);
    ASSERT_EQ(k4_disk_insert(disk.image.c_str(), nullptr), 0);
    std::vector<u8> want = k4_read_file(disk.image);
    drive().disk.image[200] ^= 0x33;
    drive().image_dirty = 1;
    want[200] ^= 0x33;
    EXPECT_EQ(load(high_level), K4_STATE_TAPE) << why;
    EXPECT_TRUE(k4_read_file(disk.image) == want);
    EXPECT_FALSE(d64_mounted());
    EXPECT_TRUE(k4_true_drive_is_on());
}

TEST_F(TrueDriveState, AStateWithoutTheDriveSwitchesItOffAfterWritingItsDisk) {
    const std::vector<u8> file0 = k4_read_file(disk.image);
    ASSERT_EQ(k4_true_drive_off(*k.m), DRIVE_OK);
    const std::vector<u8> high_level = save();
    k4_true_drive_on(*k.m);
    ASSERT_EQ(k4_disk_insert(disk.image.c_str(), nullptr), 0);
    Drive1541 &d = drive();
    d.disk.image[100] ^= 0x55;  // as if the drive had written it
    d.image_dirty = 1;
    ASSERT_EQ(load(high_level), K4_STATE_OK);
    EXPECT_FALSE(k4_true_drive_is_on());
    EXPECT_EQ(IEC_PortOn, 1);
    std::vector<u8> want = file0;
    want[100] ^= 0x55;
    EXPECT_TRUE(k4_read_file(disk.image) == want);
}

}  // namespace
