// kesto4-soak: a long session of the whole machine with seeded random use.
//
//   kesto4-soak --dir DIR [--frames N] [--seed S]
//
// Works in DIR (which it fills and checks, and which must be empty): home/
// is the working directory and $HOME, disk/ the drive directory, progs/ a
// generated set of program files and ZIP archives (damaged ones among them)
// and outside/ a file that nothing may touch. The frames are spent in
// episodes chosen at random: key presses and joystick moves, program loads
// through the deferred loader (as the menu requests them), resets, a BASIC
// program typed, saved to the drive and loaded back, and random bytes sent
// to the drive's ports.
//
// Checked as it runs: every load ends in 0 or the refusal 1 (an intact file
// in 0, with its bytes in RAM), no archive leaves its unpacked file behind,
// each saved file holds exactly the program in RAM and loads back into the
// same bytes, the drive's state stays in range whatever its ports get, and
// resident memory after the first minute of emulated time stays within
// 1 MiB of what it was then (anonymous memory: code pages read in from
// the program file are not growth; not judged under AddressSanitizer). At the end every saved file is read back once
// more and DIR must hold nothing but what the session may write. The last
// line gives the figures; the status is 0 when every check held.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/global.h"
#include "k4_tempdir.h"
#include "k4_zipbuild.h"
#include "machine/cpu.h"
#include "machine/tedmem.h"
#include "peripherals/archdep.h"
#include "peripherals/diskio.h"
#include "shell/loader.h"
#include "shell/palette.h"
#include "shell/typist.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr long FRAMES_PER_MINUTE = 50L * 60;
constexpr long RSS_SLACK = 1L << 20;
// Under AddressSanitizer freed memory waits in a quarantine of up to 256 MiB
// and every new allocation site adds to its records, so resident memory
// grows for hours with nothing leaking: there it is reported, not judged
// (`make soak` judges it in a run of the plain build).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool RSS_JUDGED = false;
#else
constexpr bool RSS_JUDGED = true;
#endif
constexpr unsigned TXTTAB = 0x2B, VARTAB = 0x2D;

// xorshift64*: the same sequence from the same seed on every host.
struct Rng {
    unsigned long long s;
    explicit Rng(unsigned long long seed) : s(seed * 2654435761ULL + 0x9E3779B97F4A7C15ULL) {}
    unsigned next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return unsigned((s * 2685821657736338717ULL) >> 32);
    }
    unsigned below(unsigned n) { return n ? next() % n : 0; }
    unsigned range(unsigned lo, unsigned hi) { return lo + below(hi - lo + 1); }
};

struct Stats {
    long frames = 0, loads = 0, loads_prg = 0, loads_zip = 0, refused = 0;
    long saves = 0, readbacks = 0, drive_retries = 0, resets = 0, key_presses = 0, joy_moves = 0, port_bytes = 0;
    long rss_minute = 0, rss_peak = 0;
};

struct Program {
    std::string name;
    bool zip = false;
    bool intact = false;  // a load must succeed and place `image`
    Bytes image;          // the program file (address first) that lands in RAM
};

struct Saved {
    std::string name;
    Bytes bytes;
};

class Soak {
public:
    Soak(const std::string &dir, long frames, unsigned long long seed)
        : dir_(dir), frames_(frames), rng_(seed) {}
    int run();

private:
    std::string dir_, home_, disk_, progs_, outside_;
    long frames_;
    Rng rng_;
    Stats st_;
    std::vector<Program> programs_;
    std::vector<Saved> saved_;
    int failures_ = 0;
    bool rss_grew_ = false;
    bool drive_garbled_ = false;
    long port_episodes_ = 0;  // port bytes since the last drive command that worked
    k4_typist typist_{};
    bool typing_ = false;
    int held_key_ = -1, held_key_frames_ = 0;
    int held_joy_ = -1, held_joy_frames_ = 0;

