// D64 images in the drive, proven against tools written apart from ours:
// images built by Debian's cc1541 are listed and read back byte for byte;
// images written through the drive are listed by cc1541 and unpacked by
// cbmconvert. Then damaged images, error bytes, block commands, HEADER
// and validate.
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "drive_harness.h"
#include "k4_fuzz_d64.h"
#include "peripherals/d64.h"

using namespace drivetest;

namespace {

std::string run_tool(const std::string &cmd, int *rc = nullptr) {
    std::string out;
    FILE *p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int st = pclose(p);
    if (rc) *rc = WEXITSTATUS(st);
    return out;
}

// One listed file, in a form both listings give.
struct Listed {
    unsigned blocks;
    std::string name;  // ASCII, upper case
    std::string type;  // "PRG", with "*" before it when unclosed, "<" after when locked
    bool operator==(const Listed &o) const { return blocks == o.blocks && name == o.name && type == o.type; }
};

std::string upper(std::string s) {
    for (char &c : s) c = char(toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Listing {
    std::string header;  // "NAME",ID line text
    std::vector<Listed> files;
    unsigned free = 0;
};

// cc1541 prints the directory of an image it is given without files.
Listing cc1541_listing(const std::string &image) {
    Listing l;
    std::string out = run_tool("cc1541 '" + image + "'");
    std::regex file_re("^([0-9]+) +\"([^\"]*)\" *([ *])([a-z]{3})([< ]?)");
    std::regex free_re("^([0-9]+) blocks free");
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, free_re)) l.free = unsigned(std::stoul(m[1]));
        if (std::regex_search(line, m, file_re))
            l.files.push_back({unsigned(std::stoul(m[1])), upper(m[2]),
                               std::string(m[3] == "*" ? "*" : "") + upper(m[4]) + (m[5] == "<" ? "<" : "")});
    }
    return l;
}

// cc1541's own check of the format (BAM against the chains), run on a copy
// it may add a file to.
bool cc1541_validates(const fs::path &image) {
    fs::path copy = image.string() + ".check";
    fs::copy_file(image, copy, fs::copy_options::overwrite_existing);
    fs::path probe = image.string() + ".probe";
    k4_write_file(probe.string(), std::string("\x01\x10", 2));
    int rc = -1;
    std::string out = run_tool("cc1541 -V -f probe -w '" + probe.string() + "' '" + copy.string() + "'", &rc);
    fs::remove(copy);
    fs::remove(probe);
    if (rc != 0) ADD_FAILURE() << out;
    return rc == 0;
}

// The drive's "$" program, parsed the same way.
Listing drive_listing(const std::string &pattern = "") {
    Listing l;
    EXPECT_EQ(open_for_load("$" + pattern), IEC_OK);
    Bytes b = talk_all();
    size_t at = 2;
    bool first = true;
    while (at + 4 <= b.size()) {
        unsigned link = b[at] | (b[at + 1] << 8);
        if (!link) break;
        unsigned num = b[at + 2] | (b[at + 3] << 8);
        std::string text;
        size_t p = at + 4;
        while (p < b.size() && b[p]) text.push_back(char(b[p++]));
        at = p + 1;
        if (first) {
            l.header = text;
            first = false;
            continue;
        }
        std::smatch m;
        std::regex file_re("^ *\"([^\"]*)\" *([ *])([A-Z]{3})([< ]?)");
        if (text.rfind("BLOCKS FREE", 0) == 0)
            l.free = num;
        else if (std::regex_search(text, m, file_re))
            l.files.push_back(
                {num, m[1],
                 std::string(m[2] == "*" ? "*" : "") + std::string(m[3]) + (m[4] == "<" ? "<" : "")});
        else
            ADD_FAILURE() << "line not understood: " << text;
    }
    return l;
}

std::string status_line() {
    std::string s;
    port(0x86);
    for (int i = 0; i < 64; i++) {
        port(0x85);
        char c = char(data_port());
        if (status_port() == IEC_LAST_BYTE) break;
        s.push_back(c);
    }
    return s;
}

