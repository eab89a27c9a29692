// kesto4-run: the machine without a window.
//
// Runs frames as fast as it can and writes what tests and scripts need to
// files or standard output. It links the core only, which proves every build
// that the core needs no display, audio device or joystick.
#include <png.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/global.h"
#include "config/kbd_map.h"
#include "machine/cpu.h"
#include "machine/state.h"
#include "machine/tedmem.h"
#include "peripherals/archdep.h"
#include "peripherals/sound.h"
#include "shell/cmdline.h"
#include "shell/loader.h"
#include "shell/palette.h"
#include "shell/typist.h"
#include "peripherals/d64.h"
#include "peripherals/drive1541.h"
#include "peripherals/truedrive.h"

namespace {

struct Options {
    long frames = 300;
    const char *dump_ram = nullptr;
    const char *screenshot = nullptr;
    const char *wav = nullptr;
    bool text = false;
    bool bench = false;
    bool show_frames = false;
    bool play_sound = false;
    const char *load = nullptr;
    const char *type = nullptr;
    const char *drive_dir = nullptr;
    const char *disk = nullptr;
    bool true_drive = false;
    const char *tape = nullptr;
    bool record = false;
    const char *until_text = nullptr;
    const char *save_state = nullptr;
    const char *load_state = nullptr;
    long until_addr = -1;  // -1: no --until-ram
    int until_value = 0;
};

// The same text stands in README; a test keeps the two equal.
const char USAGE[] =
    "usage: kesto4-run [OPTION]...\n"
    "Runs the emulated Plus/4 without a window, as fast as it can, and writes what is asked for.\n"
    "  --frames N            emulate N frames after start-up (default 300)\n"
    "  --load FILE           reset, then load FILE at the tenth frame: .prg, .zip, .d64 or .tap\n"
    "  --type TEXT           type TEXT on the keyboard once the machine is at its prompt; \\n is RETURN;\n"
    "                        a key waits while the keyboard buffer is full, so none is lost\n"
    "  --press FRAME:KEY[:N] press KEY at frame FRAME (from 0) and hold it N frames (default 5);\n"
    "                        KEY a letter, digit or sign, RETURN, SPACE, RUN/STOP, SHIFT, CTRL, C=,\n"
    "                        ESC, DEL, HOME, CLR, UP, DOWN, LEFT, RIGHT, F1-F7, HELP, POUND\n"
    "  --joy FRAME:PORT:DIR[:N]  move joystick PORT (1 or 2) at frame FRAME and hold N frames;\n"
    "                        DIR UP, DOWN, LEFT, RIGHT, FIRE, or several joined by + (UP+FIRE)\n"
    "  --screenshot OUT.png  at the end, write the visible picture as a 320 x 240 PNG\n"
    "  --dump-ram OUT.bin    at the end, write the 65536 bytes of RAM\n"
    "  --text                at the end, print the text screen as 25 lines of ASCII: the text the\n"
    "                        player sees; in a split screen the bitmap's rows are blank, in the\n"
    "                        full bitmap modes it is the text screen that GRAPHIC 0 brings back\n"
    "  --wav OUT.wav         record the sound, 44100 Hz, 8-bit mono\n"
    "  --drive-dir DIR       the disk drive's directory instead of $HOME/zeft\n"
    "  --disk IMAGE.d64      put the disk image in drive 8 (nothing is loaded): the high-level\n"
    "                        drive, or the true 1541 with --true-drive (or a state that has it)\n"
    "  --true-drive          device 8 is the true 1541 on the serial bus in place of the\n"
    "                        high-level drive; the --disk or .d64 --load image goes into it only\n"
    "  --tape FILE.tap       put FILE.tap in the datasette and press PLAY\n"
    "  --record              with --tape: press RECORD too; what is saved goes to FILE-rec.tap\n"
    "  --load-state FILE     start from the machine state in FILE instead of a fresh start\n"
    "  --save-state FILE     at the end, write the machine state to FILE\n"
    "  --until-text TEXT     stop with status 0 once TEXT is on the text screen, else status 1\n"
    "  --until-ram ADDR=VAL  stop with status 0 once RAM at ADDR holds VAL, else status 1\n"
    "  --bench               last line: the speed against real time (50 frames a second)\n"
    "  --show-frames         copy every frame to a 16-bit frame buffer as the handheld shows it\n"
    "  --play-sound          render every frame's sound as the audio device would (for measuring)\n"
    "  --help, -h            print this text and stop\n"
    "  --version             print the version and stop\n";

// The typing waits until the firmware is at its prompt: the tenth frame
// after the reset (when a requested load happens) and, after that, an
// empty keyboard buffer, so that a loaded program's RUN has been taken.
// A machine that never empties it gets the text after TYPE_WAIT_MAX frames
// all the same.
constexpr long TYPE_START_FRAME = 11;
constexpr long TYPE_WAIT_MAX = 50;

// A key typed while the firmware's keyboard queue is full would be dropped,
// so the next one waits until the queue has room: it holds ten characters,
// or fewer when a program lowers XMAX ($053F). XMAX 0 switches the queue
// off; the keys can then only reach a program that reads the matrix, and
// waiting for room would never end.
constexpr unsigned KEYBUF_MAX = 0x053F;
constexpr int KEYBUF_SIZE = 10;

bool keybuf_has_room(const MEM &m) {
    int size = m.ram[KEYBUF_MAX];
    if (size == 0) return true;
    if (size > KEYBUF_SIZE) size = KEYBUF_SIZE;
    return m.ram[K4_KEYBUF_COUNT] < size;
}

k4_typist typist;

int usage_error(const char *fmt, const char *arg) {
    fprintf(stderr, "kesto4-run: ");
    fprintf(stderr, fmt, arg);
    fprintf(stderr, "\n");
    return 2;
}

// Screen codes to plain ASCII, for reading the text screen in tests: letters
// and signs as in the upper-case set, reverse video ignored, graphics '#'.
char screen_code_ascii(u8 code) {
    code &= 0x7F;
    if (code < 32) return char(code + 64);
    if (code < 64) return char(code);
    if (code < 96) return char(code + 32);
    return '#';
}

// The text the player sees, 25 rows one after the other, as --text shows
// them. In text mode that is the video matrix the TED shows. BASIC's
// graphic modes put the bitmap's colours where the matrix was; the text
// screen stays at $0C00: a split screen (GRAPHM $83 = $60 or $E0) shows
// its last five rows below the bitmap, and the rows above are blank, while
// a full-screen bitmap hides it all, and then the whole text screen is
// given, as GRAPHIC 0 would bring it back.
void text_screen(const MEM &m, char out[25 * 40 + 1]) {
    bool bitmap = m.ram[0xFF06] & 0x20;
    const u8 *matrix = bitmap ? m.ram + 0x0C00 : m.colorbank + 0x400;
    int first = 0;
    if (bitmap && (m.ram[0x83] == 0x60 || m.ram[0x83] == 0xE0)) first = 20 * 40;
    for (int i = 0; i < 25 * 40; i++) out[i] = i < first ? ' ' : screen_code_ascii(matrix[i]);
    out[25 * 40] = 0;
}

void print_text_screen(const MEM &m) {
    char text[25 * 40 + 1];
    text_screen(m, text);
    for (int row = 0; row < 25; row++) printf("%.40s\n", text + row * 40);
}

// The rows are searched joined, so a text that the screen editor wrapped
// onto the next row is found as well.
bool screen_has_text(const MEM &m, const char *needle) {
    char text[25 * 40 + 1];
    text_screen(m, text);
    return strcasestr(text, needle) != nullptr;
}

// A number as a Plus/4 user writes it: decimal, $hex or 0xhex.
bool parse_number(const char *s, long max, long &out) {
    int base = 10;
    if (*s == '$') {
        base = 16;
        s++;
    } else if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    if (!*s || *s == '-' || *s == '+' || isspace((unsigned char)*s)) return false;
    char *end = nullptr;
    errno = 0;
    long n = strtol(s, &end, base);
    if (errno || *end || n < 0 || n > max) return false;
    out = n;
    return true;
}

// --press and --joy: keys and joystick lines pressed at a frame of the run
// (counted from 0, as --frames counts) and held for a number of frames.
// Several events may overlap; a key held by two of them goes up at the
// first release.
constexpr int INPUT_MAX = 256;
constexpr long INPUT_HOLD = 5;  // frames, when the option gives none

struct InputEvent {
    long frame;
    long hold;
    int port;  // 0 or 1 for the joystick (ZEFT.psp_active_joystick), -1 a key
    int count;
    int ids[5];
};
InputEvent inputs[INPUT_MAX];
int input_count = 0;

// Key names: the key table's (letters, digits, signs, RETURN, SPACE,
// RUN/STOP, F1...), in either case, and the names a Plus/4 owner reads on
// the keys. INSERT is left out: it is SHIFT with INST/DEL, two keys.
int key_id_by_name(const std::string &name) {
    static const struct {
        const char *alias;
        const char *name;
    } aliases[] = {{"STOP", "RUN/STOP"}, {"DEL", "BACKSPACE"}, {"CTRL", "CONTROL"}, {"C=", "COMMODORE"},
                   {"CBM", "COMMODORE"}, {"ESC", "ESCAPE"},    {"CLR", "CLEAR"}};
    std::string n = name;
    if (!strcasecmp(n.c_str(), "INSERT")) return -1;
    for (auto &a : aliases)
        if (!strcasecmp(n.c_str(), a.alias)) n = a.name;
    for (int id = 0; id < ZEFT_LAYOUT_KEYS; id++)
        if (!strcasecmp(n.c_str(), psp_zeft_key_info[id].name)) return id;
    return -1;
}

int joy_id_by_name(const std::string &name) {
    static const char *const names[] = {"UP", "DOWN", "LEFT", "RIGHT", "FIRE"};
    for (int i = 0; i < 5; i++)
        if (!strcasecmp(name.c_str(), names[i])) return ZEFT_JOY_UP + i;
    return -1;
}

// "FRAME:" then the rest; a last ":N" is the hold, unless it leaves the
// key empty (the key ':' itself).
bool split_event(const char *arg, long &frame, std::string &what, long &hold) {
    std::string a = arg;
    size_t c = a.find(':');
    if (c == std::string::npos) return false;
    if (!parse_number(a.substr(0, c).c_str(), 100000000, frame)) return false;
    what = a.substr(c + 1);
    hold = INPUT_HOLD;
    size_t last = what.rfind(':');
    if (last != std::string::npos && last > 0 && last + 1 < what.size()) {
        long h = 0;
        if (parse_number(what.substr(last + 1).c_str(), 100000000, h)) {
            if (h < 1) return false;
            hold = h;
            what = what.substr(0, last);
        }
    }
    return !what.empty();
}

bool add_press(const char *arg) {
    InputEvent e{};
    std::string key;
    if (input_count == INPUT_MAX || !split_event(arg, e.frame, key, e.hold)) return false;
    e.port = -1;
    e.ids[0] = key_id_by_name(key);
    e.count = 1;
    if (e.ids[0] < 0) return false;
    inputs[input_count++] = e;
    return true;
}

// PORT:DIRECTIONS, the directions joined by '+' (UP+LEFT+FIRE).
bool add_joy(const char *arg) {
    InputEvent e{};
    std::string rest;
    if (input_count == INPUT_MAX || !split_event(arg, e.frame, rest, e.hold)) return false;
    size_t c = rest.find(':');
    if (c != 1 || (rest[0] != '1' && rest[0] != '2')) return false;
    e.port = rest[0] - '1';
    rest = rest.substr(2) + "+";
    for (size_t from = 0, plus; (plus = rest.find('+', from)) != std::string::npos; from = plus + 1) {
        int id = joy_id_by_name(rest.substr(from, plus - from));
        if (id < 0 || e.count == 5) return false;
        e.ids[e.count++] = id;
    }
    inputs[input_count++] = e;
    return true;
}

void input_step(long f) {
    for (int i = 0; i < input_count; i++) {
        const InputEvent &e = inputs[i];
        int down = f == e.frame ? 1 : f == e.frame + e.hold ? 0 : -1;
        if (down < 0) continue;
        // The joystick line follows the port setting at the moment of the call.
        i32 port = ZEFT.psp_active_joystick;
        if (e.port >= 0) ZEFT.psp_active_joystick = e.port;
        for (int k = 0; k < e.count; k++) zeft_key_event(e.ids[k], down);
        ZEFT.psp_active_joystick = port;
    }
}

// An output file is only written at the end of the run, so a name that can
// never be written is refused before the run instead of after it.
bool check_output_file(const char *opt, const char *path) {
    struct stat st;
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
        fprintf(stderr, "kesto4-run: %s %s: is a directory\n", opt, path);
        return false;
    }
    std::string dir = path;
    size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        fprintf(stderr, "kesto4-run: %s %s: no such directory: %s\n", opt, path, dir.c_str());
        return false;
    }
    if (access(dir.c_str(), W_OK) != 0) {
        fprintf(stderr, "kesto4-run: %s %s: %s\n", opt, path, strerror(errno));
        return false;
    }
    return true;
}

