#!/usr/bin/env bash
# kesto4 in a real X window (Xvfb): START (F10) opens the on-screen keyboard
# over the picture with its top left corner at (160, 25), and A, B and
# RETURN typed on it with the pad's desktop keys reach the machine, whose
# screen then shows what kesto4-run shows after typing "AB" and RETURN.
#
# The keyboard is checked against its own pictures laid over the capture
# taken just before it opened, the way SDL blends them (hence a small
# tolerance); the typed lines against kesto4-run's picture of the same
# text, exactly.
set -u
. "$K4SRC/tests/lib/xwin_lib.sh"
. "$K4SRC/tests/lib/xwin_menu.sh"
xwin_init
xwin_start_x
xwin_workdir
(cd "$XWIN_DIR" && "$K4RUN" --frames 200 --type 'AB\n' --screenshot typed.png) || xwin_fail "kesto4-run"
xwin_start_kesto4
menu_leave_startup

# Holds the keys together for a moment, then lets go of them all.
chord() {
  local k
  for k in "$@"; do xwin_keydown "$k"; sleep 0.05; done
  sleep 0.3
  for k in "$@"; do xwin_keyup "$k"; done
  sleep 0.5
}

# The first START after start-up reads its own press as the closing one.
chord F10
xwin_capture "$XWIN_DIR/before.png"
chord F10
xwin_capture "$XWIN_DIR/open.png"

"$XWIN_PY" - "$XWIN_DIR" <<'PY' || xwin_fail "the keyboard is not drawn at (160, 25)"
import sys
from PIL import Image
d = sys.argv[1]
before = Image.open(d + "/before.png").convert("RGBA")
shown = Image.open(d + "/open.png").convert("RGB")
keys = Image.open(d + "/graphics/default/keys.png").convert("RGBA")
sheet = Image.open(d + "/graphics/default/keys_s.png").convert("RGBA")
want = before.copy()
want.alpha_composite(keys, (160, 25))
want.alpha_composite(sheet.crop((64, 64, 128, 128)), (160 + 43, 25 + 43))
want = want.convert("RGB")
a, b = want.load(), shown.load()
bad = [(x, y) for y in range(240) for x in range(320)
       if max(abs(p - q) for p, q in zip(a[x, y], b[x, y])) > 12 and not (x < 8 and 44 <= y < 52)]  # the cursor flashes
if bad:
    x, y = bad[0]
    print("%d pixels differ; first at (%d, %d): %s, wanted %s" % (len(bad), x, y, b[x, y], a[x, y]))
    sys.exit(1)
PY

chord KP_7 KP_0        # top left cell, A: "A"
chord KP_7 KP_Decimal  # top left cell, X: "B"
chord Prior            # L: digits and keys
chord KP_6 KP_Add      # right cell, Y: RETURN
# The lines "AB", "?SYNTAX  ERROR" and "READY." beside the open keyboard.
xwin_wait_match "$XWIN_DIR/typed.png" 10 0 0 44 160 68 || xwin_fail "the typed text did not reach the machine"
chord F10
xwin_wait_match "$XWIN_DIR/typed.png" 10 0 0 44 320 68 || xwin_fail "the keyboard did not close"
echo "the on-screen keyboard opens over the picture and types"