// A DOS command on the command channel; the status line without its CR.
std::string command(const std::string &cmd) {
    bus(0x20);
    port(0x82);
    port(0xFF);
    send_text(cmd);
    bus(0x3F);
    return status_line();
}

class D64Test : public DriveTest {
   protected:
    fs::path image;
    void SetUp() override {
        DriveTest::SetUp();
        image = root / "disk.d64";
        ASSERT_NE(run_tool("command -v cc1541"), "") << "cc1541 is needed (make deps)";
    }
    void TearDown() override {
        d64_eject();
        DriveTest::TearDown();
    }
    // cc1541 with the given options writes the image.
    void make_image(const std::string &opts) {
        int rc = -1;
        std::string out =
            run_tool("cd '" + root.string() + "' && cc1541 " + opts + " '" + image.string() + "'", &rc);
        ASSERT_EQ(rc, 0) << out;
    }
    fs::path put(const std::string &name, const Bytes &b) {
        fs::path p = root / name;
        EXPECT_TRUE(write_file(p, b));
        return p;
    }
    void mount() { ASSERT_EQ(d64_mount(image.c_str()), D64_OK); }
    Bytes image_bytes() { return read_file(image); }
    // Offset of a sector in a 35- or 40-track image.
    static size_t offset(int t, int s) {
        size_t n = 0;
        for (int k = 1; k < t; k++) n += k <= 17 ? 21 : k <= 24 ? 19 : k <= 30 ? 18 : 17;
        return (n + size_t(s)) * 256;
    }
    void patch(size_t at, std::initializer_list<u8> bytes) {
        Bytes b = image_bytes();
        for (u8 v : bytes) b.at(at++) = v;
        ASSERT_TRUE(write_file(image, b));
    }
};

Bytes prg(unsigned addr, size_t n, unsigned seed) {
    Bytes b = pattern_bytes(n, seed);
    b[0] = u8(addr);
    b[1] = u8(addr >> 8);
    return b;
}

}  // namespace

TEST_F(D64Test, ReadsWhatCc1541Wrote) {
    std::map<std::string, Bytes> files = {
        {"first", prg(0x1001, 600, 1)}, {"notes", pattern_bytes(3000, 2)}, {"user", pattern_bytes(10, 3)},
        {"big", prg(0x2000, 40000, 4)}, {"tiny", prg(0x1001, 2, 5)},       {"exact", prg(0x1001, 508, 6)},
        {"locked", prg(0x3000, 5, 7)},
    };
    for (auto &f : files) put(f.first + ".bin", f.second);
    make_image(
        "-n games -i 'ab 2a' -f first -w first.bin -f notes -T SEQ -w notes.bin -f user -T USR -w user.bin "
        "-f big -w big.bin -f tiny -w tiny.bin -f exact -w exact.bin -f locked -P -w locked.bin");
    mount();
    Listing ours = drive_listing(), theirs = cc1541_listing(image.string());
    ASSERT_EQ(theirs.files.size(), files.size());
    EXPECT_EQ(ours.files, theirs.files);
    EXPECT_EQ(ours.free, theirs.free);
    EXPECT_EQ(ours.header, "\x12\"GAMES           \" AB 2A");
    for (auto &f : files) {
        LoadResult r = load(upper(f.first));
        EXPECT_EQ(r.status, IEC_OK) << f.first;
        EXPECT_EQ(r.bytes, f.second) << f.first;
    }
    // Patterns and type filters.
    EXPECT_EQ(load("B*").bytes, files["big"]);
    EXPECT_EQ(load("*").bytes, files["first"]);
    EXPECT_EQ(load("?OTES").bytes, files["notes"]);
    EXPECT_EQ(load("NOPE").status, IEC_NOT_FOUND);
    EXPECT_EQ(status_line(), "62,FILE NOT FOUND,00,00");
    EXPECT_EQ(drive_listing("0:*=S").files, (std::vector<Listed>{{12, "NOTES", "SEQ"}}));
    EXPECT_EQ(drive_listing("0:*=U").files, (std::vector<Listed>{{1, "USER", "USR"}}));
    EXPECT_EQ(drive_listing("0:T*=P").files, (std::vector<Listed>{{1, "TINY", "PRG"}}));
    EXPECT_EQ(drive_listing("0:*=R").files.size(), 0u);
    EXPECT_EQ(drive_listing("0:L*").files, (std::vector<Listed>{{1, "LOCKED", "PRG<"}}));
}

