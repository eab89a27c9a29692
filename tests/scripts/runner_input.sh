#!/bin/bash
# kesto4-run's input: --type typed ahead while a program is busy arrives
# whole; --press and --joy reach a program that reads the keyboard matrix
# and the joysticks itself, exactly at the frames asked for; --text shows
# the text window of a split screen.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$tmp" || exit 1
byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }

# Typed ahead: the ten-key buffer fills during the delay loop; the rest
# waits in the runner instead of being dropped.
"$K4RUN" --frames 900 --text \
  --type '10 FOR I=1 TO 3000:NEXT:INPUT A$,B$:PRINT "<"A$"/"B$">"\nRUN\nABCDEFGHIJKL,MNOPQRSTUVWXYZ\n' >out.txt ||
  fail "typing ahead: status $?"
grep -q '^<ABCDEFGHIJKL/MNOPQRSTUVWXYZ>' out.txt || fail "typed-ahead keys lost: $(grep '?' out.txt)"

# A program with interrupts off that reads the matrix and the sticks in a
# loop: $1202 the row of RUN/STOP (bit 7) and SPACE (bit 4), $1203 joystick
# 1 (latch $FB: directions bits 0-3, fire bit 6), $1205 joystick 2 (latch
# $FD, fire bit 7); $1200, $1201, $1204 the same ANDed since its start.
printf '\x01\x10\x0b\x10\x0a\x00\x9e\x34\x31\x30\x39\x00\x00\x00\x78\xa9\xff\x8d\x00\x12\x8d\x01\x12\x8d\x04\x12\xa9\xa5\x8d\x06\x12\xa9\x7f\x8d\x30\xfd\xa9\xff\x8d\x08\xff\xad\x08\xff\x8d\x02\x12\x2d\x00\x12\x8d\x00\x12\xa9\xff\x8d\x30\xfd\xa9\xfb\x8d\x08\xff\xad\x08\xff\x8d\x03\x12\x2d\x01\x12\x8d\x01\x12\xa9\xfd\x8d\x08\xff\xad\x08\xff\x8d\x05\x12\x2d\x04\x12\x8d\x04\x12\x4c\x1e\x10' >matrix.prg
events=(--press 60:RUN/STOP:10 --press 60:space --joy 75:1:UP+FIRE:3 --joy 90:2:RIGHT)
# frames run | seen row 7 | now row 7 | seen joy 1 | now joy 1 | seen joy 2 | now joy 2
while read -r n seen7 now7 seen1 now1 seen2 now2; do
    "$K4RUN" --load matrix.prg --frames "$n" --dump-ram ram.bin "${events[@]}" || fail "frames $n: status $?"
    [ "$(byte ram.bin $((0x1206)))" = 165 ] || fail "frames $n: the program is not running"
    got="$(byte ram.bin $((0x1200))) $(byte ram.bin $((0x1202))) $(byte ram.bin $((0x1201)))"
    got="$got $(byte ram.bin $((0x1203))) $(byte ram.bin $((0x1204))) $(byte ram.bin $((0x1205)))"
    [ "$got" = "$seen7 $now7 $seen1 $now1 $seen2 $now2" ] ||
      fail "after $n frames: $got, want $seen7 $now7 $seen1 $now1 $seen2 $now2"
done <<'TABLE'
60 255 255 255 255 255 255
61 111 111 255 255 255 255
65 111 111 255 255 255 255
66 111 127 255 255 255 255
70 111 127 255 255 255 255
71 111 255 255 255 255 255
76 111 255 190 190 255 255
79 111 255 190 255 255 255
91 111 255 190 255 247 247
96 111 255 190 255 247 255
TABLE
# Without events nothing is pressed.
"$K4RUN" --load matrix.prg --frames 100 --dump-ram ram.bin || fail "no events: status $?"
[ "$(byte ram.bin $((0x1200)))$(byte ram.bin $((0x1201)))$(byte ram.bin $((0x1204)))" = 255255255 ] ||
  fail "keys seen without any --press"

# Bad events: status 2, one line, nothing run.
while IFS='|' read -r args want; do
    eval "set -- $args"
    "$K4RUN" --frames 5 --dump-ram ram2.bin "$@" >/dev/null 2>err
    rc=$?
    [ $rc -eq 2 ] || fail "[$args] status $rc"
    [ "$(wc -l <err)" -eq 1 ] && grep -q -- "$want" err || fail "[$args] message: $(cat err)"
    [ ! -e ram2.bin ] || fail "[$args] ran anyway"
done <<'CASES'
--press 10:NOSUCH|bad --press
--press 10:CAPSLOCK|bad --press
--press x:A|bad --press
--press 10:A:0|bad --press
--press 10|bad --press
--press|needs FRAME:KEY
--joy 10:3:UP|bad --joy
--joy 10:1:SIDEWAYS|bad --joy
--joy 10:1:UP+|bad --joy
--joy 10:1|bad --joy
CASES
# The key ':' and a hold after it; RETURN by name.
"$K4RUN" --frames 100 --press 40:: --press 50:::2 --press 60:return:3 >/dev/null || fail "':' as a key: $?"

# --text in the graphic modes: a split screen shows the text window below
# blank rows; a full bitmap gives the text screen GRAPHIC 0 brings back.
"$K4RUN" --frames 400 --text --type 'GRAPHIC 2,1:PRINT "HELLO"\n' >out.txt || fail "split: status $?"
[ "$(sed -n 1,20p out.txt | tr -d ' \n')" = "" ] || fail "split: rows under the bitmap are not blank"
[ "$(sed -n 21p out.txt | tr -d ' ')" = HELLO ] || fail "split: row 20 is '$(sed -n 21p out.txt)'"
"$K4RUN" --frames 400 --text --type 'GRAPHIC 1:PRINT "HIDDEN"\n' >out.txt || fail "bitmap: status $?"
grep -q '^HIDDEN' out.txt || fail "full bitmap: the text screen is not printed"
"$K4RUN" --frames 400 --type 'GRAPHIC 2,1:PRINT "WIN"\n' --until-text WIN >/dev/null || fail "--until-text in a split"
exit 0