    void fail(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    bool setup();
    void make_programs();
    void add_program(const std::string &name, const Bytes &file, bool zip, bool intact, const Bytes &image);
    long rss_bytes();
    bool frame(bool random_input);
    void frames(long n, bool random_input);
    void release_all();
    bool type(const std::string &text, long settle);
    unsigned ram16(unsigned a) const { return ted8360->ram[a] | (ted8360->ram[a + 1] << 8); }
    Bytes basic_image() const;
    enum { CMD_DONE, CMD_FAILED, CMD_OUT_OF_FRAMES };
    int drive_command(const std::string &text, const std::function<bool()> &done);

    void episode_keys();
    void episode_load();
    void episode_reset();
    void episode_save();
    void episode_port_bytes();
    void final_checks();
};

void Soak::fail(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fprintf(stderr, "soak: frame %ld: ", st_.frames);
    vfprintf(stderr, fmt, ap);
    fprintf(stderr, "\n");
    va_end(ap);
    failures_++;
}

// Resident anonymous memory: the heap, the stacks and the program's data,
// what a leak would grow. Pages of the program's own code come in from its
// file the first time each path runs and are left out.
long Soak::rss_bytes() {
    FILE *f = fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[128];
    long kib = 0;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "RssAnon: %ld", &kib) == 1) break;
    fclose(f);
    return kib << 10;
}

// One emulated frame, the runner's loop: typing, the frame, the deferred
// load (done here by hand when it is due, so that its result is seen).
// Returns false once the frame budget is spent.
bool Soak::frame(bool random_input) {
    if (st_.frames >= frames_) return false;
    if (typing_ && !k4_typist_step(&typist_)) typing_ = false;
    if (random_input) {
        if (held_key_ >= 0 && --held_key_frames_ <= 0) {
            c_zeft_release_key(held_key_);
            held_key_ = -1;
        }
        if (held_key_ < 0 && rng_.below(6) == 0) {
            held_key_ = int(rng_.below(64));
            held_key_frames_ = int(rng_.range(1, 8));
            c_zeft_push_key(held_key_);
            st_.key_presses++;
        }
        if (held_joy_ >= 0 && --held_joy_frames_ <= 0) {
            c_zeft_release_joystick(held_joy_);
            held_joy_ = -1;
        }
        if (held_joy_ < 0 && rng_.below(4) == 0) {
            ZEFT.psp_active_joystick = int(rng_.below(2));
            held_joy_ = int(rng_.below(5));
            held_joy_frames_ = int(rng_.range(1, 20));
            c_zeft_push_joystick(held_joy_);
            st_.joy_moves++;
        }
    }
    ted8360->ted_process();
    st_.frames++;
    if (zeft_prg_to_load != 1) zeft_deferred_load_tick();

    if (st_.frames == FRAMES_PER_MINUTE) st_.rss_minute = rss_bytes();
    if (st_.frames % (10 * FRAMES_PER_MINUTE) == 0)
        printf("soak: frame %ld, resident %ld KiB\n", st_.frames, rss_bytes() >> 10), fflush(stdout);
    if (st_.frames % 250 == 0 || st_.frames == frames_) {
        long rss = rss_bytes();
        if (rss > st_.rss_peak) st_.rss_peak = rss;
        if (RSS_JUDGED && st_.rss_minute && rss > st_.rss_minute + RSS_SLACK && !rss_grew_) {
            fail("resident memory %ld KiB, %ld KiB after the first minute", rss >> 10, st_.rss_minute >> 10);
            rss_grew_ = true;
        }
    }
    return true;
}

void Soak::frames(long n, bool random_input) {
    for (long i = 0; i < n && frame(random_input); i++) {
    }
}

void Soak::release_all() {
    if (held_key_ >= 0) c_zeft_release_key(held_key_);
    if (held_joy_ >= 0) c_zeft_release_joystick(held_joy_);
    held_key_ = held_joy_ = -1;
    c_zeft_reset_keyboard();
}