// Written through the drive, read by cc1541 (listing) and cbmconvert
// (every file unpacked).
TEST_F(D64Test, WhatTheDriveWritesOthersRead) {
    make_image("-n blank -i 'xy 2a'");
    mount();
    Bytes a = prg(0x1001, 300, 1), b = prg(0x1001, 5000, 2), c = prg(0x4000, 70 * 254, 3),
          c2 = prg(0x5000, 900, 4);
    EXPECT_EQ(save("A", a).close_status, IEC_OK);
    EXPECT_EQ(save("0:B", b).close_status, IEC_OK);
    EXPECT_EQ(save("C", c).close_status, IEC_OK);
    EXPECT_EQ(save("C", {1, 2}).close_status, IEC_NOT_FOUND);  // exists
    EXPECT_EQ(status_line(), "63,FILE EXISTS,00,00");
    EXPECT_EQ(command("S0:A"), "01, FILES SCRATCHED,01,00");
    EXPECT_EQ(command("R0:BB=B"), "00, OK,00,00");
    EXPECT_EQ(command("R0:BB=C"), "63,FILE EXISTS,00,00");
    EXPECT_EQ(command("C0:CC=C"), "00, OK,00,00");
    EXPECT_EQ(command("C0:BOTH=BB,CC"), "00, OK,00,00");
    EXPECT_EQ(save("@0:C", c2).close_status, IEC_OK);
    EXPECT_EQ(command("V0"), "00, OK,00,00");

    Listing ours = drive_listing(), theirs = cc1541_listing(image.string());
    EXPECT_EQ(ours.files, theirs.files);
    EXPECT_EQ(ours.free, theirs.free);
    EXPECT_EQ(ours.files.size(), 4u);
    EXPECT_TRUE(cc1541_validates(image));

    fs::path out = root / "out";
    fs::create_directory(out);
    int rc = -1;
    std::string log = run_tool("cd '" + out.string() + "' && cbmconvert -N -d '" + image.string() + "'", &rc);
    ASSERT_EQ(rc, 0) << log;
    Bytes both = b;
    both.insert(both.end(), c.begin(), c.end());
    EXPECT_EQ(read_file(out / "bb.prg"), b);
    EXPECT_EQ(read_file(out / "cc.prg"), c);
    EXPECT_EQ(read_file(out / "c.prg"), c2);
    EXPECT_EQ(read_file(out / "both.prg"), both);
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"bb.prg", "both.prg", "c.prg", "cc.prg"}));
    // The drive reads its own writing the same way.
    EXPECT_EQ(load("BOTH").bytes, both);
}

TEST_F(D64Test, FullDiskKeepsTheOldFile) {
    make_image("-n full");
    mount();
    Bytes old = prg(0x1001, 100, 1);
    ASSERT_EQ(save("KEEP", old).close_status, IEC_OK);
    // Two files of 236 blocks leave 191 free, while KEEP holds one.
    ASSERT_EQ(save("F1", prg(0x1001, 236 * 254, 4)).close_status, IEC_OK);
    ASSERT_EQ(save("F2", prg(0x1001, 236 * 254, 5)).close_status, IEC_OK);
    ASSERT_EQ(drive_listing().free, 191u);
    Bytes before = image_bytes();
    EXPECT_EQ(save("@0:KEEP", prg(0x1001, 192 * 254, 2)).close_status, IEC_NOT_FOUND);
    EXPECT_EQ(status_line(), "72,DISK FULL,00,00");
    EXPECT_EQ(image_bytes(), before);
    EXPECT_EQ(load("KEEP").bytes, old);
    Bytes most = prg(0x1001, 191 * 254, 3);
    EXPECT_EQ(save("@0:KEEP", most).close_status, IEC_OK);
    EXPECT_EQ(drive_listing().free, 1u);
    EXPECT_EQ(load("KEEP").bytes, most);
    EXPECT_EQ(cc1541_listing(image.string()).free, 1u);
}

