// The file requester: listing and sort order, walking the tree, choosing,
// deleting, the repeat of a held button and what it does with bad input.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../../k4_zipbuild.h"
#include "menu_fixture.h"
#include "ui/psp_fmgr.h"

using namespace menu_test;

namespace {

std::vector<std::string> listing() {
    std::vector<std::string> out;
    for (int i = 0; i < nfiles; i++) out.push_back(sortfiles[i]->name);
    return out;
}

using Names = std::vector<std::string>;

class FileRequester : public MenuTest {
protected:
    void touch(const std::string &name) { ASSERT_TRUE(k4_write_file(dir_.file(name), std::string("\x01\x10", 2))); }
    // The row of the listing shown at index i (with the list at its top).
    bool row_selected(int row, const std::string &name) {
        std::string t = name == ".." ? ".. (parent directory)" : name;
        t.resize(52, ' ');
        return shows(0, 15 + 10 * row, t, PSP_SDL_CYAN);
    }
};

TEST_F(FileRequester, SortsDirectoriesFirstFoldingLettersButNotShiftJis) {
    // Each name against the next: the table is the expected order.
    struct Case {
        const char *name;
        int is_dir;
    } order[] = {
        {"Zeta/", 1},       // every directory before every file
        {"\x81" "B", 0},    // Shift JIS: the second byte is not folded, B < a
        {"\x81" "a", 0},
        {"\xE0z", 0},       // bytes above 0x7F compare as negative
        {"a.prg", 0},       // a and A fold to the same letter
        {"B.PRG", 0},
        {"c.prg", 0},
    };
    std::vector<fmgr_entry_t> e(sizeof order / sizeof order[0]);
    std::vector<fmgr_entry_t *> refs;
    for (size_t i = 0; i < e.size(); i++) {
        snprintf(e[i].name, sizeof e[i].name, "%s", order[i].name);
        e[i].is_dir = order[i].is_dir;
    }
    // From the reverse order and from a rotation, so the pivot moves.
    for (int start : {0, 3}) {
        refs.clear();
        for (size_t i = 0; i < e.size(); i++) refs.push_back(&e[(e.size() - 1 - i + start) % e.size()]);
        sort(refs.data(), 0, int(refs.size()) - 1);
        for (size_t i = 0; i < e.size(); i++) EXPECT_STREQ(refs[i]->name, order[i].name) << "start " << start;
    }
    fmgr_entry_t a{}, b{};
    snprintf(a.name, sizeof a.name, "game.PRG");
    snprintf(b.name, sizeof b.name, "GAME.prg");
    EXPECT_EQ(psp_fmgr_compare(&a, &b), 0);
}

TEST_F(FileRequester, ListsWhatEachKindOffers) {
    dir_.mkdir("prg/sub");
    for (const char *f : {"prg/b.prg", "prg/A.PRG", "prg/c.zip", "prg/.hidden.prg", "prg/notes.txt", "prg/disk.D64",
                          "prg/tape.tap", "prg/keys.kbd"})
        touch(f);
    user_file_format = FMGR_FORMAT_PRG;
    EXPECT_EQ(getDir("./prg/"), 0);
    EXPECT_EQ(listing(), (Names{"..", "sub/", "A.PRG", "b.prg", "c.zip", "disk.D64", "tape.tap"}));
    user_file_format = FMGR_FORMAT_KBD;
    getDir("./prg/");
    EXPECT_EQ(listing(), (Names{"..", "sub/", "keys.kbd"}));
    user_file_format = FMGR_FORMAT_SET;
    getDir("./prg/");
    EXPECT_EQ(listing(), (Names{"..", "sub/", "c.zip"}));

    // The working directory has no way up; a missing one lists only "..".
    getDir("./");
    EXPECT_EQ(listing(), (Names{"graphics/", "kbd/", "prg/", "set/"}));
    EXPECT_EQ(getDir("./gone/"), -1);
    EXPECT_EQ(listing(), (Names{".."}));

    char *dirs[8] = {};
    ASSERT_EQ(psp_fmgr_get_dir_list("./prg/", 8, dirs), 1);
    EXPECT_STREQ(dirs[0], "sub/");
    for (char *d : dirs) free(d);
}

// More entries than the listing holds: ".." and the directories stay, the
// names that sort first are kept whatever order the directory gives them,
// and the requester says the list was cut.
TEST_F(FileRequester, ACutListKeepsDirectoriesAndTheFirstNamesAndSaysSo) {
    dir_.mkdir("prg/many");
    for (int i = 0; i < FMGR_MAX_ENTRIES + 5; i++) touch("prg/many/f" + std::to_string(10000 + i) + ".prg");
    dir_.mkdir("prg/many/zz_dir");
    user_file_format = FMGR_FORMAT_PRG;
    getDir("./prg/many/");
    ASSERT_EQ(nfiles, FMGR_MAX_ENTRIES);
    EXPECT_EQ(fmgr_list_cut, 1);
    Names l = listing();
    EXPECT_EQ(l[0], "..");
    EXPECT_EQ(l[1], "zz_dir/");
    for (int i = 2; i < nfiles; i++) EXPECT_EQ(l[i], "f" + std::to_string(10000 + i - 2) + ".prg") << i;
    getDir("./prg/");
    EXPECT_EQ(fmgr_list_cut, 0);

    then([&] {
        tap(GP2X_DOWN);  // many/
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(shows(0, 3, "./prg/many/", PSP_SDL_WHITE));
        std::string range = "1-20 of 2048, cut";
        EXPECT_TRUE(shows(320 - 6 * int(range.size()), 3, range, PSP_SDL_WHITE));
        EXPECT_TRUE(shows(314, 15 + 190, "v", PSP_SDL_WHITE));
        EXPECT_FALSE(shows(314, 15, "^", PSP_SDL_WHITE));
        tap(GP2X_RIGHT);
        tap(GP2X_RIGHT);
    });
    then([&] {
        std::string range = "2-21 of 2048, cut";
        EXPECT_TRUE(shows(320 - 6 * int(range.size()), 3, range, PSP_SDL_WHITE));
        EXPECT_TRUE(shows(314, 15, "^", PSP_SDL_WHITE));
        tap(GP2X_A);
    });
    psp_fmgr_menu(FMGR_FORMAT_PRG);
}

// Where the requester is, which keys do what, names as wide as the screen
// with their extension, and the drive directory ($HOME/zeft) on L; up from
// its top is the working directory.
TEST_F(FileRequester, ShowsWhereItIsAndReachesTheDriveDirectory) {
    std::string longname = std::string(70, 'L') + ".prg";
    touch("prg/" + longname);
    dir_.mkdir("zeft");
    touch("zeft/SAVED.PRG");
    std::string old_home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", dir_.path().c_str(), 1);
    then([&] {
        EXPECT_TRUE(shows(0, 3, "./prg/", PSP_SDL_WHITE));
        EXPECT_TRUE(shows(0, 228, "Return open  Esc back  kp+ up  PgUp drive  PgDn del", PSP_SDL_GREEN));
        EXPECT_TRUE(shows(0, 25, std::string(43, 'L') + "~LLLL.prg", PSP_SDL_GREY));
        tap(GP2X_LTRIGGER);
    });
    then([&] {
        EXPECT_TRUE(shows(0, 3, dir_.path() + "/zeft/", PSP_SDL_WHITE));
        EXPECT_TRUE(row_selected(0, ".."));
        tap(GP2X_Y);
    });
    then([&] {
        EXPECT_TRUE(shows(0, 3, "./", PSP_SDL_WHITE));
        tap(GP2X_LTRIGGER);
    });
    then([&] {
        tap(GP2X_DOWN);
        tap(GP2X_B);
    });
    EXPECT_EQ(psp_fmgr_menu(FMGR_FORMAT_PRG), 1);
    EXPECT_EQ(std::string(zeft_prg_to_load_filename), dir_.path() + "/zeft/SAVED.PRG");
    setenv("HOME", old_home.c_str(), 1);
}

TEST_F(FileRequester, WalksUpAndDownAndChoosesAProgram) {
    dir_.mkdir("prg/games");
    touch("prg/games/jumper.prg");
    touch("prg/a.prg");
    // ./prg/: "..", games/, a.prg. Y goes up to "./" with prg/ selected
    // (graphics/, kbd/, prg/, set/); B walks back in; DOWN, B into games/;
    // DOWN, B chooses jumper.prg.
    then([&] { tap(GP2X_Y); });
    then([&] {
        EXPECT_TRUE(row_selected(2, "prg/"));
        EXPECT_TRUE(shows(0, 15, std::string("graphics/").append(43, ' '), PSP_SDL_GREY));
        tap(GP2X_Y);  // nothing above "./"
    });
    then([&] {
        EXPECT_TRUE(row_selected(2, "prg/"));
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(row_selected(0, ".."));
        tap(GP2X_DOWN);
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(row_selected(0, ".."));
        tap(GP2X_DOWN);
        tap(GP2X_X);
    });
    EXPECT_EQ(psp_fmgr_menu(FMGR_FORMAT_PRG), 1);
    EXPECT_STREQ(zeft_prg_to_load_filename, "./prg/games/jumper.prg");
    EXPECT_EQ(zeft_prg_to_load, 10);
    EXPECT_EQ(zeft_prg_to_load_zip, 0);

    // The next request opens where the file was, on the same row.
    then([&] {
        EXPECT_TRUE(row_selected(1, "jumper.prg"));
        tap(GP2X_A);
    });
    EXPECT_EQ(psp_fmgr_menu(FMGR_FORMAT_PRG), 0);
}

TEST_F(FileRequester, SelectionStaysInsideTheList) {
    for (const char *f : {"prg/1.prg", "prg/2.prg", "prg/3.prg", "prg/4.prg"}) touch(f);
    // 5 entries with "..": RIGHT goes to the last, UP at the top stays.
    then([&] { tap(GP2X_RIGHT); });
    then([&] {
        EXPECT_TRUE(row_selected(4, "4.prg"));
        tap(GP2X_LEFT);
        tap(GP2X_UP);
    });
    then([&] {
        EXPECT_TRUE(row_selected(0, ".."));
        tap(GP2X_SELECT);
    });
    EXPECT_EQ(psp_fmgr_menu(FMGR_FORMAT_PRG), 0);
}

TEST_F(FileRequester, HeldButtonRepeatsEveryFifteenHundredthsOfASecond) {
    for (int i = 0; i < 9; i++) touch("prg/" + std::to_string(i) + ".prg");
    // The script's clock runs 10 ms a poll: DOWN held for 50 polls acts at
    // once and then at more than 150 ms after each action: 4 moves.
    then([&] {
        gp2x_script_mask(GP2X_DOWN);
        gp2x_script_idle(50);
        gp2x_script_mask(0);
    });
    then([&] {
        EXPECT_TRUE(row_selected(4, "3.prg"));
        tap(GP2X_A);
    });
    EXPECT_EQ(psp_fmgr_menu(FMGR_FORMAT_PRG), 0);
}

TEST_F(FileRequester, DeletesOnlyAConfirmedFile) {
    dir_.mkdir("prg/keep");
    touch("prg/a.prg");
    touch("prg/b.prg");
    // ".." keep/ a.prg b.prg: R on b.prg, then A declines; R again, X
    // confirms; the selection falls to the new last entry, a.prg.
    then([&] {
        tap(GP2X_RIGHT);
        tap(GP2X_RTRIGGER);
    });
    then([&] {
        EXPECT_TRUE(shows(190, 70, "Delete a file", PSP_SDL_RED));
        EXPECT_TRUE(shows(170, 80, "keypad . to confirm !", PSP_SDL_RED));
        tap(GP2X_A);
    });
    then([&] {
        EXPECT_TRUE(k4_exists(dir_.file("prg/b.prg")));
        tap(GP2X_RTRIGGER);
    });
    then([&] { tap(GP2X_X); });
    then([&] {
        EXPECT_FALSE(k4_exists(dir_.file("prg/b.prg")));
        EXPECT_TRUE(row_selected(2, "a.prg"));
        // R on a directory deletes nothing.
        tap(GP2X_UP);
        tap(GP2X_RTRIGGER);
    });
    then([&] {
        EXPECT_TRUE(row_selected(1, "keep/"));
        tap(GP2X_A);
    });
    EXPECT_EQ(psp_fmgr_menu(FMGR_FORMAT_PRG), 0);
    EXPECT_TRUE(k4_exists(dir_.file("prg/keep")));
    EXPECT_TRUE(k4_exists(dir_.file("prg/a.prg")));
}

TEST_F(FileRequester, BadInputLeavesTheRequesterUsable) {
    touch("prg/a.prg");
    // A file replaced by a directory under the requester is not deleted; one
    // removed under it cannot be loaded (-1 for the caller's message).
    then([&] { tap(GP2X_DOWN); });
    then([&] {
        remove(dir_.file("prg/a.prg").c_str());
        dir_.mkdir("prg/a.prg");
        tap(GP2X_RTRIGGER);
    });
    then([&] { tap(GP2X_X); });
    then([&] {
        EXPECT_TRUE(shows(0, 228, "Can't delete file !", PSP_SDL_RED));
        tap(GP2X_A);
    });
    EXPECT_EQ(psp_fmgr_menu(FMGR_FORMAT_PRG), 0);
    struct stat st;
    ASSERT_EQ(stat(dir_.file("prg/a.prg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    touch("prg/b.prg");
    then([&] { tap(GP2X_RIGHT); });
    then([&] {
        remove(dir_.file("prg/b.prg").c_str());
        tap(GP2X_B);
    });
    EXPECT_EQ(psp_fmgr_menu(FMGR_FORMAT_PRG), -1);

    // A name too long for the path buffer: a message, no choice.
    std::string deep = "prg/" + std::string(120, 'd');
    dir_.mkdir(deep);
    touch(deep + "/" + std::string(140, 'n') + ".prg");
    then([&] {
        tap(GP2X_LEFT);  // the first entry, then the long directory
        taps(GP2X_DOWN, 2);
        tap(GP2X_B);
    });
    then([&] {
        tap(GP2X_DOWN);
        tap(GP2X_B);
    });
    then([&] {
        EXPECT_TRUE(shows(0, 228, "Name too long !", PSP_SDL_RED));
        tap(GP2X_A);
    });
    EXPECT_EQ(psp_fmgr_menu(FMGR_FORMAT_PRG), 0);

    // A start directory that cannot be read: its message, and the way up.
    rmdir(dir_.file("kbd").c_str());
    then([&] {
        EXPECT_TRUE(shows(0, 228, "Can't read directory !", PSP_SDL_RED));
        EXPECT_TRUE(row_selected(0, ".."));
        tap(GP2X_Y);
    });
    then([&] {
        EXPECT_FALSE(shows(0, 228, "Can't read directory !", PSP_SDL_RED));
        tap(GP2X_A);
    });
    EXPECT_EQ(psp_fmgr_menu(FMGR_FORMAT_KBD), 0);
}

TEST_F(FileRequester, ArchivesLoadOnlyWhereAProgramIsAsked) {
    touch("set/old.zip");
    then([&] {
        tap(GP2X_DOWN);
        tap(GP2X_B);
    });
    EXPECT_EQ(psp_fmgr_menu(FMGR_FORMAT_SET), -1);
    // A real archive with a program: a damaged one is refused before the reset.
    ASSERT_TRUE(k4_write_file(dir_.file("prg/game.zip"), k4_build_zip({{"GAME.PRG", {0x01, 0x10, 0}}})));
    then([&] {
        tap(GP2X_DOWN);
        tap(GP2X_B);
    });
    EXPECT_EQ(psp_fmgr_menu(FMGR_FORMAT_PRG), 1);
    EXPECT_EQ(zeft_prg_to_load_zip, 1);
}

}  // namespace
