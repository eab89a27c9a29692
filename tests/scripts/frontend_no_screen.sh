#!/usr/bin/env bash
# kesto4 without a screen it can open: one clear line on standard error and
# exit status 1 at start-up, never a crash later in the loop.
set -u
prog="$K4BIN/kesto4"
[ -x "$prog" ] || { echo "kesto4 not built (no SDL): nothing to check"; exit 0; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
SDL_VIDEODRIVER=no-such-driver SDL_AUDIODRIVER=dummy HOME="$dir" timeout 10 "$prog" >out.txt 2>err.txt
rc=$?
[ "$rc" = 1 ] || { echo "FAIL: status $rc"; cat out.txt err.txt; exit 1; }
grep -q "^kesto4: cannot open the 320 x 240 x 16 screen" err.txt || { echo "FAIL: message"; cat err.txt; exit 1; }
[ "$(wc -l < err.txt)" = 1 ] || { echo "FAIL: more than one line"; cat err.txt; exit 1; }
echo "no screen: $(cat err.txt)"
