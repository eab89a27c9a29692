// The drive on a host directory, driven through its port the way the
// firmware drives it: loads, saves, the "$" listing, status codes, the
// buffer bounds and names that try to leave the drive directory.
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <memory>

#include "drive_harness.h"
#include "machine/tedmem.h"

using namespace drivetest;

namespace {

struct Line {
    unsigned link;
    unsigned number;
    std::string text;  // bytes up to the line's 0
    size_t size;       // whole line in bytes, link to 0 inclusive
};

// Splits a listing (a program image at $1001) into its lines.
std::vector<Line> parse_listing(const Bytes &b) {
    std::vector<Line> lines;
    size_t at = 2;
    while (at + 4 <= b.size()) {
        Line l;
        l.link = b[at] | (b[at + 1] << 8);
        if (l.link == 0) break;
        l.number = b[at + 2] | (b[at + 3] << 8);
        size_t p = at + 4;
        while (p < b.size() && b[p] != 0) l.text.push_back(char(b[p++]));
        l.size = p + 1 - at;
        lines.push_back(l);
        at = p + 1;
    }
    return lines;
}

Bytes listing() {
    EXPECT_EQ(open_for_load("$"), IEC_OK);
    return talk_all();
}

}  // namespace

TEST_F(DriveTest, PortsAndProbe) {
    port(0x55);
    EXPECT_EQ(data_port(), 0x55);
    EXPECT_EQ(status_port(), IEC_OK);
    // Only $FEF0-$FEF2 answer, and reading changes nothing.
    EXPECT_EQ(ReadParallelIEC(0xFEF3), 0);
    EXPECT_EQ(ReadParallelIEC(0xFE00), 0);
    EXPECT_EQ(data_port(), 0x55);
    WriteParallelIEC(0xFEF2, 0x00);
    EXPECT_EQ(handshake_port(), 0xFF);
    WriteParallelIEC(0xFEF2, 0x12);  // ignored
    EXPECT_EQ(handshake_port(), 0xFF);
    WriteParallelIEC(0xFEF2, 0x40);
    EXPECT_EQ(handshake_port(), 0x00);
    // Command bytes drop the handshake, bus commands and OPEN/CLOSE raise it.
    bus(0x20);
    EXPECT_EQ(handshake_port(), 0xFF);
    port(0x83);
    EXPECT_EQ(handshake_port(), 0x00);
    port('A');
    port(0xF0);
    EXPECT_EQ(handshake_port(), 0xFF);
    // Writes elsewhere in the page go nowhere.
    WriteParallelIEC(0xFEF1, 0x55);
    WriteParallelIEC(0xFE00, 0x81);
    EXPECT_EQ(IEC_DriveStatus, 0);
}

TEST_F(DriveTest, ProcessorReachesTheDriveThroughTheMemoryMap) {
    auto m = std::make_unique<MEM>();
    m->ram[0xFEF0] = 0x11;
    m->wrt(0xFEF0, 0x55);
    EXPECT_EQ(m->read(0xFEF0), 0x55);
    EXPECT_EQ(m->ram[0xFEF0], 0x11);
    ASSERT_TRUE(write_file(disk / "GAME.PRG", {0x01, 0x10}));
    const u8 seq[] = {0x81, 0x20, 0xF0, 0x83, 'G',  0x83, 'A',  0x83,
                      'M',  0x83, 'E',  0x81, 0x3F, 0x81, 0x40, 0x84};
    for (u8 b : seq) m->wrt(0xFEF0, b);
    EXPECT_EQ(m->read(0xFEF1), IEC_OK);
    EXPECT_EQ(m->read(0xFEF0), 0x01);
    m->wrt(0xFEF0, 0x84);
    EXPECT_EQ(m->read(0xFEF0), 0x10);
    EXPECT_EQ(m->read(0xFEF1), IEC_LAST_BYTE);
}

