// Settings record, settings files, save names, state slot flags and the
// deferred program load (see global.h).
//
// Paths are built as HOME/set/NAME.set and so on; a path that would not fit
// its buffer is treated as a file that does not exist (reading) or cannot
// be created (writing), never cut short into some other file's name.
#include "config/global.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "config/kbd_map.h"
#include "config/keyvalue.h"
#include "config/zip.h"
#include "hw/gp2x_clock.h"
#include "machine/cpu.h"
#include "machine/state.h"
#include "machine/tedmem.h"
#include "peripherals/d64.h"
#include "peripherals/drive1541.h"
#include "peripherals/truedrive.h"
#include "shell/loader.h"

ZEFT_t ZEFT;

i32 zeft_true_drive_forced = 0;

i32 zeft_prg_to_load = 0;
char zeft_prg_to_load_filename[ZEFT_PATH_MAX];
i32 zeft_prg_to_load_zip = 0;

namespace {

constexpr int FILE_PATH = 1024;

// HOME/dir/NAME.ext, or false when it does not fit.
bool game_path(char *out, const char *dir, const char *ext) {
    int n = snprintf(out, FILE_PATH, "%s/%s/%s.%s", ZEFT.zeft_home_dir, dir, ZEFT.zeft_save_name, ext);
    return n > 0 && n < FILE_PATH;
}

bool slot_path(char *out, int slot) {
    int n = snprintf(out, FILE_PATH, "%s/save/sav_%s_%d.sta", ZEFT.zeft_home_dir, ZEFT.zeft_save_name, slot);
    return n > 0 && n < FILE_PATH;
}

bool file_exists(const char *path) {
    struct stat st;
    return stat(path, &st) == 0;
}

void set_clock() { gp2xPowerSetClockFrequency(unsigned(ZEFT.psp_cpu_clock)); }

// The settings file's keys, in the order they are written.
struct setting {
    const char *name;
    i32 ZEFT_t::*field;
};
const setting loc_settings[] = {
    {"psp_cpu_clock", &ZEFT_t::psp_cpu_clock},
    {"psp_joystick_cursor", &ZEFT_t::psp_joystick_cursor},
    {"psp_skip_max_frame", &ZEFT_t::psp_skip_max_frame},
    {"zeft_snd_enable", &ZEFT_t::zeft_snd_enable},
    {"zeft_render_mode", &ZEFT_t::zeft_render_mode},
    {"zeft_speed_limiter", &ZEFT_t::zeft_speed_limiter},
    // The settings menu shows the port, so its "Save settings" keeps it.
    {"psp_active_joystick", &ZEFT_t::psp_active_joystick},
    {"zeft_tape_fast", &ZEFT_t::zeft_tape_fast},
    {"zeft_true_drive", &ZEFT_t::zeft_true_drive},
};
// The master volume lives in the hardware layer (the audio thread reads it
// there) but is kept in the settings file with the rest.
constexpr const char *VOLUME_KEY = "zeft_volume";

// Copies path (at most 255 characters) and cuts it at the last "." of its
// file name part; a dot in a directory name is not an extension.
void strip_extension(char *out, const char *path) {
    snprintf(out, ZEFT_PATH_MAX, "%s", path);
    char *dot = strrchr(out, '.');
    char *slash = strrchr(out, '/');
    if (dot && (!slash || dot > slash)) *dot = 0;
}

void clamp(i32 &v, i32 lo, i32 hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
}

// A value read from a file is brought into the range its menu offers: a
// frame-skip maximum of 2^31-1 would black the picture for good, a limiter
// of 1 frame a second would take half a minute to open a menu, and the
// menus' steppers must start from a value they can step.
void clamp_settings() {
    clamp(ZEFT.psp_cpu_clock, ZEFT_CLOCK_MIN, ZEFT_CLOCK_MAX);
    clamp(ZEFT.psp_joystick_cursor, 0, 1);
    clamp(ZEFT.psp_skip_max_frame, 0, ZEFT_SKIP_MAX);
    clamp(ZEFT.zeft_snd_enable, 0, 1);
    clamp(ZEFT.zeft_render_mode, 0, 0);  // "normal" is the only mode
    clamp(ZEFT.psp_active_joystick, 0, 1);
    clamp(ZEFT.zeft_tape_fast, 0, 1);
    clamp(ZEFT.zeft_true_drive, 0, 1);
    // 0 is "no limit"; a negative limit means nothing and is taken as none.
    if (ZEFT.zeft_speed_limiter < 0) ZEFT.zeft_speed_limiter = 0;
    if (ZEFT.zeft_speed_limiter != 0) clamp(ZEFT.zeft_speed_limiter, ZEFT_SPEED_STEP, ZEFT_SPEED_MAX);
}

void load_game_files() {
    char path[FILE_PATH];
    if (game_path(path, "kbd", "kbd") && file_exists(path)) psp_kbd_load_mapping(path);
    zeft_load_settings();
}

}  // namespace

