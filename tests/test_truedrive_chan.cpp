// The drive DOS's channels and block commands, talked to over the serial
// bus by a computer played in the test (iec_host.h), on disks made by
// Debian's cc1541.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "drive1541_fixture.h"
#include "iec_host.h"
#include "k4_machine.h"
#include "peripherals/d64.h"
#include "peripherals/d64_dos.h"
#include "peripherals/gcr.h"
#include "peripherals/truedrive.h"

namespace {

struct File {
    std::string name;
    const char *type;  // cc1541's -T
    std::vector<u8> bytes;
};

// A disk of the given files (names as typed: lowered for cc1541).
bool make_disk(K4TempDir &dir, const std::string &image, const std::vector<File> &files,
               const char *id = "k4") {
    std::string cmd = std::string("cc1541 -q -n 'kesto test' -i '") + id + "' ";
    int i = 0;
    for (const File &f : files) {
        std::string p = dir.file("f" + std::to_string(i++));
        if (!k4_write_file(p, f.bytes)) return false;
        std::string name = f.name;
        for (char &c : name) c = char(tolower(c));
        cmd += "-T " + std::string(f.type) + " -f '" + name + "' -w '" + p + "' ";
    }
    cmd += "'" + image + "' >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
}

struct DriveChan : testing::Test {
    K4TempDir dir;
    std::string image;
    std::vector<u8> img;
    std::unique_ptr<Drive1541> d{new Drive1541};
    IecHost h{*d};

    void start(const std::vector<File> &files, const char *id = "k4") {
        image = dir.file("disk.d64");
        ASSERT_TRUE(make_disk(dir, image, files, id));
        img = k4_read_file(image);
        d->reset();
        ASSERT_EQ(d->insert(image.c_str()), DRIVE_OK);
        h.wait(100000);  // the DOS's start-up
        EXPECT_EQ(h.status().substr(0, 2), "73");
    }
    const u8 *sector(int t, int s) const { return img.data() + size_t(d64_first_sector(t) + s) * 256; }
};

std::vector<File> some_files() {
    return {{"ALPHA", "PRG", k4_pattern(1000, 1)},
            {"BETA", "SEQ", k4_pattern(3000, 2)},
            {"GAMMA", "USR", k4_pattern(254, 3)},
            {"DELTA", "PRG", k4_pattern(600, 4)},
            {"EPSILON", "SEQ", k4_pattern(10, 5)}};
}

TEST_F(DriveChan, FilesOpenAtOnceReadInterleaved) {
    const std::vector<File> files = some_files();
    start(files);
    // four channels, each with its own buffer: GET# in turn, byte by byte
    const int sas[4] = {2, 3, 9, 14};
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(h.open(sas[i], files[size_t(i)].name));
        ASSERT_EQ(h.status().substr(0, 2), "00") << files[size_t(i)].name;
    }
    std::vector<u8> got[4];
    bool done[4] = {};
    for (int left = 4; left;) {
        for (int i = 0; i < 4; i++) {
            if (done[i]) continue;
            bool eoi;
            const int b = h.get(sas[i], &eoi);
            ASSERT_GE(b, 0) << files[size_t(i)].name << " byte " << got[i].size();
            got[i].push_back(u8(b));
            if (eoi) done[i] = true, left--;
        }
    }
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(got[i] == files[size_t(i)].bytes) << files[size_t(i)].name << ": " << got[i].size();
        bool eoi;
        EXPECT_EQ(h.get(sas[i], &eoi), -1) << "nothing after the last byte";
    }
    // the last header read was the last file's last block, as loaders
    // that look at $18/$19 and $22 after a DOS open expect
    EXPECT_EQ(d->ram[0x22], d->ram[0x18]);
}