// Types text once the keyboard buffer is empty and waits settle frames
// after the last key. False when the frame budget ran out first.
bool Soak::type(const std::string &text, long settle) {
    int bad = 0;
    if (k4_typist_set(&typist_, text.c_str(), &bad)) {
        fail("cannot type %s", text.c_str() + bad);
        return false;
    }
    for (int i = 0; i < 100 && ted8360->ram[K4_KEYBUF_COUNT]; i++)
        if (!frame(false)) return false;
    typing_ = true;
    while (typing_)
        if (!frame(false)) return false;
    for (long i = 0; i < settle; i++)
        if (!frame(false)) return false;
    return true;
}

// The BASIC program in RAM as SAVE writes it: its start address, then the
// bytes from the start of the text to the start of the variables.
Bytes Soak::basic_image() const {
    unsigned start = ram16(TXTTAB), end = ram16(VARTAB);
    Bytes b = {(unsigned char)start, (unsigned char)(start >> 8)};
    if (end > start && end <= 0x10000) b.insert(b.end(), ted8360->ram + start, ted8360->ram + end);
    return b;
}

std::vector<std::string> names_in(const std::string &dir) {
    std::vector<std::string> v;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) v.push_back(e->d_name);
        closedir(d);
    }
    return v;
}

// The text screen as 25 lines of ASCII (screen codes of the upper-case set).
std::string screen_text() {
    const u8 *matrix = ted8360->colorbank + 0x400;
    std::string t;
    for (int row = 0; row < 25; row++) {
        for (int col = 0; col < 40; col++) {
            u8 c = matrix[row * 40 + col] & 0x7F;
            t += c < 32 ? char(c + 64) : c < 64 ? char(c) : c < 96 ? char(c + 32) : '#';
        }
        t += '\n';
    }
    return t;
}

bool screen_shows(const char *what) {
    return screen_text().find(what) != std::string::npos;
}

// The screen on standard error, to show what the machine said.
void print_screen() {
    std::string t = screen_text();
    for (size_t at = 0; at < t.size(); at += 41) fprintf(stderr, "  |%.40s|\n", t.c_str() + at);
}

// --- the generated programs --------------------------------------------

// A tokenized BASIC program at $1001 from lines of bytes.
Bytes basic_program(const std::vector<std::pair<unsigned, std::string>> &lines) {
    Bytes p = {0x01, 0x10};
    unsigned addr = 0x1001;
    for (auto &l : lines) {
        unsigned next = addr + 4 + unsigned(l.second.size()) + 1;
        p.push_back((unsigned char)next);
        p.push_back((unsigned char)(next >> 8));
        p.push_back((unsigned char)l.first);
        p.push_back((unsigned char)(l.first >> 8));
        p.insert(p.end(), l.second.begin(), l.second.end());
        p.push_back(0);
        addr = next;
    }
    p.push_back(0);
    p.push_back(0);
    return p;
}

void Soak::add_program(const std::string &name, const Bytes &file, bool zip, bool intact, const Bytes &image) {
    if (!k4_write_file(progs_ + "/" + name, file)) fail("cannot write %s", name.c_str());
    programs_.push_back({name, zip, intact, image});
}

