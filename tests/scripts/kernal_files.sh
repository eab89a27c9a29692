#!/bin/bash
# Sequential files through the KERNAL alone (an empty BASIC ROM file in
# the working directory): a cc65 program reads one file to its end, then
# a second one and the first again with cbm_open/cbm_read, and prints the
# sizes. Each read must get the whole file and the printf after them must
# reach the screen, so no status bit of an earlier file may survive into
# the next OPEN, CHKIN or CHKOUT.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; [ -f out.txt ] && cat out.txt; exit 1; }

head -c 16384 /dev/zero > BASIC
command -v cl65 >/dev/null || fail "cl65 (Debian package cc65) is missing"
cat > files.c <<'C'
#include <cbm.h>
#include <stdio.h>
static unsigned char buf[600];
/* lower case in C is upper case PETSCII: "one" is the file ONE */
static int readall(const char *name) {
    int n, total = 0;
    if (cbm_open(2, 8, 2, name)) return -1;
    while ((n = cbm_read(2, buf, sizeof buf)) > 0) total += n;
    cbm_close(2);
    return total;
}
int main(void) {
    int a = readall("one");
    int b = readall("two");
    int c = readall("one");
    printf("sizes %d %d %d\n", a, b, c);
    return 0;
}
C
cl65 -t plus4 -O -o files.prg files.c || fail "cl65 could not build the test program"
mkdir disk
head -c 1000 /dev/urandom > disk/ONE.PRG
head -c 300 /dev/urandom > disk/TWO.PRG
"$K4RUN" --drive-dir "$work/disk" --load files.prg --frames 600 --text > out.txt || fail "run failed"
grep -q '^SIZES 1000 300 1000 *$' out.txt || fail "the files were not read in full one after the other"
grep -q '^READY\.' out.txt || fail "no prompt after the program's exit"
echo ok