// The image's host file cannot be replaced: nothing changes, in memory or
// on the host.
TEST_F(D64Test, FailedCommitChangesNothing) {
    fs::path sub = root / "sub";
    fs::create_directory(sub);
    image = sub / "disk.d64";
    make_image("-n gone");
    mount();
    fs::rename(sub, root / "moved");
    EXPECT_EQ(save("NEW", {1, 0x10, 5}).close_status, IEC_NOT_FOUND);
    EXPECT_EQ(status_line(), "25,WRITE ERROR,00,00");
    EXPECT_EQ(drive_listing().files.size(), 0u);
    EXPECT_EQ(drive_listing().free, 664u);
    EXPECT_EQ(names_in(root / "moved"), (std::vector<std::string>{"disk.d64"}));
}

TEST_F(D64Test, ImageKindsBySize) {
    struct {
        size_t size;
        int result;
    } cases[] = {{174848, D64_OK},  {175531, D64_OK},       {196608, D64_OK},       {197376, D64_OK},
                 {0, D64_ERR_SIZE}, {174847, D64_ERR_SIZE}, {174849, D64_ERR_SIZE}, {200000, D64_ERR_SIZE}};
    for (auto &c : cases) {
        fs::path p = put("k.d64", Bytes(c.size, 0));
        const char *why = nullptr;
        EXPECT_EQ(d64_check(p.c_str(), &why), c.result) << c.size;
        EXPECT_EQ(d64_mount(p.c_str()), c.result) << c.size;
    }
    EXPECT_EQ(d64_check(root.c_str(), nullptr), D64_ERR_OPEN);
    EXPECT_EQ(d64_check((root / "missing.d64").c_str(), nullptr), D64_ERR_OPEN);
    // A refused image leaves the mounted one in the drive.
    make_image("-n kept");
    mount();
    put("bad.d64", Bytes(10, 0));
    EXPECT_NE(d64_mount((root / "bad.d64").c_str()), D64_OK);
    EXPECT_EQ(drive_listing().header, "\x12\"KEPT            \" 00 2A");
    // Ejected, the host directory is the disk again.
    ASSERT_TRUE(write_file(disk / "HOST.PRG", {1, 2}));
    d64_eject();
    EXPECT_EQ(load("HOST").bytes, (Bytes{1, 2}));
}

// Sectors marked in the error bytes read as the drive reports them, and the
// 40-track kinds read their extra tracks.
TEST_F(D64Test, ErrorBytesAndFortyTracks) {
    put("f.bin", prg(0x1001, 1000, 1));
    make_image("-n errs -f file -w f.bin");
    Bytes b = image_bytes();
    Bytes dir(b.begin() + long(offset(18, 1)), b.begin() + long(offset(18, 1)) + 256);
    int t = dir[3], s = dir[4];
    Bytes errors(683, 1);
    errors[offset(t, s) / 256] = 3;  // no sync: 21
    b.insert(b.end(), errors.begin(), errors.end());
    ASSERT_TRUE(write_file(image, b));
    mount();
    EXPECT_EQ(drive_listing().files.size(), 1u);
    EXPECT_EQ(load("FILE").status, IEC_NOT_FOUND);
    char want[40];
    snprintf(want, sizeof want, "21,READ ERROR,%02d,%02d", t, s);
    EXPECT_EQ(status_line(), want);

    // A 40-track image: a file chained into track 38 is read.
    Bytes d40 = image_bytes();
    d40.resize(683 * 256);
    d40.resize(768 * 256, 0);
    Bytes data = prg(0x1001, 200, 9);
    size_t at = offset(38, 4);
    d40[at] = 0;
    d40[at + 1] = u8(data.size() + 1);
    std::copy(data.begin(), data.end(), d40.begin() + long(at + 2));
    // the directory entry of FILE now points there
    d40[offset(18, 1) + 3] = 38;
    d40[offset(18, 1) + 4] = 4;
    ASSERT_TRUE(write_file(image, d40));
    mount();
    EXPECT_EQ(load("FILE").bytes, data);
}