TEST_F(DriveChan, ChannelsRunOutAndCloseFreesThem) {
    const std::vector<File> files = some_files();
    start(files);
    for (int sa = 2; sa < 6; sa++) {
        ASSERT_TRUE(h.open(sa, files[size_t(sa - 2)].name));
        EXPECT_EQ(h.code(), 0) << sa;
    }
    struct Case {
        const char *what;
        int sa;
        const char *name;
        int code;
    };
    const Case cases[] = {
        {"a fifth file", 6, "EPSILON", 70},
        {"a buffer", 7, "#", 70},
        {"the listing", 8, "$", 70},
        {"no file of that name", 6, "NOPE", 70},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(h.open(c.sa, c.name));
        EXPECT_EQ(h.code(), c.code) << c.what;
    }
    ASSERT_TRUE(h.close(3));
    ASSERT_TRUE(h.open(6, "EPSILON"));
    EXPECT_EQ(h.code(), 0);
    EXPECT_TRUE(h.read(6) == files[4].bytes);
    // the other files still read on where they were
    std::vector<u8> a = h.read(2);
    EXPECT_TRUE(a == files[0].bytes) << a.size();
    // CLALL ($EF) closes them all
    ASSERT_TRUE(h.close(15));
    for (int sa = 2; sa < 6; sa++) {
        ASSERT_TRUE(h.open(sa, "DELTA"));
        EXPECT_EQ(h.code(), 0) << sa;
    }
}

TEST_F(DriveChan, OpenChecksTypesAndNames) {
    start(some_files());
    struct Case {
        const char *name;
        int code;
    };
    const Case cases[] = {
        {"BETA,S", 0},   {"BETA,S,R", 0}, {"0:BETA,R", 0}, {"BETA,P", 64}, {"ALPHA,P", 0},
        {"ALPHA,U", 64}, {"GAMMA,U", 0},  {"G*,U", 0},     {"?ELTA", 0},   {"D", 62},
        {"NOPE", 62},    {"EPS*", 0},     {":ALPHA", 0},   {"ALPH", 62},   {"ALPHA,L", 64},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(h.open(2, c.name));
        EXPECT_EQ(h.code(), c.code) << c.name;
    }
    // a LOAD (secondary address 0) reads even a name that starts with @
    ASSERT_TRUE(h.open(0, "@0:DELTA"));
    EXPECT_EQ(h.code(), 0);
    EXPECT_EQ(h.read(0).size(), 600u);
}

TEST_F(DriveChan, BufferChannelReadsAndWritesItsBuffer) {
    start({{"DATA", "PRG", k4_pattern(20000, 9)}});
    const int t = sector(18, 1)[3], s = sector(18, 1)[4];  // the file's first block
    const u8 *blk = sector(t, s);
    const std::string u1 = "U1 5 0 " + std::to_string(t) + " " + std::to_string(s);
    // "#2" is buffer 2 ($0500); "#" takes a free one
    ASSERT_TRUE(h.open(5, "#2"));
    ASSERT_EQ(h.code(), 0);
    ASSERT_TRUE(h.open(6, "#2"));
    EXPECT_EQ(h.code(), 70) << "in use";
    ASSERT_TRUE(h.command(u1));
    ASSERT_EQ(h.status(), "00, OK,00,00\r");
    EXPECT_EQ(memcmp(d->ram + 0x500, blk, 256), 0) << "the block in buffer 2";
    // B-P, then GET#
    ASSERT_TRUE(h.command("B-P:5,100"));
    ASSERT_EQ(h.code(), 0);
    for (int i = 0; i < 10; i++) {
        bool eoi;
        EXPECT_EQ(h.get(5, &eoi), blk[100 + i]) << i;
        EXPECT_FALSE(eoi);
    }
    // the rest up to byte 255, which ends with EOI
    bool ended;
    std::vector<u8> rest = h.read(5, 300, &ended);
    ASSERT_EQ(rest.size(), 146u);
    EXPECT_TRUE(ended);
    EXPECT_EQ(memcmp(rest.data(), blk + 110, 146), 0);
    // M-R of the buffer on the command channel
    ASSERT_TRUE(h.command(std::string("M-R\x10\x05\x04", 6)));
    std::vector<u8> mr = h.read(15, 8);
    ASSERT_EQ(mr.size(), 4u);
    EXPECT_EQ(memcmp(mr.data(), blk + 16, 4), 0);
    // PRINT# to the buffer at the pointer
    ASSERT_TRUE(h.command("B-P 5 7"));
    ASSERT_TRUE(h.print(5, {'H', 'E', 'L', 'L', 'O'}));
    EXPECT_EQ(memcmp(d->ram + 0x507, "HELLO", 5), 0);
    // B-R: byte 0 is the index of the last byte GET# gives
    ASSERT_TRUE(h.command("B-R" + u1.substr(2)));
    ASSERT_EQ(h.code(), 0);
    std::vector<u8> br = h.read(5, 300, &ended);
    EXPECT_TRUE(ended);
    ASSERT_EQ(br.size(), size_t(blk[0]));
    EXPECT_EQ(memcmp(br.data(), blk + 1, br.size()), 0);
    // "#" anywhere: four buffers for channels, buffer 2 taken
    ASSERT_TRUE(h.open(7, "#"));
    EXPECT_EQ(h.code(), 0);
    ASSERT_TRUE(h.close(5));
    ASSERT_TRUE(h.open(6, "#2"));
    EXPECT_EQ(h.code(), 0) << "free again after CLOSE";
}

