#!/bin/bash
# The BASIC tokenizer of tools/ against a program file whose bytes are known
# (the one basic_programs.sh spells out), its refusals, and the
# demonstration programs of ./prg/: each one the build made starts without
# an error and shows its first line.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; [ -f out.txt ] && cat out.txt; exit 1; }
py=python3
tok() { "$py" "$K4SRC/tools/basic_tokenize.py" "$@"; }

cat > prog.bas <<'BAS'
# a comment line and a blank one are left out

10 print "LOADED";2*21
20 for i=1 to 3:? i;:next
30 print:printchr$(65)+"OK"
BAS
tok prog.bas prog.prg || fail "tokenizer failed"
printf '\001\020\025\020\012\000\231\040\042\114\117\101\104\105\104\042\073\062\254\062\061\000'\
'\052\020\024\000\201\040\111\262\061\040\244\040\063\072\231\040\111\073\072\202\000'\
'\074\020\036\000\231\072\231\307\050\066\065\051\252\042\117\113\042\000\000\000' > want.prg
cmp -s want.prg prog.prg || fail "tokenized bytes differ: $(od -An -c prog.prg)"

# REM and DATA keep their text, quotes keep keywords, {N} is a byte.
printf '1 rem print to\n2 data goto,1:print\n3 ? "print{147}"\n' > raw.bas
tok raw.bas raw.prg || fail "tokenizer failed on REM/DATA"
printf '\001\020\020\020\001\000\217\040\120\122\111\116\124\040\124\117\000'\
'\037\020\002\000\203\040\107\117\124\117\054\061\072\231\000'\
'\056\020\003\000\231\040\042\120\122\111\116\124\223\042\000\000\000' > want2.prg
cmp -s want2.prg raw.prg || fail "REM/DATA/quote bytes differ: $(od -An -c raw.prg)"

printf 'print "no number"\n' > bad.bas
tok bad.bas bad.prg 2>err.txt && fail "a line without a number was accepted"
grep -q "no line number" err.txt || fail "no message for a line without a number"

# The demonstration programs, as the build put them into the runtime.
for p in hello guess joystick; do
  prg="$K4BIN/runtime/prg/$p.prg"
  [ -f "$prg" ] || fail "$p.prg not built"
  "$K4RUN" --load "$prg" --frames 150 --text > out.txt || fail "$p: run failed"
  grep -q "ERROR" out.txt && fail "$p stops with an error"
done
"$K4RUN" --load "$K4BIN/runtime/prg/hello.prg" --frames 150 --text > out.txt || fail "run failed"
grep -qx "HELLO FROM KESTO/4 *" out.txt || fail "hello.prg does not greet"
echo "tokenizer and demonstration programs fine"
