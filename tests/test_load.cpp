// Program loading and autostart on the machine's memory, and the deferred
// load of programs and archives with the game's own files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/global.h"
#include "config/kbd_map.h"
#include "k4_tempdir.h"
#include "k4_zipbuild.h"
#include "machine/cpu.h"
#include "machine/tedmem.h"
#include "peripherals/d64.h"
#include "shell/loader.h"

namespace {

// The terminating zero is left out, so "C16-TAPE-RAW" gives the 12 bytes the tape test counts.
k4_bytes text_bytes(const char *s) {
    return k4_bytes(s, s + strlen(s));
}

// Each test runs inside its own temporary directory, but on the one global machine. RAM contents
// therefore carry over between tests, which is why they compare with a snapshot instead of fixed
// values.
struct LoadTest : ::testing::Test {
    K4TempDir dir;
    char old_cwd[4096];
    // Bound while the fixture is constructed, before SetUp runs, so ted8360 must already point at
    // a machine by then.
    MEM &m = *ted8360;
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(getcwd(old_cwd, sizeof old_cwd));
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        zeft_initialize();
        psp_kbd_reset_mapping();
        // A countdown left pending by an earlier test would otherwise load a program in the middle
        // of this one.
        zeft_prg_to_load = 0;
        c_zeft_reset();
    }
    // Fixture members are destroyed after TearDown, so the process has left the directory before
    // dir goes away.
    void TearDown() override { ASSERT_EQ(chdir(old_cwd), 0); }
    std::vector<u8> ram() const { return std::vector<u8>(m.ram, m.ram + 65536); }
    // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in a
    // function that returns one.
    std::string put(const std::string &name, const k4_bytes &bytes) {
        std::string p = dir.file(name);
        EXPECT_TRUE(k4_write_file(p, bytes));
        return p;
    }
    // Low byte first: 0x63 at a and 0x10 at a + 1 give 0x1063.
    unsigned word(unsigned a) const { return m.ram[a] | m.ram[a + 1] << 8; }
    // 0xEF counts the waiting keys and the queue itself starts at 0x527. RUN and the return make
    // four.
    void expect_run_typed() {
        EXPECT_EQ(m.ram[0xEF], 4);
        EXPECT_EQ(memcmp(m.ram + 0x527, "RUN\r", 4), 0);
    }
    // e is the address just past the last byte placed, and all four zero-page pointers must hold
    // it.
    void expect_pointers(unsigned e) {
        for (unsigned p : {0x2Du, 0x2Fu, 0x31u, 0x9Du}) EXPECT_EQ(word(p), e) << std::hex << p;
    }
};

TEST_F(LoadTest, ProgramIsPlacedWithPointersAndRunTyped) {
    k4_bytes prg = k4_program(0x1001, 98);  // 100 bytes in all
    std::string path = put("game.prg", prg);
    std::vector<u8> before = ram();
    ASSERT_EQ(c_zeft_load_prg(path.c_str()), 0);
    EXPECT_EQ(memcmp(m.ram + 0x1001, prg.data() + 2, 98), 0);
    EXPECT_EQ(m.ram[0x1000], before[0x1000]);
    // 98 is 0x62, so the last byte lands at 0x1062 and this is the first one that must stay
    // untouched.
    EXPECT_EQ(m.ram[0x1063], before[0x1063]);
    expect_pointers(0x1063);
    expect_run_typed();
}

TEST_F(LoadTest, ProgramLandsInRamUnderTheRom) {
    m.wrt(0xFF3E, 0);  // ROM visible
    k4_bytes prg = k4_program(0x8000, 16);
    ASSERT_EQ(c_zeft_load_prg(put("hi.PRG", prg).c_str()), 0);  // the type ignores case
    // Looks at the RAM array directly, because a read through the memory map would return the ROM
    // here.
    EXPECT_EQ(memcmp(m.ram + 0x8000, prg.data() + 2, 16), 0);
    expect_pointers(0x8010);
}