TEST_F(DriveChan, BlockExecuteRunsTheBlock) {
    start({{"DATA", "PRG", k4_pattern(300, 9)}});
    // an unused block with code: LDA #$5A, STA $02FE, RTS
    const u8 code[] = {0xA9, 0x5A, 0x8D, 0xFE, 0x02, 0x60};
    memcpy(img.data() + size_t(d64_first_sector(30) + 2) * 256, code, sizeof code);
    ASSERT_TRUE(k4_write_file(image, img));
    ASSERT_EQ(d->insert(image.c_str()), DRIVE_OK);
    ASSERT_TRUE(h.open(2, "#1"));
    ASSERT_TRUE(h.command("B-E:2,0,30,2"));
    EXPECT_EQ(h.code(), 0);
    h.wait(2000);  // (the status is read first: the code runs with interrupts on)
    EXPECT_EQ(d->ram[0x2FE], 0x5A);
    EXPECT_EQ(memcmp(d->ram + 0x400, code, sizeof code), 0);
}

TEST_F(DriveChan, CommandsAnswer) {
    start({{"DATA", "PRG", k4_pattern(300, 9)}});
    ASSERT_TRUE(h.open(3, "#"));
    struct Case {
        std::string cmd;
        const char *status;
    };
    const Case cases[] = {
        {"UI+", "00"},        {"UI-", "00"},          {"U0", "00"},          {"UI", "73"},
        {"B-P 9 0", "70"},    {"B-P 3", "30"},        {"U1 3 0 36 0", "66"}, {"U1 3 0 18 19", "66"},
        {"U1:3,0,0,0", "66"}, {"UA:3,0,18,18", "00"}, {"U1 3 0 1 20", "00"}, {"U1 x", "31"},
        {"B-X", "31"},        {"BX", "31"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(h.command(c.cmd));
        EXPECT_EQ(h.status().substr(0, 2), c.status) << c.cmd;
    }
    // M-W as long as loaders send them: 6 + 35 bytes, and a few more
    for (int n : {32, 35, 40}) {
        std::string mw = "M-W";
        mw += char(0x00);
        mw += char(0x07);
        mw += char(n);
        std::vector<u8> body = k4_pattern(size_t(n), u32(n));
        mw.append(body.begin(), body.end());
        ASSERT_TRUE(h.command(mw));
        EXPECT_EQ(h.code(), 0) << n;
        EXPECT_EQ(memcmp(d->ram + 0x700, body.data(), size_t(n)), 0) << n;
    }
}

TEST_F(DriveChan, ChangedIdGives29UntilTaken) {
    const std::vector<File> files = {{"DATA", "PRG", k4_pattern(2000, 9)}};
    start(files, "k4");
    ASSERT_TRUE(h.open(2, "#"));
    ASSERT_TRUE(h.command("U1 2 0 18 0"));
    EXPECT_EQ(h.code(), 0) << "the first header read gives the ID";
    // another disk with the same files and another ID
    K4TempDir dir2;
    const std::string other = dir2.file("other.d64");
    ASSERT_TRUE(make_disk(dir2, other, files, "zz"));
    ASSERT_EQ(d->insert(other.c_str()), DRIVE_OK);
    ASSERT_TRUE(h.command("U1 2 0 18 0"));
    EXPECT_EQ(h.status(), "29,DISK ID MISMATCH,18,00\r");
    ASSERT_TRUE(h.command("I"));
    EXPECT_EQ(h.code(), 0);
    ASSERT_TRUE(h.command("U1 2 0 18 0"));
    EXPECT_EQ(h.code(), 0) << "I took the new ID";
    EXPECT_EQ(d->ram[0x12], 'Z');
    EXPECT_EQ(d->ram[0x13], 'Z');
    // back to the first disk: a DOS open takes its ID too
    ASSERT_EQ(d->insert(image.c_str()), DRIVE_OK);
    ASSERT_TRUE(h.open(3, "DATA"));
    EXPECT_EQ(h.code(), 0);
    // the open read the file's first block last: loaders take it from
    // $18/$19 (and the track under the head from $22)
    EXPECT_EQ(d->ram[0x18], sector(18, 1)[3]);
    EXPECT_EQ(d->ram[0x19], sector(18, 1)[4]);
    EXPECT_EQ(d->ram[0x22], sector(18, 1)[3]);
    EXPECT_TRUE(h.read(3) == files[0].bytes);
    EXPECT_EQ(d->ram[0x12], 'K');
    EXPECT_EQ(d->ram[0x13], '4');
    // a job of uploaded code meets the same check
    ASSERT_EQ(d->insert(other.c_str()), DRIVE_OK);
    d->ram[0x06] = 18;
    d->ram[0x07] = 1;
    d->ram[0x00] = 0x80;
    for (int i = 0; i < 40 && (d->ram[0] & 0x80); i++) h.wait(50000);
    EXPECT_EQ(d->ram[0], 0x0B);
}

// The listing as the high-level drive makes it from the same image, but
// for where it loads (and so its links) and the disk name's $A0 padding,
// which ours keeps as the BAM holds it.
std::vector<std::string> listing_lines(const std::vector<u8> &p, bool *ok) {
    std::vector<std::string> lines;
    *ok = false;
    size_t i = 2;
    while (i + 2 <= p.size()) {
        if (p[i] == 0 && p[i + 1] == 0) {
            *ok = i + 2 == p.size();
            break;
        }
        if (i + 4 > p.size()) break;
        std::string l = std::to_string(p[i + 2] | p[i + 3] << 8) + ":";
        for (i += 4; i < p.size() && p[i]; i++) l += char(lines.empty() && p[i] == 0xA0 ? ' ' : p[i]);
        i++;
        lines.push_back(l);
    }
    return lines;
}

TEST_F(DriveChan, ListingWithPatternsMatchesTheHighLevelDrive) {
    std::vector<File> files = some_files();
    for (int i = 0; i < 6; i++)
        files.push_back(
            {"AFILE" + std::to_string(i), i % 2 ? "SEQ" : "PRG", k4_pattern(size_t(300 * i + 20), u32(i))});
    files.push_back({"SIXTEEN CHARS AB", "USR", k4_pattern(30000, 8)});
    start(files);
    ASSERT_EQ(d64_mount(image.c_str()), D64_OK);
    static u8 want[65536];
    const char *patterns[] = {"$", "$0:A*", "$:*=S", "$:*=U", "$0:?ETA", "$A*=P", "$0:NONE", "$:S*"};
    for (const char *pat : patterns) {
        SCOPED_TRACE(pat);
        const char *after = pat + 1;
        if (after[0] == '0' && after[1] == ':') after += 2;
        if (after[0] == ':') after++;
        const int n = dd_listing(after, want, int(sizeof want));
        bool ok1, ok2;
        const std::vector<std::string> hl = listing_lines(std::vector<u8>(want, want + n), &ok1);
        // on a channel, as LOAD"$" gets it on channel 0
        ASSERT_TRUE(h.open(4, pat));
        ASSERT_EQ(h.code(), 0);
        bool ended;
        const std::vector<u8> got = h.read(4, 70000, &ended);
        EXPECT_TRUE(ended);
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[0] | got[1] << 8, 0x0401);
        const std::vector<std::string> ours = listing_lines(got, &ok2);
        EXPECT_TRUE(ok1 && ok2) << "the program's end";
        EXPECT_EQ(ours, hl);
        EXPECT_GE(ours.size(), 2u);
        ASSERT_TRUE(h.close(4));
    }
    d64_eject();
}