TEST_F(DriveTest, LoadSendsTheFileWithStatusThreeOnTheLastByte) {
    Bytes prg = pattern_bytes(300);
    ASSERT_TRUE(write_file(disk / "GAME.PRG", prg));
    EXPECT_EQ(open_for_load("GAME"), IEC_OK);
    std::vector<u8> st;
    Bytes got = talk_all(&st);
    EXPECT_EQ(got, prg);
    ASSERT_EQ(st.size(), prg.size());
    EXPECT_EQ(st[st.size() - 2], IEC_OK);
    EXPECT_EQ(st.back(), IEC_LAST_BYTE);
    // Past the end: 0 with status 3, however often asked.
    bus(0x40);
    for (size_t i = 0; i < prg.size(); i++) port(0x84);
    for (int i = 0; i < 3; i++) {
        port(0x84);
        EXPECT_EQ(data_port(), 0);
        EXPECT_EQ(status_port(), IEC_LAST_BYTE);
    }
    // UNTALK clears the status; TALK starts the file over.
    bus(0x5F);
    EXPECT_EQ(status_port(), IEC_OK);
    bus(0x40);
    port(0x84);
    EXPECT_EQ(data_port(), prg[0]);
}

TEST_F(DriveTest, NamesResolveInTheDriveDirectory) {
    ASSERT_TRUE(write_file(disk / "GAME.PRG", {1, 2, 3}));
    ASSERT_TRUE(write_file(disk / "tetris.prg", {4, 5}));
    ASSERT_TRUE(write_file(disk / "notes.txt", {9}));
    struct {
        const char *name;
        u8 status;
        Bytes bytes;
    } cases[] = {
        {"GAME", IEC_OK, {1, 2, 3}}, {"0:GAME", IEC_OK, {1, 2, 3}},
        {"TETRIS", IEC_OK, {4, 5}},  // host files in lower case load by the listed name
        {"T*", IEC_OK, {4, 5}},      {"0:TET*", IEC_OK, {4, 5}},
        {"N*", IEC_NOT_FOUND, {}},  // only program entries match a pattern
        {"X*", IEC_NOT_FOUND, {}},   {"GAMES", IEC_NOT_FOUND, {}},
        {"0:", IEC_NOT_FOUND, {}},
    };
    for (auto &c : cases) {
        LoadResult r = load(c.name);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.bytes, c.bytes) << c.name;
    }
}

TEST_F(DriveTest, FailedLoadLeavesNothingToRead) {
    ASSERT_TRUE(write_file(disk / "GAME.PRG", {1, 2, 3}));
    ASSERT_EQ(load("GAME").status, IEC_OK);
    EXPECT_EQ(open_for_load("MISSING"), IEC_NOT_FOUND);
    // A firmware that reads anyway gets the end at once, not the old file.
    Bytes got = talk_all();
    EXPECT_EQ(got, Bytes{0});
}

TEST_F(DriveTest, NonFilesAreNotLoaded) {
    fs::create_directory(disk / "DIR.PRG");
    ASSERT_EQ(mkfifo((disk / "PIPE.PRG").c_str(), 0600), 0);
    EXPECT_EQ(open_for_load("DIR"), IEC_NOT_FOUND);
    EXPECT_EQ(open_for_load("PIPE"), IEC_NOT_FOUND);  // and does not block
    Bytes l = listing();
    EXPECT_EQ(l.size(), 63u);
}

TEST_F(DriveTest, EmptyAndMissingDirectoryListings) {
    Bytes empty = listing();
    const char header[] = "\x01\x10\x1F\x10\x00\x00\x12\"ZEFT EMULATOR  \" 00 2A";
    Bytes want(header, header + 30);
    want.push_back(0);
    want.push_back(0x3D);
    want.push_back(0x10);
    want.push_back(0);
    want.push_back(0);
    for (char c : std::string("BLOCKS FREE              ")) want.push_back(u8(c));
    want.insert(want.end(), {0, 0, 0});
    EXPECT_EQ(empty, want);
    EXPECT_EQ(empty.size(), 63u);

    fs::remove_all(disk);
    EXPECT_EQ(listing(), want);
    EXPECT_EQ(open_for_load("GAME"), IEC_NOT_FOUND);
}

