// The file requester (see psp_fmgr.h).
//
// Choices beyond the bare listing rules:
// - A directory that cannot be read, a path that would not fit its buffer
//   and a file that cannot be deleted each get a red line beside the list;
//   the requester stays where it was.
// - Deleting unlinks, which never removes a directory, and only a name
//   read from the listed directory (readdir gives no "/" and the listing
//   holds no hidden name), so nothing outside that directory is touched.
// - An archive chosen where no archive can be used (the settings or the
//   mapping requester) is reported as a failure rather than as loaded.
// - A directory with more entries than the listing holds keeps those that
//   sort first (directories, then names from the start of the order), and
//   the requester says the list was cut.
// - The screen shows the directory listed, which rows of how many, a line
//   of key hints, names as wide as the screen (a longer one keeps its
//   extension), and the drive directory ($HOME/zeft, where the machine's
//   SAVEs go) one key away; going up from its top returns to "./".
#include "ui/psp_fmgr.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "config/global.h"
#include "config/kbd_map.h"
#include "hw/gp2x_psp.h"
#include "peripherals/archdep.h"
#include "peripherals/d64.h"
#include "peripherals/drive1541.h"
#include "peripherals/truedrive.h"
#include "ui/psp_kbd.h"
#include "ui/psp_menu_loop.h"
#include "ui/psp_sdl.h"

fmgr_entry_t files[FMGR_MAX_ENTRIES];
fmgr_entry_t *sortfiles[FMGR_MAX_ENTRIES];
int nfiles;
int user_file_format;
int fmgr_list_cut;

