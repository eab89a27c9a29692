#!/bin/bash
# kesto4-run --load: the program is in memory at its load address after the
# deferred load, with the BASIC pointers set and RUN in the keyboard buffer;
# --load and --type refuse what they cannot do with status 2.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
byte() { od -A n -t u1 -j "$2" -N 1 "$1" | tr -d ' '; }

# load address $1001, then 98 program bytes
{ printf '\001\020'; head -c 98 /dev/zero | tr '\0' 'Z'; } > game.prg
# dumped right after the load: a firmware at its prompt takes RUN at once
"$K4RUN" --load game.prg --frames 10 --dump-ram out.bin || fail "run failed"
[ "$(stat -c %s out.bin)" = 65536 ] || fail "dump size"
for a in $(seq $((0x1001)) $((0x1062))); do
  [ "$(byte out.bin "$a")" = 90 ] || fail "program byte at $a"
done
for p in 45 47 49 157; do
  [ "$(byte out.bin $p)" = 99 ] && [ "$(byte out.bin $((p + 1)))" = 16 ] || fail "pointer at $p"
done
[ "$(od -A n -c -j $((0x527)) -N 4 out.bin | tr -d ' ')" = 'RUN\r' ] || fail "keyboard buffer"
count=$(byte out.bin $((0xEF)))
[ "$count" = 4 ] || [ "$count" = 0 ] || fail "keyboard count $count"

# ten frames are not enough: the load happens at the end of the tenth
"$K4RUN" --load game.prg --frames 9 --dump-ram early.bin || fail "early run"
[ "$(byte early.bin $((0x1001)))" != 90 ] || fail "loaded before the tenth frame"

# an archive takes the same road and leaves no temporary file
if command -v python3 >/dev/null; then
  python3 - <<'PY' || fail "zip build"
import zipfile
with zipfile.ZipFile("games.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("readme.txt", "hello")
    z.writestr("Jumper.PRG", b"\x01\x20" + b"Q" * 500)
PY
  "$K4RUN" --load games.zip --frames 12 --dump-ram zip.bin || fail "zip run"
  [ "$(byte zip.bin $((0x2001)))" = 81 ] || fail "zip program"
  [ ! -e unzip.PRG ] || fail "temporary file left"
fi

"$K4RUN" --load missing.prg --frames 1 2>err.txt; [ $? = 2 ] || fail "missing file status"
[ "$(wc -l < err.txt)" = 1 ] || fail "one-line message"
"$K4RUN" --type 'back\slash' --frames 1 2>/dev/null; [ $? = 2 ] || fail "untypeable text status"
"$K4RUN" --type 'print 1\n' --frames 100 || fail "typing run"
echo ok