void Soak::make_programs() {
    // Tokens: PRINT 99, FOR 81, TO A4, NEXT 82, GOTO 89, SYS 9E, + AA, = B2.
    const Bytes loop = basic_program({{10, "\x99\"SOAK\":\x81I\xB2" "1\xA4" "200:A\xB2" "A\xAAI:\x82:\x89" "10"}});
    const Bytes prints = basic_program({{10, "\x99\"HELLO\""}, {20, "\x99" "1\xAA" "2"}});
    // SYS 4109 and, behind the program's end, INC $FF19 : JMP $100D.
    Bytes flash = basic_program({{10, "\x9E" "4109"}});
    const unsigned char code[] = {0xEE, 0x19, 0xFF, 0x4C, 0x0D, 0x10};
    flash.insert(flash.end(), code, code + sizeof code);

    auto random_bytes = [&](size_t n) {
        Bytes b(n);
        for (auto &x : b) x = (unsigned char)rng_.next();
        return b;
    };
    auto at = [](unsigned addr, const Bytes &body) {
        Bytes b = {(unsigned char)addr, (unsigned char)(addr >> 8)};
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };

    add_program("loop.prg", loop, false, true, loop);
    add_program("prints.prg", prints, false, true, prints);
    add_program("flash.prg", flash, false, true, flash);
    for (int i = 0; i < 4; i++) {
        Bytes p = at(rng_.range(0x1001, 0x6000), random_bytes(rng_.range(1, 3000)));
        add_program("noise" + std::to_string(i) + ".prg", p, false, true, p);
    }
    // Loads anywhere: zero page, the I/O page, past $FFFF.
    add_program("zeropage.prg", at(0x0002, random_bytes(300)), false, false, {});
    add_program("iopage.prg", at(0xFD00, random_bytes(700)), false, false, {});
    add_program("spill.prg", at(0xFFF0, random_bytes(200)), false, false, {});
    add_program("huge.prg", at(0x1001, random_bytes(70000)), false, false, {});
    add_program("empty.prg", {}, false, false, {});
    add_program("onebyte.prg", {0x01}, false, false, {});
    add_program("address.prg", {0x01, 0x10}, false, false, {});

    // Archives: intact ones, then damaged copies of the first.
    K4ZipLayout lay;
    Bytes zip = k4_build_zip({{"LOOP.PRG", loop}}, "", &lay);
    add_program("loop.zip", zip, true, true, loop);
    add_program("two.zip", k4_build_zip({{"readme.txt", Bytes(100, 'x'), 0}, {"Flash.Prg", flash}}), true, true,
                flash);
    // Stored entries are not read (only deflated ones are).
    add_program("stored.zip", k4_build_zip({{"STORED.PRG", flash, 0}}), true, false, {});
    add_program("noprg.zip", k4_build_zip({{"notes.txt", Bytes(50, 'y')}}), true, false, {});
    Bytes cut(zip.begin(), zip.begin() + long(zip.size() / 2));
    add_program("cut.zip", cut, true, false, {});
    Bytes flipped = zip;
    for (size_t i = lay.local[0] + 30 + 8; i < lay.cdir; i += 3) flipped[i] ^= 0x5A;
    add_program("flipped.zip", flipped, true, false, {});
    Bytes sizes = zip;
    k4_put32(sizes, lay.central[0] + 24, 0x7FFFFFF0);  // claimed size
    k4_put32(sizes, lay.central[0] + 42, 0x00FFFFFF);  // local header offset
    add_program("sizes.zip", sizes, true, false, {});
    add_program("noise.zip", random_bytes(2000), true, false, {});
    add_program("nothing.zip", {}, true, false, {});
}

bool Soak::setup() {
    char *abs = realpath(dir_.c_str(), nullptr);
    struct stat s;
    if (!abs || stat(abs, &s) != 0 || !S_ISDIR(s.st_mode) || !names_in(abs).empty()) {
        fprintf(stderr, "kesto4-soak: not an empty directory: %s\n", dir_.c_str());
        free(abs);
        return false;
    }
    dir_ = abs;
    free(abs);
    home_ = dir_ + "/home";
    disk_ = dir_ + "/disk";
    progs_ = dir_ + "/progs";
    outside_ = dir_ + "/outside";
    for (const std::string &d : {home_, disk_, progs_, outside_})
        if (mkdir(d.c_str(), 0755) != 0) {
            fprintf(stderr, "kesto4-soak: cannot make %s: %s\n", d.c_str(), strerror(errno));
            return false;
        }
    if (!k4_write_file(outside_ + "/KEEP.PRG", std::string("\x01\x10untouched")) || chdir(home_.c_str()) != 0 ||
        setenv("HOME", home_.c_str(), 1) != 0 || !ad_set_drive_dir(disk_.c_str())) {
        fprintf(stderr, "kesto4-soak: cannot set up %s\n", dir_.c_str());
        return false;
    }
    make_programs();
    return failures_ == 0;
}

