#!/bin/bash
# The built-in BASIC through kesto4-run: the banner and READY. within eight
# frames; a tokenized program file made here (not typed) loads with --load,
# lists and runs from the RUN the autostart types; SAVE then LOAD through
# the drive directory; DLOAD"* (typed by the disk-image autostart as D,
# shifted L, quote, star) loads the program of the drive directory; and a
# sequential file written with PRINT# reads back with INPUT#.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; [ -f out.txt ] && cat out.txt; exit 1; }
row() { sed -n "$(($1 + 1))p" out.txt | sed 's/ *$//'; }
has() { grep -qx "$1 *" out.txt || fail "no line '$1'"; }

# --- banner ----------------------------------------------------------------
"$K4RUN" --frames 8 --text > out.txt || fail "run failed"
[ "$(row 0)" = " KESTO/4 BASIC V3.5 60671 BYTES FREE" ] || fail "banner"
[ "$(row 1)" = "" ] || fail "blank line under the banner"
[ "$(row 2)" = "READY." ] || fail "READY. within eight frames"

# --- a tokenized program file ----------------------------------------------
# 10 PRINT "LOADED";2*21
# 20 FOR I=1 TO 3:PRINT I;:NEXT
# 30 PRINT:PRINTCHR$(65)+"OK"
printf '\001\020\025\020\012\000\231\040\042\114\117\101\104\105\104\042\073\062\254\062\061\000'\
'\052\020\024\000\201\040\111\262\061\040\244\040\063\072\231\040\111\073\072\202\000'\
'\074\020\036\000\231\072\231\307\050\066\065\051\252\042\117\113\042\000\000\000' > prog.prg
"$K4RUN" --load prog.prg --type 'LIST\n' --frames 200 --text > out.txt || fail "run failed"
has "RUN"
has "LOADED 42"
has " 1  2  3"
has "AOK"
has '10 PRINT "LOADED";2\*21'
has '20 FOR I=1 TO 3:PRINT I;:NEXT'
has '30 PRINT:PRINTCHR$(65)+"OK"'

# --- SAVE and LOAD through the drive ----------------------------------------
mkdir disk
"$K4RUN" --drive-dir "$work/disk" --frames 700 \
  --type '10 PRINT "SAVED";6*7\nSAVE"KEEP"\nNEW\nLOAD"KEEP"\nLIST\nRUN\n' --text > out.txt || fail "run failed"
[ -f disk/KEEP.PRG ] || fail "SAVE wrote no KEEP.PRG"
printf '\001\020\023\020\012\000\231\040\042\123\101\126\105\104\042\073\066\254\067\000\000\000' > want.prg
cmp -s want.prg disk/KEEP.PRG || fail "the saved program is not the tokenized text"
has "SAVING KEEP"
has "SEARCHING FOR KEEP"
has '10 PRINT "SAVED";6\*7'
has "SAVED 42"
"$K4RUN" --drive-dir "$work/disk" --frames 300 --type 'LOAD"NOPE"\n' --text > out.txt || fail "run failed"
has "?FILE NOT FOUND  ERROR"

# DIRECTORY twice: the second listing must not stop at the first one's end
"$K4RUN" --drive-dir "$work/disk" --frames 400 --type 'DIRECTORY\nDIRECTORY,U8\n' --text > out.txt || fail "run failed"
[ "$(grep -c '"KEEP" *PRG' out.txt)" = 2 ] || fail "DIRECTORY does not list KEEP twice"

# --- DLOAD"* from the disk-image autostart -----------------------------------
mkdir boot
cc1541 -q -f first -w prog.prg -f second -w prog.prg image.d64 >/dev/null || fail "cc1541"
"$K4RUN" --drive-dir "$work/boot" --load image.d64 --frames 300 --text > out.txt || fail "run failed"
has "SEARCHING FOR \*"
has "LOADED 42"
has "AOK"

# --- a sequential file: PRINT# then INPUT# ----------------------------------
mkdir seq
"$K4RUN" --drive-dir "$work/seq" --frames 900 --type \
'10 OPEN 2,8,1,"DATA":PRINT#2,"HELLO":PRINT#2,42:CLOSE 2\n20 OPEN 3,8,0,"DATA":INPUT#3,A$,B:PRINT A$;B*2;ST:CLOSE 3\nRUN\n' \
  --text > out.txt || fail "run failed"
has "HELLO 84  64"
exit 0
