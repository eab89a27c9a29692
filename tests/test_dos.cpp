// BASIC's disk statements on the drive's command channel: what SCRATCH,
// RENAME, COPY, HEADER, BACKUP, COLLECT and DIRECTORY leave in the drive
// directory (and nowhere else), and what DS and DS$ say about it.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "k4_tempdir.h"
#include "k4_machine.h"
#include "peripherals/archdep.h"

namespace {

struct Disk : K4Machine {
    K4TempDir dir;
    std::string drive;

    Disk() {
        drive = dir.mkdir("drive");
        ad_set_drive_dir(drive.c_str());
        for (const char *f : {"ONE.PRG", "TWO.PRG", "THREE.PRG", "OTHER.PRG", "NOTES.TXT"}) put(drive + "/" + f, f);
        put(dir.file("OUTSIDE.PRG"), "outside");
        boot();
    }
    // The body runs before the members are destroyed, so the drive setting is dropped while the
    // directory object still exists.
    ~Disk() { ad_set_drive_dir(nullptr); }
    static void put(const std::string &path, const std::string &text) {
        FILE *f = fopen(path.c_str(), "wb");
        if (f) {
            fputs(text.c_str(), f);
            fclose(f);
        }
    }
    static std::string get(const std::string &path) {
        std::string s;
        FILE *f = fopen(path.c_str(), "rb");
        // A marker instead of an empty string keeps a missing file distinct from an empty one.
        if (!f) return "(none)";
        for (int ch; (ch = fgetc(f)) != EOF;) s += char(ch);
        fclose(f);
        return s;
    }
    std::set<std::string> files() const {
        std::set<std::string> out;
        DIR *d = opendir(drive.c_str());
        // If opendir() failed, the condition is null at once and the set stays empty.
        while (struct dirent *e = d ? readdir(d) : nullptr)
            if (e->d_name[0] != '.') out.insert(e->d_name);
        if (d) closedir(d);
        return out;
    }
    std::string screen() const {
        std::string s;
        for (int r = 0; r < 25; r++) s += text(r) + "\n";
        return s;
    }
    // line 10: the statement, then DS$ printed; RUN
    std::string run(const std::string &stmt) {
        type("10 " + stmt + ":PRINT \"[\"DS$\"]\"\r\x93RUN\r");
        std::string s = screen();
        size_t a = s.find('['), b = s.find(']');
        // Without both brackets the whole screen is returned, so a failed comparison shows what
        // BASIC printed instead.
        return a == std::string::npos || b == std::string::npos ? s : s.substr(a + 1, b - a - 1);
    }
};

TEST(Dos, StatementsChangeExactlyTheExpectedFiles) {
    Disk d;
    using Files = std::set<std::string>;
    // The third field of DS$ is the number of files removed, here ONE and OTHER.
    EXPECT_EQ(d.run("SCRATCH \"O*\""), "01, FILES SCRATCHED,02,00");
    EXPECT_EQ(d.files(), (Files{"TWO.PRG", "THREE.PRG", "NOTES.TXT"}));
    EXPECT_EQ(d.run("RENAME \"TWO\" TO \"2ND\""), "00, OK,00,00");
    EXPECT_EQ(d.run("RENAME \"MISSING\" TO \"X\""), "62,FILE NOT FOUND,00,00");
    EXPECT_EQ(d.run("RENAME \"THREE\" TO \"2ND\""), "63,FILE EXISTS,00,00");
    EXPECT_EQ(d.run("COPY \"THREE\" TO \"COPY3\""), "00, OK,00,00");
    EXPECT_EQ(d.run("COPY D0,\"2ND\" TO D0,\"COPY3\""), "63,FILE EXISTS,00,00");
    EXPECT_EQ(d.files(), (Files{"2ND.PRG", "THREE.PRG", "COPY3.PRG", "NOTES.TXT"}));
    // Still the text of THREE, so the refused COPY from 2ND did not overwrite it.
    EXPECT_EQ(Disk::get(d.drive + "/COPY3.PRG"), "THREE.PRG");
    EXPECT_EQ(Disk::get(d.drive + "/2ND.PRG"), "TWO.PRG");
    EXPECT_EQ(d.run("SCRATCH \"NOTES\""), "01, FILES SCRATCHED,00,00");  // not a program
    EXPECT_EQ(d.run("COLLECT D0"), "00, OK,00,00");
    // meaningless on a host directory: an error, nothing touched
    EXPECT_EQ(d.run("BACKUP D0 TO D1"), "31,SYNTAX ERROR,00,00");
    // Typed without run(), because the error stops the program before a PRINT of DS$ could follow.
    d.type("NEW\r10 HEADER \"NEW DISK\",I01,D0\r\x93RUN\r");
    EXPECT_NE(d.screen().find("?BAD DISK  ERROR IN 10"), std::string::npos) << d.screen();
    EXPECT_EQ(d.files(), (Files{"2ND.PRG", "THREE.PRG", "COPY3.PRG", "NOTES.TXT"}));
}

// A command between the bytes of a file being read leaves that file alone.
TEST(Dos, CopyWhileAFileIsReadKeepsItsBytes) {
    Disk d;
    d.type("5 OPEN 2,8,2,\"ONE\":GET#2,A$:COPY \"TWO\" TO \"X\":GET#2,B$:CLOSE 2\r");
    EXPECT_EQ(d.run("PRINT \"<\"A$B$\">\""), "00, OK,00,00");
    EXPECT_NE(d.screen().find("<ON>"), std::string::npos) << d.screen();
    EXPECT_EQ(Disk::get(d.drive + "/X.PRG"), "TWO.PRG");
}

TEST(Dos, NamesCannotLeaveTheDriveDirectory) {
    Disk d;
    std::string outside = d.dir.file("OUTSIDE.PRG");
    EXPECT_EQ(d.run("SCRATCH \"../OUTSIDE\""), "30,SYNTAX ERROR,00,00");
    EXPECT_EQ(d.run("SCRATCH \"..*\""), "30,SYNTAX ERROR,00,00");
    EXPECT_EQ(d.run("RENAME \"ONE\" TO \"../ONE\""), "30,SYNTAX ERROR,00,00");
    EXPECT_EQ(d.run("RENAME \"../OUTSIDE\" TO \"IN\""), "30,SYNTAX ERROR,00,00");
    EXPECT_EQ(d.run("COPY \"../OUTSIDE\" TO \"IN\""), "30,SYNTAX ERROR,00,00");
    EXPECT_EQ(d.run("COPY \"ONE\" TO \"/TMP/ONE\""), "30,SYNTAX ERROR,00,00");
    EXPECT_EQ(d.run("RENAME \"O*\" TO \"X\""), "30,SYNTAX ERROR,00,00");  // no patterns
    EXPECT_EQ(Disk::get(outside), "outside");
    EXPECT_EQ(d.files().size(), 5u);
    // "../ONE" would have landed here, beside the drive directory; "(none)" means nothing did.
    EXPECT_FALSE(Disk::get(d.dir.file("ONE.PRG")) != "(none)");
}

// Direct mode asks first: anything but Y leaves the files alone.
TEST(Dos, ScratchAsksInDirectMode) {
    Disk d;
    d.type("\x93SCRATCH \"T*\"\rN\r");
    // Clearing the screen first puts the command on the top row, which fixes the row of the
    // question.
    EXPECT_EQ(d.text(2), "ARE YOU SURE? N") << d.screen();
    EXPECT_EQ(d.files().size(), 5u);
    d.type("\x93SCRATCH \"T*\"\rY\r");
    EXPECT_EQ(d.files().size(), 3u);
    d.type("\x93?DS;DS$\r");
    // DS prints as a number with a space on either side, giving " 1 ", and DS$ follows directly.
    EXPECT_EQ(d.text(1), " 1 01, FILES SCRATCHED,02,00");
}

TEST(Dos, DirectoryListsOnlyTheMatchingFiles) {
    Disk d;
    // The literal is split because D is a hex digit and would otherwise be read as part of the
    // \x93 escape.
    d.type("\x93" "DIRECTORY \"T*\"\r");
    std::string s = d.screen();
    // The quotes belong to the search: the typed command shows only "T*", so a hit must come from
    // the listing.
    EXPECT_NE(s.find("\"TWO\""), std::string::npos) << s;
    EXPECT_NE(s.find("\"THREE\""), std::string::npos) << s;
    EXPECT_EQ(s.find("\"ONE\""), std::string::npos) << s;
    EXPECT_NE(s.find("BLOCKS FREE"), std::string::npos) << s;
    // Clearing again removes the first listing, whose "TWO" would otherwise still be found below.
    d.type("\x93" "DIRECTORY \"?NE\"\r");
    s = d.screen();
    EXPECT_NE(s.find("\"ONE\""), std::string::npos) << s;
    EXPECT_EQ(s.find("\"TWO\""), std::string::npos) << s;
}

}  // namespace