TEST_F(DriveChan, TimerInterruptRunsABufferZeroJobWithAtnOff) {
    start({{"DATA", "PRG", k4_pattern(300, 9)}});
    // a watchdog as Krill's loader sets it: VIA1's interrupts off, VIA2's
    // timer 1 only, job 0 = $D0 running the code at $0300
    const u8 code[] = {0xA9, 0xA5, 0x8D, 0xFF, 0x02, 0x60};  // LDA #$A5, STA $02FF, RTS
    memcpy(d->ram + 0x300, code, sizeof code);
    d->write(0x180E, 0x7F);
    d->write(0x1C0E, 0x7F);
    d->write(0x1C0E, 0xC0);
    h.set(IEC_ATN);  // ATN's flag rises, unseen
    h.wait(1000);
    d->ram[0] = 0xD0;
    h.wait(30000);
    EXPECT_EQ(d->ram[0x2FF], 0xA5);
    EXPECT_EQ(d->ram[0], 0x01);
}

TEST_F(DriveChan, TimerLatchSetsTheStepRate) {
    start({{"DATA", "PRG", k4_pattern(300, 9)}});
    // the head from track 1 to 35: 68 half-track steps
    auto seek_time = [&](u8 latch) {
        d->write(0x1C07, latch);
        u64 t0 = 0;
        for (u8 track : {1, 35}) {
            d->ram[0x0A] = track;
            d->ram[0x0B] = 0;
            d->ram[0x02] = 0xB0;
            t0 = d->clock;
            while ((d->ram[0x02] & 0x80) && d->clock - t0 < 3000000) h.wait(100);
        }
        return d->clock - t0;
    };
    seek_time(0x27);
    const u64 slow = seek_time(0x27), fast = seek_time(0x20);
    // 68 steps of 39 and 32 units of 129 us: 342 and 281 ms (a turn at most
    // to find a header)
    EXPECT_NEAR(double(slow), 342000.0, 25000.0);
    EXPECT_NEAR(double(fast), 281000.0, 25000.0);
}

}  // namespace

