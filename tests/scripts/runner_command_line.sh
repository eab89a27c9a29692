#!/bin/bash
# kesto4-run's command line: help and version, files checked before the run,
# every type --load knows, and the --until-text / --until-ram stops that let
# a program under test report its result through the exit status.
set -u
tmp=$(mktemp -d)
trap 'chmod -R u+rwx "$tmp"; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# --help prints the usage that README shows, word for word.
"$K4RUN" --help >"$tmp/help" || fail "--help status $?"
"$K4RUN" -h | cmp -s - "$tmp/help" || fail "-h differs from --help"
[ "$(wc -l <"$tmp/help")" -ge 10 ] || fail "usage too short"
awk '/^    usage: kesto4-run/{on=1} on&&/^    /{print substr($0,5); next} on{exit}' "$K4SRC/README.md" >"$tmp/readme"
diff "$tmp/help" "$tmp/readme" >/dev/null || fail "README's usage is not the --help text"
"$K4RUN" --version | grep -Eq '^kesto4-run [0-9]+\.[0-9]+' || fail "--version"

# Bad command lines: status 2, one line naming the file and the reason, and
# no frame run (a --dump-ram given alongside is never written).
mkdir "$tmp/dir.prg" "$tmp/disk"
printf 'x' >"$tmp/notes.txt"
printf '\001\020' >"$tmp/locked.prg"
touch "$tmp/plainfile"
mkfifo "$tmp/pipe.prg" "$tmp/pipe.tap"
printf '\001' >"$tmp/short.prg"
while IFS='|' read -r args want; do
    eval "set -- $args"
    "$K4RUN" --frames 5 --dump-ram "$tmp/ram.bin" "$@" >/dev/null 2>"$tmp/err"
    rc=$?
    [ $rc -eq 2 ] || fail "[$args] status $rc"
    [ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "[$args] message is not one line: $(cat "$tmp/err")"
    grep -q -- "$want" "$tmp/err" || fail "[$args] message '$(cat "$tmp/err")' lacks '$want'"
    [ ! -e "$tmp/ram.bin" ] || fail "[$args] ran anyway"
done <<CASES
--load "$tmp/missing.prg"|missing.prg: No such file
--load "$tmp/dir.prg"|dir.prg: is a directory
--load "$tmp"|is a directory
--load "$tmp/notes.txt"|notes.txt: unknown file type
--load "$tmp/pipe.prg"|pipe.prg: not a regular file
--load "$tmp/pipe.tap"|pipe.tap: not a regular file
--load "$tmp/short.prg"|short.prg: too short for a program file
--load|needs a file name
--screenshot "$tmp/nodir/x.png"|no such directory
--screenshot "$tmp/disk"|disk: is a directory
--wav "$tmp/nodir/x.wav"|no such directory
--drive-dir "$tmp/plainfile"|plainfile: not a directory
--until-text ""|not empty
--until-ram 65536=1|bad --until-ram
--until-ram 4000|bad --until-ram
--until-ram '\$FA0=256'|bad --until-ram
--frames -1|bad number of frames
--nosuch|unknown option: --nosuch
CASES
if [ "$(id -u)" != 0 ]; then  # root reads any file
    chmod 000 "$tmp/locked.prg"
    "$K4RUN" --frames 5 --load "$tmp/locked.prg" 2>"$tmp/err"; rc=$?
    [ $rc -eq 2 ] && grep -q "Permission denied" "$tmp/err" || fail "unreadable file: $rc $(cat "$tmp/err")"
    chmod 644 "$tmp/locked.prg"
fi

# --until-text: found (case-insensitive, a typed PRINT's output), and missed.
"$K4RUN" --frames 600 --type 'PRINT "PA"+"SS"\n' --until-text pass --bench >"$tmp/out"; rc=$?
[ $rc -eq 0 ] || fail "--until-text PASS status $rc"
frames=$(sed -n 's/.*(\([0-9]*\) frames.*/\1/p' "$tmp/out")
[ "$frames" -lt 600 ] || fail "--until-text did not stop early ($frames frames)"
"$K4RUN" --frames 100 --type 'PRINT "FA"+"IL"\n' --until-text PASS 2>"$tmp/err"; rc=$?
[ $rc -eq 1 ] || fail "--until-text missed gave status $rc"
grep -q "not reached in 100 frames" "$tmp/err" || fail "no message for a missed --until-text"

# --until-ram, decimal and $hex addresses.
"$K4RUN" --frames 600 --type 'POKE 4000,77\n' --until-ram '$0FA0=77' || fail "--until-ram \$0FA0=77"
"$K4RUN" --frames 600 --type 'POKE 4000,77\n' --until-ram 4000=0x4D || fail "--until-ram 4000=0x4D"
"$K4RUN" --frames 100 --until-ram 4000=77 2>/dev/null && fail "--until-ram met without the POKE"

# --load of each type. A .prg written by SAVE on the drive, then loaded and
# run; a .zip holding it; a .d64 image (written by cc1541) is mounted and its
# first file loaded and run, a bare .d64 name is also found in the drive
# directory, and a file of no image size is refused; a .tap is only
# attached.
"$K4RUN" --frames 400 --drive-dir "$tmp/disk" \
    --type '10 PRINT "LOADED"+"OK"\nSAVE"HELLO",8\n' >/dev/null
[ -s "$tmp/disk/HELLO.PRG" ] || fail "no HELLO.PRG saved"
"$K4RUN" --frames 300 --load "$tmp/disk/HELLO.PRG" --until-text LOADEDOK || fail ".prg load"
(cd "$tmp/disk" && python3 -c 'import zipfile; zipfile.ZipFile("../hello.zip","w",zipfile.ZIP_DEFLATED).write("HELLO.PRG")')
"$K4RUN" --frames 300 --load "$tmp/hello.zip" --until-text LOADEDOK || fail ".zip load"
cc1541 -q -n GAMES -f hello -w "$tmp/disk/HELLO.PRG" "$tmp/disk/GAME.D64" >/dev/null || fail "cc1541"
mv "$tmp/disk/HELLO.PRG" "$tmp/HELLO.PRG"
(cd "$tmp" && "$K4RUN" --frames 600 --drive-dir "$tmp/disk" --load GAME.D64 --until-text LOADEDOK) ||
    fail ".d64 name in the drive directory"
(cd "$tmp" && "$K4RUN" --frames 5 --load GAME.D64 2>/dev/null) && fail ".d64 without the drive directory"
head -c 1000 /dev/zero >"$tmp/short.d64"
"$K4RUN" --frames 5 --load "$tmp/short.d64" 2>"$tmp/err"; rc=$?
[ $rc -eq 2 ] && grep -q "not a D64 image" "$tmp/err" || fail "a short .d64 was not refused ($rc)"
"$K4RUN" --frames 5 --disk "$tmp/short.d64" 2>"$tmp/err"; rc=$?
[ $rc -eq 2 ] && grep -q "not a D64 image" "$tmp/err" || fail "--disk of a short .d64 was not refused ($rc)"
# --disk mounts without loading: the listing comes from the image.
"$K4RUN" --frames 600 --disk "$tmp/disk/GAME.D64" --type 'DIRECTORY\n' --until-text '"HELLO"' >/dev/null ||
    fail "--disk listing"
printf 'C16-TAPE-RAW\002\000\000\000\000\000\000\000\060\060\060' >"$tmp/t.tap"
"$K4RUN" --frames 30 --load "$tmp/t.tap" --text | grep -q READY || fail ".tap attach"
echo ok
