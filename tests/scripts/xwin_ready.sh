#!/usr/bin/env bash
# kesto4 in a real X window (Xvfb): the booted READY. screen in the window
# is, pixel for pixel, the picture kesto4-run makes of the same frames.
#
# Comparable because both run the same deterministic machine from power-on
# with the same settings and no key pressed: kesto4 stops emulating after
# 60 frames (the test hook KESTO4_TEST_FREEZE_AT) and keeps that picture
# up, and kesto4-run --frames 60 writes its picture of frame 60, cursor
# flash phase and all. No speed limit, so the 60 frames are mostly over
# before the main menu opens by itself; in a slow build (the sanitizers)
# it may open first, and is left with SELECT, which presses no key.
set -u
. "$K4SRC/tests/lib/xwin_lib.sh"
. "$K4SRC/tests/lib/xwin_menu.sh"
xwin_init
xwin_start_x
xwin_workdir
echo "zeft_speed_limiter=0" > "$XWIN_DIR/set/default.set"
(cd "$XWIN_DIR" && "$K4RUN" --frames 60 --screenshot ref.png) || xwin_fail "kesto4-run"
# Over the picture the loop draws the trigger-layer markers, black while no
# layer is held: 11 x 4 pixels in each top corner.
"$XWIN_PY" - "$XWIN_DIR/ref.png" <<'PY' || xwin_fail "markers"
import sys
from PIL import Image, ImageDraw
im = Image.open(sys.argv[1]).convert("RGB")
d = ImageDraw.Draw(im)
d.rectangle([0, 0, 10, 3], fill=(0, 0, 0))
d.rectangle([309, 0, 319, 3], fill=(0, 0, 0))
im.save(sys.argv[1])
PY
xwin_start_kesto4 KESTO4_TEST_FREEZE_AT=60
menu_wait_file_past_menu "$XWIN_DIR/kesto4.frozen" 30 || xwin_fail "kesto4 never reached frame 60"
xwin_wait_match "$XWIN_DIR/ref.png" 10 || xwin_fail "the window is not the booted screen"
# The back surface the loop froze on is that picture as well.
xwin_compare "$XWIN_DIR/kesto4.frozen" "$XWIN_DIR/ref.png" || xwin_fail "back surface"
echo "the window shows the booted machine"