TEST_F(DriveTest, ListingOfOneFileIsByteExact) {
    ASSERT_TRUE(write_file(disk / "game.prg", pattern_bytes(300)));
    // A failed load before must not leave its status on the listing.
    EXPECT_EQ(open_for_load("NOPE"), IEC_NOT_FOUND);
    Bytes l = listing();
    ASSERT_EQ(l.size(), 95u);
    Bytes line(l.begin() + 31, l.begin() + 63);
    std::string text = "   \"GAME\"             PRG  ";
    Bytes want = {0x3F, 0x10, 0x02, 0x00};
    want.insert(want.end(), text.begin(), text.end());
    want.push_back(0);
    EXPECT_EQ(line, want);
    Bytes closing(l.begin() + 63, l.end());
    std::string tail = "BLOCKS FREE              ";
    Bytes want_closing = {0x5D, 0x10, 0x00, 0x00};
    want_closing.insert(want_closing.end(), tail.begin(), tail.end());
    want_closing.insert(want_closing.end(), {0, 0, 0});
    EXPECT_EQ(closing, want_closing);
}

TEST_F(DriveTest, ListingLinesByNameLengthAndBlockCount) {
    struct {
        const char *file;
        size_t size;
        bool listed;
        const char *line;  // text of the line when listed
        unsigned blocks;
    } cases[] = {
        {"abc", 10, false, "", 0},
        {"abcd", 10, false, "", 0},  // no program: a load could not open it
        {"x.prg", 255, true, "   \"X\"                PRG  ", 1},
        {"Sixteen_long.prg", 9 * 256, true, "  \"SIXTEEN_LONG\"     PRG   ", 10},
        {"twenty_chars_abc.prg", 100 * 256, true, " \"TWENTY_CHARS_ABC\" PRG    ", 101},
        {"twentyone_chars_ab.prg", 10, false, "", 0},
    };
    for (auto &c : cases) ASSERT_TRUE(write_file(disk / c.file, Bytes(c.size, 0xAA)));
    Bytes l = listing();
    std::vector<Line> lines = parse_listing(l);
    ASSERT_GE(lines.size(), 2u);
    // Header, one line per listed entry (in directory order), closing line.
    std::map<std::string, Line> by_text;
    for (size_t i = 1; i + 1 < lines.size(); i++) {
        EXPECT_EQ(lines[i].link, 0x101Fu + 32 * i);
        EXPECT_EQ(lines[i].size, 32u);
        by_text[lines[i].text] = lines[i];
    }
    size_t listed = 0;
    for (auto &c : cases) {
        if (!c.listed) continue;
        listed++;
        auto it = by_text.find(c.line);
        ASSERT_NE(it, by_text.end()) << c.file;
        EXPECT_EQ(it->second.number, c.blocks) << c.file;
    }
    EXPECT_EQ(lines.size(), listed + 2);
    EXPECT_EQ(lines.back().link, 0x101Fu + 32 * listed + 30);
    EXPECT_EQ(lines.back().text, "BLOCKS FREE              ");
    EXPECT_EQ(l.size(), 31 + 32 * listed + 32);
}

TEST_F(DriveTest, SaveWritesNamePrgAtClose) {
    Bytes prg = pattern_bytes(1000, 3);
    // The data spells a name that does not exist: it must not be tried as a
    // load when the data ends.
    prg[0] = 'N';
    prg[1] = 'O';
    SaveResult r = save("0:HELLO", prg);
    EXPECT_EQ(r.name_status, IEC_OK);
    EXPECT_EQ(r.data_status, IEC_OK);
    EXPECT_EQ(r.close_status, IEC_OK);
    EXPECT_EQ(read_file(disk / "HELLO.PRG"), prg);
    EXPECT_EQ(names_in(disk), std::vector<std::string>{"HELLO.PRG"});
    EXPECT_EQ(load("HELLO").bytes, prg);
    // CLOSE 1 again: nothing more happens.
    port(0xE1);
    EXPECT_EQ(status_port(), IEC_OK);
    EXPECT_EQ(read_file(disk / "HELLO.PRG"), prg);
    EXPECT_EQ(names_in(disk), std::vector<std::string>{"HELLO.PRG"});
}

