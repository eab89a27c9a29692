// The drive's data channels 2-14 from BASIC on the booted machine: files
// with their type and mode, several open at once, a sector edited through
// a "#" channel, and M-R. What the drive writes on an image is read back by
// Debian's cc1541 and cbmconvert.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "k4_machine.h"
#include "k4_tempdir.h"
#include "peripherals/archdep.h"
#include "peripherals/d64.h"

namespace {

std::string tool(const std::string &cmd) {
    std::string out;
    FILE *p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

std::string slurp(const std::string &path) {
    std::string s;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return "(none)";
    for (int ch; (ch = fgetc(f)) != EOF;) s += char(ch);
    fclose(f);
    return s;
}

// A machine whose drive holds an image made by cc1541 (one SEQ file
// "TEXT"), or the host directory when image is false.
struct Chan : K4Machine {
    K4TempDir dir;
    std::string drive, image, text_bytes = "HELLO WORLD, THIS IS TEXT\r";

    explicit Chan(bool with_image) {
        drive = dir.mkdir("drive");
        ad_set_drive_dir(drive.c_str());
        boot();
        if (!with_image) return;
        image = dir.file("disk.d64");
        FILE *f = fopen(dir.file("text").c_str(), "wb");
        fputs(text_bytes.c_str(), f);
        fclose(f);
        tool("cd '" + dir.file("") + "' && cc1541 -n CHANNELS -i K4 -f text -T SEQ -w text '" + image + "'");
        EXPECT_EQ(d64_mount(image.c_str()), D64_OK);
    }
    ~Chan() {
        d64_eject();
        ad_set_drive_dir(nullptr);
    }
    std::string screen() const {
        std::string s;
        for (int r = 0; r < 25; r++) s += text(r) + "\n";
        return s;
    }
    // The program's lines, then RUN; the screen afterwards.
    std::string run(std::initializer_list<const char *> lines, int settle = 150) {
        type("NEW\r");
        for (const char *l : lines) type(std::string(l) + "\r", 2);
        type("\x93RUN\r", settle);
        return screen();
    }
    // cbmconvert's copy of a file of the image ("data.seq"), or "(none)".
    std::string unpacked(const std::string &file) {
        std::string out = dir.mkdir("out");
        tool("cd '" + out + "' && cbmconvert -N -d '" + image + "'");
        return slurp(out + "/" + file);
    }
};

TEST(Channels, SeqFileWrittenListedAndReadBack) {
    Chan c(true);
    std::string s = c.run({"10 OPEN 2,8,2,\"DATA,S,W\":PRINT#2,\"HELLO\":PRINT#2,42:CLOSE 2",
                           "20 OPEN 3,8,3,\"DATA,S,R\":INPUT#3,A$,B:CLOSE 3:PRINT \"<\"A$;B;DS$\">\"",
                           "30 OPEN 4,8,4,\"DATA,P,R\":PRINT \"{\"DS$\"}\":CLOSE 4",
                           "40 OPEN 4,8,4,\"DATA,S,W\":PRINT \"(\"DS$\")\":CLOSE 4",
                           "50 OPEN 4,8,4,\"@0:DATA,S,W\":PRINT#4,\"NEW\":CLOSE 4:PRINT \"#\"DS$\"#\""});
    EXPECT_NE(s.find("<HELLO 42 00, OK,00,00>"), std::string::npos) << s;
    EXPECT_NE(s.find("{64,FILE TYPE MISMATCH,00,00}"), std::string::npos) << s;
    EXPECT_NE(s.find("(63,FILE EXISTS,00,00)"), std::string::npos) << s;
    EXPECT_NE(s.find("#00, OK,00,00#"), std::string::npos) << s;
    std::string list = tool("cc1541 '" + c.image + "'");
    EXPECT_NE(list.find("\"data\"             seq"), std::string::npos) << list;
    EXPECT_EQ(c.unpacked("data.seq"), "NEW\r");
    s = c.run({"10 DIRECTORY"});
    EXPECT_NE(s.find("\"DATA\"             SEQ"), std::string::npos) << s;
}

// Two files written and read at once, interleaved, then one appended to,
// with a file on secondary address 0 open meanwhile; on the host
// directory the same program works with NAME.PRG files.
TEST(Channels, TwoFilesAtOnceAndAppend) {
    for (bool with_image : {true, false}) {
        SCOPED_TRACE(with_image ? "image" : "host directory");
        Chan c(with_image);
        std::string s = c.run({"10 OPEN 2,8,2,\"A,S,W\":OPEN 3,8,3,\"B,S,W\"",
                               "20 FOR I=1 TO 3:PRINT#2,\"A\";I:PRINT#3,\"B\";I:NEXT:CLOSE 2:CLOSE 3",
                               "30 OPEN 2,8,2,\"A,A\":PRINT#2,\"A 4\":CLOSE 2",
                               "40 OPEN 2,8,2,\"A\":OPEN 3,8,3,\"B\":S$=\"\"",
                               "45 OPEN 5,8,0,\"B\":INPUT#5,Z$:Z$=Z$+\"/\"",
                               "50 FOR I=1 TO 3:INPUT#2,X$:INPUT#3,Y$:S$=S$+X$+Y$:NEXT:INPUT#2,X$:S$=S$+X$",
                               "60 PRINT \"<\"S$;ST\">\":CLOSE 2:CLOSE 3:INPUT#5,W$:PRINT Z$;W$:CLOSE 5"});
        EXPECT_NE(s.find("<A 1 B 1 A 2 B 2 A 3 B 3 A 4 64 >"), std::string::npos) << s;
        // a file on secondary address 0 read meanwhile keeps its place
        EXPECT_NE(s.find("B 1 /B 2"), std::string::npos) << s;
        if (with_image)
            EXPECT_EQ(c.unpacked("b.seq"), "B 1 \rB 2 \rB 3 \r");
        else
            EXPECT_EQ(slurp(c.drive + "/A.PRG"), "A 1 \rA 2 \rA 3 \rA 4\r");
    }
}

// A byte of a file's first sector changed with B-P, PRINT# and U2, read
// back with U1, and seen in the file by cbmconvert.
TEST(Channels, SectorEditedThroughTheBlockBuffer) {
    Chan c(true);
    std::string s = c.run({"10 OPEN 15,8,15:OPEN 2,8,2,\"#\"",
                           "20 PRINT#15,\"U1 2 0 18 1\":PRINT#15,\"B-P 2 3\":GET#2,T$,S$",
                           "30 T=ASC(T$+CHR$(0)):S=ASC(S$+CHR$(0))",
                           "40 PRINT#15,\"U1 2 0\";T;S:PRINT#15,\"B-P 2 8\":PRINT#2,\"XY\";",
                           "50 PRINT#15,\"U2 2 0\";T;S:PRINT \"[\"DS$\"]\"",
                           "60 PRINT#15,\"U1 2 0\";T;S:PRINT#15,\"B-P 2 6\":R$=\"\"",
                           "70 FOR I=1 TO 6:GET#2,A$:R$=R$+A$:NEXT:PRINT \"<\"R$\">\":CLOSE 2:CLOSE 15"});
    EXPECT_NE(s.find("[00, OK,00,00]"), std::string::npos) << s;
    EXPECT_NE(s.find("<O XYRL>"), std::string::npos) << s;
    std::string want = c.text_bytes;
    want.replace(6, 2, "XY");
    EXPECT_EQ(c.unpacked("text.seq"), want);
}

// M-R gives its bytes (zeros: there is no drive memory) on the command
// channel, the last with EOI; then the status line is there again.
TEST(Channels, MemoryReadOnTheCommandChannel) {
    for (bool with_image : {true, false}) {
        SCOPED_TRACE(with_image ? "image" : "host directory");
        Chan c(with_image);
        std::string s = c.run(
            {"10 OPEN 15,8,15:PRINT#15,\"M-R\"CHR$(0)CHR$(5)CHR$(3):S$=\"\"",
             "20 FOR I=1 TO 3:GET#15,A$:S$=S$+STR$(ASC(A$+CHR$(0)))+STR$(ST):NEXT",
             "25 PRINT \"<\"S$\">\":PRINT#15,\"M-R\"CHR$(13)CHR$(0)",
             "30 GET#15,A$:PRINT \"(\"ASC(A$+CHR$(0));ST\")\":CLOSE 15",
             "40 PRINT \"[\"DS$\"]\""});
        EXPECT_NE(s.find("< 0 0 0 0 0 64>"), std::string::npos) << s;
        EXPECT_NE(s.find("( 0  64 )"), std::string::npos) << s;
        EXPECT_NE(s.find("[00, OK,00,00]"), std::string::npos) << s;
    }
}

}  // namespace

namespace {

// On the host directory a write replaces only a regular NAME.PRG: a link
// of that name is neither replaced nor written through.
TEST(Channels, HostWriteLeavesALinkAlone) {
    Chan c(false);
    std::string outside = c.dir.file("OUTSIDE");
    FILE *f = fopen(outside.c_str(), "wb");
    fputs("keep", f);
    fclose(f);
    ASSERT_EQ(symlink(outside.c_str(), (c.drive + "/L.PRG").c_str()), 0);
    std::string s = c.run({"10 OPEN 2,8,2,\"L,S,W\":PRINT#2,\"X\":CLOSE 2:PRINT \"[\"DS$\"]\""});
    EXPECT_NE(s.find("[63,FILE EXISTS,00,00]"), std::string::npos) << s;
    EXPECT_EQ(slurp(outside), "keep");
    char target[512] = {};
    EXPECT_GT(readlink((c.drive + "/L.PRG").c_str(), target, sizeof target - 1), 0);
}

}  // namespace
