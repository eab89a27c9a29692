// The command lines' shared checks, and kesto4's options (see cmdline.h).
#include "shell/cmdline.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "config/global.h"
#include "config/zip.h"
#include "machine/cpu.h"
#include "machine/state.h"
#include "machine/tedmem.h"
#include "shell/loader.h"

#ifndef K4_VERSION
// Used only when the build does not define the version itself.
#define K4_VERSION "unknown"
#endif

bool k4_has_type(const char *path, const char *ext) {
    size_t n = strlen(path), e = strlen(ext);
    // Only a '.' in the file-name part starts an extension.
    const char *slash = strrchr(path, '/');
    const char *name = slash ? slash + 1 : path;
    // The name must be longer than the extension, so a bare ".prg" has no type. The same test
    // keeps path + n - e inside the name: for "games/a.prg" the name has 5 characters against 4,
    // and the comparison starts at the dot.
    return size_t(path + n - name) > e && !strcasecmp(path + n - e, ext);
}

bool k4_check_input_file(const char *prog, const char *what, const char *path) {
    struct stat st;
    if (stat(path, &st) != 0) {
        fprintf(stderr, "%s: %s %s: %s\n", prog, what, path, strerror(errno));
        return false;
    }
    // Tested apart because opening a directory for reading can succeed on Linux, and the failure
    // would show only at the first read.
    if (S_ISDIR(st.st_mode)) {
        fprintf(stderr, "%s: %s %s: is a directory\n", prog, what, path);
        return false;
    }
    // Opened just to learn whether reading is permitted; the contents are not looked at here.
    FILE *f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "%s: %s %s: %s\n", prog, what, path, strerror(errno));
        return false;
    }
    fclose(f);
    return true;
}

bool k4_check_load_file(const char *prog, const char *what, const char *path) {
    // The reason may sit in a static buffer that the next call overwrites, so it is printed at
    // once and not kept.
    const char *why = zeft_load_refusal(path);
    if (!why) return true;
    fprintf(stderr, "%s: %s %s: %s\n", prog, what, path, why);
    return false;
}

K4FrontOptions k4_front_options;

// Printed by fputs, so a percent sign needs no doubling. The parser does not read this text: a new
// option has to be added in both places.
const char k4_front_usage[] =
    "usage: kesto4 [OPTION]... [FILE]\n"
    "The Plus/4 emulator with its menus. FILE (.prg, .zip, .d64 or .tap) is loaded and started\n"
    "at start-up, as the menu's Load PRG does.\n"
    "  --scale N    the window is N times 320 x 240, N from 1 to 4 (the desktop only)\n"
    "  --load-state FILE  start from the machine state in FILE (a slot's save/sav_NAME_N.sta)\n"
    "  --true-drive       device 8 is the true 1541 on the serial bus (else the high-level drive,\n"
    "                     unless the settings choose the 1541); a .d64 FILE goes into it only\n"
    "  --help, -h   print this text and stop\n"
    "  --version    print the version and stop\n"
    "Desktop keys: the keyboard types on the Plus/4's (F1-F3 and HELP on F1-F4).\n"
    "  Escape                     RUN/STOP (with Shift: SHIFT + RUN/STOP)\n"
    "  ` (left of 1)              ESC                           Tab, left Ctrl  CTRL, C=\n"
    "  Shift + Backspace          INST                          F12         reset\n"
    "  keypad 8 2 4 6, 7 9 1 3    the pad and its diagonals     keypad 5    JOY_FIRE\n"
    "  keypad 0, Enter, ., +      A, B, X, Y                    F9, F10     SELECT, START\n"
    "  Page Up, Page Down         LTRIGGER, RTRIGGER            keypad * /  volume up, down\n"
    "  F5, F6, F7, F8             tape PLAY, RECORD, STOP, REWIND\n"
    "  F11                        full screen on and off\n"
    "  Pause                      pause on and off (handheld: VOL UP + VOL DOWN)\n"
    "  keypad -                   fast-forward while held (handheld: L + R held)\n"
    "  In the menus the arrows move, Return chooses and Escape leaves.\n";

// Arguments are taken from left to right and the first one that ends the program decides: "--help
// --bogus" prints the usage, "--bogus --help" an error. Fields of *o are set along the way and
// stay set on an error; those not named keep what the caller put there.
int k4_front_parse(int argc, char **argv, K4FrontOptions *o) {
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
            fputs(k4_front_usage, stdout);
            return -1;
        }
        if (!strcmp(a, "--version")) {
            printf("kesto4 %s\n", K4_VERSION);
            return -1;
        }
        if (!strcmp(a, "--scale")) {
            // The next argument is taken as the value whatever it looks like, so "--scale --help"
            // is a bad number and not a call for help.
            const char *v = i + 1 < argc ? argv[++i] : nullptr;
            if (!v) {
                fprintf(stderr, "kesto4: --scale needs a number from 1 to 4\n");
                return 2;
            }
            char *end = nullptr;
            long n = strtol(v, &end, 10);
            // An empty value needs its own test, since strtol leaves end at its terminator and
            // *end is 0 as well. For "2x" end stops at the x; a number too large for a long comes
            // back as LONG_MAX and fails the range.
            if (!*v || *end || n < 1 || n > 4) {
                fprintf(stderr, "kesto4: bad --scale (1 to 4): %s\n", v);
                return 2;
            }
#if K4_GP2X
            // The handheld build still accepts "--scale 1", which changes nothing.
            if (n != 1) {
                fprintf(stderr, "kesto4: --scale is for the desktop; the handheld's screen is 320 x 240\n");
                return 2;
            }
#endif
            o->scale = int(n);
            continue;
        }
        if (!strcmp(a, "--true-drive")) {
            o->true_drive = true;
            continue;
        }
        if (!strcmp(a, "--load-state")) {
            // Given twice, the last file name wins, unlike FILE, where a second one is refused.
            o->load_state = i + 1 < argc ? argv[++i] : nullptr;
            if (!o->load_state) {
                fprintf(stderr, "kesto4: --load-state needs a file name\n");
                return 2;
            }
            continue;
        }
        // A lone "-" passes as a file name. A file whose name starts with a dash has to be given
        // with a path, as "./-a.prg".
        if (a[0] == '-' && a[1]) {
            fprintf(stderr, "kesto4: unknown option: %s\n", a);
            return 2;
        }
        if (o->file) {
            fprintf(stderr, "kesto4: one file at a time: %s\n", a);
            return 2;
        }
        o->file = a;
    }
    // Checked only after the whole line is parsed, so a later --help or a wrong option is answered
    // before the disk is touched.
    if (o->file && !k4_check_load_file("kesto4", "cannot load", o->file)) return 2;
    if (o->load_state) {
        if (o->file) {
            fprintf(stderr, "kesto4: a file to load and --load-state exclude each other\n");
            return 2;
        }
        if (!k4_check_input_file("kesto4", "--load-state", o->load_state)) return 2;
        // Read now, before any window opens, so that a state that is
        // refused ends the program here; start-up loads it again for good.
        char why[512];
        // A nonzero result means refused, with the reason in why. The state goes into the global
        // machine, so ted8360 and machine must both point to their objects before this function is
        // called with --load-state.
        if (k4_state_load_file(*ted8360, *machine, o->load_state, why, sizeof why)) {
            fprintf(stderr, "kesto4: --load-state %s: %s\n", o->load_state, why);
            return 2;
        }
    }
    return 0;
}
