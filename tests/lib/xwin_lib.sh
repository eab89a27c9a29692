# Real-window harness for kesto4: source it from a test script (bash).
#
#   . "$K4SRC/tests/lib/xwin_lib.sh"
#   xwin_init                      # checks the tools, sets the clean-up trap
#   xwin_start_x                   # a private Xvfb on a free display
#   xwin_workdir                   # a fresh copy of $K4BIN/runtime in XWIN_DIR
#   echo zeft_speed_limiter=0 > "$XWIN_DIR/set/default.set"   # adjust as needed
#   xwin_start_kesto4 [VAR=VALUE ...]   # kesto4 in XWIN_DIR; waits for its window
#   xwin_key KP_8 F9 Return        # desktop keys (xdotool key names)
#   xwin_type 'PRINT 1'            # a text through the desktop keyboard
#   xwin_capture shot.png          # the window's 320 x 240 pixels as PNG
#   xwin_compare shot.png ref.png [TOL] [X0 Y0 X1 Y1]
#   xwin_wait_match ref.png [SECONDS] [TOL] [X0 Y0 X1 Y1]
#
# Needs: K4BIN (the build directory, as CTest sets it), Xvfb, xdotool,
# ImageMagick's import and Debian's python3 with PIL (`make deps`). When
# kesto4 was not built (no SDL), xwin_init ends the script with status 0.
#
# Functions:
#   xwin_init           checks the tools; on EXIT xwin_cleanup runs.
#   xwin_start_x        starts Xvfb (a free display 100-999, -displayfd) with a
#                       24-bit 640 x 480 screen and no TCP; sets XWIN_DISPLAY
#                       (":N") and exports DISPLAY.
#   xwin_workdir        XWIN_DIR := a temporary copy of $K4BIN/runtime;
#                       HOME points there too, so the drive's $HOME/zeft is ours.
#   xwin_start_kesto4   starts $K4BIN/kesto4 in XWIN_DIR with the dummy audio
#                       driver and the given extra environment, its output in
#                       XWIN_DIR/kesto4.out; sets XWIN_PID and, once the window
#                       is mapped, XWIN_WID, and gives it the input focus.
#                       The array XWIN_ARGS, if set, is kesto4's command line.
#                       KESTO4_TEST_FREEZE_AT=N stops the emulation after N
#                       frames and writes XWIN_DIR/kesto4.frozen (the back
#                       surface as PNG) at that moment.
#   xwin_wait_file F [S]   waits up to S seconds (default 20) for file F.
#   xwin_key K...       presses and releases each key in turn, 60 ms apart;
#                       the frame loop reads one event a frame, so keys are
#                       never sent faster than that.
#   xwin_keydown K / xwin_keyup K   holds and lets go of one key.
#   xwin_type TEXT      types TEXT, 80 ms a character.
#   xwin_capture OUT    writes the window's pixels to OUT (PNG, 8-bit RGB).
#   xwin_compare A B [TOL] [X0 Y0 X1 Y1]
#                       0 when every pixel of A and B (in the box, end
#                       exclusive; default the whole 320 x 240) differs by at
#                       most TOL (default 0) in each of R, G and B; else 1,
#                       with the count and the first differing pixel on stdout.
#   xwin_wait_match REF [S] [TOL] [box]
#                       captures every 0.2 s until the capture matches REF
#                       (as xwin_compare) or S seconds (default 20) pass;
#                       the last capture stays in XWIN_DIR/last_capture.png.
#   xwin_fail MSG       prints FAIL: MSG and kesto4's output, exits 1.
#   xwin_cleanup        stops the kesto4 and the Xvfb this script started (by
#                       their pids, nothing else) and removes XWIN_DIR.

XWIN_PY=/usr/bin/python3   # Debian's, which has python3-pil
XWIN_PID=
XWIN_XPID=
XWIN_DIR=
XWIN_WID=
XWIN_DISPLAY=
XWIN_ARGS=()

