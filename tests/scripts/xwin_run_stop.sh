#!/usr/bin/env bash
# kesto4 in a real X window: the desktop's Escape is the Plus/4's RUN/STOP.
# A BASIC loop that never ends is typed and run; Escape stops it, and the
# firmware's answer appears below the RUN line, where nothing changes while
# the loop runs.
set -u
. "$K4SRC/tests/lib/xwin_lib.sh"
. "$K4SRC/tests/lib/xwin_menu.sh"
xwin_init
xwin_start_x
xwin_workdir
echo "zeft_speed_limiter=50" > "$XWIN_DIR/set/default.set"
(cd "$XWIN_DIR" && "$K4RUN" --frames 60 --screenshot ready.png) || xwin_fail "kesto4-run"
xwin_start_kesto4
menu_leave_startup
xwin_wait_match "$XWIN_DIR/ready.png" 20 0 0 4 320 60 || xwin_fail "no prompt"
xwin_type '10 goto 10'
xwin_key Return
xwin_type 'run'
xwin_key Return
sleep 1
# Text rows 5-6 (window y 60-75, below the RUN line): empty while the loop runs.
xwin_capture "$XWIN_DIR/running.png"
sleep 0.5
xwin_capture "$XWIN_DIR/running2.png"
xwin_compare "$XWIN_DIR/running.png" "$XWIN_DIR/running2.png" 0 0 60 320 76 >/dev/null ||
  xwin_fail "the screen below the RUN line changes while the loop runs"
xwin_key Escape
sleep 1
xwin_capture "$XWIN_DIR/stopped.png"
xwin_compare "$XWIN_DIR/running.png" "$XWIN_DIR/stopped.png" 0 0 60 320 76 >/dev/null &&
  xwin_fail "Escape did not stop the program (nothing below the RUN line)"
echo "Escape is RUN/STOP"
