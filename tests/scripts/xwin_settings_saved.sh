#!/usr/bin/env bash
# kesto4 in a real X window: a setting changed in the settings menu and
# saved is there again after kesto4 is left through Exit and started anew.
# The skip frame value is changed from 0 to 1 and saved to set/default.set;
# the second run's settings menu shows, in that row, the very pixels the
# first run showed after the change (and not those it showed before).
set -u
. "$K4SRC/tests/lib/xwin_lib.sh"
. "$K4SRC/tests/lib/xwin_menu.sh"
xwin_init
xwin_start_x
xwin_workdir
SKIP_ROW="140 45 170 55"   # the value of "Skip frame         :"

open_settings() {
  menu_wait_cyan 10 55 58 64 10 || xwin_fail "the main menu did not open on Load PRG"
  menu_move_to KP_2 10 75 58 84 || xwin_fail "Settings cannot be selected"
  menu_key KP_Enter
  # The settings menu opens on "Load settings".
  menu_wait_cyan 10 115 88 124 10 || xwin_fail "the settings menu did not open"
}

xwin_start_kesto4
open_settings
menu_crop "$XWIN_DIR/before.png" $SKIP_ROW
menu_move_to KP_8 10 45 130 54 || xwin_fail "Skip frame cannot be selected"
menu_key KP_Enter                            # skip frame: 0 -> 1
menu_move_to KP_2 10 125 88 134 || xwin_fail "Save settings cannot be selected"
for i in $(seq 25); do
  menu_crop "$XWIN_DIR/changed.png" $SKIP_ROW
  xwin_compare "$XWIN_DIR/before.png" "$XWIN_DIR/changed.png" 0 0 0 30 10 >/dev/null || break
  sleep 0.2
done
menu_key KP_Enter
for i in $(seq 100); do
  grep -qx "psp_skip_max_frame=1" "$XWIN_DIR/set/default.set" && break
  sleep 0.1
done
grep -qx "psp_skip_max_frame=1" "$XWIN_DIR/set/default.set" || xwin_fail "set/default.set was not written"
sleep 1.2                                    # "File saved !" stands a second
menu_key F9                                  # back to the main menu, applied
menu_wait_cyan 10 75 58 84 10 || xwin_fail "not back on Settings in the main menu"
menu_move_to KP_2 10 125 34 134 || xwin_fail "Exit cannot be selected"
menu_key KP_Enter                            # Exit, then X confirms
sleep 0.3
menu_key KP_Decimal
for i in $(seq 50); do kill -0 "$XWIN_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$XWIN_PID" 2>/dev/null && xwin_fail "kesto4 did not end through Exit"
wait "$XWIN_PID"
rc=$?
XWIN_PID=
[ "$rc" -eq 0 ] || xwin_fail "kesto4 ended with status $rc"

xwin_start_kesto4
open_settings
menu_crop "$XWIN_DIR/again.png" $SKIP_ROW
xwin_compare "$XWIN_DIR/before.png" "$XWIN_DIR/changed.png" 0 0 0 30 10 >/dev/null && xwin_fail "the change did not show"
xwin_compare "$XWIN_DIR/again.png" "$XWIN_DIR/changed.png" 0 0 0 30 10 || xwin_fail "the saved setting is not applied after the restart"
echo "a saved setting survives a restart"