namespace {

// Our KERNAL's side: two files read in turn by GET# from BASIC, each GET#
// a TALK, one byte and an UNTALK, and the "#" buffer by U1 and GET#.
TEST(TrueDriveBasic, GetFromTwoChannelsInTurn) {
    K4TempDir dir;
    const std::string image = dir.file("disk.d64");
    const std::vector<u8> a = k4_pattern(300, 21), b = k4_pattern(300, 22);
    ASSERT_TRUE(make_disk(dir, image, {{"ONE", "SEQ", a}, {"TWO", "PRG", b}}));
    K4Machine k;
    k.boot();
    k4_true_drive_on(*k.m);
    ASSERT_EQ(k4_true_drive_insert(image.c_str()), DRIVE_OK);
    k.frames(5);
    k.type("5 OPEN2,8,2,\"ONE,S\":OPEN3,8,3,\"TWO,P\":OPEN4,8,4,\"#\":OPEN15,8,15\r", 2);
    k.type("10 Z$=CHR$(0):FORI=0TO299:GET#2,A$:GET#3,B$\r", 2);
    k.type("20 POKE16384+I,ASC(A$+Z$):POKE17408+I,ASC(B$+Z$):NEXT\r", 2);
    k.type("30 PRINT#15,\"U1 4 0 18 0\":FORI=0TO9:GET#4,A$:POKE18432+I,ASC(A$+Z$):NEXT\r", 2);
    k.type("40 CLOSE2:CLOSE3:CLOSE4:CLOSE15:PRINT\"DO\"\"NE\"\rRUN\r", 0);
    bool done = false;
    for (int f = 0; f < 3000 && !done; f++) {
        for (int r = 0; r < 25; r++)
            if (k.text(r) == "DONE") done = true;
        k.frames(1);
    }
    std::string screen;
    for (int r = 0; r < 25; r++) screen += k.text(r) + "\n";
    ASSERT_TRUE(done) << screen;
    EXPECT_EQ(memcmp(k.m->ram + 16384, a.data(), a.size()), 0) << screen;
    EXPECT_EQ(memcmp(k.m->ram + 17408, b.data(), b.size()), 0);
    const std::vector<u8> img = k4_read_file(image);
    EXPECT_EQ(memcmp(k.m->ram + 18432, img.data() + size_t(d64_first_sector(18)) * 256, 10), 0);
    k4_true_drive_off(*k.m);
}

}  // namespace

