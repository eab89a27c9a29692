// The front end's settings record ZEFT, the settings files, save names,
// the state slot flags and the deferred program load.
//
// Driven by the program entry (zeft_initialize once at start-up), the menus
// (settings, load, reset) and the frame loop, which counts the deferred
// load down after every shown frame and calls zeft_load_prg when the count
// runs out. Every per-game file is named after ZEFT.zeft_save_name under
// ZEFT.zeft_home_dir: set/NAME.set, kbd/NAME.kbd, save/sav_NAME_N.sta.
#pragma once

#include "machine/types.h"

constexpr int ZEFT_MAX_SAVE_STATE = 5;
constexpr int ZEFT_PATH_MAX = 256;

// The ranges the settings menu offers; a settings file's values are kept
// within them when read.
constexpr i32 ZEFT_CLOCK_MIN = 60, ZEFT_CLOCK_MAX = 260;  // MHz, steps of 10
constexpr i32 ZEFT_SKIP_MAX = 25;
constexpr i32 ZEFT_SPEED_STEP = 10, ZEFT_SPEED_MAX = 60;  // 0 (no limit), 10-60 fps
#if K4_GP2X
constexpr i32 ZEFT_DEFAULT_SPEED = 0;
#else
constexpr i32 ZEFT_DEFAULT_SPEED = 50;
#endif

struct ZEFT_t {
    u8 zeft_save_used[ZEFT_MAX_SAVE_STATE];
    char zeft_save_name[ZEFT_PATH_MAX];
    char zeft_home_dir[ZEFT_PATH_MAX];
    i32 zeft_speed_limiter;   // frames per second, 0 = no limit
    i32 psp_screenshot_id;    // next scr/screenshot_N.png, 0-9
    i32 psp_cpu_clock;        // MHz
    i32 psp_joystick_cursor;  // 1: the pad uses the JOY_* mapping entries
    // Read by the audio callback thread without a lock: each is one aligned
    // word written in one store, and a value one buffer old does no harm.
    i32 zeft_snd_enable;
    i32 zeft_audio_paused;
    i32 zeft_render_mode;
    i32 psp_skip_max_frame;
    i32 psp_skip_cur_frame;
    i32 psp_active_joystick;  // control port of the pad's joystick, 0 or 1
    i32 zeft_tape_fast;       // 1: fast-forward while the datasette's motor runs
    i32 zeft_true_drive;      // 1: device 8 is the true 1541, from the next reset on
};

extern ZEFT_t ZEFT;

// --true-drive: the true drive stays on whatever the settings say.
extern i32 zeft_true_drive_forced;
// Whether device 8 should be the true drive: the setting or --true-drive.
bool zeft_true_drive_wanted();
// Switches the true drive on or off as wanted, taking the image the Disk
// line names with it; the front end calls it where the machine resets,
// so that a running program never sees device 8 change under it.
void zeft_true_drive_sync();

// Deferred load: shown frames still to wait (0 = none pending), the path
// and whether it is a ZIP archive.
extern i32 zeft_prg_to_load;
extern char zeft_prg_to_load_filename[ZEFT_PATH_MAX];
extern i32 zeft_prg_to_load_zip;

void zeft_initialize();
void zeft_default_settings();
int loc_zeft_load_settings(const char *path);
int zeft_load_settings();
int zeft_load_file_settings(const char *path);
int loc_zeft_save_settings(const char *path);
int zeft_save_settings();
void zeft_audio_pause();
void zeft_audio_resume();

void update_save_name(const char *name);
void reset_save_name();
int zeft_set_load_prg(const char *path, int zip);
void zeft_load_prg();
int loc_zeft_load_prg(const char *path, int zip);
int zeft_load_state(const char *path);
int zeft_kbd_load();
int zeft_kbd_save();
void emulator_reset();
// The state slots of the save name: 0, or 1 when the slot is out of range
// or the state cannot be written or read (zeft_state_message says why; a
// refused state leaves the machine as it was). Loading takes the save name
// from the file name and reads the game's mapping and settings files, as
// zeft_load_state does, and drops a pending program load. Deleting: 0, -1
// when the file cannot be removed, 1 out of range.
int zeft_snapshot_save_slot(int slot);
int zeft_snapshot_load_slot(int slot);
int zeft_snapshot_del_slot(int slot);
// The same load from any state file (kesto4 --load-state).
int zeft_load_state_file(const char *path);
const char *zeft_state_message();

// The frame loop's step after each shown frame: lowers a pending countdown
// and performs the load when it was 1.
void zeft_deferred_load_tick();
