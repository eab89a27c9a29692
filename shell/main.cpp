// The frame loop's state and its speed limiter, without SDL (see main.h).
#include <cstdint>
#include <ctime>

#include "config/global.h"
#include "shell/main.h"

u32 nextclock = 1;
int psp_screenshot_mode;
u32 zeft_freeze_at;
u32 zeft_frames_emulated;

namespace {

uint64_t loc_monotonic_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000u + uint64_t(t.tv_nsec) / 1000u;
}

// Microseconds since the process's first reading: the monotonic clock
// counts from the host's boot, and a machine up for more than 36 minutes
// would put it half a wrap away from the first deadline of 1.
u32 loc_clock() {
    static const uint64_t base = loc_monotonic_us();
    return u32(loc_monotonic_us() - base);
}

void loc_sleep(u32 us) {
    timespec t = {time_t(us / 1000000u), long(us % 1000000u) * 1000};
    nanosleep(&t, nullptr);
}

}  // namespace

u32 (*zeft_clock)() = loc_clock;
void (*zeft_sleep)(u32 us) = loc_sleep;

// The speed limiter paces shown frames by the monotonic clock. It sleeps
// for all of the wait but the last ZEFT_SPIN_US, which it spins: a sleep
// may end a little late (the timer slack, a busy scheduler), and the spin
// keeps the period as steady as a pure spin kept it while costing a
// fraction of the processor. The comparison is on the signed difference,
// so that a wrap of the 32-bit clock (after about 71 minutes) or of the
// deadline never makes it wait for a whole wrap. A deadline further away
// than one period cannot have been set by the limiter (a clock replaced,
// the limit raised, a deadline from before a wrap): it counts as passed,
// so no wait is ever longer than a frame.
void zeft_synchronize() {
    if (!ZEFT.zeft_speed_limiter || !nextclock) return;
    const u32 period = 1000000u / u32(ZEFT.zeft_speed_limiter);
    u32 now = zeft_clock();
    for (i32 left; (left = i32(nextclock - now)) > 0 && u32(left) <= period; now = zeft_clock())
        if (left > i32(ZEFT_SPIN_US)) zeft_sleep(u32(left) - ZEFT_SPIN_US);
    nextclock = now + period;
}