TEST_F(DriveTest, InterruptedSaveKeepsTheOldFile) {
    Bytes old = {0x01, 0x10, 0xAA};
    ASSERT_TRUE(write_file(disk / "KEEP.PRG", old));
    save("KEEP", pattern_bytes(500), /*close=*/false);
    EXPECT_EQ(read_file(disk / "KEEP.PRG"), old);
    // The listing never shows the file being written.
    EXPECT_EQ(parse_listing(listing()).size(), 3u);
    IEC_Reset();  // the machine goes away before CLOSE 1
    EXPECT_EQ(read_file(disk / "KEEP.PRG"), old);
    EXPECT_EQ(names_in(disk), std::vector<std::string>{"KEEP.PRG"});

    // A new save begun before CLOSE abandons the unfinished one.
    save("KEEP", pattern_bytes(500), /*close=*/false);
    SaveResult r = save("OTHER", {1, 2});
    EXPECT_EQ(r.close_status, IEC_OK);
    EXPECT_EQ(read_file(disk / "KEEP.PRG"), old);
    EXPECT_EQ(names_in(disk), (std::vector<std::string>{"KEEP.PRG", "OTHER.PRG"}));
}

TEST_F(DriveTest, SaveCreatesAMissingDriveDirectory) {
    fs::remove_all(disk);
    SaveResult r = save("NEW", {1, 2, 3});
    EXPECT_EQ(r.close_status, IEC_OK);
    EXPECT_EQ(read_file(disk / "NEW.PRG"), (Bytes{1, 2, 3}));
}

TEST_F(DriveTest, NamesReachingOutsideAreRefused) {
    ASSERT_TRUE(write_file(root / "OUT.PRG", {7, 7}));
    fs::create_directory(disk / "sub");
    ASSERT_TRUE(write_file(disk / "sub" / "IN.PRG", {8}));
    const char *names[] = {"../OUT", "0:../OUT", "..", "0:..", "/tmp/x", "sub/IN", "a/../../OUT", "..OUT"};
    for (const char *n : names) {
        EXPECT_EQ(open_for_load(n), IEC_NOT_FOUND) << n;
        SaveResult r = save(n, {1, 2, 3});
        EXPECT_EQ(r.name_status, IEC_NOT_FOUND) << n;
        EXPECT_EQ(r.close_status, IEC_NOT_FOUND) << n;
    }
    EXPECT_EQ(read_file(root / "OUT.PRG"), (Bytes{7, 7}));
    EXPECT_EQ(names_in(root), (std::vector<std::string>{"OUT.PRG", "disk"}));
    EXPECT_EQ(names_in(disk), std::vector<std::string>{"sub"});
    EXPECT_EQ(names_in(disk / "sub"), std::vector<std::string>{"IN.PRG"});
    // An empty name saves nothing either.
    EXPECT_EQ(save("0:", {1}).close_status, IEC_NOT_FOUND);
    EXPECT_EQ(save("", {1}).close_status, IEC_NOT_FOUND);
    EXPECT_EQ(names_in(disk), std::vector<std::string>{"sub"});
}

TEST_F(DriveTest, BufferBounds) {
    // Save names: 16 characters plus a drive prefix fit, one more does not.
    EXPECT_EQ(save("0:ABCDEFGHIJKLMNOP", {1}).close_status, IEC_OK);
    EXPECT_TRUE(fs::exists(disk / "ABCDEFGHIJKLMNOP.PRG"));
    EXPECT_EQ(save("ABCDEFGHIJKLMNOPQRS", {1}).name_status, IEC_NOT_FOUND);
    EXPECT_FALSE(fs::exists(disk / "ABCDEFGHIJKLMNOPQR.PRG"));

    // A command longer than the buffer is refused, not cut.
    std::string longname(300, 'A');
    ASSERT_TRUE(write_file(disk / (longname.substr(0, 200) + ".PRG"), {1}));
    EXPECT_EQ(open_for_load(longname), IEC_NOT_FOUND);
    EXPECT_EQ(open_for_load(std::string(256, 'B')), IEC_NOT_FOUND);

    // Files: 65535 bytes load whole, 65536 are refused.
    Bytes big = pattern_bytes(65535, 5);
    ASSERT_TRUE(write_file(disk / "BIG.PRG", big));
    ASSERT_TRUE(write_file(disk / "HUGE.PRG", pattern_bytes(65536)));
    LoadResult r = load("BIG");
    EXPECT_EQ(r.status, IEC_OK);
    EXPECT_EQ(r.bytes, big);
    EXPECT_EQ(open_for_load("HUGE"), IEC_NOT_FOUND);

    // A save that would make an unloadable file fails and keeps the old one.
    ASSERT_TRUE(write_file(disk / "OLD.PRG", {1}));
    SaveResult s = save("OLD", pattern_bytes(65536));
    EXPECT_EQ(s.name_status, IEC_OK);
    EXPECT_EQ(s.close_status, IEC_NOT_FOUND);
    EXPECT_EQ(read_file(disk / "OLD.PRG"), Bytes{1});
    EXPECT_EQ(save("OLD", big).close_status, IEC_OK);
    EXPECT_EQ(read_file(disk / "OLD.PRG"), big);
}

