// The on-screen keyboard (see psp_orbik.h): skins, pictures, reading the
// pad and drawing.
//
// The skin list is read here rather than through the file requester's
// directory reader, with the same order (case folded, Shift JIS pairs kept
// whole), so that the keyboard does not depend on the requester's listing.
#include "ui/psp_orbik.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "ui/psp_picture.h"

char *psp_kbd_skin_dir[ORBIK_MAX_SKINS];
int psp_kbd_last_skin = -1;
int psp_kbd_skin = -1;
int psp_kbd_skin_first = 1;

namespace {

// What `holding` leaves out: the stick follows continuously, so does shift.
constexpr unsigned NOT_HELD = GP2X_UP | GP2X_RIGHT | GP2X_DOWN | GP2X_LEFT | GP2X_RTRIGGER;

SDL_Surface *keyBits[ORBIK_PICTURES];
int initialized;
int mode;
int shifted;
int selected_x = 1, selected_y = 1;
unsigned holding;
int dirty = 1;
SDL_Surface *orbik_screen;
int moved_x, moved_y;

// Folds ASCII lower case to upper case, leaving both bytes of a Shift JIS
// character (lead byte 0x81-0x9F or 0xE0-0xEF) as they are.
int loc_fold_compare(const char *a, const char *b) {
    for (;;) {
        int ca = static_cast<signed char>(*a), cb = static_cast<signed char>(*b);
        unsigned ua = static_cast<unsigned char>(*a);
        bool lead = (ua >= 0x81 && ua <= 0x9F) || (ua >= 0xE0 && ua <= 0xEF);
        if (!lead) {
            if (ca >= 'a' && ca <= 'z') ca -= 32;
            if (cb >= 'a' && cb <= 'z') cb -= 32;
        }
        if (ca != cb) return ca - cb;
        if (!ca) return 0;
        a++, b++;
        if (lead) {
            if (*a != *b) return static_cast<signed char>(*a) - static_cast<signed char>(*b);
            if (!*a) return 0;
            a++, b++;
        }
    }
}

int loc_skin_order(const void *a, const void *b) {
    return loc_fold_compare(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

// The subdirectories of the skin root, "name/" each, sorted. A name whose
// pictures' paths would not fit the path buffer is left out, with a word on
// standard error, rather than cut into some other path. The whole directory
// is read: past ORBIK_MAX_SKINS the names that sort first are kept, so the
// list does not depend on the order the file system gives.
int loc_read_skin_list() {
    for (char *&name : psp_kbd_skin_dir) {
        free(name);
        name = nullptr;
    }
    DIR *dir = opendir(ORBIK_SKIN_ROOT);
    if (!dir) return 0;
    int count = 0;
    size_t longest_picture = 0;
    for (const char *file : guiStrings) longest_picture = std::max(longest_picture, strlen(file));
    int dropped = 0;
    while (dirent *e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        size_t len = strlen(e->d_name);
        if (strlen(ORBIK_SKIN_ROOT) + len + 1 + longest_picture >= size_t(ORBIK_PATH_MAX)) {
            fprintf(stderr, "keyboard skin name too long, skipped: %s\n", e->d_name);
            continue;
        }
        char path[sizeof ORBIK_SKIN_ROOT + sizeof e->d_name];
        snprintf(path, sizeof path, "%s%s", ORBIK_SKIN_ROOT, e->d_name);
        struct stat st;
        if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        char *name = static_cast<char *>(malloc(len + 2));
        if (!name) break;
        memcpy(name, e->d_name, len);
        name[len] = '/';
        name[len + 1] = 0;
        if (count < ORBIK_MAX_SKINS) {
            psp_kbd_skin_dir[count++] = name;
            continue;
        }
        dropped++;
        int last = 0;
        for (int i = 1; i < count; i++)
            if (loc_fold_compare(psp_kbd_skin_dir[i], psp_kbd_skin_dir[last]) > 0) last = i;
        if (loc_fold_compare(name, psp_kbd_skin_dir[last]) < 0) std::swap(name, psp_kbd_skin_dir[last]);
        free(name);
    }
    closedir(dir);
    if (dropped) fprintf(stderr, "more than %d keyboard skins: %d left out\n", ORBIK_MAX_SKINS, dropped);
    qsort(psp_kbd_skin_dir, size_t(count), sizeof psp_kbd_skin_dir[0], loc_skin_order);
    return count;
}

void loc_free_pictures() {
    for (SDL_Surface *&p : keyBits) {
        if (p) SDL_FreeSurface(p);
        p = nullptr;
    }
    initialized = 0;
}

// The keyboard is blended over the picture every frame while it is up. As
// SDL_image gives it (RGBA bytes) a blit onto the 5-6-5 screen costs about
// 3.1 M host instructions; in the screen's own alpha format with run-length
// coding of the clear and opaque parts about 0.5 M. Without a screen yet
// (tests) the picture stays as loaded.
SDL_Surface *loc_load_picture(const char *path, const char **why) {
    SDL_Surface *raw = psp_picture_load(path, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE, why);
    if (!raw || !SDL_GetVideoSurface()) return raw;
    SDL_Surface *fast = SDL_DisplayFormatAlpha(raw);
    if (!fast) return raw;
    SDL_FreeSurface(raw);
    SDL_SetAlpha(fast, SDL_SRCALPHA | SDL_RLEACCEL, SDL_ALPHA_OPAQUE);
    return fast;
}

[[noreturn]] void loc_fail() {
    fflush(stdout);
    exit(1);
}

// The twelve pictures of skin n into out, all or none: 0 with the path of
// the one that failed in failed (ORBIK_PATH_MAX) and the reason in *why.
int loc_load_skin(int n, SDL_Surface **out, char *failed, const char **why) {
    for (int i = 0; i < ORBIK_PICTURES; i++) out[i] = nullptr;
    for (int i = 0; i < ORBIK_PICTURES; i++) {
        char path[ORBIK_PATH_MAX];
        // The skin's name ends in '/', each picture's name begins with one.
        snprintf(path, sizeof path, "%s%s%s", ORBIK_SKIN_ROOT, psp_kbd_skin_dir[n], guiStrings[i] + 1);
        out[i] = loc_load_picture(path, why);
        if (!out[i]) {
            snprintf(failed, ORBIK_PATH_MAX, "%s", path);
            for (int k = 0; k < i; k++) SDL_FreeSurface(out[k]);
            for (int k = 0; k < ORBIK_PICTURES; k++) out[k] = nullptr;
            return 0;
        }
    }
    return 1;
}

}  // namespace

void orbik_init_skin() {
    int count = loc_read_skin_list();
    psp_kbd_last_skin = count - 1;
    if (count == 0) return;
    if (psp_kbd_skin == -1 || psp_kbd_skin > psp_kbd_last_skin) {
        psp_kbd_skin_first = 0;
        psp_kbd_skin = 0;
        for (int i = 0; i < count; i++)
            if (!strcasecmp(psp_kbd_skin_dir[i], "default/")) {
                psp_kbd_skin = i;
                break;
            }
    }
}

int orbik_load() {
    if (initialized) return 1;
    if (psp_kbd_skin_first) orbik_init_skin();
    if (psp_kbd_last_skin < 0) {
        printf("no keyboard skin in %s directory !\n", ORBIK_SKIN_ROOT);
        // Most often kesto4 was simply started somewhere else.
        fputs("kesto4: start it in its runtime directory, which holds graphics/, set/, kbd/ and prg/ "
              "(build/runtime after a build; `make run` starts it there)\n",
              stderr);
        loc_fail();
    }
    // A skin number from outside (the mapping menu) that the list does not
    // have falls back to the first skin rather than past the list.
    if (psp_kbd_skin < 0 || psp_kbd_skin > psp_kbd_last_skin) psp_kbd_skin = 0;
    char failed[ORBIK_PATH_MAX];
    const char *why = "";
    if (!loc_load_skin(psp_kbd_skin, keyBits, failed, &why)) {
        printf("can't load image %s\n", failed);
        fprintf(stderr, "%s: %s\n", failed, why);
        loc_fail();
    }
    initialized = 1;
    dirty = 1;
    return 1;
}

int orbik_change_skin() {
    if (!initialized) return orbik_load();
    if (psp_kbd_skin < 0 || psp_kbd_skin > psp_kbd_last_skin) return 0;
    SDL_Surface *next[ORBIK_PICTURES];
    char failed[ORBIK_PATH_MAX];
    const char *why = "";
    if (!loc_load_skin(psp_kbd_skin, next, failed, &why)) {
        fprintf(stderr, "can't load image %s: %s\n", failed, why);
        return 0;
    }
    loc_free_pictures();
    memcpy(keyBits, next, sizeof keyBits);
    initialized = 1;
    dirty = 1;
    return 1;
}

void orbik_free() { loc_free_pictures(); }

void orbik_set_screen(SDL_Surface *screen) {
    orbik_screen = screen;
    orbik_moveTo(0, 0);
}

void orbik_moveTo(int dx, int dy) {
    if (!orbik_screen) return;
    moved_x = orbik_screen->w - ORBIK_SIZE + dx;
    moved_y = orbik_screen->h - ORBIK_SIZE + dy;
}

int orbik_readInput(const gp2xCtrlData *sample) {
    unsigned m = sample->Buttons;
    int x = (m & GP2X_LEFT) && !(m & GP2X_RIGHT) ? 0 : (m & GP2X_RIGHT) && !(m & GP2X_LEFT) ? 2 : 1;
    int y = (m & GP2X_UP) && !(m & GP2X_DOWN) ? 0 : (m & GP2X_DOWN) && !(m & GP2X_UP) ? 2 : 1;
    if (x != selected_x || y != selected_y) dirty = 1;
    selected_x = x;
    selected_y = y;
    int s = (m & GP2X_RTRIGGER) ? 1 : 0;
    if (s != shifted) dirty = 1;
    shifted = s;

    int result = ORBIK_NONE;
    if (!holding) {
        if (m & (GP2X_Y | GP2X_A | GP2X_X | GP2X_B)) {
            int p = (m & GP2X_Y) ? 0 : (m & GP2X_A) ? 1 : (m & GP2X_X) ? 2 : 3;
            result = modeChar[90 * mode + 45 * shifted + 15 * selected_y + 5 * selected_x + p];
        } else if (m & GP2X_LTRIGGER) {
            mode = 1 - mode;
            dirty = 1;
        } else if (m & GP2X_SELECT) {
            result = ORBIK_SELECT;
        } else if (m & GP2X_START) {
            result = ORBIK_START;
        }
    }
    holding = m & ~NOT_HELD;
    return result;
}

void surface_draw(SDL_Surface *picture) { surface_draw_offset(picture, nullptr); }

void surface_draw_offset(SDL_Surface *picture, SDL_Rect *source) {
    if (!orbik_screen || !picture) return;
    SDL_Rect to = {Sint16(moved_x), Sint16(moved_y), 0, 0};
    SDL_BlitSurface(picture, source, orbik_screen, &to);
}

void orbik_render() {
    dirty = 0;
    if (!initialized) return;
    int base = 6 * mode + 3 * shifted;
    surface_draw(keyBits[base + (selected_x == 1 && selected_y == 1 ? 0 : 1)]);
    SDL_Rect tile = {Sint16(ORBIK_TILE * selected_x), Sint16(ORBIK_TILE * selected_y), ORBIK_TILE, ORBIK_TILE};
    int x = moved_x, y = moved_y;
    moved_x += ORBIK_CELL_STEP * selected_x;
    moved_y += ORBIK_CELL_STEP * selected_y;
    surface_draw_offset(keyBits[base + 2], &tile);
    moved_x = x;
    moved_y = y;
}

int orbik_isinitialized() { return initialized; }
int orbik_dirty() { return dirty; }
int orbik_get_mode() { return mode; }
int orbik_get_shifted() { return shifted; }
void orbik_get_selected(int *x, int *y) {
    *x = selected_x;
    *y = selected_y;
}

void orbik_reset_state() {
    mode = 0;
    shifted = 0;
    selected_x = selected_y = 1;
    holding = 0;
    dirty = 1;
}
