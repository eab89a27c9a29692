// The true drive's writes: SAVE and the commands that change the disk,
// each run through the true drive and through the high-level drive on a
// copy of the same cc1541 image, which must come out byte for byte the
// same; then cc1541 checks the format and cbmconvert unpacks the files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "drive1541_fixture.h"
#include "iec_host.h"
#include "k4_machine.h"
#include "peripherals/d64.h"
#include "peripherals/d64_dos.h"
#include "peripherals/truedrive.h"

namespace {

std::string tool(const std::string &cmd, int *rc) {
    std::string out;
    FILE *p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    *rc = pclose(p);
    return out;
}

struct Outcome {
    std::vector<u8> image;
    std::string status;  // the status line, without its CR
};

struct TrueDriveWrite : testing::Test {
    K4Disk disk;
    K4Machine k;

    bool wait_ready(int n) {
        for (int f = 0; f < n; f++) {
            for (int r = 0; r < 25; r++)
                if (k.text(r) == "READY.") return true;
            k.frames(1);
        }
        return false;
    }
    // A BASIC "program" of n bytes at $1001 for SAVE.
    void program(size_t n, u32 seed) {
        std::vector<u8> body = k4_pattern(n, seed);
        memcpy(k.m->ram + 0x1001, body.data(), n);
        const unsigned end = 0x1001 + unsigned(n);
        k.m->ram[0x2D] = u8(end);
        k.m->ram[0x2E] = u8(end >> 8);
    }
    // Types each line of `lines` (cleared screen first) and waits for
    // READY; returns the image the drive leaves.
    Outcome run(bool true_drive, const std::string &lines, size_t prog, bool protect = false) {
        Outcome r;
        const std::string img = disk.dir.file(true_drive ? "t.d64" : "h.d64");
        k4_write_file(img, k4_read_file(disk.image));
        k.boot();
        if (true_drive) {
            k4_true_drive_on(*k.m);
            EXPECT_EQ(k4_true_drive_insert(img.c_str()), DRIVE_OK);
            k4_true_drive()->disk.write_protected = protect;
        } else {
            EXPECT_EQ(d64_mount(img.c_str()), 0);
            d64_drive.write_protected = protect;
        }
        k.frames(5);
        if (prog) program(prog, 7);
        size_t at = 0;
        while (at < lines.size()) {
            size_t nl = lines.find('\n', at);
            k.type("\x93" + lines.substr(at, nl - at) + "\r", 0);
            EXPECT_TRUE(wait_ready(20000)) << lines.substr(at, nl - at);
            at = nl == std::string::npos ? lines.size() : nl + 1;
        }
        if (true_drive) {
            // READY may come while a command still runs in the drive
            const Drive1541 *d = k4_true_drive();
            for (int f = 0, quiet = 0; f < 20000 && quiet < 5; f++) {
                k.frames(1);
                quiet = d->asleep ? quiet + 1 : 0;
            }
            for (int i = 0x240; i < 0x270 && d->ram[i] != 0x0D; i++) r.status += char(d->ram[i]);
            k4_true_drive_off(*k.m);
        } else {
            r.status = std::to_string(dd_status.code);
            d64_eject();
        }
        r.image = k4_read_file(img);
        return r;
    }
};

struct Case {
    const char *what;
    const char *lines;  // typed one after the other
    size_t prog;        // bytes of the program SAVE writes
    bool protect;
    const char *status;  // the true drive's status line at the end
    bool changes;        // whether the image changes
};

// Files on the image before each case: DATA (12 blocks), DOC (3) and a
// big one when the disk is to be full.
const Case kCases[] = {
    {"save", "SAVE\"NEW\",8", 3000, false, "00, OK,00,00", true},
    {"save of many blocks", "SAVE\"BIG\",8", 30000, false, "00, OK,00,00", true},
    {"save, the name exists", "SAVE\"DATA\",8", 500, false, "63,FILE EXISTS,00,00", false},
    {"replace", "SAVE\"@0:DATA\",8", 4000, false, "00, OK,00,00", true},
    {"scratch a pattern", "OPEN1,8,15,\"S0:D*\":CLOSE1", 0, false, "01, FILES SCRATCHED,02,00", true},
    {"rename", "OPEN1,8,15,\"R0:FRESH=DATA\":CLOSE1", 0, false, "00, OK,00,00", true},
    {"rename onto a name", "OPEN1,8,15,\"R0:DOC=DATA\":CLOSE1", 0, false, "63,FILE EXISTS,00,00", false},
    {"validate", "OPEN1,8,15,\"V0\":CLOSE1", 0, false, "00, OK,00,00", false},
    {"write protect", "SAVE\"NEW\",8", 500, true, "26,WRITE PROTECT ON,00,00", false},
};

TEST_F(TrueDriveWrite, BothDrivesWriteTheSameImage) {
    ASSERT_TRUE(disk.make({{"DATA", k4_pattern(3000, 1)}, {"DOC", k4_pattern(600, 2)}}));
    const std::vector<u8> before = k4_read_file(disk.image);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        Outcome t = run(true, c.lines, c.prog, c.protect);
        Outcome h = run(false, c.lines, c.prog, c.protect);
        EXPECT_EQ(t.status, c.status);
        ASSERT_EQ(t.image.size(), before.size());
        EXPECT_EQ(t.image != before, c.changes);
        // sector by sector, so that a difference says where
        int differ = 0;
        for (size_t s = 0; s * 256 < t.image.size(); s++)
            if (memcmp(t.image.data() + s * 256, h.image.data() + s * 256, 256)) {
                if (differ++ < 4) {
                    std::string what;
                    for (size_t o = 0; o < 256; o++)
                        if (t.image[s * 256 + o] != h.image[s * 256 + o])
                            what += " " + std::to_string(o) + ": " + std::to_string(t.image[s * 256 + o]) +
                                    "/" + std::to_string(h.image[s * 256 + o]);
                    ADD_FAILURE() << "sector " << s << " differs at" << what;
                }
            }
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(TrueDriveWrite, OthersReadWhatItSaved) {
    ASSERT_TRUE(disk.make({{"DATA", k4_pattern(3000, 1)}}));
    Outcome t = run(true, "SAVE\"NEW\",8", 5000, false);
    ASSERT_EQ(t.status, "00, OK,00,00");
    K4TempDir out;
    const std::string img = out.file("saved.d64");
    k4_write_file(img, t.image);
    int rc = -1;
    std::string log = tool("cd '" + out.path() + "' && cbmconvert -N -d '" + img + "'", &rc);
    ASSERT_EQ(rc, 0) << log;
    std::vector<u8> want = {0x01, 0x10};
    std::vector<u8> body = k4_pattern(5000, 7);
    want.insert(want.end(), body.begin(), body.end());
    EXPECT_EQ(k4_read_file(out.file("new.prg")), want) << log;
    // cc1541 refuses to touch an image that is not valid CBM DOS format
    const std::string probe = out.file("probe.prg");
    k4_write_file(probe, std::vector<u8>{0x01, 0x10});
    log = tool("cc1541 -V -f probe -w '" + probe + "' '" + img + "'", &rc);
    EXPECT_EQ(rc, 0) << log;
}

// Straight on the bus, a computer played by the test: the bytes of a
// file written on secondary address 1 and OPEN ,S,W come back as sent.
TEST(TrueDriveWriteBus, FilesComeBackAsSent) {
    K4Disk disk;
    ASSERT_TRUE(disk.make({{"DATA", k4_pattern(3000, 1)}}));
    std::unique_ptr<Drive1541> d(new Drive1541);
    IecHost h{*d};
    d->reset();
    ASSERT_EQ(d->insert(disk.image.c_str()), DRIVE_OK);
    h.wait(100000);
    EXPECT_EQ(h.status().substr(0, 2), "73");
    std::vector<u8> prg = k4_pattern(5000, 9);
    ASSERT_TRUE(h.open(1, "NEW"));
    EXPECT_EQ(h.status(), "00, OK,00,00\r");
    ASSERT_TRUE(h.print(1, prg));
    ASSERT_TRUE(h.close(1));
    EXPECT_EQ(h.status(), "00, OK,00,00\r");
    std::vector<u8> seq = k4_pattern(700, 10);
    ASSERT_TRUE(h.open(2, "LOG,S,W"));
    ASSERT_TRUE(h.print(2, seq));
    ASSERT_TRUE(h.close(2));
    EXPECT_EQ(h.status(), "00, OK,00,00\r");
    ASSERT_TRUE(h.open(0, "NEW"));
    EXPECT_EQ(h.read(0), prg);
    ASSERT_TRUE(h.close(0));
    ASSERT_TRUE(h.open(3, "LOG,S,R"));
    EXPECT_EQ(h.read(3), seq);
    ASSERT_TRUE(h.close(3));
}

}  // namespace