TEST_F(DriveTest, DriveWaitsForABusCommandAfter0x81) {
    ASSERT_TRUE(write_file(disk / "GAME.PRG", {5, 6}));
    port(0x81);
    port(0x84);  // not a bus command: still waiting
    EXPECT_EQ(IEC_DriveStatus, 2);
    port(0x20);  // LISTEN
    EXPECT_EQ(IEC_DriveStatus, 0);
    send_text("GAME");
    bus(0x3F);
    EXPECT_EQ(status_port(), IEC_OK);
    EXPECT_EQ(talk_all(), (Bytes{5, 6}));

    // The firmware probes before every command; a stray $81 from a program
    // must not make the drive deaf to it for good.
    port(0x81);
    port(0x55);
    EXPECT_EQ(data_port(), 0x55);
    EXPECT_EQ(status_port(), IEC_OK);
    EXPECT_EQ(IEC_DriveStatus, 0);
    EXPECT_EQ(load("GAME").bytes, (Bytes{5, 6}));
}

// A stray DOS-command byte from a program must not swallow the next save
// (which would then report success with nothing written) or load.
TEST_F(DriveTest, OpenAfterAStrayDosByteIsAFileAgain) {
    port(0xFF);
    const Bytes prog = {1, 0x10, 7, 8, 9};
    SaveResult r = save("KEPT", prog);
    EXPECT_EQ(r.name_status, IEC_OK);
    EXPECT_EQ(r.close_status, IEC_OK);
    EXPECT_EQ(read_file(disk / "KEPT.PRG"), prog);
    port(0xFF);
    EXPECT_EQ(load("KEPT").bytes, prog);
}

TEST_F(DriveTest, DefaultDriveDirectoryFollowsHome) {
    const char *home = getenv("HOME");
    std::string saved = home ? home : "";
    ad_set_drive_dir(nullptr);
    setenv("HOME", root.c_str(), 1);
    EXPECT_EQ(std::string(ad_get_drive_dir()), (root / "zeft").string());
    // The default drive directory works like any other.
    EXPECT_EQ(save("HOMED", {1}).close_status, IEC_OK);
    EXPECT_TRUE(fs::exists(root / "zeft" / "HOMED.PRG"));
    unsetenv("HOME");
    EXPECT_STREQ(ad_get_drive_dir(), "./zeft");
    setenv("HOME", "", 1);
    EXPECT_STREQ(ad_get_drive_dir(), "./zeft");
    if (home)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
    EXPECT_TRUE(ad_set_drive_dir("/some/where"));
    EXPECT_STREQ(ad_get_drive_dir(), "/some/where");
    EXPECT_FALSE(ad_set_drive_dir(std::string(AD_PATH_MAX, 'x').c_str()));
    EXPECT_STREQ(ad_get_drive_dir(), "/some/where");
}

TEST(DrivePattern, Matching) {
    struct {
        const char *pattern, *name;
        int match;
    } cases[] = {
        {"*", "anything", 1},
        {"G*", "game.prg", 1},
        {"g*", "GAME.PRG", 1},
        {"GA*X", "game.prg", 1},
        {"GAME.PRG", "game.prg", 1},
        {"GAME", "game.prg", 0},
        {"GAMES*", "game.prg", 0},
        {"", "", 1},
        {"", "a", 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(ad_name_matches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}