TEST_F(LoadTest, RefusedLoadsChangeNothing) {
    std::string p00 = put("game.p00", k4_program(0x1001, 10));
    std::string empty = put("empty.prg", {});
    std::string one = put("one.prg", {0x01});
    std::string two = put("ab", {0x01, 0x10});
    std::vector<u8> before = ram();
    // game.p00 has valid contents and is refused for its type alone. "ab" holds a full load
    // address, but its name is too short to carry a type.
    for (const std::string &p :
         {p00, empty, one, two, std::string(""), std::string("x"), dir.file("missing.prg"), dir.path()}) {
        EXPECT_EQ(c_zeft_load_prg(p.c_str()), 1) << p;
        EXPECT_TRUE(ram() == before) << p;
    }
    EXPECT_EQ(c_zeft_load_prg(nullptr), 1);
    // load_file reports the other way round from c_zeft_load_prg: 1 is success and 0 is failure.
    EXPECT_EQ(load_file(one.c_str()), 0);
    EXPECT_EQ(load_file(dir.file("missing.prg").c_str()), 0);
    // a load address alone places nothing and points at itself
    EXPECT_EQ(load_file(put("bare.prg", {0x01, 0x10}).c_str()), 1);
    expect_pointers(0x1001);
}

// Bytes that would run past $FFFF are dropped, not wrapped into page zero.
TEST_F(LoadTest, ProgramStopsAtTheTopOfMemory) {
    std::vector<u8> before = ram();
    // 0xC0 bytes fill 0xFF40 to 0xFFFF; the other 0x40 would wrap to 0x0000-0x003F.
    k4_bytes prg = k4_program(0xFF40, 0xC0 + 0x40);
    ASSERT_EQ(c_zeft_load_prg(put("top.prg", prg).c_str()), 0);
    EXPECT_EQ(memcmp(m.ram + 0xFF40, prg.data() + 2, 0xC0), 0);
    // Stops short of 0x2D, where the program pointers begin, since a successful load rewrites
    // those.
    EXPECT_EQ(memcmp(m.ram, before.data(), 0x2D), 0);
    // The true end, 0xFF40 + 0xC0 = 0x10000, does not fit in 16 bits, so the pointers stay at the
    // top address.
    expect_pointers(0xFFFF);

    // a file far larger than memory: read up to what can be placed
    k4_bytes huge = k4_program(0x2000, 200000);
    ASSERT_EQ(load_file(put("huge.prg", huge).c_str()), 1);
    EXPECT_EQ(memcmp(m.ram + 0x2000, huge.data() + 2, 0x8000), 0);
    expect_pointers(0xFFFF);
}

TEST_F(LoadTest, DiskImageTypesTheDiskLoadOnly) {
    std::vector<u8> before = ram();
    // Not an image size: refused, nothing typed, nothing mounted.
    EXPECT_EQ(c_zeft_load_prg(put("bad.D64", k4_bytes(1000, 0xAA)).c_str()), 1);
    EXPECT_FALSE(d64_mounted());
    EXPECT_EQ(ram(), before);
    // 174848 is 683 sectors of 256 bytes, the plain 35-track size. The filler is no valid
    // directory, so acceptance rests on the size.
    ASSERT_EQ(c_zeft_load_prg(put("disk.D64", k4_bytes(174848, 0xAA)).c_str()), 0);
    EXPECT_TRUE(d64_mounted());
    // D, shifted L, quote, asterisk and return abbreviate DLOAD"*; RUN and a return follow, nine
    // codes in all.
    const u8 codes[9] = {0x44, 0xCC, 0x22, 0x2A, 0x0D, 0x52, 0x55, 0x4E, 0x0D};
    EXPECT_EQ(m.ram[0xEF], 9);
    EXPECT_EQ(memcmp(m.ram + 0x527, codes, 9), 0);
    std::vector<u8> after = ram();
    for (unsigned a = 0; a < 65536; a++) {
        // Only the count and the nine queue bytes may differ, so the program pointers must stay as
        // they were too.
        if (a != 0xEF && (a < 0x527 || a > 0x52F)) {
            ASSERT_EQ(after[a], before[a]) << std::hex << a;
        }
    }
    // A reset keeps the disk in the drive, as a real drive would.
    c_zeft_reset();
    EXPECT_TRUE(d64_mounted());
    // The mounted image outlives the reset in SetUp, so without this it would still be in the
    // drive for later tests.
    d64_eject();
}