// --- the episodes ------------------------------------------------------

void Soak::episode_keys() {
    frames(rng_.range(50, 300), true);
    release_all();
}

void Soak::episode_reset() {
    release_all();
    c_zeft_reset();
    st_.resets++;
    frames(rng_.range(5, 60), rng_.below(2));
    release_all();
}

void Soak::episode_load() {
    const Program &p = programs_[rng_.below(unsigned(programs_.size()))];
    std::string path = progs_ + "/" + p.name;
    release_all();
    if (zeft_set_load_prg(path.c_str(), p.zip ? 1 : 0) != 0) {
        // Refused up front, before any reset: only a damaged file may be.
        if (p.intact) fail("load of %s not accepted", p.name.c_str());
        st_.loads++;
        (p.zip ? st_.loads_zip : st_.loads_prg)++;
        st_.refused++;
        return;
    }
    while (zeft_prg_to_load != 1)
        if (!frame(false)) return;
    zeft_prg_to_load = 0;
    int rc = loc_zeft_load_prg(zeft_prg_to_load_filename, zeft_prg_to_load_zip);
    st_.loads++;
    (p.zip ? st_.loads_zip : st_.loads_prg)++;
    if (rc) st_.refused++;
    if (rc != 0 && rc != 1) fail("load of %s gave %d", p.name.c_str(), rc);
    if (p.intact) {
        unsigned addr = p.image[0] | (p.image[1] << 8);
        if (rc != 0)
            fail("intact %s refused (%d)", p.name.c_str(), rc);
        else if (memcmp(ted8360->ram + addr, p.image.data() + 2, p.image.size() - 2) != 0)
            fail("%s is not in RAM as in its file", p.name.c_str());
    }
    DIR *d = opendir(home_.c_str());
    while (struct dirent *e = d ? readdir(d) : nullptr)
        if (!strncmp(e->d_name, "unzip.", 6)) fail("%s left %s behind", p.name.c_str(), e->d_name);
    if (d) closedir(d);
    frames(rng_.range(20, 200), rng_.below(3) == 0);
    release_all();
}

// A fresh BASIC program typed in, saved, cleared and loaded back.
void Soak::episode_save() {
    release_all();
    c_zeft_reset();
    st_.resets++;
    frames(12, false);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    std::string text;
    unsigned lines = rng_.range(1, 3);
    for (unsigned l = 0; l < lines; l++) {
        text += std::to_string((l + 1) * 10) + (rng_.below(2) ? " REM " : " PRINT \"");
        unsigned n = rng_.range(0, 30);
        for (unsigned i = 0; i < n; i++) text += letters[rng_.below(sizeof letters - 1)];
        text += "\n";
    }
    char name[16];
    snprintf(name, sizeof name, "S%04ld", long(saved_.size() % 10000));
    if (!type(text, 5)) return;
    const Bytes image = basic_image();
    if (image.size() <= 4) {
        fail("typed program not in RAM (%zu bytes)", image.size());
        return;
    }
    std::string file = disk_ + "/" + name + ".PRG";
    auto saved = [&] { return k4_read_file(file) == image; };
    int rc = drive_command(std::string("SAVE\"") + name + "\",8\n", saved);
    if (rc == CMD_FAILED) {
        fail("%s.PRG holds %zu bytes, the program %zu", name, k4_read_file(file).size(), image.size());
        print_screen();
    }
    if (rc != CMD_DONE) return;
    st_.saves++;
    saved_.push_back({name, image});
    if (!type("NEW\n", 5)) return;
    rc = drive_command(std::string("LOAD\"") + name + "\",8\n", [&] { return basic_image() == image; });
    if (rc == CMD_FAILED) {
        fail("%s loaded back differs from what was saved", name);
        print_screen();
    }
    if (rc == CMD_DONE) st_.readbacks++;
}

