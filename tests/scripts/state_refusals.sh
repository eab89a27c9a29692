#!/usr/bin/env bash
# A state file that cannot be taken stops both command lines before
# anything runs: status 2 and one line naming the file and the reason (for
# kesto4 before any window opens, so under a video driver that does not
# exist it never gets as far as failing on the screen).
set -u
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work"
"$K4RUN" --frames 20 --save-state good.sta || fail "saving a state"
python3 - <<'PY' || fail "making the damaged states"
import struct, zlib
b = open("good.sta", "rb").read()
def fix(x):
    x = bytearray(x)
    struct.pack_into("<I", x, 12, len(x))
    struct.pack_into("<I", x, len(x) - 4, zlib.crc32(bytes(x[:-4])))
    return bytes(x)
v2 = bytearray(b); v2[8] = 2
cases = {
    "text.sta": b"10 PRINT\n",
    "short.sta": b[: len(b) // 3],
    "flipped.sta": b[:5000] + bytes([b[5000] ^ 1]) + b[5001:],
    "v2.sta": fix(v2),
    "longer.sta": b + b"\0",
}
for name, data in cases.items():
    open(name, "wb").write(data)
PY
mkdir dir.sta
while read -r file says; do
  for prog in kesto4-run kesto4; do
    if [ $prog = kesto4 ]; then
      [ -x "$K4BIN/kesto4" ] || continue
      cmd=("$K4BIN/kesto4" --load-state "$file")
    else
      cmd=($K4RUN --load-state "$file" --dump-ram out.bin)
    fi
    SDL_VIDEODRIVER=no-such-driver SDL_AUDIODRIVER=dummy timeout 20 "${cmd[@]}" >out.txt 2>err.txt
    rc=$?
    [ $rc = 2 ] || fail "$prog $file: status $rc"
    grep -q "^$prog: --load-state $file: .*$says" err.txt || fail "$prog $file: $(cat err.txt)"
    [ "$(wc -l <err.txt)" = 1 ] || fail "$prog $file: more than one line: $(cat err.txt)"
    [ -e out.bin ] && fail "$prog $file: an output was written"
  done
done <<'CASES'
text.sta not a Kesto/4 state file
short.sta cut short
flipped.sta bad checksum
v2.sta version 2
longer.sta after its end
none.sta No such file
dir.sta directory
CASES
# Writing: a directory that is not there is refused before the run.
$K4RUN --frames 5 --save-state nodir/s.sta 2>err.txt
[ $? = 2 ] && grep -q "^kesto4-run: --save-state nodir/s.sta: no such directory" err.txt ||
  fail "--save-state into a missing directory: $(cat err.txt)"
echo "refused states stop both command lines with status 2"
