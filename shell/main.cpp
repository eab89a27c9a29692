// The frame loop's state and its speed limiter, without SDL (see main.h).
#include <ctime>

#include "config/global.h"
#include "shell/main.h"

u32 nextclock = 1;
int psp_screenshot_mode;
u32 zeft_freeze_at;
u32 zeft_frames_emulated;

namespace {
u32 loc_clock() { return u32(clock()); }
}  // namespace
u32 (*zeft_clock)() = loc_clock;

// The speed limiter paces shown frames by processor time. The comparison is
// on the signed difference, so that a wrap of the 32-bit clock (after about
// 71 minutes) or of the deadline never makes it wait for a whole wrap.
void zeft_synchronize() {
    if (!ZEFT.zeft_speed_limiter || !nextclock) return;
    u32 now;
    do {
        now = zeft_clock();
    } while (i32(now - nextclock) < 0);
    nextclock = now + 1000000u / u32(ZEFT.zeft_speed_limiter);
}