// Types a drive command and checks its effect. Bytes on the drive's ports
// that were not the firmware's can leave the drive waiting in the middle of
// a command, so the firmware's next command may end in ?DEVICE NOT PRESENT
// (its probe taken as the data byte the drive waits for): that once, the
// command is given again, and it must then work.
int Soak::drive_command(const std::string &text, const std::function<bool()> &done) {
    if (!type(text, 40)) return CMD_OUT_OF_FRAMES;
    if (done()) {
        drive_garbled_ = false;
        return CMD_DONE;
    }
    if (!drive_garbled_ || !screen_shows("?DEVICE NOT PRESENT")) return CMD_FAILED;
    drive_garbled_ = false;
    st_.drive_retries++;
    if (!type(text, 40)) return CMD_OUT_OF_FRAMES;
    return done() ? CMD_DONE : CMD_FAILED;
}

// Bytes the firmware would never send: the drive must stay in range and
// answer with its documented statuses.
void Soak::episode_port_bytes() {
    unsigned n = rng_.range(1, 400);
    for (unsigned i = 0; i < n; i++) {
        unsigned r = rng_.below(16);
        u32 addr = r == 0 ? 0xFEF2 : r == 1 ? (0xFE00u | rng_.below(256)) : 0xFEF0;
        // A quarter of them the protocol's own bytes, so that the drive's states
        // are reached and left in every order, not only its command phase.
        static const u8 protocol[] = {0x55, 0x81, 0x82, 0x83, 0x84, 0x20, 0x40, 0x3F,
                                      0x5F, 0xF0, 0xF1, 0xE0, 0xE1, '$', 'A', '*'};
        u8 value = rng_.below(4) == 0 ? protocol[rng_.below(sizeof protocol)] : u8(rng_.next());
        WriteParallelIEC(addr, value);
        st_.port_bytes++;
        if (IEC_OutputBufferLength < 0 || IEC_OutputBufferLength >= IEC_OUTPUT_SIZE ||
            IEC_OutputBufferPointer < 0 || IEC_OutputBufferPointer > IEC_OUTPUT_SIZE ||
            IEC_InputBufferPointer < 0 || IEC_InputBufferPointer > IEC_INPUT_SIZE) {
            fail("drive state out of range after %u port bytes", i + 1);
            return;
        }
        u8 s = ReadParallelIEC(0xFEF1);
        if (s != IEC_OK && s != IEC_NOT_FOUND && s != IEC_LAST_BYTE) fail("drive status %u", s);
        ReadParallelIEC(0xFEF0);
        if (rng_.below(32) == 0 && !frame(false)) return;
    }
    // Often the bytes stop in the middle of something: what the firmware
    // sends next must still work, or end in its documented error. The last
    // tail leaves the drive waiting for a bus command with a data port that
    // no longer reads like an answered probe, from whatever state it was in.
    static const std::vector<std::vector<u8>> tails = {
        {0x81}, {0x83}, {0x84}, {0x81, 0x40}, {0x81, 0x20, 0xF1, 0x83, 'X'}, {0x81, 0x20, 0xF0, 0x83},
        {0x5F, 0x5F, 0x84, 0x81}};
    // The first episode of a run always takes the last tail.
    int tail = port_episodes_++ == 0 ? int(tails.size()) - 1 : rng_.below(2) ? int(rng_.below(unsigned(tails.size()))) : -1;
    if (tail >= 0)
        for (u8 b : tails[size_t(tail)]) WriteParallelIEC(0xFEF0, b), st_.port_bytes++;
    drive_garbled_ = true;
    frames(rng_.range(1, 20), false);
}

// --- the end -----------------------------------------------------------