namespace {

char user_filedir_prg[FMGR_PATH_MAX];
char user_filedir_kbd[FMGR_PATH_MAX];
char user_filedir_set[FMGR_PATH_MAX];
bool loc_dirs_ready;

i32 sel;  // kept from one request to the next

constexpr u32 REPEAT_US = 150000;
// A name fills the row but for the last column, where the scroll marks go.
constexpr int NAME_COLUMNS = PSP_SDL_SCREEN_WIDTH / 6 - 1;
constexpr int HEADER_Y = 3, HINT_Y = 228;
#if K4_GP2X
constexpr const char *HINTS = "B open  A back  Y up  L drive dir  R delete";
#else
constexpr const char *HINTS = "Return open  Esc back  kp+ up  PgUp drive  PgDn del";
#endif

bool is_sjis_lead(u8 c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

// Upper-cases ASCII letters, leaving both bytes of a Shift JIS character.
void fold(const char *in, char *out) {
    size_t i = 0;
    while (in[i]) {
        u8 c = u8(in[i]);
        if (is_sjis_lead(c)) {
            out[i] = in[i];
            i++;
            if (!in[i]) break;
            out[i] = in[i];
            i++;
            continue;
        }
        out[i++] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : char(c);
    }
    out[i] = 0;
}

bool kind_listed(int ext) {
    if (ext == user_file_format) return true;
    if (ext == FMGR_FORMAT_ZIP && user_file_format != FMGR_FORMAT_KBD && user_file_format != FMGR_FORMAT_D64)
        return true;
    return user_file_format == FMGR_FORMAT_PRG && (ext == FMGR_FORMAT_D64 || ext == FMGR_FORMAT_TAP);
}

bool fill_entry(fmgr_entry_t &e, const char *name, bool is_dir) {
    size_t n = strlen(name);
    if (n + (is_dir ? 1 : 0) >= FMGR_NAME_MAX) return false;  // cannot be held: left out
    memcpy(e.name, name, n + 1);
    if (is_dir) {
        e.name[n] = '/';
        e.name[n + 1] = 0;
    }
    e.is_dir = is_dir;
    return true;
}

bool add_entry(const char *name, bool is_dir) {
    if (nfiles >= FMGR_MAX_ENTRIES) return false;
    fmgr_entry_t &e = files[nfiles];
    if (!fill_entry(e, name, is_dir)) return true;
    sortfiles[nfiles] = &e;
    nfiles++;
    return true;
}

void shuffle_and_sort(int first);

// The listing is full: an entry that sorts before its last one takes that
// one's place, in order (the listing from `first` on is kept sorted from
// the first such entry on).
void add_over_full(int first, const char *name, bool is_dir) {
    static fmgr_entry_t cand;
    if (!fill_entry(cand, name, is_dir)) return;
    if (!fmgr_list_cut) {
        shuffle_and_sort(first);
        fmgr_list_cut = 1;
    }
    fmgr_entry_t *last = sortfiles[FMGR_MAX_ENTRIES - 1];
    if (FMGR_MAX_ENTRIES - 1 < first || psp_fmgr_compare(&cand, last) >= 0) return;
    int lo = first, hi = FMGR_MAX_ENTRIES - 1;  // the place is in [lo, hi]
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (psp_fmgr_compare(sortfiles[mid], &cand) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    memmove(&sortfiles[lo + 1], &sortfiles[lo], sizeof sortfiles[0] * size_t(FMGR_MAX_ENTRIES - 1 - lo));
    *last = cand;
    sortfiles[lo] = last;
}

bool entry_is_dir(const char *directory, const struct dirent *d) {
    if (d->d_type == DT_DIR) return true;
    if (d->d_type != DT_UNKNOWN && d->d_type != DT_LNK) return false;
    char path[FMGR_DIR_MAX + FMGR_NAME_MAX];
    snprintf(path, sizeof path, "%s%s", directory, d->d_name);
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads one directory into the listing after what it already holds (the
// entries from `first` on are the directory's).
int read_dir(const char *directory, bool dirs_only, int first) {
    fmgr_list_cut = 0;
    DIR *dir = opendir(directory);
    if (!dir) return -1;
    for (;;) {
        struct dirent *d = readdir(dir);
        if (!d) break;
        if (d->d_name[0] == '.') continue;
        bool is_dir = entry_is_dir(directory, d);
        if (!is_dir && (dirs_only || !kind_listed(psp_fmgr_getExtId(d->d_name)))) continue;
        if (!add_entry(d->d_name, is_dir)) add_over_full(first, d->d_name, is_dir);
    }
    closedir(dir);
    return 0;
}

// Directories come back from many file systems already sorted, which is
// the first-element pivot's worst case: mix them first.
void shuffle_and_sort(int first) {
    int n = nfiles - first;
    if (n < 2) return;
    for (int i = 0; i < n; i++) {
        int j = rand() % n;
        fmgr_entry_t *t = sortfiles[first + i];
        sortfiles[first + i] = sortfiles[first + j];
        sortfiles[first + j] = t;
    }
    sort(sortfiles, first, nfiles - 1);
}

// --- the request loop ----------------------------------------------------

char loc_cur_dir[FMGR_DIR_MAX];
i32 loc_top;
int loc_dir_error;          // the listed directory could not be read
const char *loc_notice;     // a red line until the next action

char loc_drive_root[FMGR_DIR_MAX];  // the drive directory with its "/"

void list_current() {
    loc_dir_error = getDir(loc_cur_dir) != 0;
}

// What a row shows of an entry: ".." says what it is, and a name too long
// for the row keeps its end (the extension) after a "~".
void row_text(const fmgr_entry_t *e, char *line) {
    if (!strcmp(e->name, "..")) {
        snprintf(line, NAME_COLUMNS + 1, ".. (parent directory)");
    } else {
        size_t n = strlen(e->name);
        if (n <= size_t(NAME_COLUMNS)) {
            memcpy(line, e->name, n + 1);
        } else {
            constexpr size_t TAIL = 8;
            size_t head = size_t(NAME_COLUMNS) - TAIL - 1;
            memcpy(line, e->name, head);
            line[head] = '~';
            memcpy(line + head + 1, e->name + n - TAIL, TAIL + 1);
        }
    }
    string_fill_with_space(line, NAME_COLUMNS);
}

void draw_header() {
    u16 white = psp_menu_colour(MENU_WHITE);
    char range[48] = "";
    if (nfiles > FMGR_ROWS || fmgr_list_cut) {
        int last = loc_top + FMGR_ROWS < nfiles ? loc_top + FMGR_ROWS : nfiles;
        snprintf(range, sizeof range, "%d-%d of %d%s", loc_top + 1, last, nfiles, fmgr_list_cut ? ", cut" : "");
    }
    int room = PSP_SDL_SCREEN_WIDTH / 6 - int(strlen(range)) - 1;
    char dir[FMGR_DIR_MAX + 4];
    size_t n = strlen(loc_cur_dir);
    if (int(n) <= room)
        snprintf(dir, sizeof dir, "%s", loc_cur_dir);
    else
        snprintf(dir, sizeof dir, "...%s", loc_cur_dir + n - size_t(room - 3));
    psp_sdl_back2_print(0, HEADER_Y, dir, white);
    if (range[0]) psp_sdl_back2_print(PSP_SDL_SCREEN_WIDTH - 6 * int(strlen(range)), HEADER_Y, range, white);
}

void draw_list() {
    psp_sdl_blit_background();
    draw_header();
    char line[FMGR_NAME_MAX + 1];
    for (int r = 0; r < FMGR_ROWS; r++) {
        int idx = loc_top + r;
        if (idx >= nfiles) break;
        row_text(sortfiles[idx], line);
        psp_sdl_back2_print(0, 15 + 10 * r, line, psp_menu_colour(idx == sel ? MENU_CYAN : MENU_GREY));
    }
    // Marks in the last column: more rows above, more below.
    int mark_x = PSP_SDL_SCREEN_WIDTH - 6;
    if (loc_top > 0) psp_sdl_back2_print(mark_x, 15, "^", psp_menu_colour(MENU_WHITE));
    if (loc_top + FMGR_ROWS < nfiles)
        psp_sdl_back2_print(mark_x, 15 + 10 * (FMGR_ROWS - 1), "v", psp_menu_colour(MENU_WHITE));
    if (loc_notice)
        psp_sdl_back2_print(0, HINT_Y, loc_notice, psp_menu_colour(MENU_RED));
    else if (loc_dir_error)
        psp_sdl_back2_print(0, HINT_Y, "Can't read directory !", psp_menu_colour(MENU_RED));
    else
        psp_sdl_back2_print(0, HINT_Y, HINTS, psp_menu_colour(MENU_GREEN));
}

// The drive directory as a directory to list ("/" at the end); false when
// there is none or it does not fit.
bool drive_root() {
    const char *d = ad_get_drive_dir();
    int n = d[0] ? snprintf(loc_drive_root, sizeof loc_drive_root, "%s/", d) : -1;
    return n > 0 && n < int(FMGR_PATH_MAX) - 1;
}

void go_drive() {
    if (!drive_root()) {
        loc_notice = "No drive directory !";
        return;
    }
    strcpy(loc_cur_dir, loc_drive_root);
    list_current();
    sel = 0;
}

void clamp() {
    if (loc_top > nfiles - FMGR_ROWS) loc_top = nfiles - FMGR_ROWS;
    if (loc_top < 0) loc_top = 0;
    if (sel > nfiles - 1) sel = nfiles - 1;
    if (sel < 0) sel = 0;
    if (sel >= loc_top + FMGR_ROWS) loc_top = sel - (FMGR_ROWS - 1);
    if (loc_top > sel) loc_top = sel;
}

void go_up() {
    if (!strcmp(loc_cur_dir, "./")) return;
    if (drive_root() && !strcmp(loc_cur_dir, loc_drive_root)) {
        // The drive directory's top: back to the working directory.
        strcpy(loc_cur_dir, "./");
        list_current();
        sel = 0;
        return;
    }
    size_t n = strlen(loc_cur_dir);
    if (n && loc_cur_dir[n - 1] == '/') loc_cur_dir[--n] = 0;
    char *slash = strrchr(loc_cur_dir, '/');
    char left[FMGR_NAME_MAX];
    if (!slash) {
        // Not below "./": start over from the working directory.
        strcpy(loc_cur_dir, "./");
        left[0] = 0;
    } else {
        snprintf(left, sizeof left, "%s/", slash + 1);
        slash[1] = 0;
    }
    list_current();
    sel = 0;
    for (int i = 0; i < nfiles; i++) {
        if (left[0] && !strcmp(sortfiles[i]->name, left)) {
            sel = i;
            loc_top = i - 3;
            break;
        }
    }
}

void go_down(const char *name) {
    size_t n = strlen(loc_cur_dir);
    if (n + strlen(name) >= FMGR_DIR_MAX) {
        loc_notice = "Name too long !";
        return;
    }
    strcat(loc_cur_dir, name);
    list_current();
    sel = 0;
}

// The full path of the selected entry; false when it would not fit.
bool selected_path(char *result) {
    int n = snprintf(result, FMGR_PATH_MAX, "%s%s", loc_cur_dir, sortfiles[sel]->name);
    if (n < 0 || n >= FMGR_PATH_MAX) {
        result[0] = 0;
        loc_notice = "Name too long !";
        return false;
    }
    return true;
}

// Only called once a file's path in the current directory fitted into
// FMGR_PATH_MAX, so the directory does too.
void set_caller_dir(char *directory) {
    size_t n = strlen(loc_cur_dir);
    if (n >= FMGR_PATH_MAX) return;
    memcpy(directory, loc_cur_dir, n + 1);
}

void delete_selected(char *result, char *directory) {
    if (!selected_path(result)) return;
    set_caller_dir(directory);
    psp_sdl_back2_print(190, 70, "Delete a file", psp_menu_colour(MENU_RED));
    u32 buttons = psp_menu_confirm(170, 80);
    psp_kbd_wait_no_button();
    if (!(buttons & GP2X_X)) return;

    for (int i = sel; i < nfiles - 1; i++) sortfiles[i] = sortfiles[i + 1];
    nfiles--;
    struct stat st;
    if (lstat(result, &st) != 0 || S_ISDIR(st.st_mode) || unlink(result) != 0) loc_notice = "Can't delete file !";
}

}  // namespace

int psp_fmgr_getExtId(const char *name) {
    static const struct {
        const char *ext;
        int kind;
    } kinds[] = {
        {".prg", FMGR_FORMAT_PRG}, {".sta", FMGR_FORMAT_STA}, {".kbd", FMGR_FORMAT_KBD}, {".zip", FMGR_FORMAT_ZIP},
        {".set", FMGR_FORMAT_SET}, {".d64", FMGR_FORMAT_D64}, {".tap", FMGR_FORMAT_TAP},
    };
    const char *dot = strrchr(name, '.');
    if (!dot) return FMGR_FORMAT_NONE;
    for (const auto &k : kinds)
        if (!strcasecmp(dot, k.ext)) return k.kind;
    return FMGR_FORMAT_NONE;
}

int psp_fmgr_compare(const fmgr_entry_t *a, const fmgr_entry_t *b) {
    if (a->is_dir != b->is_dir) return a->is_dir ? -1 : 1;
    char fa[FMGR_NAME_MAX], fb[FMGR_NAME_MAX];
    fold(a->name, fa);
    fold(b->name, fb);
    for (size_t i = 0;; i++) {
        signed char ca = fa[i], cb = fb[i];
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}

// Quicksort on the first entry of each range; the smaller side recurses,
// so the stack stays shallow whatever order the entries come in.
void sort(fmgr_entry_t **a, int first, int last) {
    while (first < last) {
        fmgr_entry_t *pivot = a[first];
        int i = first, j = last + 1;
        for (;;) {
            do i++;
            while (i <= last && psp_fmgr_compare(a[i], pivot) < 0);
            do j--;
            while (psp_fmgr_compare(a[j], pivot) > 0);
            if (i >= j) break;
            fmgr_entry_t *t = a[i];
            a[i] = a[j];
            a[j] = t;
        }
        a[first] = a[j];
        a[j] = pivot;
        if (j - first < last - j) {
            sort(a, first, j - 1);
            first = j + 1;
        } else {
            sort(a, j + 1, last);
            last = j - 1;
        }
    }
}

int getDir(const char *directory) {
    nfiles = 0;
    int first = 0;
    if (strcmp(directory, "./")) {
        add_entry("..", true);
        files[0].name[2] = 0;  // ".." without the "/" of other directories
        first = 1;
    }
    int rc = read_dir(directory, false, first);
    shuffle_and_sort(first);
    return rc;
}

int psp_fmgr_get_dir_list(const char *directory, int max, char **list) {
    nfiles = 0;
    if (read_dir(directory, true, 0) != 0) return 0;
    shuffle_and_sort(0);
    int n = nfiles < max ? nfiles : max;
    int kept = 0;
    for (int i = 0; i < n; i++) {
        char *copy = strdup(sortfiles[i]->name);
        if (copy) list[kept++] = copy;
    }
    return kept;
}

int psp_file_request(char *result, char *directory) {
    nfiles = 0;
    snprintf(loc_cur_dir, sizeof loc_cur_dir, "%s", directory);
    list_current();
    loc_top = 0;
    loc_notice = nullptr;
    clamp();
    psp_menu_repeat_t rep = {0, 0};
    for (;;) {
        draw_list();
        psp_sdl_flip();
        gp2xCtrlData c;
        if (!psp_menu_read(&rep, REPEAT_US, 1, &c)) continue;
        u32 m = c.Buttons;
        loc_notice = nullptr;
        if (m & (GP2X_B | GP2X_X)) {
            if (nfiles > 0) {
                const fmgr_entry_t *e = sortfiles[sel];
                if (!e->is_dir) {
                    if (selected_path(result)) {
                        set_caller_dir(directory);
                        return 1;
                    }
                } else if (!strcmp(e->name, "..")) {
                    go_up();
                } else {
                    go_down(e->name);
                }
            }
        } else if (m & GP2X_Y) {
            go_up();
        } else if (m & (GP2X_A | GP2X_SELECT)) {
            return 0;
        } else if (m & GP2X_UP) {
            sel--;
        } else if (m & GP2X_DOWN) {
            sel++;
        } else if (m & GP2X_LEFT) {
            sel -= 10;
        } else if (m & GP2X_RIGHT) {
            sel += 10;
        } else if (m & GP2X_LTRIGGER) {
            go_drive();
        } else if (m & GP2X_RTRIGGER) {
            if (nfiles > 0 && !sortfiles[sel]->is_dir) {
                delete_selected(result, directory);
                psp_menu_forget(&rep);
            }
        }
        clamp();
    }
}

void psp_fmgr_restart() {
    loc_dirs_ready = false;
    sel = 0;
}

int psp_fmgr_menu(int kind) {
    if (!loc_dirs_ready) {
        snprintf(user_filedir_prg, sizeof user_filedir_prg, "%s/prg/", ".");
        snprintf(user_filedir_kbd, sizeof user_filedir_kbd, "%s/kbd/", ".");
        snprintf(user_filedir_set, sizeof user_filedir_set, "%s/set/", ".");
        loc_dirs_ready = true;
    }
    user_file_format = kind;
    psp_kbd_wait_no_button();

    char *dir = kind == FMGR_FORMAT_KBD ? user_filedir_kbd : kind == FMGR_FORMAT_SET ? user_filedir_set : user_filedir_prg;
    char path[FMGR_PATH_MAX];
    if (!psp_file_request(path, dir)) {
        psp_kbd_wait_no_button();
        return 0;
    }

    int rc = 0;
    struct stat st;
    if (stat(path, &st) != 0) {
        rc = -1;
    } else {
        int op = 0;
        switch (psp_fmgr_getExtId(path)) {
        case FMGR_FORMAT_D64:
            // The main menu's disk line mounts only; Load PRG also starts
            // the first file.
            if (kind == FMGR_FORMAT_D64) {
                // into the drive in use as device 8, the old disk written back
                op = k4_disk_insert(path, nullptr) == 0 ? 0 : 1;
                break;
            }
            op = zeft_set_load_prg(path, 0);
            break;
        case FMGR_FORMAT_PRG:
        case FMGR_FORMAT_TAP: op = zeft_set_load_prg(path, 0); break;
        case FMGR_FORMAT_STA: op = zeft_load_state(path); break;
        case FMGR_FORMAT_KBD: op = psp_kbd_load_mapping(path); break;
        case FMGR_FORMAT_SET: op = zeft_load_file_settings(path); break;
        case FMGR_FORMAT_ZIP:
            if (kind == FMGR_FORMAT_PRG)
                op = zeft_set_load_prg(path, 1);
            else if (kind == FMGR_FORMAT_STA)
                op = zeft_load_state(path);
            else
                op = 1;
            break;
        default: break;
        }
        rc = op == 0 ? 1 : -1;
    }
    psp_kbd_wait_no_button();
    return rc;
}
