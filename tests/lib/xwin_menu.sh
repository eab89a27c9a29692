# Helpers for driving the menus in a real window (source after xwin_lib.sh).
#
#   menu_key K...                  like xwin_key, with a pause after each
#                                  key longer than the menus' 0.15 s repeat
#                                  time, so that the same key twice is two
#                                  presses
#   menu_wait_cyan X0 Y0 X1 Y1 [S] waits up to S seconds (default 10) until
#                                  the box (end exclusive) of the window
#                                  holds text in the selection's cyan
#   menu_crop OUT X0 Y0 X1 Y1      a capture of the window cut to the box
#   menu_move_to KEY X0 Y0 X1 Y1 [MAX]
#                                  presses KEY until the box shows the
#                                  selection's cyan
#   menu_wait_file_past_menu F [S] [SCALE]
#                                  waits for a file, leaving the main menu
#                                  whenever it shows
#   menu_leave_startup             waits for the main menu that opens by
#                                  itself after start-up, leaves it with
#                                  SELECT (F9) and waits until it is gone

menu_key() {
  local k
  for k in "$@"; do xwin_key "$k"; sleep 0.15; done
}

menu_has_cyan() {
  "$XWIN_PY" - "$@" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
x0, y0, x1, y1 = (int(v) for v in sys.argv[2:6])
px = img.load()
n = sum(1 for y in range(y0, y1) for x in range(x0, x1)
        if px[x, y][0] < 40 and px[x, y][1] > 200 and px[x, y][2] > 200)
sys.exit(0 if n >= 3 else 1)
PY
}

menu_wait_cyan() {
  local s=${5:-10} i
  for i in $(seq $((s * 5))); do
    xwin_capture "$XWIN_DIR/last_capture.png"
    menu_has_cyan "$XWIN_DIR/last_capture.png" "$1" "$2" "$3" "$4" && return 0
    sleep 0.2
  done
  return 1
}

menu_crop() {
  local out=$1
  shift
  xwin_capture "$out.full.png"
  "$XWIN_PY" -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).convert("RGB").crop(tuple(int(v) for v in sys.argv[3:7])).save(sys.argv[2])' \
    "$out.full.png" "$out" "$@"
}

menu_leave_startup() {
  menu_wait_cyan 10 55 58 64 10 || xwin_fail "the main menu did not open by itself"
  menu_key F9
  local i
  for i in $(seq 50); do
    xwin_capture "$XWIN_DIR/last_capture.png"
    menu_has_cyan "$XWIN_DIR/last_capture.png" 10 55 58 64 || return 0
    sleep 0.2
  done
  xwin_fail "the main menu did not close on SELECT"
}

# Waits up to S seconds for file F (as xwin_wait_file), leaving the main
# menu with SELECT whenever it shows: a slow build (the sanitizers) may not
# reach a test's frame before the menu opens by itself and stops the
# emulation. SCALE (default 1) is the window's --scale.
menu_wait_file_past_menu() {
  local f=$1 s=${2:-20} k=${3:-1} i
  for i in $(seq $((s * 5))); do
    [ -e "$f" ] && return 0
    kill -0 "$XWIN_PID" 2>/dev/null || xwin_fail "kesto4 ended while waiting for $f"
    xwin_capture "$XWIN_DIR/last_capture.png"
    [ -e "$f" ] && return 0
    menu_has_cyan "$XWIN_DIR/last_capture.png" $((10 * k)) $((55 * k)) $((58 * k)) $((64 * k)) && menu_key F9
    sleep 0.2
  done
  return 1
}

# Presses KEY (UP or DOWN of a menu) until the box holds the selection's
# cyan, at most MAX times (default 25). Under load kesto4 may read two
# presses of one key in a single poll time and take them as one held
# press (the menus' repeat rule), so the presses are not counted.
menu_move_to() {
  local key=$1 max=${6:-25} i
  for i in $(seq "$max"); do
    xwin_capture "$XWIN_DIR/last_capture.png"
    menu_has_cyan "$XWIN_DIR/last_capture.png" "$2" "$3" "$4" "$5" && return 0
    menu_key "$key"
    sleep 0.1
  done
  menu_wait_cyan "$2" "$3" "$4" "$5" 2
}