xwin_fail() {
  echo "FAIL: $*"
  if [ -n "$XWIN_DIR" ] && [ -s "$XWIN_DIR/kesto4.out" ]; then
    echo "--- kesto4 output:"; cat "$XWIN_DIR/kesto4.out"
  fi
  exit 1
}

xwin_cleanup() {
  if [ -n "$XWIN_PID" ]; then kill "$XWIN_PID" 2>/dev/null; wait "$XWIN_PID" 2>/dev/null; fi
  if [ -n "$XWIN_XPID" ]; then kill "$XWIN_XPID" 2>/dev/null; wait "$XWIN_XPID" 2>/dev/null; fi
  XWIN_PID= XWIN_XPID=
  if [ -n "$XWIN_DIR" ]; then rm -rf "$XWIN_DIR"; fi
  if [ -n "${XWIN_XFD_FILE:-}" ]; then rm -f "$XWIN_XFD_FILE"; fi
}

xwin_init() {
  : "${K4BIN:?K4BIN must name the build directory}"
  if [ ! -x "$K4BIN/kesto4" ]; then echo "kesto4 not built (no SDL): nothing to check"; exit 0; fi
  local t
  for t in Xvfb xdotool import; do
    command -v "$t" >/dev/null || xwin_fail "$t is missing: run make deps"
  done
  "$XWIN_PY" -c 'import PIL' 2>/dev/null || xwin_fail "python3-pil is missing: run make deps"
  trap xwin_cleanup EXIT
}

# The display number is drawn at random from 100-999 rather than taken as
# the lowest free one: a server of a parallel run that is going down
# removes its socket file on the way out, and when a new server had just
# taken that lowest number, it took the new server's socket with it. A
# number in use (its lock file exists, or Xvfb refuses it) and a display
# that cannot be opened are each answered with another number.
xwin_start_x() {
  local attempt
  for attempt in 1 2 3 4 5; do
    xwin_start_x_once && xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    if [ -n "$XWIN_XPID" ]; then kill "$XWIN_XPID" 2>/dev/null; wait "$XWIN_XPID" 2>/dev/null; fi
    XWIN_XPID=
    rm -f "$XWIN_XFD_FILE"
  done
  xwin_fail "no X display could be started"
}

xwin_start_x_once() {
  local n=$((100 + RANDOM % 900)) i
  [ -e "/tmp/.X$n-lock" ] && return 1
  XWIN_XFD_FILE=$(mktemp)
  Xvfb ":$n" -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$XWIN_XFD_FILE" >/dev/null 2>&1 &
  XWIN_XPID=$!
  for i in $(seq 100); do
    [ -s "$XWIN_XFD_FILE" ] && break
    kill -0 "$XWIN_XPID" 2>/dev/null || return 1
    sleep 0.1
  done
  [ -s "$XWIN_XFD_FILE" ] || return 1
  XWIN_DISPLAY=":$(head -n 1 "$XWIN_XFD_FILE" | tr -d ' \n')"
  export DISPLAY="$XWIN_DISPLAY"
}

xwin_workdir() {
  XWIN_DIR=$(mktemp -d)
  cp -r "$K4BIN/runtime/." "$XWIN_DIR/" || xwin_fail "cannot copy the runtime directory"
  export HOME="$XWIN_DIR"
}

