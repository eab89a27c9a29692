// What published BASIC 3.5 listings rely on and the firmware once got
// wrong: COLOR's default luminance, CHAR's placeholder comma in text mode,
// a right window edge of 40, SCNCLR in a split screen, and OPEN of a disk
// file that is not there (the drive's status says so, the OPEN succeeds).
#include <gtest/gtest.h>

#include <string>

#include "k4_machine.h"
#include "k4_tempdir.h"
#include "peripherals/archdep.h"

namespace {

struct Listing : K4Machine {
    Listing() { boot(); }
    // Enter the lines and RUN; the program pokes 1 into $03F0 when done.
    void run(const std::vector<std::string> &lines, int limit = 2000) {
        type("NEW\r", 2);
        for (const auto &l : lines) type(l + "\r", 2);
        m->ram[0x03F0] = 0;
        type("RUN\r", 0);
        for (int i = 0; i < limit && m->ram[0x03F0] != 1; i++) frames(1);
        frames(2);
    }
    int row_of(const std::string &s) const {
        for (int r = 0; r < 25; r++)
            if (text(r) == s) return r;
        return -1;
    }
};

TEST(Listings, ColorWithoutLuminanceIsTheBrightest) {
    Listing b;
    struct {
        const char *stmt;
        u32 addr;
        u8 want;
    } cases[] = {
        {"COLOR 1,3", 0x053B, 0x72},    // red, luminance 7: the text colour
        {"COLOR 0,2", 0xFF15, 0x71},    // white
        {"COLOR 4,7", 0xFF19, 0x76},    // blue
        {"COLOR 4,7,0", 0xFF19, 0x06},  // a luminance given is kept
        {"COLOR 1,1,3", 0x053B, 0x30},
    };
    for (auto &c : cases) {
        b.type(std::string(c.stmt) + "\r", 4);
        EXPECT_EQ(b.m->ram[c.addr], c.want) << c.stmt;
    }
}

TEST(Listings, CharPlaceholderCommaInTextMode) {
    Listing b;
    b.type(
        "\x93"
        "CHAR ,5,3,\"TEXT\":CHAR 1,7,4,\"MORE\"\r",
        10);
    EXPECT_EQ(b.text(3), "     TEXT");
    EXPECT_EQ(b.text(4), "       MORE");
    EXPECT_EQ(b.row_of("?SYNTAX  ERROR"), -1);
}

// POKE 2024,40 lets a program print into the bottom right corner without
// the screen scrolling; the cursor stays on the last column. 39 is the
// usual edge, where the same print scrolls.
TEST(Listings, RightWindowEdgeOf40DoesNotWrap) {
    for (int edge : {39, 40}) {
        Listing b;
        b.run({"10 SCNCLR:POKE 2024," + std::to_string(edge) + ":PRINT \"TOP\"",
               "20 FOR I=1 TO 23:PRINT:NEXT:PRINT TAB(30)\"0123456789\";",
               "30 C=PEEK(202):POKE 1008,1:GETKEY A$"});
        if (edge == 40) {
            EXPECT_EQ(b.text(0), "TOP");
            EXPECT_EQ(b.text(24), "                              0123456789");
            EXPECT_EQ(b.m->ram[0x07E8], 40);  // kept, not taken as a bad window
            EXPECT_EQ(b.m->ram[0xCA], 39);    // the cursor stays on the last column
            EXPECT_EQ(b.m->ram[0xCD], 24);
        } else {
            EXPECT_EQ(b.text(0), "");  // scrolled away
            EXPECT_EQ(b.text(23), "                              0123456789");
        }
    }
    // with the edge of 40 a character after the last column overwrites it
    Listing b;
    b.type(
        "\x93"
        "POKE 2024,40:PRINT TAB(38)\"ABCD\":POKE 2024,39\r",
        10);
    EXPECT_EQ(b.text(2), "                                      AD");  // the typed line takes two rows
    EXPECT_EQ(b.text(4), "READY.");
}

TEST(Listings, ScnclrInASplitScreenHomesInTheTextWindow) {
    for (const char *mode : {"2", "4"}) {
        Listing b;
        b.run({std::string("10 GRAPHIC ") + mode + ",1:PRINT \"ONE\":DRAW 1,0,0 TO 50,50",
               "20 SCNCLR:PRINT \"HELLO\";:POKE 1008,1", "30 GOTO 30"});
        EXPECT_EQ(b.text(20), "HELLO") << mode;
        EXPECT_EQ(b.row_of("ONE"), -1) << mode;
        EXPECT_EQ(b.m->ram[0xCD], 20) << mode;
        EXPECT_EQ(b.m->ram[0x2000], 0) << mode;  // the bitmap is cleared too
    }
}

// The drive reports a missing file on its command channel; the OPEN
// itself succeeds, and the first read ends the file with ST's EOF and
// timeout bits. A program that TRAPs therefore goes on and reads DS$.
TEST(Listings, OpenOfAMissingDiskFileSucceedsWithStatus62) {
    K4TempDir dir;
    std::string drive = dir.mkdir("drive");
    ad_set_drive_dir(drive.c_str());
    FILE *f = fopen((drive + "/THERE.PRG").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("AB", f);
    fclose(f);
    Listing b;
    b.run({"10 TRAP 90", "20 OPEN 2,8,2,\"NOFILE,S,R\":PRINT \"[\"DS;DS$\"]\"",
           "30 GET#2,A$:PRINT \"<\"ST\">\":GET#2,A$:PRINT \"<\"ST\">\"", "40 CLOSE 2:PRINT \"{\"DS\"}\"",
           "50 OPEN 3,8,3,\"THERE\":GET#3,A$,B$:PRINT \"(\"A$B$ST\")\":CLOSE 3", "60 POKE 1008,1:END",
           "90 PRINT \"TRAPPED\"ER:POKE 1008,1"});
    ad_set_drive_dir(nullptr);
    std::string s;
    for (int r = 0; r < 25; r++) s += b.text(r) + "\n";
    EXPECT_NE(s.find("[ 62 62,FILE NOT FOUND,00,00]"), std::string::npos) << s;
    EXPECT_NE(s.find("< 66 >\n< 66 >"), std::string::npos) << s;
    EXPECT_NE(s.find("{ 62 }"), std::string::npos) << s;  // CLOSE leaves the status
    EXPECT_NE(s.find("(AB 64 )"), std::string::npos) << s;
    EXPECT_EQ(s.find("TRAPPED "), std::string::npos) << s;
}

}  // namespace
