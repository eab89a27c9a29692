// Machine states: a restored machine is the saved one, field for field, and
// runs on exactly as the original; a state that cannot be taken changes
// nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "k4_tempdir.h"
#include "machine/cpu.h"
#include "machine/state.h"
#include "machine/tedmem.h"
#include "peripherals/archdep.h"
#include "peripherals/d64.h"
#include "peripherals/diskio.h"
#include "peripherals/sound.h"

namespace {

// A machine on zeroed storage, so that two of them compare byte for byte,
// padding included.
struct Machine {
    MEM *m = nullptr;
    CPU *c = nullptr;
    void *ms = nullptr, *cs = nullptr;
    Machine() {
        ms = calloc(1, sizeof(MEM));
        cs = calloc(1, sizeof(CPU));
        m = new (ms) MEM;
        strcpy(m->romloname[0], "/nonexistent-k4/BASIC");
        strcpy(m->romhiname[0], "/nonexistent-k4/KERNAL");
        c = new (cs) CPU(m);
        m->cpu = c;
    }
    ~Machine() {
        c->~CPU();
        m->~MEM();
        free(cs);
        free(ms);
    }
    Machine(const Machine &) = delete;
    Machine &operator=(const Machine &) = delete;

    // Frames with the sound generator taking a buffer after each, as the
    // runner's recorder does.
    void frames(int n) {
        static u8 buf[882];
        for (int i = 0; i < n; i++) {
            m->ted_process();
            sound_generate(sound_snapshot(*m), buf, sizeof buf);
        }
    }
    void type(const std::string &s) {
        for (size_t i = 0; i < s.size();) {
            for (int w = 0; w < 500 && m->ram[0xEF] != 0; w++) frames(1);
            size_t n = std::min<size_t>(10, s.size() - i);
            for (size_t k = 0; k < n; k++) m->ram[0x0527 + k] = u8(s[i + k]);
            m->ram[0xEF] = u8(n);
            i += n;
            frames(2);
        }
        for (int w = 0; w < 500 && m->ram[0xEF] != 0; w++) frames(1);
    }
    std::vector<u8> save() const {
        static u8 buf[K4_STATE_MAX];
        u32 n = k4_state_write(*m, *c, buf, sizeof buf);
        return std::vector<u8>(buf, buf + n);
    }
    int load(const std::vector<u8> &s, std::string *why = nullptr) {
        char msg[256] = "";
        int rc = k4_state_read(*m, *c, s.data(), u32(s.size()), msg, sizeof msg);
        if (why) *why = msg;
        return rc;
    }
};

// The bytes of an object with every pointer into either machine part
// replaced by its offset there, so that two machines compare equal when
// they hold the same state. A field added to MEM, CPU, KEYS or TAP that
// the state does not carry shows up here as a difference.
std::vector<u8> image(const Machine &x, const void *obj, size_t size) {
    std::vector<u8> out(static_cast<const u8 *>(obj), static_cast<const u8 *>(obj) + size);
    const uintptr_t mb = uintptr_t(x.m), cb = uintptr_t(x.c);
    for (size_t at = 0; at + sizeof(uintptr_t) <= size; at += alignof(void *)) {
        uintptr_t v;
        memcpy(&v, out.data() + at, sizeof v);
        if (v >= mb && v <= mb + sizeof(MEM))
            v = v - mb + 0x1000;
        else if (v >= cb && v <= cb + sizeof(CPU))
            v = v - cb + 0x2000;
        else
            continue;
        memcpy(out.data() + at, &v, sizeof v);
    }
    return out;
}

// Equal bytes are equal as they stand: data (ROM, RAM) may happen to hold
// a word inside one machine's range, which only the translation would then
// tell apart (likely where the heap sits low, as in a position-dependent
// 32-bit program).
void expect_same_bytes(const u8 *ra, const u8 *rb, const std::vector<u8> &ia, const std::vector<u8> &ib,
                       const char *what) {
    ASSERT_EQ(ia.size(), ib.size());
    for (size_t i = 0; i < ia.size(); i++)
        if (ra[i] != rb[i]) {
            ASSERT_EQ(ia[i], ib[i]) << what << " differs at byte " << i << " of " << ia.size();
        }
}

void expect_same_machine(const Machine &a, const Machine &b) {
    expect_same_bytes(reinterpret_cast<const u8 *>(a.m), reinterpret_cast<const u8 *>(b.m),
                      image(a, a.m, sizeof(MEM)), image(b, b.m, sizeof(MEM)), "MEM");
    expect_same_bytes(reinterpret_cast<const u8 *>(a.c), reinterpret_cast<const u8 *>(b.c),
                      image(a, a.c, sizeof(CPU)), image(b, b.c, sizeof(CPU)), "CPU");
}

// A busy machine: split bitmap screen (the firmware's raster interrupt),
// both voices, the drive's status line read, a key held.
void busy(Machine &x) {
    x.frames(8);
    x.type("OPEN1,8,15:INPUT#1,A$:CLOSE1\r");
    x.type("VOL8:SOUND1,600,200:SOUND2,900,200:GRAPHIC2,1:COLOR1,3:CIRCLE,100,60,40\r");
    x.m->keys.pushkey(10);
    x.frames(7);
}

struct Outcome {
    std::vector<u8> ram, screen, state;
};

Outcome run_on(Machine &x, int frames) {
    x.frames(frames);
    return {std::vector<u8>(x.m->ram, x.m->ram + sizeof x.m->ram),
            std::vector<u8>(x.m->screen, x.m->screen + sizeof x.m->screen), x.save()};
}

// The sections of a state as (tag, payload offset, length).
struct Sec {
    std::string tag;
    size_t at, len;
};
std::vector<Sec> sections(const std::vector<u8> &s) {
    std::vector<Sec> out;
    for (size_t at = 16; at + 8 <= s.size() - 4;) {
        size_t n = s[at + 4] | (s[at + 5] << 8) | (s[at + 6] << 16) | (size_t(s[at + 7]) << 24);
        out.push_back({std::string(s.begin() + long(at), s.begin() + long(at) + 4), at + 8, n});
        at += 8 + n;
    }
    return out;
}
size_t payload(const std::vector<u8> &s, const std::string &tag) {
    for (auto &x : sections(s))
        if (x.tag == tag) return x.at;
    return 0;
}
void put32(std::vector<u8> &s, size_t at, u32 v) {
    for (int i = 0; i < 4; i++) s[at + size_t(i)] = u8(v >> (8 * i));
}
void fix_crc(std::vector<u8> &s) {
    // the checksum is zlib's CRC-32 (the reader's own code is not reused)
    u32 c = 0xFFFFFFFFu;
    for (size_t i = 0; i + 4 < s.size(); i++) {
        c ^= s[i];
        for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    put32(s, s.size() - 4, ~c);
}

TEST(State, RestoredMachineIsTheSavedOneAndRunsOnTheSame) {
    Machine a;
    busy(a);
    std::vector<u8> s = a.save();
    ASSERT_GT(s.size(), 200000u);

    Machine b;
    IEC_Reset();
    sound_init(SOUND_RATE);
    ASSERT_EQ(b.load(s), K4_STATE_OK);
    expect_same_machine(a, b);
    EXPECT_EQ(b.save(), s);

    // The parts outside the two objects (drive, sound generator, raster
    // engine's file-scope state) come back from the state as well.
    Outcome ra = run_on(a, 300);
    ASSERT_EQ(b.load(s), K4_STATE_OK);
    Outcome rb = run_on(b, 300);
    EXPECT_EQ(ra.ram, rb.ram);
    EXPECT_EQ(ra.screen, rb.screen);
    EXPECT_EQ(ra.state, rb.state);
    IEC_Reset();
}

TEST(State, SavedInTheMiddleOfAnInstructionGoesOnWithItsNextCycle) {
    Machine a;
    a.frames(8);
    // a program of long instructions, so frames end inside them
    a.type("10 FORI=0TO9:POKE4000+I,PEEK(4000+I)+1:NEXT:GOTO10\rRUN\r");
    int tries = 0;
    while (a.c->cycle == 1 && tries++ < 200) a.frames(1);
    ASSERT_NE(a.c->cycle, 1u) << "no frame ended inside an instruction";
    std::vector<u8> s = a.save();
    Outcome ra = run_on(a, 100);
    Machine b;
    ASSERT_EQ(b.load(s), K4_STATE_OK);
    EXPECT_NE(b.c->cycle, 1u);
    Outcome rb = run_on(b, 100);
    EXPECT_EQ(ra.ram, rb.ram);
    EXPECT_EQ(ra.state, rb.state);
}

TEST(State, ASaveOnTheDriveInProgressIsFinishedAfterARestore) {
    K4TempDir dir;
    ad_set_drive_dir(dir.path().c_str());
    IEC_Reset();
    auto send = [](std::initializer_list<int> bytes) {
        for (int b : bytes) WriteParallelIEC(0xFEF0, u8(b));
    };
    // SAVE"PART": the name, then half of the data
    send({0x81, 0x20, 0xF1, 0x83, 'P', 0x83, 'A', 0x83, 'R', 0x83, 'T', 0x81, 0x3F});
    send({0x81, 0x20, 0x83, 0x01, 0x83, 0x10, 0x83, 'a', 0x83, 'b'});
    Machine a;
    std::vector<u8> s = a.save();
    IEC_Reset();  // drops the save and its temporary file
    Machine b;
    ASSERT_EQ(b.load(s), K4_STATE_OK);
    send({0x83, 'c', 0x81, 0x3F, 0xE1});
    EXPECT_EQ(IEC_Status, IEC_OK);
    EXPECT_EQ(k4_read_file(dir.file("PART.PRG")), (std::vector<u8>{0x01, 0x10, 'a', 'b', 'c'}));
    IEC_Reset();
    ad_set_drive_dir(nullptr);
}

// Two data channels in the middle of their work: one written, one read.
TEST(State, DataChannelsGoOnAfterARestore) {
    K4TempDir dir;
    ad_set_drive_dir(dir.path().c_str());
    k4_write_file(dir.file("IN.PRG"), std::vector<u8>{'x', 'y', 'z'});
    IEC_Reset();
    auto send = [](std::initializer_list<int> bytes) {
        for (int b : bytes) WriteParallelIEC(0xFEF0, u8(b));
    };
    // OPEN 2 "OUT,S,W" and 3 "IN"; "ab" to 2, one byte read from 3
    send({0x81, 0x20, 0x82, 0xF2, 0x83, 'O', 0x83, 'U', 0x83, 'T', 0x83, ',', 0x83, 'W', 0x81, 0x3F});
    send({0x81, 0x20, 0x82, 0xF3, 0x83, 'I', 0x83, 'N', 0x81, 0x3F});
    send({0x81, 0x20, 0x82, 0x62, 0x83, 'a', 0x83, 'b', 0x81, 0x3F});
    send({0x81, 0x40, 0x82, 0x63, 0x84});
    EXPECT_EQ(IEC_Data, 'x');
    Machine a;
    std::vector<u8> s = a.save();
    IEC_Reset();  // the channels are gone
    Machine b;
    ASSERT_EQ(b.load(s), K4_STATE_OK);
    send({0x84});
    EXPECT_EQ(IEC_Data, 'y');
    send({0x81, 0x5F, 0x81, 0x20, 0x82, 0x62, 0x83, 'c', 0x81, 0x3F, 0x81, 0x20, 0x82, 0xE2, 0x81, 0x3F});
    EXPECT_EQ(k4_read_file(dir.file("OUT.PRG")), (std::vector<u8>{'a', 'b', 'c'}));
    IEC_Reset();
    ad_set_drive_dir(nullptr);
}

TEST(State, RefusedStatesLeaveTheMachineAsItWas) {
    Machine a;
    busy(a);
    const std::vector<u8> good = a.save();

    struct Case {
        const char *name;
        int want;
        const char *says;
        std::vector<u8> (*make)(std::vector<u8>);
    };
    const Case cases[] = {
        {"not a state", K4_STATE_NOT_STATE, "not a Kesto/4 state",
         [](std::vector<u8>) { return std::vector<u8>{'1', '0', ' ', 'P', 'R', 'I', 'N', 'T'}; }},
        {"empty", K4_STATE_NOT_STATE, "not a Kesto/4 state",
         [](std::vector<u8>) { return std::vector<u8>{}; }},
        {"other version", K4_STATE_OTHER_VERSION, "version 2",
         [](std::vector<u8> s) {
             s[8] = 2;
             fix_crc(s);
             return s;
         }},
        {"cut in the header", K4_STATE_SHORT, "cut short",
         [](std::vector<u8> s) { return std::vector<u8>(s.begin(), s.begin() + 12); }},
        {"cut in half", K4_STATE_SHORT, "cut short",
         [](std::vector<u8> s) { return std::vector<u8>(s.begin(), s.begin() + long(s.size() / 2)); }},
        {"a byte changed", K4_STATE_CHECKSUM, "checksum",
         [](std::vector<u8> s) {
             s[payload(s, "MEM ") + 0x1234] ^= 1;
             return s;
         }},
        {"bytes after the end", K4_STATE_LENGTHS, "after its end",
         [](std::vector<u8> s) {
             s.push_back(0);
             return s;
         }},
        {"a section too long", K4_STATE_LENGTHS, "lengths disagree",
         [](std::vector<u8> s) {
             size_t at = payload(s, "TAPE");
             put32(s, at - 4, u32(s.size()));
             fix_crc(s);
             return s;
         }},
        {"a section one byte short", K4_STATE_LENGTHS, "",
         [](std::vector<u8> s) {
             // KEYS claims a byte less; the byte left over is no section
             size_t at = payload(s, "KEYS");
             put32(s, at - 4, 511);
             fix_crc(s);
             return s;
         }},
        {"a section missing", K4_STATE_LENGTHS, "SND  missing",
         [](std::vector<u8> s) {
             size_t at = payload(s, "SND ") - 8, n = 8 + (s[at + 4] | (s[at + 5] << 8));
             s.erase(s.begin() + long(at), s.begin() + long(at + n));
             put32(s, 12, u32(s.size()));
             fix_crc(s);
             return s;
         }},
        {"impossible processor address", K4_STATE_VALUE, "section CPU",
         [](std::vector<u8> s) {
             put32(s, payload(s, "CPU ") + 7, 0x12345);
             fix_crc(s);
             return s;
         }},
        // restored after the processor: the processor must come back too
        {"beam between steps", K4_STATE_VALUE, "section MEM",
         [](std::vector<u8> s) {
             put32(s, payload(s, "MEM ") + 65536 + u32(sizeof(MEM::screen)) + 3, 3);
             fix_crc(s);
             return s;
         }},
        {"drive command past its buffer", K4_STATE_VALUE, "section DRIV",
         [](std::vector<u8> s) {
             put32(s, payload(s, "DRIV") + 4, 9999);
             fix_crc(s);
             return s;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Machine b;
        b.frames(20);
        const std::vector<u8> before = b.save();
        std::string why;
        EXPECT_EQ(b.load(c.make(good), &why), c.want);
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(b.save(), before);
    }
}

TEST(State, AStateOfOtherRomsOrAMissingTapeIsRefusedByName) {
    K4TempDir dir;
    Machine a;
    a.frames(10);
    const std::string tape = dir.file("t.tap");
    std::vector<u8> img = {'C', '1', '6', '-', 'T', 'A', 'P', 'E', '-',  'R',  'A',  'W',
                           1,   0,   0,   0,   4,   0,   0,   0,   0x30, 0x40, 0x30, 0x40};
    ASSERT_TRUE(k4_write_file(tape, img));
    strcpy(a.m->tap.tapefilename, tape.c_str());
    ASSERT_EQ(a.m->tap.attach_tap(), 1);
    a.m->tap.tapepos = 22;
    const std::vector<u8> s = a.save();

    Machine b;
    b.frames(10);
    b.m->romlo[2][100] ^= 0xFF;
    const std::vector<u8> before = b.save();
    std::string why;
    EXPECT_EQ(b.load(s, &why), K4_STATE_ROM);
    EXPECT_NE(why.find("low bank 2"), std::string::npos) << why;
    EXPECT_EQ(b.save(), before);

    Machine c;
    ASSERT_EQ(c.load(s), K4_STATE_OK);
    EXPECT_EQ(c.m->tap.tapsize, 24);
    EXPECT_EQ(c.m->tap.tapepos, 22);
    EXPECT_EQ(memcmp(c.m->tap.tapimage, img.data(), img.size()), 0);

    img[21] = 0x41;  // the image changed since
    ASSERT_TRUE(k4_write_file(tape, img));
    Machine d;
    d.frames(10);
    const std::vector<u8> d_before = d.save();
    EXPECT_EQ(d.load(s, &why), K4_STATE_TAPE);
    EXPECT_EQ(d.save(), d_before);
}

TEST(State, FilesAreReplacedWholeOrNotAtAll) {
    K4TempDir dir;
    Machine a;
    a.frames(10);
    char msg[256];
    const std::string path = dir.file("s.sta");
    ASSERT_EQ(k4_state_save_file(*a.m, *a.c, path.c_str(), msg, sizeof msg), K4_STATE_OK) << msg;
    const std::vector<u8> first = k4_read_file(path);
    EXPECT_EQ(first, a.save());
    // a directory that cannot be written: the old file stays, nothing else
    chmod(dir.path().c_str(), 0555);
    a.frames(1);
    int rc = k4_state_save_file(*a.m, *a.c, path.c_str(), msg, sizeof msg);
    chmod(dir.path().c_str(), 0755);
    if (geteuid() != 0) {
        EXPECT_EQ(rc, K4_STATE_IO);
        EXPECT_NE(std::string(msg).find(path), std::string::npos) << msg;
    }
    EXPECT_EQ(k4_read_file(path), rc ? first : a.save());

    Machine b;
    EXPECT_EQ(k4_state_load_file(*b.m, *b.c, dir.file("none.sta").c_str(), msg, sizeof msg), K4_STATE_IO);
    EXPECT_EQ(k4_state_load_file(*b.m, *b.c, dir.path().c_str(), msg, sizeof msg), K4_STATE_IO);
    EXPECT_EQ(k4_state_load_file(*b.m, *b.c, path.c_str(), msg, sizeof msg), K4_STATE_OK) << msg;
}

}  // namespace

namespace {

TEST(State, TheDiskImageComesBackByItsPathAndContents) {
    K4TempDir dir;
    const std::string img = dir.file("disk.d64");
    std::vector<u8> bytes(174848, 0);
    bytes[1000] = 0x42;
    ASSERT_TRUE(k4_write_file(img, bytes));
    ASSERT_EQ(d64_mount(img.c_str()), D64_OK);
    Machine a;
    const std::vector<u8> s = a.save();
    d64_eject();

    Machine b;
    ASSERT_EQ(b.load(s), K4_STATE_OK);
    ASSERT_TRUE(d64_mounted());
    EXPECT_EQ(d64_drive.image[1000], 0x42);
    d64_eject();

    bytes[1000] = 0x43;  // written since the state was made
    ASSERT_TRUE(k4_write_file(img, bytes));
    Machine c;
    const std::vector<u8> before = c.save();
    std::string why;
    EXPECT_EQ(c.load(s, &why), K4_STATE_TAPE);
    EXPECT_NE(why.find("disk image"), std::string::npos) << why;
    EXPECT_FALSE(d64_mounted());
    EXPECT_EQ(c.save(), before);
}

}  // namespace

namespace {

// Found by the fuzz target: a 128-character set in RAM at $FC00 reaches
// only to the end of the RAM and is a state like any other.
TEST(State, ACharacterSetAtTheTopOfTheRamRestores) {
    Machine a;
    a.frames(10);
    a.m->wrt(0xFF12, 0x04);  // characters from RAM
    a.m->wrt(0xFF13, 0xFC);
    a.frames(2);
    Machine b;
    std::string why;
    ASSERT_EQ(b.load(a.save(), &why), K4_STATE_OK) << why;
    expect_same_machine(a, b);
}

}  // namespace