// As a player starts a tape: PLAY down, LOAD"",1 and RUN typed (in their
// abbreviations, the whole keyboard queue); nothing else changes.
TEST_F(LoadTest, TapeImageIsAttachedAndLoadTyped) {
    std::vector<u8> before = ram();
    std::string path = put("game.TAP", text_bytes("C16-TAPE-RAW"));
    ASSERT_EQ(c_zeft_load_prg(path.c_str()), 0);
    EXPECT_STREQ(m.tap.tapefilename, path.c_str());
    EXPECT_EQ(m.tap.tapsize, 12);
    EXPECT_EQ(m.tapeplay, 1);
    // L with shifted O is LOAD, and R with shifted U is RUN. Spelling out RUN would need eleven
    // codes, one more than the queue holds.
    const u8 codes[10] = {0x4C, 0xCF, 0x22, 0x22, 0x2C, 0x31, 0x0D, 0x52, 0xD5, 0x0D};
    EXPECT_EQ(m.ram[0xEF], 10);
    EXPECT_EQ(memcmp(m.ram + 0x527, codes, 10), 0);
    EXPECT_EQ(m.read(0xFD10) & 0x04, 0);  // the sense line: a key is down
    std::vector<u8> after = ram();
    for (unsigned a = 0; a < 65536; a++) {
        // The tape lines show up at 0x01 and 0xFD10, so these two may change besides the queue.
        if (a != 0x01 && a != 0xEF && a != 0xFD10 && (a < 0x527 || a > 0x530)) {
            ASSERT_EQ(after[a], before[a]) << std::hex << a;
        }
    }
}

TEST_F(LoadTest, GlueReachesTheKeyboard) {
    c_zeft_push_key(17);
    EXPECT_EQ(m.keys.feedkey(0xFD), 0xFB);
    c_zeft_release_key(17);
    c_zeft_push_joystick(4);
    EXPECT_EQ(m.keys.feedjoy(0xFE), 0xBF);
    c_zeft_release_joystick(4);
    EXPECT_EQ(m.keys.feedjoy(0xFE), 0xFF);
    c_zeft_push_key(8);
    c_zeft_push_joystick(0);
    c_zeft_reset_keyboard();
    // A mask of 0 selects all lines at once, so 0xFF means that no key is still held.
    EXPECT_EQ(m.keys.feedkey(0), 0xFF);
    EXPECT_EQ(m.keys.feedjoy(0), 0xFF);
}

// The load happens at the tenth shown frame after the request, after the
// reset; the game's mapping and settings follow it.
TEST_F(LoadTest, DeferredLoadAfterTenFramesWithTheGamesFiles) {
    dir.mkdir("prg");
    dir.mkdir("kbd");
    dir.mkdir("set");
    k4_bytes prg = k4_program(0x1001, 300);
    std::string path = put("prg/Jumper.prg", prg);
    k4_write_file(dir.file("kbd/Jumper.kbd"), "B=70\n");
    k4_write_file(dir.file("set/Jumper.set"), "psp_cpu_clock=120\n");
    m.ram[0x1001] = 0x42;  // the request resets the machine
    ASSERT_EQ(zeft_set_load_prg(path.c_str(), 0), 0);
    EXPECT_EQ(zeft_prg_to_load, 10);
    EXPECT_NE(m.ram[0x1001], 0x42);
    // Nine ticks take the count from 10 to 1, and the program must not be there after any of them.
    for (int f = 1; f < 10; f++) {
        zeft_deferred_load_tick();
        ASSERT_NE(memcmp(m.ram + 0x1001, prg.data() + 2, 300), 0) << "loaded after " << f;
    }
    zeft_deferred_load_tick();
    EXPECT_EQ(zeft_prg_to_load, 0);
    EXPECT_EQ(memcmp(m.ram + 0x1001, prg.data() + 2, 300), 0);
    expect_run_typed();
    // The file name without directory and type becomes the save name, which also matches
    // kbd/Jumper.kbd and set/Jumper.set.
    EXPECT_STREQ(ZEFT.zeft_save_name, "Jumper");
    EXPECT_EQ(psp_kbd_mapping[5], 70);
    EXPECT_EQ(ZEFT.psp_cpu_clock, 120);
    zeft_deferred_load_tick();  // nothing pending: nothing happens
    EXPECT_EQ(zeft_prg_to_load, 0);

    EXPECT_EQ(zeft_set_load_prg(std::string(300, 'p').c_str(), 0), 1);  // would be cut
    EXPECT_EQ(zeft_prg_to_load, 0);
}