// Damaged images: the error the drive gives, no hang, and no write that
// spreads the damage (the host file stays byte for byte).
TEST_F(D64Test, DamagedImages) {
    put("a.bin", prg(0x1001, 600, 1));
    put("b.bin", prg(0x1001, 600, 2));
    make_image("-n bad -f a -w a.bin -f b -w b.bin");
    Bytes good = image_bytes();
    const size_t dir = offset(18, 1), bam = offset(18, 0);
    int at = good[dir + 3], as = good[dir + 4];    // A's first sector
    int bt = good[dir + 35], bs = good[dir + 36];  // B's first sector
    size_t a0 = offset(at, as), b0 = offset(bt, bs);
    int a1t = good[a0], a1s = good[a0 + 1];  // A's second sector
    struct Case {
        const char *what;
        std::vector<std::pair<size_t, u8>> bytes;
        u8 load_a;
        const char *status_after_load;  // "" when the load is fine
        const char *status_after_save;
        bool validate_repairs;  // the chains are sound: V rebuilds the BAM
    } cases[] = {
        {"link off the disk", {{a0, 50}}, IEC_NOT_FOUND, "66,ILLEGAL TRACK OR SECTOR,50,", "66", false},
        {"sector past the track", {{a0 + 1, 25}}, IEC_NOT_FOUND, "66,ILLEGAL TRACK OR SECTOR", "66", false},
        {"chain loops",
         {{a0, u8(at)}, {a0 + 1, u8(as)}},
         IEC_NOT_FOUND,
         "66,ILLEGAL TRACK OR SECTOR",
         "66",
         false},
        {"chains cross", {{b0, u8(a1t)}, {b0 + 1, u8(a1s)}}, IEC_OK, "", "71,DIR ERROR", false},
        {"directory loops", {{dir, 18}, {dir + 1, 1}}, IEC_OK, "", "71,DIR ERROR,18,01", false},
        {"BAM frees a used sector",
         {{bam + 4 * size_t(at) + 1 + size_t(as) / 8, 0xFF}, {bam + 4 * size_t(at), 21}},
         IEC_OK,
         "",
         "71,DIR ERROR",
         true},
        {"BAM count wrong", {{bam + 4 * 1, 3}}, IEC_OK, "", "71,DIR ERROR,01,00", true},
    };
    for (auto &c : cases) {
        Bytes b = good;
        for (auto &p : c.bytes) b[p.first] = p.second;
        ASSERT_TRUE(write_file(image, b));
        mount();
        drive_listing();  // ends, whatever the directory does
        EXPECT_EQ(load("A").status, c.load_a) << c.what;
        if (*c.status_after_load) {
            EXPECT_EQ(status_line().rfind(c.status_after_load, 0), 0u) << c.what;
        }
        EXPECT_EQ(save("NEW", {1, 0x10, 0}).close_status, IEC_NOT_FOUND) << c.what;
        EXPECT_EQ(status_line().rfind(c.status_after_save, 0), 0u) << c.what << ": " << status_line();
        EXPECT_EQ(command("S0:B").substr(0, 2), std::string(c.status_after_save).substr(0, 2)) << c.what;
        if (c.validate_repairs) {
            EXPECT_EQ(image_bytes(), b) << c.what;
            EXPECT_EQ(command("V0"), "00, OK,00,00") << c.what;
            EXPECT_EQ(save("NEW", {1, 0x10, 0}).close_status, IEC_OK) << c.what << status_line();
            EXPECT_EQ(load("A").bytes, read_file(root / "a.bin")) << c.what;
        } else {
            EXPECT_EQ(command("V0").substr(0, 2), std::string(c.status_after_save).substr(0, 2)) << c.what;
            EXPECT_EQ(image_bytes(), b) << c.what;
        }
    }
    // A BAM that only keeps a sector nobody uses is harmless: written to,
    // and validate gives the sector back.
    Bytes b = good;
    b[bam + 4 * 30 + 1] &= 0xFE;
    b[bam + 4 * 30] = 17;
    ASSERT_TRUE(write_file(image, b));
    mount();
    unsigned before = drive_listing().free;
    EXPECT_EQ(save("NEW", {1, 0x10, 0}).close_status, IEC_OK);
    EXPECT_EQ(command("V0"), "00, OK,00,00");
    EXPECT_EQ(drive_listing().free, before);  // one block for NEW, one given back
}

