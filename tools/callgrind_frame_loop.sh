#!/usr/bin/env bash
# Host instructions per frame of kesto4's whole frame loop at the idle
# BASIC prompt (frames 100 to 400), next to kesto4-run's, with callgrind.
#
#   tools/callgrind_frame_loop.sh [BUILD_DIR] [x11|dummy]
#
# kesto4 runs without a speed limit (a limiter's wait is not work) under a
# private Xvfb of 24 bits (x11, the default: SDL then converts what is
# flipped, as on most desktops) or SDL's dummy driver; only the passes of
# the frame loop are counted (callgrind toggled on zeft_frame_pass, off in
# the test hook's frozen loop). Each program runs 100 and 400 frames; the
# difference over 300 is the figure, so start-up is left out.
set -u
build=$(cd "${1:-build}" && pwd)
driver=${2:-x11}
work=$(mktemp -d)
xpid=
trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$build/runtime/." "$work/"
echo "zeft_speed_limiter=0" > "$work/set/default.set"
if [ "$driver" = x11 ]; then
  fd=$(mktemp)
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$fd" >/dev/null 2>&1 &
  xpid=$!
  while [ ! -s "$fd" ]; do sleep 0.1; done
  export DISPLAY=":$(cat "$fd")" SDL_VIDEODRIVER=x11
  rm -f "$fd"
else
  export SDL_VIDEODRIVER=dummy
fi
export SDL_AUDIODRIVER=dummy
total() { sed -n 's/^summary: //p;s/^totals: //p' "$1" | head -n 1; }
incl() {  # inclusive count of one function
  callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null | grep -m 1 -F "$2" | tr -d ',' | awk '{print $1}'
}
for n in 100 400; do
  rm -f "$work/kesto4.frozen"
  (cd "$work" && KESTO4_TEST_FREEZE_AT=$n exec valgrind --tool=callgrind --callgrind-out-file="$work/k4.$n" \
     --toggle-collect='zeft_frame_pass*' --toggle-collect='*loc_frozen*' "$build/kesto4" >/dev/null 2>&1) &
  pid=$!
  while [ ! -e "$work/kesto4.frozen" ]; do sleep 0.5; done
  sleep 1; kill "$pid"; wait "$pid" 2>/dev/null
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/run.$n" "$build/kesto4-run" --frames $n >/dev/null 2>&1)
done
per() { echo "scale=4; (${2:-0} - ${1:-0}) / 300 / 1000000" | bc | sed 's/^\./0./'; }
echo "kesto4 ($driver), M instructions a frame:"
echo "  whole pass      $(per "$(total "$work/k4.100")" "$(total "$work/k4.400")")"
for f in 'MEM::ted_process() [' 'zeft_show_frame() [' 'psp_sdl_flip() [' 'psp_update_keys() ['; do
  printf '  %-15s %s\n' "${f%%(*}" "$(per "$(incl "$work/k4.100" "$f")" "$(incl "$work/k4.400" "$f")")"
done
echo "kesto4-run, M instructions a frame: $(per "$(total "$work/run.100")" "$(total "$work/run.400")")"