bool write_file(const char *path, const void *data, size_t size) {
    FILE *f = fopen(path, "wb");
    if (!f) return false;
    bool ok = fwrite(data, 1, size, f) == size;
    ok = (fclose(f) == 0) && ok;
    return ok;
}

// The visible window through the palette, as the handheld's screen shows it:
// 320 x 240, 8-bit RGB, no interlace, written row by row.
bool write_screenshot(const char *path, const MEM &m) {
    static u8 rgb[WINDOW_W * WINDOW_H * 3];
    palette_window_rgb(m.screen, rgb);
    FILE *f = fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        fclose(f);
        return false;
    }
    // Without exceptions libpng reports errors by longjmp; nothing here owns
    // anything that a jump back would leak besides what is freed below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, WINDOW_W, WINDOW_H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int r = 0; r < WINDOW_H; r++) png_write_row(png, rgb + r * WINDOW_W * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0;
}

// Every file is checked before anything runs, so a run never goes through
// its frames only to fail, or to look as if it had loaded something.
int check_files(Options &o) {
    if (o.load) {
        static char found[ZEFT_PATH_MAX];
        // A bare disk image name may also be one of the drive directory's
        // files.
        struct stat st;
        if (k4_has_type(o.load, ".d64") && stat(o.load, &st) != 0 && !strchr(o.load, '/')) {
            int n = snprintf(found, sizeof found, "%s/%s", ad_get_drive_dir(), o.load);
            if (n > 0 && size_t(n) < sizeof found && stat(found, &st) == 0) o.load = found;
        }
        if (!k4_check_load_file("kesto4-run", "--load", o.load)) return 2;
        if (strlen(o.load) >= size_t(ZEFT_PATH_MAX)) return usage_error("--load %s: path too long", o.load);
    }
    if (o.disk) {
        const char *why = nullptr;
        if (d64_check(o.disk, &why) != D64_OK) {
            fprintf(stderr, "kesto4-run: --disk %s: %s\n", o.disk, why);
            return 2;
        }
    }
    if (o.record && !o.tape) return usage_error("--record needs --tape%s", "");
    if (o.tape) {
        if (!k4_has_type(o.tape, ".tap")) return usage_error("--tape %s: not a .tap file", o.tape);
        if (!k4_check_load_file("kesto4-run", "--tape", o.tape)) return 2;
        if (strlen(o.tape) >= sizeof ted8360->tap.tapefilename)
            return usage_error("--tape %s: path too long", o.tape);
    }
    if (o.load_state) {
        if (o.load) return usage_error("--load and --load-state exclude each other: %s", o.load_state);
        if (!k4_check_input_file("kesto4-run", "--load-state", o.load_state)) return 2;
    }
    if (o.save_state && !check_output_file("--save-state", o.save_state)) return 2;
    if (o.screenshot && !check_output_file("--screenshot", o.screenshot)) return 2;
    if (o.dump_ram && !check_output_file("--dump-ram", o.dump_ram)) return 2;
    if (o.wav && !check_output_file("--wav", o.wav)) return 2;
    // A drive directory that is missing is fine (a save creates it); one
    // that is a file can never be used.
    struct stat st;
    if (o.drive_dir && stat(o.drive_dir, &st) == 0 && !S_ISDIR(st.st_mode))
        return usage_error("--drive-dir %s: not a directory", o.drive_dir);
    return 0;
}

