// The command lines of kesto4 and kesto4-run: the checks both make of a
// file to load before anything runs, and kesto4's own options.
#pragma once

// Whether the file-name part of path ends in ext (".prg"), in any case.
bool k4_has_type(const char *path, const char *ext);

// A file the loader can take: there, a plain readable file, of a type it
// knows (.prg, .zip, .d64, .tap), and for a program or an archive one that
// holds a program. Otherwise a line on standard error, "PROG: WHAT PATH:
// reason", and false.
bool k4_check_load_file(const char *prog, const char *what, const char *path);

// A file that must be there and be readable: false with the same kind of
// line when it is missing, a directory or unreadable.
bool k4_check_input_file(const char *prog, const char *what, const char *path);

struct K4FrontOptions {
    int scale = 1;              // the window is scale times 320 x 240
    const char *file = nullptr;  // loaded at start-up, as the menu loads
    const char *load_state = nullptr;  // the machine state to start from
    bool true_drive = false;     // device 8 is the true 1541 on the serial bus
};

// kesto4's command line. 0: go on; -1: the usage or the version was
// printed, end with status 0; 2: a message was printed, end with status 2.
int k4_front_parse(int argc, char **argv, K4FrontOptions *o);

extern const char k4_front_usage[];

// kesto4's options as main read them.
extern K4FrontOptions k4_front_options;
