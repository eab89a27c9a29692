#!/usr/bin/env bash
# The desktop program starts under SDL's dummy video and audio drivers, runs
# its frame loop and keeps running until it is stopped: a crash, or an exit
# of its own, fails this test.
set -u
prog="$K4BIN/kesto4"
[ -x "$prog" ] || { echo "kesto4 not built (no SDL): nothing to check"; exit 0; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/set"
cp -r "$K4BIN/runtime/graphics" "$dir/"
echo "zeft_speed_limiter=50" > "$dir/set/default.set"
cd "$dir"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$dir" timeout -s TERM 4 "$prog" >out.txt 2>&1
rc=$?
if [ "$rc" -ne 124 ]; then
  echo "kesto4 ended by itself with status $rc:"; cat out.txt; exit 1
fi
echo "kesto4 ran until stopped"
