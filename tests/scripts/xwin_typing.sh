#!/usr/bin/env bash
# kesto4 in a real X window: keys typed on the desktop keyboard reach the
# emulated machine, and the window shows every change of the back surface
# (the desktop flip hands over only the rows that changed, so a row it
# missed would stay wrong in the window).
#
# The machine runs at 50 frames a second; the keys go in once the prompt
# is up, and at frame 300 kesto4 freezes and writes its back surface, which
# the window must then equal.
set -u
. "$K4SRC/tests/lib/xwin_lib.sh"
. "$K4SRC/tests/lib/xwin_menu.sh"
xwin_init
xwin_start_x
xwin_workdir
echo "zeft_speed_limiter=50" > "$XWIN_DIR/set/default.set"
(cd "$XWIN_DIR" && "$K4RUN" --frames 60 --screenshot ready.png) || xwin_fail "kesto4-run"
xwin_start_kesto4 KESTO4_TEST_FREEZE_AT=300
menu_leave_startup
# From row 4 down: above it the loop draws the trigger-layer markers.
xwin_wait_match "$XWIN_DIR/ready.png" 20 0 0 4 320 60 || xwin_fail "no prompt"
xwin_type 'print 12+3'
xwin_key Return
xwin_wait_file "$XWIN_DIR/kesto4.frozen" 30 || xwin_fail "kesto4 never reached frame 300"
xwin_wait_match "$XWIN_DIR/kesto4.frozen" 10 || xwin_fail "the window is not the back surface"
# Lines 3 and 4 of the text screen (y 44-59 of the window) now hold the
# command and its answer.
xwin_compare "$XWIN_DIR/kesto4.frozen" "$XWIN_DIR/ready.png" 0 0 44 320 60 >/dev/null &&
  xwin_fail "the typed line is not on the screen"
echo "typed keys reached the machine and the window"
