#!/usr/bin/env bash
# kesto4 --load-state in a real X window: a state that kesto4-run saved
# after typing a line comes up in the window as kesto4-run shows it, with
# no main menu opening by itself over it.
set -u
. "$K4SRC/tests/lib/xwin_lib.sh"
. "$K4SRC/tests/lib/xwin_menu.sh"
xwin_init
xwin_start_x
xwin_workdir
echo "zeft_speed_limiter=50" > "$XWIN_DIR/set/default.set"
(cd "$XWIN_DIR" && "$K4RUN" --frames 200 --type 'print "from a state"\n' --save-state typed.sta \
  --screenshot typed.png) || xwin_fail "kesto4-run"
XWIN_ARGS=(--load-state typed.sta)
xwin_start_kesto4
# Text rows 0-5: the banner, the line, its answer and READY.; the cursor's
# row below blinks and is left out. The main menu would cover them.
xwin_wait_match "$XWIN_DIR/typed.png" 10 0 0 20 320 68 || xwin_fail "the window does not show the state"
sleep 1.5
xwin_wait_match "$XWIN_DIR/typed.png" 5 0 0 20 320 68 || xwin_fail "something opened over the state"
echo "kesto4 --load-state starts from the state"