void Soak::final_checks() {
    for (const Saved &s : saved_)
        if (k4_read_file(disk_ + "/" + s.name + ".PRG") != s.bytes) fail("%s.PRG changed since its save", s.name.c_str());

    std::map<std::string, int> top;
    for (const std::string &n : names_in(dir_)) top[n]++;
    if (top != std::map<std::string, int>{{"home", 1}, {"disk", 1}, {"progs", 1}, {"outside", 1}})
        fail("something besides home, disk, progs and outside appeared in the session's directory");
    for (const std::string &n : names_in(home_)) fail("home/%s was written", n.c_str());
    if (names_in(outside_) != std::vector<std::string>{"KEEP.PRG"} ||
        k4_read_file(outside_ + "/KEEP.PRG") != Bytes{'\x01', '\x10', 'u', 'n', 't', 'o', 'u', 'c', 'h', 'e', 'd'})
        fail("outside/ was changed");
    if (names_in(progs_).size() != programs_.size()) fail("progs/ was changed");
    // The drive writes only regular files into its directory, and never
    // leaves a save half done.
    for (const std::string &n : names_in(disk_)) {
        struct stat s;
        if (lstat((disk_ + "/" + n).c_str(), &s) != 0 || !S_ISREG(s.st_mode)) fail("disk/%s is not a file", n.c_str());
        if (n.rfind(".kesto4-save", 0) == 0) fail("disk/%s: a save left behind", n.c_str());
    }
}

int Soak::run() {
    if (!setup()) return 2;
    zeft_initialize();
    ted8360->cpu = machine;
    init_palette();
    c_zeft_reset();
    IEC_Reset();
    frames(12, false);

    // Every kind of episode once at the start, a save right after the port
    // bytes among them, so that even a short run has them all.
    static const unsigned opening[] = {0, 6, 15, 19, 15, 13, 6};
    for (size_t episode = 0; st_.frames < frames_; episode++) {
        unsigned r = episode < sizeof opening / sizeof opening[0] ? opening[episode] : rng_.below(20);
        if (r < 5)
            episode_keys();
        else if (r < 13)
            episode_load();
        else if (r < 15)
            episode_reset();
        else if (r < 18)
            episode_save();
        else
            episode_port_bytes();
    }
    release_all();
    final_checks();

    printf("soak: %ld frames; loads %ld (%ld prg, %ld zip, %ld refused); saves %ld, %ld read back; "
           "drive commands given again %ld; resets %ld; keys %ld; joystick %ld; drive port bytes %ld; resident %ld KiB after the first "
           "minute, peak %ld KiB%s\n",
           st_.frames, st_.loads, st_.loads_prg, st_.loads_zip, st_.refused, st_.saves, st_.readbacks, st_.drive_retries, st_.resets,
           st_.key_presses, st_.joy_moves, st_.port_bytes, st_.rss_minute >> 10, st_.rss_peak >> 10,
           RSS_JUDGED ? "" : " (not judged under AddressSanitizer)");
    if (failures_) {
        printf("soak: %d check(s) failed\n", failures_);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    const char *dir = nullptr;
    long frames = 180000;
    unsigned long long seed = 1;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        char *end = nullptr;
        if (a == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (a == "--frames" && i + 1 < argc) {
            frames = strtol(argv[++i], &end, 10);
            if (*end || frames <= 0) return fprintf(stderr, "kesto4-soak: bad number of frames\n"), 2;
        } else if (a == "--seed" && i + 1 < argc) {
            seed = strtoull(argv[++i], &end, 10);
            if (*end) return fprintf(stderr, "kesto4-soak: bad seed\n"), 2;
        } else {
            fprintf(stderr, "usage: kesto4-soak --dir DIR [--frames N] [--seed S]\n");
            return 2;
        }
    }
    if (!dir) return fprintf(stderr, "usage: kesto4-soak --dir DIR [--frames N] [--seed S]\n"), 2;
    return Soak(dir, frames, seed).run();
}
