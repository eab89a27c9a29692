// kesto4-run: the machine without a window.
//
// Runs frames as fast as it can and writes what tests and scripts need to
// files or standard output. It links the core only, which proves every build
// that the core needs no display, audio device or joystick.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <png.h>
#include <strings.h>

#include "config/global.h"
#include "machine/cpu.h"
#include "machine/tedmem.h"
#include "shell/loader.h"
#include "shell/palette.h"
#include "shell/typist.h"
#include "peripherals/sound.h"
#include "peripherals/archdep.h"

namespace {

struct Options {
    long frames = 300;
    const char *dump_ram = nullptr;
    const char *screenshot = nullptr;
    const char *wav = nullptr;
    bool text = false;
    bool bench = false;
    const char *load = nullptr;
    const char *type = nullptr;
};

// The typing waits until the firmware is at its prompt: the tenth frame
// after the reset (when a requested load happens) and, after that, an
// empty keyboard buffer, so that a loaded program's RUN has been taken.
// A machine that never empties it gets the text after TYPE_WAIT_MAX frames
// all the same.
constexpr long TYPE_START_FRAME = 11;
constexpr long TYPE_WAIT_MAX = 50;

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

void print_text_screen(const MEM &m) {
    const u8 *matrix = m.colorbank + 0x400;
    for (int row = 0; row < 25; row++) {
        char line[41];
        for (int col = 0; col < 40; col++) line[col] = screen_code_ascii(matrix[row * 40 + col]);
        line[40] = 0;
        printf("%s\n", line);
    }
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
        } else if (a == "--bench") {
            o.bench = true;
        } else if (a == "--load") {
            if (!value(o.load)) return usage_error("%s needs a file name", a.c_str());
            FILE *f = fopen(o.load, "rb");
            if (!f) return usage_error("cannot read %s", o.load);
            fclose(f);
            if (strlen(o.load) >= size_t(ZEFT_PATH_MAX)) return usage_error("path too long: %s", o.load);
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
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    if (int rc = parse(argc, argv, o)) return rc;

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

    // As the menu does it: reset now, load at the end of the tenth frame.
    if (o.load) {
        size_t n = strlen(o.load);
        int zip = n >= 4 && !strcasecmp(o.load + n - 4, ".zip");
        zeft_set_load_prg(o.load, zip);
    }

    bool typing = false;
    auto start = std::chrono::steady_clock::now();
    for (long f = 0; f < o.frames; f++) {
        if (o.type && !typing && f >= TYPE_START_FRAME &&
            (m.ram[K4_KEYBUF_COUNT] == 0 || f >= TYPE_START_FRAME + TYPE_WAIT_MAX))
            typing = true;
        if (typing) k4_typist_step(&typist);
        m.ted_process();
        if (o.wav) wav.frame(m, 1, 100);
        zeft_deferred_load_tick();
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int rc = 0;
    if (o.wav && wav.close()) {
        fprintf(stderr, "kesto4-run: cannot write %s\n", o.wav);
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
    if (o.text) print_text_screen(m);
    if (o.bench) {
        double speed = secs > 0 ? (o.frames / 50.0) / secs : 0.0;
        printf("speed: %.2f x real time (%ld frames in %.3f s)\n", speed, o.frames, secs);
    }
    return rc;
}
