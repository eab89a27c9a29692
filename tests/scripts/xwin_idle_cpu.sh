#!/usr/bin/env bash
# kesto4 at the BASIC prompt with the 50 fps limiter of the shipped
# settings, and in its main menu, in a real window: the processor time it
# takes over a few seconds of wall time. The limiter and the menus' waits
# sleep, so an idle kesto4 leaves the core to others; a limiter that spins
# on the clock, or a menu that polls without pause, takes all of one.
#
# The bound is generous (the machine running the tests is shared, and a
# sanitizer build emulates far more slowly); the figure is printed.
# K4_IDLE_SECONDS changes the length of each measurement.
set -u
. "$K4SRC/tests/lib/xwin_lib.sh"
. "$K4SRC/tests/lib/xwin_menu.sh"
xwin_init
xwin_start_x
xwin_workdir
echo "zeft_speed_limiter=50" > "$XWIN_DIR/set/default.set"
secs=${K4_IDLE_SECONDS:-4}
limit=${K4_IDLE_LIMIT:-45}

# Processor time (user + system, in clock ticks) of the process.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$XWIN_PID/stat"; }

# Percent of one core over $secs seconds.
measure() {
  local t0 t1 w0 w1
  t0=$(cpu_ticks); w0=$(date +%s%N)
  sleep "$secs"
  t1=$(cpu_ticks); w1=$(date +%s%N)
  awk -v c=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v w=$((w1 - w0)) \
    'BEGIN { printf "%d\n", 100 * (c / hz) / (w / 1e9) + 0.5 }'
}

xwin_start_kesto4
menu_leave_startup
sleep 1
prompt=$(measure)
echo "processor time at the idle prompt, 50 fps limiter: ${prompt}% of one core"
xwin_key F9
menu_wait_cyan 10 55 58 64 10 || xwin_fail "the main menu did not open"
menu=$(measure)
echo "processor time in the main menu: ${menu}% of one core"
[ "$prompt" -le "$limit" ] || xwin_fail "the idle prompt takes ${prompt}% of a core"
[ "$menu" -le "$limit" ] || xwin_fail "the main menu takes ${menu}% of a core"