int parse(int argc, char **argv, Options &o) {
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&](const char *&out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        const char *v = nullptr;
        if (a == "--frames") {
            if (!value(v)) return usage_error("%s needs a number of frames", a.c_str());
            char *end = nullptr;
            errno = 0;
            long n = strtol(v, &end, 10);
            if (errno || !*v || *end || n < 0 || n > 100000000)
                return usage_error("bad number of frames: %s", v);
            o.frames = n;
        } else if (a == "--dump-ram") {
            if (!value(o.dump_ram)) return usage_error("%s needs a file name", a.c_str());
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return usage_error("%s needs a file name", a.c_str());
        } else if (a == "--wav") {
            if (!value(o.wav)) return usage_error("%s needs a file name", a.c_str());
        } else if (a == "--text") {
            o.text = true;
        } else if (a == "--drive-dir") {
            if (!value(v)) return usage_error("%s needs a directory", a.c_str());
            if (!*v || !ad_set_drive_dir(v)) return usage_error("bad drive directory: %s", v);
            o.drive_dir = v;
        } else if (a == "--true-drive") {
            o.true_drive = true;
        } else if (a == "--tape") {
            if (!value(o.tape)) return usage_error("%s needs a file name", a.c_str());
        } else if (a == "--record") {
            o.record = true;
        } else if (a == "--bench") {
            o.bench = true;
        } else if (a == "--disk") {
            if (!value(o.disk)) return usage_error("%s needs a disk image", a.c_str());
        } else if (a == "--show-frames") {
            o.show_frames = true;
        } else if (a == "--play-sound") {
            o.play_sound = true;
        } else if (a == "--save-state") {
            if (!value(o.save_state)) return usage_error("%s needs a file name", a.c_str());
        } else if (a == "--load-state") {
            if (!value(o.load_state)) return usage_error("%s needs a file name", a.c_str());
        } else if (a == "--load") {
            if (!value(o.load)) return usage_error("%s needs a file name", a.c_str());
        } else if (a == "--until-text") {
            if (!value(o.until_text)) return usage_error("%s needs a text", a.c_str());
            if (!*o.until_text) return usage_error("%s needs a text that is not empty", a.c_str());
        } else if (a == "--until-ram") {
            if (!value(v)) return usage_error("%s needs ADDR=VALUE", a.c_str());
            std::string arg = v;
            size_t eq = arg.find('=');
            long addr = 0, val = 0;
            if (eq == std::string::npos || !parse_number(arg.substr(0, eq).c_str(), 0xFFFF, addr) ||
                !parse_number(arg.substr(eq + 1).c_str(), 0xFF, val))
                return usage_error("bad --until-ram (ADDR=VALUE, ADDR 0-65535, VALUE 0-255): %s", v);
            o.until_addr = addr;
            o.until_value = int(val);
        } else if (a == "--help" || a == "-h") {
            fputs(USAGE, stdout);
            return -1;
        } else if (a == "--version") {
            printf("kesto4-run %s\n", K4_VERSION);
            return -1;
        } else if (a == "--press") {
            if (!value(v)) return usage_error("%s needs FRAME:KEY[:FRAMES]", a.c_str());
            if (!add_press(v))
                return usage_error(input_count == INPUT_MAX ? "too many --press and --joy: %s"
                                                            : "bad --press (FRAME:KEY[:FRAMES]): %s",
                                   v);
        } else if (a == "--joy") {
            if (!value(v)) return usage_error("%s needs FRAME:PORT:DIRECTION[:FRAMES]", a.c_str());
            if (!add_joy(v))
                return usage_error(input_count == INPUT_MAX ? "too many --press and --joy: %s"
                                                            : "bad --joy (FRAME:PORT:DIRECTION[:FRAMES]): %s",
                                   v);
        } else if (a == "--type") {
            if (!value(o.type)) return usage_error("%s needs a text", a.c_str());
            int bad = 0;
            if (k4_typist_set(&typist, o.type, &bad))
                return usage_error("cannot type this text on the keyboard: %s", o.type + bad);
        } else {
            return usage_error("unknown option: %s", a.c_str());
        }
    }
    if (o.wav && o.frames > SoundRecorder::MAX_FRAMES)
        return usage_error("too many frames for one WAV file: %s", std::to_string(o.frames).c_str());
    return check_files(o);
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    if (int rc = parse(argc, argv, o)) return rc < 0 ? 0 : rc;

    MEM &m = *ted8360;
    zeft_initialize();
    m.cpu = machine;
    init_palette();

    // The recording takes one device buffer per frame, after the frame, as
    // the callback would with sound on at full master volume.
    SoundRecorder wav;
    if (o.wav && wav.open(o.wav)) {
        fprintf(stderr, "kesto4-run: cannot write %s\n", o.wav);
        return 2;
    }

    // After the recorder's start, which puts the sound generator back to
    // its beginning: the state brings the generator's own position.
    if (o.load_state) {
        char why[512];
        if (k4_state_load_file(m, *machine, o.load_state, why, sizeof why)) {
            fprintf(stderr, "kesto4-run: --load-state %s: %s\n", o.load_state, why);
            if (o.wav) {
                wav.close();
                remove(o.wav);
            }
            return 2;
        }
    }

    // The --disk image and a .d64 --load go to the drive in use as device 8
    // only (a .d64 --load through the loader, after the reset).
    if (o.true_drive) {
        // held for the run: the reset of a --load asks the setting again
        zeft_true_drive_forced = 1;
        k4_true_drive_on(m);
    }
    if (o.disk) {
        const char *why = "";
        if (k4_disk_insert(o.disk, &why)) {
            fprintf(stderr, "kesto4-run: --disk %s: %s\n", o.disk, why);
            return 2;
        }
    }

    // As the menu does it: reset now, load at the end of the tenth frame.
    if (o.load) zeft_set_load_prg(o.load, k4_has_type(o.load, ".zip"));
    if (o.tape) {
        snprintf(m.tap.tapefilename, sizeof m.tap.tapefilename, "%s", o.tape);
        m.tap.attach_tap();
        if (o.record)
            m.tap.press_record();
        else
            m.tap.press_play();
    }
    bool until = o.until_text || o.until_addr >= 0;
    bool reached = false;

    // What the handheld's frame loop and audio device do besides emulating,
    // so that their cost can be measured without a screen or a device.
    static u16 shown[WINDOW_W * WINDOW_H];
    static u8 played[SoundRecorder::FRAME_SAMPLES];

    bool typing = false;
    auto start = std::chrono::steady_clock::now();
    long f = 0;
    for (; f < o.frames && !reached; f++) {
        if (o.type && !typing && f >= TYPE_START_FRAME &&
            (m.ram[K4_KEYBUF_COUNT] == 0 || f >= TYPE_START_FRAME + TYPE_WAIT_MAX))
            typing = true;
        if (typing) k4_typist_step(&typist, keybuf_has_room(m));
        input_step(f);
        m.ted_process();
        if (o.show_frames) palette_show_window(m.screen, shown);
        if (o.play_sound) sound_render_buffer(m, 1, 0, 100, played, sizeof played);
        if (o.wav) wav.frame(m, 1, 100);
        zeft_deferred_load_tick();
        if (until)
            reached = (o.until_text && screen_has_text(m, o.until_text)) ||
                      (o.until_addr >= 0 && m.ram[o.until_addr] == o.until_value);
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int rc = until && !reached ? 1 : 0;
    if (until && !reached)
        fprintf(stderr, "kesto4-run: %s not reached in %ld frames\n",
                o.until_text ? "--until-text" : "--until-ram", o.frames);
    if (o.wav && wav.close()) {
        fprintf(stderr, "kesto4-run: cannot write %s\n", o.wav);
        rc = 1;
    }
    if (o.save_state) {
        char why[512];
        if (k4_state_save_file(m, *machine, o.save_state, why, sizeof why)) {
            fprintf(stderr, "kesto4-run: --save-state: %s\n", why);
            rc = 1;
        }
    }
    if (k4_true_drive_flush() != DRIVE_OK) {
        fprintf(stderr, "kesto4-run: the true drive's disk could not be written back\n");
        rc = 1;
    }
    if (o.dump_ram && !write_file(o.dump_ram, m.ram, sizeof m.ram)) {
        fprintf(stderr, "kesto4-run: cannot write %s\n", o.dump_ram);
        rc = 1;
    }
    if (o.screenshot && !write_screenshot(o.screenshot, m)) {
        fprintf(stderr, "kesto4-run: cannot write %s\n", o.screenshot);
        rc = 1;
    }
    // a recording still in the deck is written as the deck is left
    m.tap.detach_tap();
    if (m.tap.lastwrite < 0) {
        fprintf(stderr, "kesto4-run: cannot write the tape recording\n");
        rc = 1;
    }
    if (o.text) print_text_screen(m);
    if (o.bench) {
        double speed = secs > 0 ? (f / 50.0) / secs : 0.0;
        printf("speed: %.2f x real time (%ld frames in %.3f s)\n", speed, f, secs);
    }
    return rc;
}
