// The drive's refusals that keep files safe: a DOS command too long for the
// buffer, name bytes a host name cannot hold, a rename or copy onto any
// existing entry, and a listing of only what a load can open.
#include <sys/stat.h>
#include <unistd.h>

#include "drive_harness.h"

using namespace drivetest;

namespace {

// The status line, read on the command channel up to its CR.
std::string status_line() {
    port(0x86);
    std::string s;
    for (int i = 0; i < 64; i++) {
        port(0x85);
        char c = char(data_port());
        if (c != '\r') s += c;
        if (status_port() == IEC_LAST_BYTE) break;
    }
    return s;
}

std::string dos(const std::string &cmd) {
    bus(0x20);
    port(0xFF);
    send_text(cmd);
    bus(0x3F);
    return status_line();
}

std::vector<std::string> listed_names() {
    EXPECT_EQ(open_for_load("$"), IEC_OK);
    Bytes b = talk_all();
    std::vector<std::string> names;
    for (size_t i = 31; i + 32 <= b.size(); i += 32) {
        std::string line(b.begin() + long(i) + 4, b.begin() + long(i) + 31);
        size_t q = line.find('"'), e = line.find('"', q + 1);
        if (q == std::string::npos || e == std::string::npos) break;
        names.push_back(line.substr(q + 1, e - q - 1));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(DriveTest, OverlongDosCommandIsRefusedWhole) {
    ASSERT_TRUE(write_file(disk / "GAME.PRG", {1}));
    ASSERT_TRUE(write_file(disk / "Q.PRG", {2}));
    // Cut at 256 bytes this would read "S0:QQQ...,GAME".
    std::string cmd = "S0:" + std::string(248, 'Q') + ",GAMEX";
    EXPECT_EQ(dos(cmd), "32,SYNTAX ERROR,00,00");
    EXPECT_EQ(names_in(disk), (std::vector<std::string>{"GAME.PRG", "Q.PRG"}));
    // Exactly 256 bytes still run; the next command is not stuck on the error.
    EXPECT_EQ(dos("S0:" + std::string(251, '?') + ",Q"), "30,SYNTAX ERROR,00,00");  // a name over 16
    EXPECT_EQ(dos("S0:Q"), "01, FILES SCRATCHED,01,00");
}

TEST_F(DriveTest, NameBytesTheHostCannotHoldAreRefused) {
    ASSERT_TRUE(write_file(disk / "A.PRG", {1}));
    const std::string names[] = {std::string("A\0B", 3),
                                 "A\rB",
                                 "A\nB",
                                 "A\x1b"
                                 "B",
                                 "\x01",
                                 ".",
                                 ".HIDDEN",
                                 "0:.",
                                 std::string("0:A\0", 4)};
    for (const std::string &n : names) {
        SaveResult r = save(n, {9, 9});
        EXPECT_EQ(r.name_status, IEC_NOT_FOUND);
        EXPECT_EQ(r.close_status, IEC_NOT_FOUND);
        EXPECT_EQ(status_line(), "33,SYNTAX ERROR,00,00");
        EXPECT_EQ(open_for_load(n), IEC_NOT_FOUND);
        EXPECT_EQ(status_line(), "33,SYNTAX ERROR,00,00");
    }
    EXPECT_EQ(names_in(disk), std::vector<std::string>{"A.PRG"});
    EXPECT_EQ(read_file(disk / "A.PRG"), Bytes{1});
    // A zero byte must not cut a DOS command's name either.
    EXPECT_EQ(dos(std::string("S0:A\0B", 6)), "30,SYNTAX ERROR,00,00");
    EXPECT_EQ(dos("R0:A\r=A"), "30,SYNTAX ERROR,00,00");
    EXPECT_EQ(names_in(disk), std::vector<std::string>{"A.PRG"});
    // A plain name after a refusal saves as usual.
    EXPECT_EQ(save("B", {3}).close_status, IEC_OK);
    EXPECT_EQ(status_line(), "00, OK,00,00");
}

TEST_F(DriveTest, RenameAndCopyNeverReplaceAnyEntry) {
    ASSERT_TRUE(write_file(disk / "SRC.PRG", {1, 2}));
    ASSERT_TRUE(write_file(root / "TARGET", {7}));
    ASSERT_EQ(symlink((root / "TARGET").c_str(), (disk / "LINK.PRG").c_str()), 0);
    ASSERT_EQ(symlink((root / "NOWHERE").c_str(), (disk / "dangling.prg").c_str()), 0);
    fs::create_directory(disk / "DIR.PRG");
    ASSERT_EQ(mkfifo((disk / "PIPE.PRG").c_str(), 0600), 0);
    for (const char *dst : {"LINK", "DANGLING", "DIR", "PIPE"}) {
        EXPECT_EQ(dos(std::string("R0:") + dst + "=SRC"), "63,FILE EXISTS,00,00") << dst;
        EXPECT_EQ(dos(std::string("C0:") + dst + "=SRC"), "63,FILE EXISTS,00,00") << dst;
    }
    EXPECT_TRUE(fs::is_symlink(disk / "LINK.PRG"));
    EXPECT_TRUE(fs::is_symlink(disk / "dangling.prg"));
    EXPECT_FALSE(fs::exists(root / "NOWHERE"));
    EXPECT_EQ(read_file(root / "TARGET"), Bytes{7});
    EXPECT_EQ(read_file(disk / "SRC.PRG"), (Bytes{1, 2}));
    EXPECT_EQ(dos("R0:NEW=SRC"), "00, OK,00,00");
    EXPECT_EQ(read_file(disk / "NEW.PRG"), (Bytes{1, 2}));
}

TEST_F(DriveTest, ListingShowsOnlyWhatALoadOpens) {
    for (const char *f : {"game.prg", "notes.txt", "abcd", ".prg", ".hidden.prg", "Sixteen_chars_ab.prg",
                          "seventeen_chars_a.prg"})
        ASSERT_TRUE(write_file(disk / f, {1}));
    ASSERT_TRUE(write_file(disk / "HUGE.PRG", Bytes(65536, 0)));
    ASSERT_TRUE(write_file(disk / "A\rB.PRG", {1}));
    ASSERT_TRUE(write_file(root / "OUT", {4, 5}));
    ASSERT_EQ(symlink((root / "OUT").c_str(), (disk / "LINKED.PRG").c_str()), 0);
    ASSERT_EQ(symlink((root / "NOWHERE").c_str(), (disk / "BROKEN.PRG").c_str()), 0);
    fs::create_directory(disk / "DIR.PRG");
    ASSERT_EQ(mkfifo((disk / "PIPE.PRG").c_str(), 0600), 0);
    ASSERT_TRUE(write_file(disk / "LOCKED.PRG", {1}));
    chmod((disk / "LOCKED.PRG").c_str(), 0);
    bool root_user = access((disk / "LOCKED.PRG").c_str(), R_OK) == 0;
    std::vector<std::string> want = {"GAME", "LINKED", "SIXTEEN_CHARS_AB"};
    if (root_user) want.insert(want.begin() + 2, "LOCKED");
    EXPECT_EQ(listed_names(), want);
    // Every name listed loads; a '*' picks only among them.
    for (const std::string &n : want) EXPECT_EQ(open_for_load(n), IEC_OK) << n;
    EXPECT_EQ(open_for_load("N*"), IEC_NOT_FOUND);  // notes.txt is no program
    EXPECT_EQ(open_for_load("H*"), IEC_NOT_FOUND);  // too large to load
    EXPECT_EQ(load("LI*").bytes, (Bytes{4, 5}));
    chmod((disk / "LOCKED.PRG").c_str(), 0600);
}