# The X11 video driver only: a display that cannot be opened must not send
# SDL to a text-mode driver. Now and then opening a display that is up
# fails all the same (seen under load with several servers of parallel
# runs); kesto4 is then started again on a fresh server, up to five times.
# The server runs with -noreset: by default Xvfb resets when its last client
# leaves (the readiness check), and a connection made during the reset fails.
xwin_start_kesto4() {
  local attempt i
  # Under the sanitizers: what libX11 keeps when SDL closes the display at
  # exit is the library's, not ours to report (tests/lib/x11_leaks.supp).
  local lsan="suppressions=$K4SRC/tests/lib/x11_leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  for attempt in 1 2 3 4 5; do
    (cd "$XWIN_DIR" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LSAN_OPTIONS="$lsan" "$@" "$K4BIN/kesto4" "${XWIN_ARGS[@]}") \
      >"$XWIN_DIR/kesto4.out" 2>&1 &
    XWIN_PID=$!
    XWIN_WID=
    for i in $(seq 200); do
      if ! kill -0 "$XWIN_PID" 2>/dev/null; then
        wait "$XWIN_PID" 2>/dev/null
        XWIN_PID=
        if grep -Eq "Couldn't open X11 display|No available video device" "$XWIN_DIR/kesto4.out" && [ "$attempt" -lt 5 ]; then
          kill "$XWIN_XPID" 2>/dev/null; wait "$XWIN_XPID" 2>/dev/null; XWIN_XPID=
          xwin_start_x
          continue 2
        fi
        xwin_fail "kesto4 ended before its window appeared"
      fi
      XWIN_WID=$(xdotool search --onlyvisible --pid "$XWIN_PID" 2>/dev/null | head -n 1)
      [ -n "$XWIN_WID" ] || XWIN_WID=$(xdotool search --onlyvisible --name '^Kesto/4$' 2>/dev/null | head -n 1)
      [ -n "$XWIN_WID" ] && break
      sleep 0.1
    done
    break
  done
  [ -n "$XWIN_WID" ] || xwin_fail "no kesto4 window"
  xdotool windowfocus --sync "$XWIN_WID" 2>/dev/null || xdotool windowfocus "$XWIN_WID"
}

xwin_wait_file() {
  local f=$1 s=${2:-20} i
  for i in $(seq $((s * 10))); do
    [ -e "$f" ] && return 0
    [ -n "$XWIN_PID" ] && ! kill -0 "$XWIN_PID" 2>/dev/null && xwin_fail "kesto4 ended while waiting for $f"
    sleep 0.1
  done
  return 1
}

xwin_key() {
  local k
  for k in "$@"; do
    xdotool keydown "$k"; sleep 0.06; xdotool keyup "$k"; sleep 0.06
  done
}
xwin_keydown() { xdotool keydown "$1"; }
xwin_keyup() { xdotool keyup "$1"; }
xwin_type() { xdotool type --delay 80 "$1"; }

xwin_capture() {
  import -window "$XWIN_WID" "png24:$1" 2>/dev/null || xwin_fail "cannot capture the window"
}

xwin_compare() {
  "$XWIN_PY" - "$@" <<'PY'
import sys
from PIL import Image
a, b = Image.open(sys.argv[1]).convert("RGB"), Image.open(sys.argv[2]).convert("RGB")
tol = int(sys.argv[3]) if len(sys.argv) > 3 else 0
box = [int(v) for v in sys.argv[4:8]] if len(sys.argv) > 7 else [0, 0, 320, 240]
if a.size != b.size:
    print("sizes differ: %s and %s" % (a.size, b.size)); sys.exit(1)
pa, pb = a.load(), b.load()
bad, first = 0, None
for y in range(box[1], box[3]):
    for x in range(box[0], box[2]):
        if max(abs(p - q) for p, q in zip(pa[x, y], pb[x, y])) > tol:
            bad += 1
            first = first or (x, y, pa[x, y], pb[x, y])
if bad:
    print("%d pixels differ; first at (%d, %d): %s against %s" % ((bad,) + first)); sys.exit(1)
PY
}

xwin_wait_match() {
  local ref=$1 s=${2:-20}
  shift; [ $# -gt 0 ] && shift
  local i
  for i in $(seq $((s * 5))); do
    xwin_capture "$XWIN_DIR/last_capture.png"
    xwin_compare "$XWIN_DIR/last_capture.png" "$ref" "$@" >/dev/null && return 0
    sleep 0.2
  done
  xwin_compare "$XWIN_DIR/last_capture.png" "$ref" "$@"
  return 1
}
