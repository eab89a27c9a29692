// Our fast loader (tests/progs/fastload.s) on the true drive: the installer
// uploads its drive code through the DOS, the drive code reads the disk
// itself (or through the DOS's job queue) and sends the file two bits per
// ATN edge or one bit per CLK edge; every byte is checked against a
// cc1541-made image. Then the idle states: every line released gives the
// drive back to the DOS, and the drive code can reset the drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "drive1541_fixture.h"
#include "k4_machine.h"
#include "peripherals/gcr.h"
#include "peripherals/truedrive.h"

namespace {

constexpr int kBase = 0x2000;
constexpr int kVars = 0x3F00;
constexpr int kVariant = kVars + 0x00, kResult = kVars + 0x01, kEnd = kVars + 0x02, kStart = kVars + 0x04,
              kProto = kVars + 0x06, kStLen = kVars + 0x07, kNameLen = kVars + 0x0F, kName = kVars + 0x10,
              kStText = kVars + 0x20;
// PAL frames a second: 1,773,447.5 half-ticks over 312 lines of 114
constexpr double kFramesPerSecond = 1773447.5 / (312 * 114);

struct FastLoad : testing::Test {
    K4Machine k;
    K4Disk disk;
    std::vector<u8> img;
    void start(const std::vector<std::pair<std::string, std::vector<u8>>> &files) {
        ASSERT_TRUE(disk.make(files));
        img = k4_read_file(disk.image);
        k.boot();
        k4_true_drive_on(*k.m);
        ASSERT_EQ(k4_true_drive_insert(disk.image.c_str()), DRIVE_OK);
        k.frames(5);
        std::vector<u8> prog = k4_read_file(std::string(K4_TEST_PROGS) + "/fastload.bin");
        ASSERT_GT(prog.size(), 0x800u);
        memcpy(k.m->ram + kBase, prog.data(), prog.size());
    }
    void TearDown() override {
        if (k.m) k4_true_drive_off(*k.m);
    }
    // SYS to an entry; the frames it took until RESULT was set (-1: never).
    int call(int entry, int limit) {
        k.m->ram[kResult] = 0;
        k.type("SYS" + std::to_string(kBase + entry) + "\r", 0);
        for (int f = 0; f < limit; f++) {
            if (k.m->ram[kResult]) return f;
            k.frames(1);
        }
        return -1;
    }
    void install(int variant) {
        k.m->ram[kVariant] = u8(variant);
        ASSERT_GE(call(0, 3000), 0) << "installer hangs";
        ASSERT_EQ(k.m->ram[kResult], 1) << "upload check failed";
        k.frames(10);
    }
    int load(const std::string &name, int proto) {
        k.m->ram[kProto] = u8(proto);
        k.m->ram[kNameLen] = u8(name.size());
        for (size_t i = 0; i < name.size(); i++) k.m->ram[kName + i] = u8(name[i]);
        return call(3, 3000);
    }
    std::string status() {
        if (call(12, 500) < 0) return "(no answer)";
        return std::string(reinterpret_cast<const char *>(k.m->ram + kStText), k.m->ram[kStLen]);
    }
    bool on_screen(const std::string &text) const {
        for (int r = 0; r < 25; r++)
            if (k.text(r).find(text) != std::string::npos) return true;
        return false;
    }
    // The tracks the file's chain passes, from the image.
    std::set<int> chain_tracks(const std::string &name) {
        std::set<int> tracks;
        int t = 18, s = 1;
        while (t) {
            const u8 *b = img.data() + size_t(d64_first_sector(t) + s) * 256;
            for (int e = 0; e < 8; e++) {
                const u8 *d = b + 32 * e;
                if (!d[2] || memcmp(d + 5, name.c_str(), name.size())) continue;
                int ft = d[3], fs = d[4];
                while (ft) {
                    tracks.insert(ft);
                    const u8 *f = img.data() + size_t(d64_first_sector(ft) + fs) * 256;
                    ft = f[0], fs = f[1];
                }
                return tracks;
            }
            t = b[0], s = b[1];
        }
        return tracks;
    }
};

std::vector<u8> prg_at(int addr, const std::vector<u8> &body) {
    std::vector<u8> p(body.size() + 2);
    p[0] = u8(addr);
    p[1] = u8(addr >> 8);
    std::copy(body.begin(), body.end(), p.begin() + 2);
    return p;
}

// Each drive code and protocol reads the same file, which crosses from
// track 17 (21 sectors, a byte every 26 us) to 19 (19 sectors, 28 us).
TEST_F(FastLoad, LoadsAFileAcrossTwoZones) {
    // the least emulated bytes a second each should make (they measure
    // 2,228, 827 and 798; a KERNAL LOAD over the bus about 480): below
    // that something retries or waits a turn it should not
    struct Case {
        const char *what;
        int variant, proto, least;
    };
    const Case cases[] = {{"own reader, 2 bits per ATN edge", 0, 1, 2000},
                          {"own reader, 1 bit per CLK edge", 0, 2, 700},
                          {"job queue, 1 bit per CLK edge", 1, 2, 700}};
    const std::vector<u8> body = k4_pattern(60 * 254 - 2, 7);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        disk.options["BIG FILE"] = "-r 17";
        start({{"SMALL", prg_at(0x1001, {1, 2, 3})}, {"BIG FILE", prg_at(0x4000, body)}});
        const std::set<int> tracks = chain_tracks("BIG FILE");
        ASSERT_TRUE(tracks.count(17) && tracks.count(19)) << "the image does not cross the zones";
        install(c.variant);
        memset(k.m->ram + 0x4000, 0, body.size());
        const int frames = load("BIG FILE", c.proto);
        ASSERT_GE(frames, 0) << "load hangs";
        EXPECT_EQ(k.m->ram[kResult], 1);
        EXPECT_EQ(k.m->ram[kStart] | k.m->ram[kStart + 1] << 8, 0x4000);
        EXPECT_EQ(k.m->ram[kEnd] | k.m->ram[kEnd + 1] << 8, 0x4000 + int(body.size()));
        EXPECT_EQ(memcmp(k.m->ram + 0x4000, body.data(), body.size()), 0);
        const double rate = body.size() * kFramesPerSecond / (frames ? frames : 1);
        RecordProperty(std::string("bytes_per_second_") + char('0' + c.variant) + char('0' + c.proto),
                       int(rate));
        EXPECT_GT(rate, c.least);
        // a missing name ends the request with its own answer
        EXPECT_GE(load("NO SUCH", c.proto), 0);
        EXPECT_EQ(k.m->ram[kResult], 2);
        k4_true_drive_off(*k.m);
    }
}