namespace {

// "&": blocks of address, count, bytes and a checksum with end-around carry.
std::vector<u8> utility_block(u16 addr, const std::vector<u8> &data) {
    std::vector<u8> b = {u8(addr), u8(addr >> 8), u8(data.size())};
    b.insert(b.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (u8 c : b) {
        sum += c;
        if (sum > 255) sum -= 255;
    }
    b.push_back(u8(sum));
    return b;
}

TEST_F(DriveChan, UtilityFileLoadsItsBlocksAndRuns) {
    // LDA #$77, STA $02FD, RTS at $0500, then 256 bytes at $0400 (the file
    // itself comes through buffer 3)
    std::vector<u8> good = utility_block(0x0500, {0xA9, 0x77, 0x8D, 0xFD, 0x02, 0x60});
    const std::vector<u8> page = k4_pattern(256, 31);
    const std::vector<u8> second = utility_block(0x0400, page);
    good.insert(good.end(), second.begin(), second.end());
    std::vector<u8> bad = good;
    bad[9] ^= 1;  // the first block's checksum
    const std::vector<u8> cut(good.begin(), good.end() - 40);
    start({{"UTIL", "USR", good}, {"BAD", "USR", bad}, {"CUT", "USR", cut}});
    struct Case {
        const char *cmd;
        int code;
    };
    const Case cases[] = {{"&BAD", 50}, {"&CUT", 51}, {"&NONE", 39}, {"&0:UTIL", 0}};
    for (const Case &c : cases) {
        ASSERT_TRUE(h.command(c.cmd));
        EXPECT_EQ(h.code(), c.code) << c.cmd;
    }
    h.wait(2000);
    EXPECT_EQ(d->ram[0x2FD], 0x77);
    EXPECT_EQ(memcmp(d->ram + 0x400, page.data(), 256), 0);
    // its buffer was given back
    for (int sa = 2; sa < 6; sa++) {
        ASSERT_TRUE(h.open(sa, "#"));
        EXPECT_EQ(h.code(), 0) << sa;
    }
}

}  // namespace

namespace {

// A directory whose chain comes back on itself, and a file whose link
// leaves the disk: the listing and the search end, the read stops at the
// broken link with 66, and the head is not sent past the stop.
TEST_F(DriveChan, BrokenChainsEnd) {
    start({{"FIRST", "PRG", k4_pattern(2000, 1)}, {"SECOND", "PRG", k4_pattern(300, 2)}});
    const size_t dir = size_t(d64_first_sector(18) + 1) * 256;
    const size_t first = size_t(d64_first_sector(img[dir + 3]) + img[dir + 4]) * 256;
    img[dir] = 18;  // 18/1 links to itself
    img[dir + 1] = 1;
    img[first] = 50;  // FIRST's first block links to track 50
    ASSERT_TRUE(k4_write_file(image, img));
    ASSERT_EQ(d->insert(image.c_str()), DRIVE_OK);
    ASSERT_TRUE(h.open(2, "NOPE"));
    EXPECT_EQ(h.code(), 62);
    ASSERT_TRUE(h.open(2, "$"));
    bool ended;
    const std::vector<u8> list = h.read(2, 70000, &ended);
    EXPECT_TRUE(ended);
    EXPECT_LT(list.size(), 18u * 2 * 32 + 100) << "18 blocks at most";
    ASSERT_TRUE(h.close(2));
    ASSERT_TRUE(h.open(3, "FIRST"));
    EXPECT_EQ(h.code(), 0);
    const std::vector<u8> got = h.read(3, 70000, &ended);
    EXPECT_EQ(got.size(), 254u);
    EXPECT_EQ(h.status().substr(0, 29), "66,ILLEGAL TRACK OR SECTOR,50");
    ASSERT_TRUE(h.open(3, "SECOND"));
    EXPECT_EQ(h.code(), 0);
    EXPECT_EQ(h.read(3).size(), 300u);
}

}  // namespace

namespace {

// The block commands that change the disk, through the writer's job $90
// and BAM: a file's block edited in a "#" buffer and written back (read
// by Debian's cbmconvert from the image the drive wrote), blocks taken
// and given back in the BAM.
TEST_F(DriveChan, BlockCommandsEditTheDisk) {
    const std::vector<File> files = {{"DATA", "PRG", k4_pattern(2000, 9)},
                                     {"MORE", "SEQ", k4_pattern(700, 3)}};
    start(files);
    const std::string ts = std::to_string(sector(18, 1)[3]) + " " + std::to_string(sector(18, 1)[4]);
    ASSERT_TRUE(h.open(2, "#"));
    ASSERT_TRUE(h.command("U1 2 0 " + ts));
    ASSERT_TRUE(h.command("B-P 2 12"));
    ASSERT_TRUE(h.print(2, {'E', 'D', 'I', 'T', '!'}));
    ASSERT_TRUE(h.command("U2 2 0 " + ts));
    EXPECT_EQ(h.code(), 0);
    struct Case {
        const char *cmd;
        const char *status;  // its start
    };
    const Case cases[] = {
        {"B-A 0 30 5", "00,"},          {"B-A 0 30 5", "65,NO BLOCK,"},
        {"B-F 0 30 5", "00,"},          {"B-A:0,30,6", "00,"},
        {"B-A 0 18 0", "65,NO BLOCK,"}, {"B-A 0 36 0", "66,"},
        {"B-F 0 30 25", "66,"},         {"B-A 0 30", "30,"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(h.command(c.cmd));
        const std::string st = h.status();
        EXPECT_EQ(st.substr(0, strlen(c.status)), c.status) << c.cmd << ": " << st;
    }
    ASSERT_EQ(d->flush(), DRIVE_OK);
    const std::vector<u8> out = k4_read_file(image);
    const u8 *bam = out.data() + size_t(d64_first_sector(18)) * 256;
    EXPECT_TRUE(bam[4 * 30 + 1] & (1 << 5)) << "30/5 free again";
    EXPECT_FALSE(bam[4 * 30 + 1] & (1 << 6)) << "30/6 taken";
    EXPECT_EQ(bam[4 * 30], 17) << "the track's free count";
    // the files as cbmconvert takes them from the image
    const std::string ex = dir.file("out");
    ASSERT_EQ(system(("mkdir -p '" + ex + "' && cd '" + ex + "' && cbmconvert -N -d '" + image +
                      "' >/dev/null 2>&1")
                         .c_str()),
              0);
    std::vector<u8> want = files[0].bytes;
    memcpy(want.data() + 10, "EDIT!", 5);  // data byte 10 is block byte 12
    EXPECT_TRUE(k4_read_file(ex + "/data.prg") == want);
    EXPECT_TRUE(k4_read_file(ex + "/more.seq") == files[1].bytes);
}

}  // namespace

namespace {

// A sector whose header carries another ID on purpose (error byte 29, as
// protections mark them) reads as 29 once the disk's ID is known, and
// does not become the disk's ID when it is read first.
TEST_F(DriveChan, SectorWithAnotherIdGives29) {
    start({{"DATA", "PRG", k4_pattern(3000, 9)}});
    img.resize(img.size() + 683, 0x01);
    img[img.size() - 683 + size_t(d64_first_sector(30) + 4)] = 0x0B;
    ASSERT_TRUE(k4_write_file(image, img));
    d->reset();
    ASSERT_EQ(d->insert(image.c_str()), DRIVE_OK);
    h.wait(100000);
    ASSERT_TRUE(h.open(2, "#"));
    struct Case {
        const char *cmd;
        const char *status;
    };
    const Case cases[] = {
        {"U1 2 0 30 4", "00"},  // the ID not known yet: only track 18 gives it
        {"U1 2 0 30 3", "00"}, {"U1 2 0 18 0", "00"}, {"U1 2 0 30 4", "29"}, {"U1 2 0 30 5", "00"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(h.command(c.cmd));
        EXPECT_EQ(h.status().substr(0, 2), c.status) << c.cmd;
    }
    EXPECT_EQ(d->ram[0x12], 'K');
}

}  // namespace
