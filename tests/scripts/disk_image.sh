#!/bin/bash
# BASIC on a D64 image in the drive (kesto4-run --disk): SAVE, DIRECTORY,
# SCRATCH, RENAME, LOAD, a sequential file written with PRINT# and read
# with INPUT#, HEADER with its question, DS$; the image is then read by
# cc1541, an independent tool, and the host directory is never touched.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; [ -f out.txt ] && cat out.txt; exit 1; }
has() { grep -q -- "$1" out.txt || fail "no '$1'"; }
mkdir host
cc1541 -q -n work -i "wk 2a" disk.d64 >/dev/null || fail "cc1541"
run() { "$K4RUN" --drive-dir "$work/host" --disk disk.d64 "$@" --text > out.txt || fail "run failed"; }

run --frames 1500 --type '10 PRINT "ONE"\nSAVE"FIRST",8\nSAVE"SECOND",8\nSAVE"THIRD",8\nSCRATCH"SECOND"\nY\nRENAME"THIRD" TO "LAST"\nPRINT DS$\n'
has "ARE YOU SURE? Y"
has "00, OK,00,00"
list=$(cc1541 disk.d64)
echo "$list" | grep -q '"first" *prg' || fail "cc1541 does not list FIRST: $list"
echo "$list" | grep -q '"last" *prg' || fail "cc1541 does not list LAST: $list"
echo "$list" | grep -q '"second"' && fail "SECOND was not scratched: $list"

run --frames 900 --type 'DIRECTORY\nLOAD"LAST",8\nRUN\n'
has '"FIRST" *PRG'
has '"LAST" *PRG'
has "662 BLOCKS FREE."
has "^ONE"

run --frames 1500 --type '10 OPEN 2,8,2,"DATA,S,W":PRINT#2,"HELLO":PRINT#2,42:CLOSE 2\n20 OPEN 3,8,3,"DATA":INPUT#3,A$,B:PRINT A$;B*2:CLOSE 3\nRUN\n'
has "HELLO 84"

run --frames 900 --type 'HEADER "NEW DISK",IZZ\nY\nDIRECTORY\n'
has '"NEW DISK *" ZZ 2A'
has "664 BLOCKS FREE."
[ -z "$(ls host)" ] || fail "files in the host directory: $(ls host)"
cc1541 disk.d64 | grep -q "664 blocks free" || fail "cc1541 does not see the new disk"
exit 0