void zeft_audio_pause() { ZEFT.zeft_audio_paused = 1; }
void zeft_audio_resume() { ZEFT.zeft_audio_paused = 0; }

void zeft_default_settings() {
    // The shipped default.set's limit, so that a missing or unreadable file
    // does not leave the desktop unlimited (every held key would repeat at
    // once); the handheld ships without a limit.
    ZEFT.zeft_speed_limiter = ZEFT_DEFAULT_SPEED;
    ZEFT.psp_screenshot_id = 0;
    ZEFT.psp_cpu_clock = 200;
    ZEFT.psp_joystick_cursor = 0;
    ZEFT.zeft_snd_enable = 1;
    ZEFT.zeft_render_mode = 0;
    // a tape plays as slowly as it did: minutes for a program
    ZEFT.zeft_tape_fast = 1;
    // the high-level drive until the true one is proven
    ZEFT.zeft_true_drive = 0;
    ZEFT.psp_active_joystick = 0;
    gp2xPowerSetClockFrequency(200);
}

void zeft_initialize() {
    memset(&ZEFT, 0, sizeof ZEFT);
    strcpy(ZEFT.zeft_home_dir, ".");
    zeft_default_settings();
    reset_save_name();
    zeft_load_settings();
    set_clock();
}

int loc_zeft_load_settings(const char *path) {
    FILE *f = fopen(path, "r");
    if (!f) return 0;
    kv_line line;
    while (kv_next(f, &line)) {
        for (const setting &s : loc_settings)
            if (!strcasecmp(line.name, s.name)) ZEFT.*(s.field) = line.value;
        if (!strcasecmp(line.name, VOLUME_KEY)) gp2xSetSoundVolume(int(line.value));
    }
    fclose(f);
    clamp_settings();
    ZEFT.psp_skip_cur_frame = 0;
    set_clock();
    return 0;
}

int zeft_load_settings() {
    char path[FILE_PATH];
    if (!game_path(path, "set", "set")) return 0;
    return loc_zeft_load_settings(path);
}

int zeft_load_file_settings(const char *path) { return loc_zeft_load_settings(path); }

int loc_zeft_save_settings(const char *path) {
    kv_writer w;
    if (kv_create(&w, path)) return 1;
    for (const setting &s : loc_settings) fprintf(w.file, "%s=%d\n", s.name, int(ZEFT.*(s.field)));
    fprintf(w.file, "%s=%d\n", VOLUME_KEY, gp2xGetSoundVolume());
    return kv_commit(&w);
}

int zeft_save_settings() {
    char path[FILE_PATH];
    if (!game_path(path, "set", "set")) return 1;
    return loc_zeft_save_settings(path);
}

void update_save_name(const char *name) {
    const char *base = strrchr(name, '/');
    base = base ? base + 1 : name;
    size_t len = strlen(base);
    // sav_GAME_N leads back to GAME, so that loading a state file finds the
    // game's own files. The digit may be 0-5 although the slots are 0-4.
    if (len >= 4 && !strncasecmp(base, "sav_", 4)) {
        const char *rest = base + 4;
        const char *us = strrchr(rest, '_');
        if (us && us[1] >= '0' && us[1] <= '5') {
            base = rest;
            len = size_t(us - rest);
        }
    }
    if (len > ZEFT_PATH_MAX - 1) len = ZEFT_PATH_MAX - 1;
    memcpy(ZEFT.zeft_save_name, base, len);
    ZEFT.zeft_save_name[len] = 0;
    memset(ZEFT.zeft_save_used, 0, sizeof ZEFT.zeft_save_used);
    if (!ZEFT.zeft_save_name[0]) strcpy(ZEFT.zeft_save_name, "default");
    char path[FILE_PATH];
    for (int n = 0; n < ZEFT_MAX_SAVE_STATE; n++)
        if (slot_path(path, n) && file_exists(path)) ZEFT.zeft_save_used[n] = 1;
}

void reset_save_name() { update_save_name(""); }

int zeft_set_load_prg(const char *path, int zip) {
    // A path cut to the buffer would name some other file.
    if (!path || strlen(path) >= sizeof zeft_prg_to_load_filename) return 1;
    // Checked before the reset: a file that cannot load leaves the machine
    // running as it was.
    if (zeft_load_refusal(path)) return 1;
    zeft_prg_to_load = 10;
    strcpy(zeft_prg_to_load_filename, path);
    zeft_prg_to_load_zip = zip;
    zeft_true_drive_sync();
    c_zeft_reset();
    return 0;
}

void zeft_load_prg() {
    zeft_prg_to_load = 0;
    loc_zeft_load_prg(zeft_prg_to_load_filename, zeft_prg_to_load_zip);
}

void zeft_deferred_load_tick() {
    if (zeft_prg_to_load == 0) return;
    if (zeft_prg_to_load-- == 1) zeft_load_prg();
}

