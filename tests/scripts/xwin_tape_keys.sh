#!/usr/bin/env bash
# The datasette's keys in the main menu of kesto4 in a real X window: a tape
# named on the command line is in the deck with PLAY down; on the menu's
# Tape line B stops it and X rewinds it (stopped), each showing at once in
# the line's value. (B pressing PLAY again is the menu test's.)
set -u
. "$K4SRC/tests/lib/xwin_lib.sh"
. "$K4SRC/tests/lib/xwin_menu.sh"
xwin_init
xwin_start_x
xwin_workdir
printf '\001\020\013\020\012\000\231\040"HI"\000\000\000' >"$XWIN_DIR/prg/t.prg"
"$K4BIN/prg2tap" --leader 64 "$XWIN_DIR/prg/t.prg" "$XWIN_DIR/prg/t.tap" || xwin_fail "prg2tap"
press() {  # held long enough for the menu's poll, whatever its phase
  xwin_keydown "$1"
  sleep 0.3
  xwin_keyup "$1"
}
value() {  # the Tape line's value, cropped
  menu_crop "$1" 120 115 220 124
}
XWIN_ARGS=(prg/t.tap)
xwin_start_kesto4
sleep 3  # past the deferred load, which takes the keys of its frames
menu_key F9
menu_wait_cyan 10 55 58 64 10 || xwin_fail "the main menu did not open on SELECT"
menu_move_to KP_8 10 115 34 124 || xwin_fail "the Tape line cannot be selected"
value "$XWIN_DIR/play.png"
# until the value changes: a press the window takes while the menu redraws
# can be lost, which is not the deck's doing
press_until_changed() {  # KEY BEFORE AFTER BOX...
  local key=$1 before=$2 after=$3 i
  shift 3
  for i in 1 2 3 4 5; do
    press "$key"
    sleep 0.5
    value "$after"
    xwin_compare "$before" "$after" 0 "$@" >/dev/null || return 0
  done
  return 1
}
press_until_changed KP_Enter "$XWIN_DIR/play.png" "$XWIN_DIR/stop.png" 0 0 100 9 ||
  xwin_fail "B did not stop the tape"
xwin_compare "$XWIN_DIR/play.png" "$XWIN_DIR/stop.png" 0 32 0 100 9 >/dev/null ||
  xwin_fail "B changed the counter"
press_until_changed KP_Decimal "$XWIN_DIR/stop.png" "$XWIN_DIR/rewound.png" 32 0 100 9 ||
  xwin_fail "X did not rewind the tape"
xwin_compare "$XWIN_DIR/stop.png" "$XWIN_DIR/rewound.png" 0 0 0 32 9 >/dev/null ||
  xwin_fail "X did not leave the tape stopped"
echo "the tape keys work from the menu"
