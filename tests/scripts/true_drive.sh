#!/bin/bash
# kesto4-run --true-drive: a D64 made by Debian's cc1541 goes into the true
# 1541, the autostart's DLOAD"* loads its program through the serial bus
# and our drive DOS, and RUN runs it; a state saved in the middle of that
# LOAD goes on (without --true-drive: the state brings the drive) to the
# very machine of the run never stopped; a file that is not an image is
# refused before anything runs.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; [ -f out.txt ] && cat out.txt; exit 1; }

# 10 PRINT"KQZ" at $1001
printf '\x01\x10\x0c\x10\x0a\x00\x99\x22\x4b\x51\x5a\x22\x00\x00\x00' > prog.prg
cc1541 -q -n 'test' -i 'k4' -f 'prog' -w prog.prg disk.d64 > /dev/null || fail "cc1541"
"$K4RUN" --true-drive --load disk.d64 --frames 1500 --until-text KQZ --text > out.txt ||
    fail "the program did not run from the true drive"
grep -q "^SEARCHING FOR \*" out.txt || fail "no search on the screen"
grep -q "^LOADING" out.txt || fail "no LOADING"

# 10 PRINT"KQZ" and 5000 bytes more, so that frame 250 is in the middle of
# the LOAD
head -c 5000 /dev/zero | tr '\0' 'x' >> prog.prg
cc1541 -q -n 'test' -i 'k4' -f 'prog' -w prog.prg big.d64 > /dev/null || fail "cc1541"
"$K4RUN" --true-drive --load big.d64 --frames 700 --dump-ram full.bin --save-state full.sta || fail "straight run"
"$K4RUN" --true-drive --load big.d64 --frames 250 --save-state mid.sta --text > out.txt || fail "first half"
grep -q "^LOADING" out.txt || fail "the state is not taken during the LOAD"
grep -q "^KQZ" out.txt && fail "the state is taken after the LOAD"
# the true drive's section, not a LOAD through the high-level drive
grep -qa "1541" mid.sta || fail "the LOAD did not go through the true drive"
"$K4RUN" --load-state mid.sta --frames 450 --dump-ram split.bin --save-state split.sta || fail "second half"
cmp -s full.bin split.bin || fail "the memory after the restored LOAD differs"
cmp -s full.sta split.sta || fail "the machine after the restored LOAD differs"

head -c 1000 /dev/zero > bad.d64
if "$K4RUN" --true-drive --load bad.d64 --frames 10 2> err.txt; then fail "a bad image was taken"; fi
grep -q "not a D64 image" err.txt || fail "no message for the bad image: $(cat err.txt)"
exit 0
