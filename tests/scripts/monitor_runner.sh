#!/bin/bash
# The monitor through kesto4-run, as a user at the keyboard has it: MONITOR,
# a few lines assembled with the typed-ahead addresses, S to the drive
# directory, the bytes wiped and L'd back, D over them, X to READY.; the
# file and the RAM dump hold the same bytes.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; [ -f out.txt ] && cat out.txt; exit 1; }
has() { grep -qx "$1 *" out.txt || fail "no line '$1'"; }

mkdir disk
"$K4RUN" --drive-dir "$work/disk" --frames 2000 --dump-ram ram.bin --text --type \
  'MONITOR\nA 3000 LDA #$05\nSTA $D020\nRTS\n\nS "PROG",8,3000,3006\nF 3000 3005 EA\nL "PROG"\nD 3000 3004\nX\n' \
  > out.txt || fail "run failed"
has 'A 3000  A9 05     LDA #\$05'
has 'A 3002  8D 20 D0  STA \$D020'
has 'A 3005  60        RTS'
has 'SAVING PROG'
has 'LOADING'
has '\. 3000  A9 05     LDA #\$05'
has '\. 3002  8D 20 D0  STA \$D020'
has 'READY\.'
printf '\000\060\251\005\215\040\320\140' > want.prg
cmp -s want.prg disk/PROG.PRG || fail "PROG.PRG is not the assembled bytes"
tail -c +3 want.prg > want.bin
cmp -s want.bin <(dd if=ram.bin bs=1 skip=$((0x3000)) count=6 2>/dev/null) || fail "RAM after L"
echo ok
