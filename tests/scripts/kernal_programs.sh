#!/bin/bash
# The KERNAL alone (an empty BASIC ROM file in the working directory, so
# its own prompt runs): a program built with cc65 for its plus4 target runs
# unchanged (conio colours and cursor positioning, stdio output, keyboard
# input, exit back to the prompt), and LOAD, SAVE and the "$" listing go
# through the drive on a host directory.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; [ -f out.txt ] && cat out.txt; exit 1; }
byte() { od -A n -t u1 -j "$2" -N 1 "$1" | tr -d ' '; }
row() { sed -n "$(($1 + 1))p" out.txt | sed 's/ *$//'; }

head -c 16384 /dev/zero > BASIC
command -v cl65 >/dev/null || fail "cl65 (Debian package cc65) is missing"
cat > hello.c <<'C'
#include <conio.h>
#include <stdio.h>
int main(void) {
    char c;
    clrscr();
    textcolor(COLOR_RED);
    gotoxy(5, 3);
    cputs("conio at 5,3");
    gotoxy(0, 5);
    printf("printf line\n");
    cputs("press a key");
    c = cgetc();
    gotoxy(0, 7);
    cprintf("got %c", c);
    printf("\nbye\n");
    return 0;
}
C
cl65 -t plus4 -O -o hello.prg hello.c || fail "cl65 could not build the test program"

# --- the cc65 program, started by the autostart's RUN ----------------------
"$K4RUN" --load hello.prg --type 'x' --frames 150 --text --dump-ram ram.bin > out.txt || fail "run failed"
[ "$(row 3)" = "     CONIO AT 5,3" ] || fail "conio text at 5,3"
[ "$(row 5)" = "PRINTF LINE" ] || fail "printf line"
[ "$(row 6)" = "PRESS A KEY" ] || fail "prompt line"
[ "$(row 7)" = "GOT X" ] || fail "the key read by cgetc"
[ "$(row 8)" = "BYE" ] || fail "printf after cprintf"
[ "$(row 9)" = "READY." ] || fail "no prompt after the program's exit"
attr=$(byte ram.bin $((0x800 + 3 * 40 + 5)))
[ $((attr & 15)) = 2 ] || fail "text colour is not red (attribute $attr)"

# --- LOAD, SAVE and "$" through the drive ----------------------------------
mkdir disk
cp hello.prg disk/HELLO.PRG
"$K4RUN" --drive-dir "$work/disk" --frames 400 \
  --type 'LOAD"HELLO"\nSAVE"COPY"\nLOAD"NOPE"\n' --text > out.txt || fail "run failed"
grep -q '^SEARCHING FOR HELLO' out.txt || fail "LOAD message"
grep -q '^SAVING COPY' out.txt || fail "SAVE message"
grep -q '^?FILE NOT FOUND  ERROR' out.txt || fail "a missing file is not reported"
cmp -s hello.prg disk/COPY.PRG || fail "the saved file differs from the loaded one"

"$K4RUN" --drive-dir "$work/disk" --frames 300 --type 'LOAD"$"\nLIST\n' --text > out.txt || fail "run failed"
grep -q '"ZEFT EMULATOR  "' out.txt || fail "listing header"
grep -q '^14 *"HELLO" *PRG' out.txt || fail "listing entry for HELLO"
grep -q '^14 *"COPY" *PRG' out.txt || fail "listing entry for COPY"
grep -q '^0 BLOCKS FREE' out.txt || fail "listing end"

"$K4RUN" --drive-dir "$work/disk" --frames 300 --type 'LOAD"COPY"\nRUN\nq' --text > out.txt || fail "run failed"
grep -q '^GOT Q' out.txt || fail "the program loaded from the drive did not run"
echo ok
