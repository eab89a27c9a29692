#!/usr/bin/env bash
# kesto4 in a real X window: the main menu opens by itself, Load PRG lists
# ./prg/ in the file requester, hello.prg is chosen with the desktop's
# stand-ins for the pad (keypad 2 = DOWN, keypad Enter = B), and the
# program runs: the window then shows, pixel for pixel, what kesto4-run
# shows after loading the same file (the program waits in GETKEY, so its
# screen stands still).
set -u
. "$K4SRC/tests/lib/xwin_lib.sh"
. "$K4SRC/tests/lib/xwin_menu.sh"
xwin_init
xwin_start_x
xwin_workdir
(cd "$XWIN_DIR" && "$K4RUN" --load prg/hello.prg --frames 150 --screenshot ref.png) || xwin_fail "kesto4-run"
xwin_start_kesto4
menu_wait_cyan 10 55 58 64 10 || xwin_fail "the main menu did not open on Load PRG"
menu_key KP_Enter
# The requester: "..", guess.prg, hello.prg, joystick.prg; ".." selected.
menu_wait_cyan 0 15 12 24 10 || xwin_fail "the requester did not open on .."
menu_move_to KP_2 0 35 60 44 || xwin_fail "hello.prg is not selected"
menu_key KP_Enter
# Rows 0-3 hold the layer markers the frame loop draws over the picture.
xwin_wait_match "$XWIN_DIR/ref.png" 20 0 0 4 320 240 || xwin_fail "the window does not show hello.prg running"
echo "a program chosen in the menu runs"