int loc_zeft_load_prg(const char *path, int zip) {
    char name[ZEFT_PATH_MAX];
    int rc;
    if (!zip) {
        strip_extension(name, path);
        update_save_name(name);
        rc = c_zeft_load_prg(path);
    } else {
        static const char filter[8] = {'.', 'p', 'r', 'g', 0, 0, 0, 0};
        zip_info.zip_name = path;
        zip_info.zip_filter = filter;
        if (zip_dir(&zip_info) != ZIP_OK) return 1;
        u32 offset = 0;
        const char *entry = nullptr;
        for (int i = 0; i < zip_info.zip_count && !entry; i++) {
            const char *e = zip_list_entry(&zip_info, i, &offset);
            size_t n = strlen(e);
            if (n >= 4 && !strcasecmp(e + n - 4, ".prg")) entry = e;
        }
        if (!entry) return 1;
        const char *ext = strrchr(entry, '.') + 1;
        char extension[8];
        snprintf(extension, sizeof extension, "%s", ext);
        // Names inside an archive may be longer than a save name; the
        // copy is cut first, so its "." may be gone.
        snprintf(name, sizeof name, "%s", entry);
        if (char *dot = strrchr(name, '.')) *dot = 0;
        update_save_name(name);
        char temp[ZEFT_PATH_MAX];
        if (zip_extract(path, temp, offset, extension) != ZIP_OK) return 1;
        rc = c_zeft_load_prg(temp);
        remove(temp);
    }
    if (rc) return rc;
    load_game_files();
    return 0;
}

int zeft_load_state(const char *path) {
    char name[ZEFT_PATH_MAX];
    strip_extension(name, path);
    update_save_name(name);
    load_game_files();
    return 0;
}

int zeft_kbd_load() {
    char path[FILE_PATH];
    if (!game_path(path, "kbd", "kbd") || !file_exists(path)) return 1;
    return psp_kbd_load_mapping(path);
}

int zeft_kbd_save() {
    char path[FILE_PATH];
    if (!game_path(path, "kbd", "kbd")) return 1;
    return psp_kbd_save_mapping(path);
}

void emulator_reset() {
    zeft_true_drive_sync();
    c_zeft_reset();
}

bool zeft_true_drive_wanted() { return ZEFT.zeft_true_drive || zeft_true_drive_forced; }

void zeft_true_drive_sync() {
    const bool want = zeft_true_drive_wanted();
    if (want == k4_true_drive_is_on()) return;
    // the disk goes with device 8 to the other drive (a copy of its path:
    // mounting replaces the drive's own)
    char image[sizeof d64_drive.path] = "";
    if (const char *p = k4_disk_path()) snprintf(image, sizeof image, "%s", p);
    if (want) {
        d64_eject();
        k4_true_drive_on(*ted8360);
    } else if (k4_true_drive_off(*ted8360) != DRIVE_OK) {
        return;  // its disk could not be written back: it stays in use
    }
    if (image[0]) k4_disk_insert(image, nullptr);
}

namespace {
char loc_state_message[512];
}  // namespace

const char *zeft_state_message() {
    return loc_state_message;
}

// The save directory is made on the first save; the state file itself is
// written whole or not at all (machine/state.h).
int zeft_snapshot_save_slot(int slot) {
    if (slot < 0 || slot >= ZEFT_MAX_SAVE_STATE) return 1;
    char path[FILE_PATH];
    if (!slot_path(path, slot)) return 1;
    char dir[FILE_PATH];
    snprintf(dir, sizeof dir, "%s/save", ZEFT.zeft_home_dir);
    mkdir(dir, 0777);
    if (k4_state_save_file(*ted8360, *machine, path, loc_state_message, sizeof loc_state_message)) return 1;
    ZEFT.zeft_save_used[slot] = 1;
    return 0;
}

int zeft_load_state_file(const char *path) {
    // The audio thread plays from the generator the state replaces.
    const i32 paused = ZEFT.zeft_audio_paused;
    ZEFT.zeft_audio_paused = 1;
    const int rc = k4_state_load_file(*ted8360, *machine, path, loc_state_message, sizeof loc_state_message);
    ZEFT.zeft_audio_paused = paused;
    if (rc) return 1;
    // a load still pending would replace the state ten frames on
    zeft_prg_to_load = 0;
    return zeft_load_state(path);
}

int zeft_snapshot_load_slot(int slot) {
    if (slot < 0 || slot >= ZEFT_MAX_SAVE_STATE) return 1;
    char path[FILE_PATH];
    if (!slot_path(path, slot)) return 1;
    return zeft_load_state_file(path);
}

int zeft_snapshot_del_slot(int slot) {
    if (slot < 0 || slot >= ZEFT_MAX_SAVE_STATE) return 1;
    char path[FILE_PATH];
    if (!slot_path(path, slot)) return -1;
    int rc = remove(path);
    if (rc == 0) ZEFT.zeft_save_used[slot] = 0;
    return rc == 0 ? 0 : -1;
}