// The DOS's idea of the head ($22) is wrong (5 where it is on 18): the
// own reader steps by it to track 31, takes the track from the headers
// there and steps again; the job queue's first read fails with $02 and
// its bump ($C0) finds track 1 again.
TEST_F(FastLoad, FindsTheTrackWhenTheHeadIsNotWhereTheDosThinks) {
    const std::vector<u8> body = k4_pattern(6 * 254 - 2, 5);
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant ? "job queue" : "own reader");
        start({{"DATA", prg_at(0x4000, body)}});
        k4_true_drive()->ram[0x22] = 5;
        install(variant);
        ASSERT_GE(load("DATA", 2), 0);
        EXPECT_EQ(k.m->ram[kResult], 1);
        EXPECT_EQ(memcmp(k.m->ram + 0x4000, body.data(), body.size()), 0);
        k4_true_drive_off(*k.m);
    }
}

// The drive answers an ATN edge 6-13 us after it (its BIT/BPL loop, then
// the store): a receiver that reads sooner gets the pairs of the edge
// before. With the first wait of each byte cut to a 4-cycle BIT (a read
// 7 cycles, 8 us, after the edge) the file comes out wrong; a bus that
// let the drive answer at once would not show it.
TEST_F(FastLoad, ReadingBeforeTheDriveAnswersGetsTheOldBits) {
    const std::vector<u8> body = k4_pattern(4 * 254 - 2, 9);
    start({{"DATA", prg_at(0x4000, body)}});
    install(0);
    const int wait = k.m->ram[kBase + 0x0F] | k.m->ram[kBase + 0x10] << 8;
    ASSERT_EQ(k.m->ram[wait], 0x20);  // JSR w12
    k.m->ram[wait] = 0x2C;            // BIT abs
    ASSERT_GE(load("DATA", 1), 0);
    EXPECT_EQ(k.m->ram[kResult], 1);  // the counts come through the full wait
    EXPECT_NE(memcmp(k.m->ram + 0x4000, body.data(), body.size()), 0);
}

// Everything released (as after a reset of the computer) hands the drive
// back: the DOS answers on the command channel and a KERNAL LOAD of the
// same file gives the same bytes.
TEST_F(FastLoad, ReleasedLinesGiveTheDriveBackToTheDos) {
    const std::vector<u8> body = k4_pattern(20 * 254, 3);
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant ? "job queue" : "own reader");
        start({{"DATA", prg_at(0x4000, body)}});
        install(variant);
        ASSERT_GE(load("DATA", 2), 0);
        ASSERT_EQ(k.m->ram[kResult], 1);
        ASSERT_GE(call(6, 50), 0);
        k.frames(5);
        EXPECT_EQ(status(), "00, OK,00,00\r");
        memset(k.m->ram + 0x4000, 0, body.size());
        k.type("\x93LOAD\"DATA\",8,1\r", 0);
        int f = 0;
        while (f < 3000 && !on_screen("READY.")) k.frames(1), f++;
        EXPECT_EQ(memcmp(k.m->ram + 0x4000, body.data(), body.size()), 0);
        RecordProperty("kernal_load_bytes_per_second", int(body.size() * kFramesPerSecond / (f ? f : 1)));
        k4_true_drive_off(*k.m);
    }
}

// The drive code's reset request leaves through the reset vector: the DOS
// starts again and says so.
TEST_F(FastLoad, DriveCodeResetsTheDriveThroughItsVector) {
    start({{"DATA", prg_at(0x4000, {1, 2, 3})}});
    install(0);
    ASSERT_GE(call(9, 50), 0);
    k.frames(20);
    EXPECT_EQ(status(), "73,KESTO/4 DOS 1541,00,00\r");
}

}  // namespace
