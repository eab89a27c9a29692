// Pause and fast-forward state (see speed.h).
#include "shell/speed.h"

#include "config/global.h"
#include "hw/gp2x_psp.h"
#include "machine/tedmem.h"

namespace {

typedef unsigned long long u64;

int loc_paused;
int loc_fast;
int loc_pause_held;  // the pause combination or key was down at the last poll

}  // namespace

void zeft_speed_buttons(u32 held) {
    const u32 vols = GP2X_VOL_UP | GP2X_VOL_DOWN, triggers = GP2X_LTRIGGER | GP2X_RTRIGGER;
    const int pause = (held & vols) == vols || (held & GP2X_PAUSE_KEY);
    if (pause && !loc_pause_held) loc_paused ^= 1;
    loc_pause_held = pause;
    loc_fast = (held & triggers) == triggers || (held & GP2X_FAST_KEY);
}

int zeft_paused() {
    return loc_paused;
}
// Held, or by itself while the datasette's motor turns the tape (when the
// settings ask for it).
int zeft_fast_forward() {
    const int tape = ZEFT.zeft_tape_fast && ted8360 && ted8360->tapeon;
    return (loc_fast || tape) && !loc_paused;
}
int zeft_unpaced() {
    return zeft_fast_forward() || !ZEFT.zeft_speed_limiter;
}

void zeft_speed_reset() {
    loc_paused = loc_fast = loc_pause_held = 0;
}

int zeft_key_hold_over(u32 frames_down, u32 ms_down, u32 min_frames) {
    if (frames_down < min_frames || !zeft_unpaced()) return 0;
    // 50 frames a second: the frames a press of ms_down lasts at normal speed
    return u32(u64(ms_down) * 50 / 1000) < frames_down;
}
