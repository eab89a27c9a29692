#!/usr/bin/env bash
# kesto4 in a real X window: the machine is saved in state slot 2 from the
# main menu, changed (another line typed), and loaded back from slot 2: the
# window then shows the saved screen again, and the slot's file is there.
set -u
. "$K4SRC/tests/lib/xwin_lib.sh"
. "$K4SRC/tests/lib/xwin_menu.sh"
xwin_init
xwin_start_x
xwin_workdir
echo "zeft_speed_limiter=50" > "$XWIN_DIR/set/default.set"
xwin_start_kesto4
menu_leave_startup
# Text rows 0-5 (y 20-68): the banner, the typed line, its answer and
# READY.; rows 7-9 (y 76-100) below the cursor's row, which is left out
# (it blinks), are empty then and hold the second line and its answer
# once the machine has changed.
box="0 20 320 68"
below="0 76 320 100"
xwin_type 'print "saved"'
xwin_key Return
sleep 1
xwin_capture "$XWIN_DIR/saved.png"

# Main menu, DOWN past Exit to Save state, RIGHT twice to slot 2, B.
menu_key F9
menu_wait_cyan 10 55 58 64 10 || xwin_fail "the main menu did not open"
menu_move_to KP_2 10 145 100 154 || xwin_fail "Save state is not selected"
menu_key KP_6 KP_6 KP_Enter
xwin_wait_file "$XWIN_DIR/save/sav_default_2.sta" 10 || xwin_fail "slot 2 was not written"
sleep 1.5
menu_key KP_0
sleep 1

xwin_type 'print "changed"'
xwin_key Return
sleep 1
xwin_capture "$XWIN_DIR/changed.png"
xwin_compare "$XWIN_DIR/changed.png" "$XWIN_DIR/saved.png" 0 $below >/dev/null &&
  xwin_fail "the machine did not change"

# Load state is one below, on the same slot; loading leaves the menu.
menu_key F9
menu_wait_cyan 10 145 100 154 10 || xwin_fail "the main menu did not open on Save state"
menu_key KP_2
menu_wait_cyan 10 155 100 164 5 || xwin_fail "Load state is not selected"
menu_key KP_Enter
xwin_wait_match "$XWIN_DIR/saved.png" 10 0 $box || xwin_fail "the window does not show the saved screen"
xwin_wait_match "$XWIN_DIR/saved.png" 5 0 $below || xwin_fail "the changed lines are still on the screen"
[ -s "$XWIN_DIR/save/sav_default_2.sta" ] || xwin_fail "slot 2's file is gone"
echo "slot 2 brought the saved machine back"
