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
    Outcome run(bool true_drive, const std::string &lines, size_t prog, bool protect = false,
                const std::string &source = "") {
        Outcome r;
        const std::string img = disk.dir.file(true_drive ? "t.d64" : "h.d64");
        k4_write_file(img, k4_read_file(source.empty() ? disk.image : source));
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
                const u64 c0 = d->clock, s0 = d->slept;
                k.frames(1);
                quiet = (d->slept - s0) * 10 > (d->clock - c0) * 9 ? quiet + 1 : 0;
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

enum Start { PLAIN, FULL, UNCLOSED, EIGHT };

struct Case {
    const char *what;
    const char *lines;  // typed one after the other
    size_t prog;        // bytes of the program SAVE writes
    bool protect;
    const char *status;  // the true drive's status line at the end
    bool changes;        // whether the image changes
    Start on = PLAIN;
    bool dir_only = false;  // only the BAM and the first directory block compared
};

// Files on the image before each case: DATA (12 blocks) and DOC (3);
// FULL adds FILLER (640, 9 blocks left), UNCLOSED leaves DOC unclosed,
// EIGHT has eight files, so that the first directory block is full. A new disk with an ID is
// formatted whole by the high-level drive, its blocks cleared, while the
// true drive writes the BAM and the directory only.
const Case kCases[] = {
    {"save", "SAVE\"NEW\",8", 3000, false, "00, OK,00,00", true},
    {"save of many blocks", "SAVE\"BIG\",8", 12000, false, "00, OK,00,00", true},
    {"save, a new directory block", "SAVE\"NINTH\",8", 300, false, "00, OK,00,00", true, EIGHT},
    {"save, the name exists", "SAVE\"DATA\",8", 500, false, "63,FILE EXISTS,00,00", false},
    {"replace", "SAVE\"@0:DATA\",8", 4000, false, "00, OK,00,00", true},
    {"scratch a pattern", "OPEN1,8,15,\"S0:D*\":CLOSE1", 0, false, "01, FILES SCRATCHED,02,00", true},
    {"rename", "OPEN1,8,15,\"R0:FRESH=DATA\":CLOSE1", 0, false, "00, OK,00,00", true},
    {"rename onto a name", "OPEN1,8,15,\"R0:DOC=DATA\":CLOSE1", 0, false, "63,FILE EXISTS,00,00", false},
    {"validate", "OPEN1,8,15,\"V0\":CLOSE1", 0, false, "00, OK,00,00", false},
    {"copy", "OPEN1,8,15,\"C0:TWO=DOC\":CLOSE1", 0, false, "00, OK,00,00", true},
    {"concatenate", "OPEN1,8,15,\"C0:BO=DATA,0:DOC\":CLOSE1", 0, false, "00, OK,00,00", true},
    // longer than the 16 bytes of a file name: OPEN sends the command whole
    {"concatenate, a long command", "OPEN1,8,15,\"C0:BOTHFILES=DATA,0:DOC\":CLOSE1", 0, false, "00, OK,00,00",
     true},
    {"copy onto a name", "OPEN1,8,15,\"C0:DOC=DATA\":CLOSE1", 0, false, "63,FILE EXISTS,00,00", false},
    {"copy of a missing file", "OPEN1,8,15,\"C0:NEW=DATA,NONE\":CLOSE1", 0, false, "62,FILE NOT FOUND,00,00",
     false, PLAIN, true},
    {"validate drops an unclosed file", "OPEN1,8,15,\"V0\":CLOSE1", 0, false, "00, OK,00,00", true, UNCLOSED},
    {"write protect", "SAVE\"NEW\",8", 500, true, "26,WRITE PROTECT ON,00,00", false},
    {"append", "OPEN2,8,2,\"DOC,P,A\":PRINT#2,\"MORE\":CLOSE2", 0, false, "00, OK,00,00", true},
    {"append to a missing file", "OPEN2,8,2,\"NONE,S,A\":CLOSE2", 0, false, "62,FILE NOT FOUND,00,00", false},
    {"sequential file", "OPEN2,8,2,\"LOG,S,W\":PRINT#2,\"A LINE\":CLOSE2", 0, false, "00, OK,00,00", true},
    {"new, the same id", "OPEN1,8,15,\"N0:EMPTY\":CLOSE1", 0, false, "00, OK,00,00", true},
    {"new with an id", "OPEN1,8,15,\"N0:EMPTY,XY\":CLOSE1", 0, false, "00, OK,00,00", true},
    // (the blocks written before the disk was full keep their bytes)
    {"disk full", "SAVE\"NEW\",8", 4000, false, "72,DISK FULL,00,00", false, FULL, true},
    {"replace, disk full", "SAVE\"@0:DATA\",8", 4000, false, "72,DISK FULL,00,00", false, FULL, true},
};

TEST_F(TrueDriveWrite, BothDrivesWriteTheSameImage) {
    K4Disk full;
    ASSERT_TRUE(full.make(
        {{"DATA", k4_pattern(3000, 1)}, {"DOC", k4_pattern(600, 2)}, {"FILLER", k4_pattern(640 * 254, 3)}}));
    ASSERT_TRUE(disk.make({{"DATA", k4_pattern(3000, 1)}, {"DOC", k4_pattern(600, 2)}}));
    K4Disk eight;
    std::vector<std::pair<std::string, std::vector<u8>>> files;
    for (int i = 0; i < 8; i++) files.push_back({"F" + std::to_string(i), k4_pattern(100, u32(i))});
    ASSERT_TRUE(eight.make(files));
    std::vector<u8> img = k4_read_file(disk.image);
    const size_t doc = size_t(d64_first_sector(18) + 1) * 256 + 32 + 2;
    ASSERT_EQ(img[doc], 0x82);
    img[doc] = 0x02;
    const std::string unclosed = disk.dir.file("unclosed.d64");
    k4_write_file(unclosed, img);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string source = c.on == FULL       ? full.image
                                   : c.on == UNCLOSED ? unclosed
                                   : c.on == EIGHT    ? eight.image
                                                      : disk.image;
        const std::vector<u8> before = k4_read_file(source);
        Outcome t = run(true, c.lines, c.prog, c.protect, source);
        Outcome h = run(false, c.lines, c.prog, c.protect, source);
        EXPECT_EQ(t.status, c.status);
        ASSERT_EQ(t.image.size(), before.size());
        // sector by sector, so that a difference says where
        const size_t bam = size_t(d64_first_sector(18));
        int differ = 0;
        bool changed = false;
        for (size_t s = 0; s * 256 < t.image.size(); s++) {
            if (c.dir_only && s != bam && s != bam + 1) continue;
            const u8 *ts = t.image.data() + s * 256, *hs = h.image.data() + s * 256;
            changed |= memcmp(ts, before.data() + s * 256, 256) != 0;
            if (!memcmp(ts, hs, 256) || differ++ >= 4) continue;
            std::string what;
            for (int o = 0, n = 0; o < 256 && n < 8; o++)
                if (ts[o] != hs[o])
                    what +=
                        " " + std::to_string(o) + ": " + std::to_string(ts[o]) + "/" + std::to_string(hs[o]),
                        n++;
            ADD_FAILURE() << "sector " << s << " differs at" << what;
        }
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(changed, c.changes);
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
    // N with an ID formats: the headers carry the new ID, which the next
    // read takes, and files are written and read as before
    ASSERT_TRUE(h.command("N0:FRESH,ZQ"));
    h.wait(15000000);
    EXPECT_EQ(h.status(), "00, OK,00,00\r");
    ASSERT_TRUE(h.open(2, "AGAIN,S,W"));
    ASSERT_TRUE(h.print(2, seq));
    ASSERT_TRUE(h.close(2));
    ASSERT_TRUE(h.open(3, "AGAIN"));
    EXPECT_EQ(h.read(3), seq);
    ASSERT_TRUE(h.close(3));
    EXPECT_EQ(h.status(), "00, OK,00,00\r");
    EXPECT_EQ(d->ram[0x16], 'Z');
    EXPECT_EQ(d->ram[0x17], 'Q');
}

}  // namespace