TEST_F(D64Test, BlockCommands) {
    put("a.bin", prg(0x1001, 300, 1));
    make_image("-n blocks -i 'qq 2a' -f a -w a.bin");
    mount();
    Bytes img = image_bytes();
    // "#" opens the buffer; U1 reads a sector into it.
    ASSERT_EQ(open_for_load("#"), IEC_OK);
    EXPECT_EQ(command("U1:2 0 18 0"), "00, OK,00,00");
    bus(0x40);
    Bytes got;
    for (int i = 0; i < 256; i++) {
        port(0x84);
        got.push_back(data_port());
    }
    EXPECT_EQ(status_port(), IEC_LAST_BYTE);
    EXPECT_EQ(got, Bytes(img.begin() + long(offset(18, 0)), img.begin() + long(offset(18, 0)) + 256));
    // B-P moves the read position.
    EXPECT_EQ(command("B-P 2 162"), "00, OK,00,00");
    port(0x84);
    EXPECT_EQ(data_port(), 'Q');
    EXPECT_EQ(command("U1 2 0 36 0"), "66,ILLEGAL TRACK OR SECTOR,36,00");
    // B-A takes a free sector (in the BAM on the host file), refuses a
    // taken one with the next free, B-F gives it back.
    EXPECT_EQ(command("B-A 0 2 0"), "00, OK,00,00");
    EXPECT_EQ(image_bytes()[offset(18, 0) + 8], 20);
    EXPECT_EQ(command("B-A 0 2 0"), "65,NO BLOCK,02,01");
    EXPECT_EQ(command("B-F 0 2 0"), "00, OK,00,00");
    EXPECT_EQ(image_bytes()[offset(18, 0) + 8], 21);
    // U2 writes the buffer back elsewhere: 18/0's bytes into 1/5.
    EXPECT_EQ(command("U1:2 0 18 0"), "00, OK,00,00");
    EXPECT_EQ(command("U2:2 0 3 5"), "00, OK,00,00");
    img = image_bytes();
    EXPECT_TRUE(std::equal(img.begin() + long(offset(3, 5)), img.begin() + long(offset(3, 5)) + 256,
                           img.begin() + long(offset(18, 0))));
    bus(0x5F);
    port(0xE0);
    EXPECT_EQ(command("UJ"), "73,KESTO4 DOS 1541,00,00");
    EXPECT_EQ(command("UI-"), "00, OK,00,00");
    // No drive processor: memory commands are refused.
    EXPECT_EQ(command(std::string("M-W\x00\x05\x01\x60", 7)), "31,SYNTAX ERROR,00,00");
    EXPECT_EQ(command(std::string("M-E\x00\x05", 5)), "31,SYNTAX ERROR,00,00");
}