TEST_F(LoadTest, WithoutGameFilesTheSettingsStay) {
    ZEFT.psp_cpu_clock = 150;
    psp_kbd_mapping[5] = 3;
    // Loads at once, without the countdown. The last argument is 0 for a plain file and 1 for an
    // archive.
    ASSERT_EQ(loc_zeft_load_prg(put("Other.prg", k4_program(0x1001, 10)).c_str(), 0), 0);
    EXPECT_STREQ(ZEFT.zeft_save_name, "Other");
    EXPECT_EQ(ZEFT.psp_cpu_clock, 150);
    EXPECT_EQ(psp_kbd_mapping[5], 3);
    // a failed load reads no game files either
    dir.mkdir("set");
    k4_write_file(dir.file("set/bad.set"), "psp_cpu_clock=99\n");
    // One byte is too short for a program. Had set/bad.set been read all the same, the clock would
    // now be 99.
    EXPECT_EQ(loc_zeft_load_prg(put("bad.prg", {1}).c_str(), 0), 1);
    EXPECT_EQ(ZEFT.psp_cpu_clock, 150);
    // The sav_ prefix and the _3 ending are dropped, so a saved state goes back to its game's
    // name.
    EXPECT_EQ(loc_zeft_load_prg(put("sav_Jumper_3.prg", k4_program(0x1001, 4)).c_str(), 0), 0);
    EXPECT_STREQ(ZEFT.zeft_save_name, "Jumper");
}

TEST_F(LoadTest, ArchiveLoadsItsFirstProgramAndCleansUp) {
    dir.mkdir("set");
    k4_write_file(dir.file("set/Jumper.set"), "zeft_speed_limiter=25\n");
    k4_bytes prg = k4_program(0x1001, 2000);
    // The text file comes first and must be skipped; of the two programs the earlier wins,
    // whatever the case of its type.
    k4_bytes zip = k4_build_zip({{"readme.txt", text_bytes("read me"), 8, 6},
                                 {"disks/Jumper.PRG", prg, 8, 6},
                                 {"second.prg", k4_program(0x2001, 10), 8, 6}});
    ASSERT_EQ(zeft_set_load_prg(put("games.zip", zip).c_str(), 1), 0);
    for (int f = 0; f < 10; f++) zeft_deferred_load_tick();
    EXPECT_EQ(memcmp(m.ram + 0x1001, prg.data() + 2, 2000), 0);
    expect_run_typed();
    // The name comes from the entry, without its disks/ folder, and not from games.zip.
    EXPECT_STREQ(ZEFT.zeft_save_name, "Jumper");
    EXPECT_EQ(ZEFT.zeft_speed_limiter, 25);
    EXPECT_FALSE(k4_exists(dir.file("unzip.PRG")));

    // an entry name longer than a save name
    std::string longname = std::string(300, 'L') + ".prg";
    k4_bytes longzip = k4_build_zip({{longname, k4_program(0x3001, 8), 8, 6}});
    EXPECT_EQ(loc_zeft_load_prg(put("long.zip", longzip).c_str(), 1), 0);
    // The 300 letters are cut to 255 and the load still succeeds, unlike an overlong path, which
    // is refused.
    EXPECT_EQ(std::string(ZEFT.zeft_save_name), std::string(255, 'L'));

    // A readable archive without a program fails just as unreadable data does below.
    EXPECT_EQ(loc_zeft_load_prg(put("none.zip", k4_build_zip({{"a.txt", text_bytes("x"), 8, 6}})).c_str(), 1),
              1);
    EXPECT_EQ(loc_zeft_load_prg(put("junk.zip", text_bytes("not an archive at all")).c_str(), 1), 1);
}

}  // namespace
