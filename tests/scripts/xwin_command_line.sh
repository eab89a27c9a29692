#!/usr/bin/env bash
# kesto4's command line: --help and --version, a file that cannot be loaded
# refused before any window opens, a file named on the command line loaded
# and run as the menu's Load PRG runs it, and --scale enlarging the window
# without changing the picture.
set -u
. "$K4SRC/tests/lib/xwin_lib.sh"
. "$K4SRC/tests/lib/xwin_menu.sh"
xwin_init

out=$("$K4BIN/kesto4" --help) || xwin_fail "--help status $?"
grep -q '^usage: kesto4' <<<"$out" || xwin_fail "--help prints no usage"
grep -q 'F10 *SELECT, START\|F9, F10' <<<"$out" || xwin_fail "--help lists no desktop keys"
"$K4BIN/kesto4" --version | grep -Eq '^kesto4 [0-9]+\.' || xwin_fail "--version"

# Refused before a window: with no display at all, trying to open one would
# end with status 1, so status 2 shows the check came first.
tmp=$(mktemp -d)
mkdir "$tmp/dir.prg"
printf 'x' >"$tmp/short.prg"
printf 'x' >"$tmp/notes.txt"
printf 'PK\005\006' >"$tmp/bad.zip"
for f in "$tmp/missing.prg" "$tmp/dir.prg" "$tmp/short.prg" "$tmp/notes.txt" "$tmp/bad.zip"; do
  env -u DISPLAY SDL_VIDEODRIVER=x11 "$K4BIN/kesto4" "$f" 2>"$tmp/err"; rc=$?
  [ $rc -eq 2 ] || { rm -rf "$tmp"; xwin_fail "$f: status $rc"; }
  grep -q "kesto4: cannot load $f: " "$tmp/err" || { rm -rf "$tmp"; xwin_fail "$f: $(cat "$tmp/err")"; }
done
for args in "--scale 0" "--scale 5" "--scale" "--nosuch" "a.prg b.prg"; do
  env -u DISPLAY "$K4BIN/kesto4" $args 2>/dev/null; rc=$?
  [ $rc -eq 2 ] || { rm -rf "$tmp"; xwin_fail "[$args] status $rc"; }
done
rm -rf "$tmp"

# Over the picture the loop draws the trigger-layer markers, black while no
# layer is held: 11 x 4 pixels in each top corner.
markers() {
  "$XWIN_PY" - "$1" <<'PY' || xwin_fail "markers"
import sys
from PIL import Image, ImageDraw
im = Image.open(sys.argv[1]).convert("RGB")
d = ImageDraw.Draw(im)
d.rectangle([0, 0, 10, 3], fill=(0, 0, 0))
d.rectangle([309, 0, 319, 3], fill=(0, 0, 0))
im.save(sys.argv[1])
PY
}

# A program file on the command line: the window at frame 200 is the
# picture kesto4-run makes of the same load, the program's output on it.
xwin_start_x
xwin_workdir
echo "zeft_speed_limiter=0" > "$XWIN_DIR/set/default.set"
(cd "$XWIN_DIR" && "$K4RUN" --frames 300 --drive-dir "$XWIN_DIR/disk" \
   --type '10 PRINT "COMMAND"+" LINE"\nSAVE"HELLO",8\n' >/dev/null) || xwin_fail "making the program"
[ -s "$XWIN_DIR/disk/HELLO.PRG" ] || xwin_fail "no program saved"
(cd "$XWIN_DIR" && "$K4RUN" --frames 200 --load disk/HELLO.PRG --screenshot ref.png --text) \
  | grep -q "COMMAND LINE" || xwin_fail "kesto4-run does not run the program"
markers "$XWIN_DIR/ref.png"
# Paced to 50 frames a second, frame 200 comes long after the 0.8 s at
# which the main menu would open by itself and stop the emulation: with a
# file named, it must not.
echo "zeft_speed_limiter=50" > "$XWIN_DIR/set/default.set"
XWIN_ARGS=(disk/HELLO.PRG)
xwin_start_kesto4 KESTO4_TEST_FREEZE_AT=200
xwin_wait_file "$XWIN_DIR/kesto4.frozen" 30 || xwin_fail "kesto4 never reached frame 200"
xwin_compare "$XWIN_DIR/kesto4.frozen" "$XWIN_DIR/ref.png" || xwin_fail "the loaded program's screen"
xwin_wait_match "$XWIN_DIR/ref.png" 10 || xwin_fail "the window is not the program's screen"
kill "$XWIN_PID" 2>/dev/null; wait "$XWIN_PID" 2>/dev/null; XWIN_PID=

echo "zeft_speed_limiter=0" > "$XWIN_DIR/set/default.set"

# --scale 2: a 640 x 480 window whose every 2 x 2 block is one pixel of
# the same picture.
rm -f "$XWIN_DIR/kesto4.frozen"
(cd "$XWIN_DIR" && "$K4RUN" --frames 60 --screenshot ref60.png) || xwin_fail "kesto4-run"
markers "$XWIN_DIR/ref60.png"
XWIN_ARGS=(--scale 2)
xwin_start_kesto4 KESTO4_TEST_FREEZE_AT=60
# A slow build may meet the main menu first; it is left.
menu_wait_file_past_menu "$XWIN_DIR/kesto4.frozen" 30 2 || xwin_fail "kesto4 --scale 2 never reached frame 60"
xwin_compare "$XWIN_DIR/kesto4.frozen" "$XWIN_DIR/ref60.png" || xwin_fail "the back surface at --scale 2"
ok=
for i in $(seq 50); do
  import -window "$XWIN_WID" "png24:$XWIN_DIR/big.png" 2>/dev/null
  if "$XWIN_PY" - "$XWIN_DIR/big.png" "$XWIN_DIR/ref60.png" <<'PY'
import sys
from PIL import Image
big, ref = Image.open(sys.argv[1]).convert("RGB"), Image.open(sys.argv[2]).convert("RGB")
if big.size != (640, 480): sys.exit(1)
pb, pr = big.load(), ref.load()
for y in range(480):
    for x in range(640):
        a, b = pb[x, y], pr[x // 2, y // 2]
        if max(abs(a[i] - b[i]) for i in range(3)) > 0: sys.exit(1)
PY
  then ok=1; break; fi
  sleep 0.2
done
[ -n "$ok" ] || xwin_fail "the 640 x 480 window is not the picture doubled"
echo "kesto4's command line works"