TEST_F(D64Test, HeaderAndValidate) {
    put("a.bin", prg(0x1001, 3000, 1));
    make_image("-n old -f a -w a.bin -f open -O -w a.bin");
    mount();
    EXPECT_EQ(drive_listing().files.size(), 2u);
    EXPECT_EQ(load("OPEN").status, IEC_NOT_FOUND);  // unclosed files are not read
    // Validate drops the unclosed file and frees its blocks.
    EXPECT_EQ(command("V0"), "00, OK,00,00");
    Listing l = drive_listing();
    EXPECT_EQ(l.files, (std::vector<Listed>{{12, "A", "PRG"}}));
    EXPECT_EQ(l.free, 664u - 12);
    EXPECT_EQ(cc1541_listing(image.string()).free, 664u - 12);
    EXPECT_TRUE(cc1541_validates(image));
    // N without an ID clears the directory and keeps the ID; with one it
    // formats everything.
    EXPECT_EQ(command("N0:QUICK"), "00, OK,00,00");
    l = drive_listing();
    EXPECT_EQ(l.header, "\x12\"QUICK           \" 00 2A");
    EXPECT_EQ(l.files.size(), 0u);
    EXPECT_EQ(l.free, 664u);
    EXPECT_EQ(command("N0:NEW DISK,ZZ"), "00, OK,00,00");
    EXPECT_EQ(drive_listing().header, "\x12\"NEW DISK        \" ZZ 2A");
    Listing theirs = cc1541_listing(image.string());
    EXPECT_EQ(theirs.free, 664u);
    EXPECT_EQ(theirs.files.size(), 0u);
    EXPECT_TRUE(cc1541_validates(image));
}

// Write-protected images refuse every write with 26 and stay as they were.
TEST_F(D64Test, WriteProtectedImage) {
    make_image("-n prot");
    chmod(image.c_str(), 0444);
    mount();
    // root may write any file: there the protection is set by hand.
    if (geteuid() != 0)
        EXPECT_TRUE(d64_drive.write_protected);
    else
        d64_drive.write_protected = 1;
    Bytes before = image_bytes();
    EXPECT_EQ(save("X", {1, 0x10}).close_status, IEC_NOT_FOUND);
    EXPECT_EQ(status_line(), "26,WRITE PROTECT ON,00,00");
    EXPECT_EQ(command("N0:X,YY"), "26,WRITE PROTECT ON,00,00");
    EXPECT_EQ(command("S0:*"), "26,WRITE PROTECT ON,00,00");
    EXPECT_EQ(command("B-A 0 1 0"), "26,WRITE PROTECT ON,00,00");
    EXPECT_EQ(image_bytes(), before);
}

// The host directory's listing takes the same type filters: every host
// file is a PRG.
TEST_F(DriveTest, HostListingTypeFilters) {
    ASSERT_TRUE(write_file(disk / "GAME.PRG", {1, 2}));
    EXPECT_EQ(drive_listing("0:*=P").files, (std::vector<Listed>{{1, "GAME", "PRG"}}));
    EXPECT_EQ(drive_listing("0:G*=P").files.size(), 1u);
    EXPECT_EQ(drive_listing("0:*=S").files.size(), 0u);
    EXPECT_EQ(drive_listing("0:*=R").files.size(), 0u);
}

// The image fuzzer's seeds pass its checks, and the save seed does write
// the image.
TEST(D64Fuzz, SeedsPass) {
    K4TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(k4_fuzz_d64_base().size(), 174848u);
    // The base disk, as cc1541 reads it: the three files saved.
    const std::vector<uint8_t> &base = k4_fuzz_d64_base();
    ASSERT_TRUE(k4_write_file(dir.file("f.base.d64"), base.data(), base.size()));
    EXPECT_EQ(cc1541_listing(dir.file("f.base.d64")).files,
              (std::vector<Listed>{{8, "GAME", "PRG"}, {1, "A", "PRG"}, {3, "NOTES", "PRG"}}));
    for (const K4FuzzSeed &s : k4_seeds_d64()) {
        EXPECT_EQ(k4_fuzz_d64(dir.path(), s.bytes.data(), s.bytes.size()), 0) << s.name;
        if (s.name == "d64-save") {
            EXPECT_NE(k4_read_file(dir.file("f.d64")), k4_fuzz_d64_base()) << s.name;
        }
    }
    ad_set_drive_dir(nullptr);
}
