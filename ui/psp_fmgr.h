// The file requester: the modal file chooser of the menus, and the
// directory reader that also lists the on-screen keyboard's skins.
//
// psp_fmgr_menu(kind) lists the start directory of the kind (./prg/,
// ./kbd/ or ./set/), lets the player walk the tree below the working
// directory, pick or delete a file, and hands the picked file to the
// operation its extension calls for. The listing is a fixed array of
// FMGR_MAX_ENTRIES entries, rebuilt on every call; the start directories
// and the selection survive between calls.
#pragma once

constexpr int FMGR_FORMAT_NONE = 0;
constexpr int FMGR_FORMAT_PRG = 1;
constexpr int FMGR_FORMAT_STA = 2;
constexpr int FMGR_FORMAT_KBD = 3;
constexpr int FMGR_FORMAT_ZIP = 4;
constexpr int FMGR_FORMAT_SET = 5;
// Disk and tape images go the program's way: the loader knows them too.
constexpr int FMGR_FORMAT_D64 = 6;
constexpr int FMGR_FORMAT_TAP = 7;

constexpr int FMGR_MAX_ENTRIES = 2048;
constexpr int FMGR_NAME_MAX = 257;  // 255 characters, "/" of a directory, end
constexpr int FMGR_PATH_MAX = 256;  // a chosen file's path, a start directory
constexpr int FMGR_DIR_MAX = 512;   // the directory being listed
constexpr int FMGR_ROWS = 20;

struct fmgr_entry_t {
    char name[FMGR_NAME_MAX];
    int is_dir;
};

// The listing, in reading order (files) and in display order (sortfiles).
extern fmgr_entry_t files[FMGR_MAX_ENTRIES];
extern fmgr_entry_t *sortfiles[FMGR_MAX_ENTRIES];
extern int nfiles;
// 1 when the directory last read held more entries than the listing: it
// then holds the FMGR_MAX_ENTRIES that sort first.
extern int fmgr_list_cut;

// 1: a file was chosen and its operation succeeded (or it has none);
// 0: cancelled; -1: the file cannot be examined or its operation failed.
int psp_fmgr_menu(int kind);
// 1 with the chosen file's path in result (FMGR_PATH_MAX) and the caller's
// directory (FMGR_PATH_MAX) set to where it was; 0 when cancelled.
int psp_file_request(char *result, char *directory);
// Fills the listing for one directory with the entries of the kind asked
// for by the current request. 0, or -1 when the directory cannot be read
// (the listing then holds only "..", or nothing in "./").
int getDir(const char *directory);
// The subdirectories of a directory ("/" appended, hidden ones left out),
// sorted, at most max and at most FMGR_MAX_ENTRIES; each a new copy.
// Returns the count, 0 if the directory cannot be opened.
int psp_fmgr_get_dir_list(const char *directory, int max, char **list);
int psp_fmgr_getExtId(const char *name);
void sort(fmgr_entry_t **a, int first, int last);

// Directories first; then names with ASCII letters folded to capitals,
// compared as signed bytes; a Shift JIS lead byte (0x81-0x9F, 0xE0-0xEF)
// and the byte after it are compared unfolded. <0, 0, >0 like strcmp.
int psp_fmgr_compare(const fmgr_entry_t *a, const fmgr_entry_t *b);

// The kind asked for by the running request (getDir's filter).
extern int user_file_format;

// Back to the state of program start (start directories not yet set, the
// first entry selected), for the tests.
void psp_fmgr_restart();
