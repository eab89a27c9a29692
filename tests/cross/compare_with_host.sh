#!/usr/bin/env bash
# The same session on the build machine and on the target (under its
# emulator) must give the same bytes: RAM, sound, picture, text screen and
# the file the program saved. Byte order, alignment and word size show here
# first: the ZIP reader, the program loader, the drive's reader and writer,
# the WAV and PNG writers and the processor's and raster engine's tables
# all take part.
#   K4HOSTRUN  the build machine's kesto4-run
#   K4RUN      the target's kesto4-run (a command that runs it)
set -u
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work"

# The program: sound on both voices, the character and colour matrices
# written, floating point, the border and background changed, and a file
# saved to the drive while it runs. It is typed and saved on the build
# machine, then packed into a ZIP archive for the two runs.
mkdir make
"$K4HOSTRUN" --drive-dir make --frames 2500 --type '10 POKE65297,55:POKE65294,100:POKE65295,200:POKE65296,1
20 FORI=0TO255:POKE3072+I,I:POKE2048+I,IAND127:NEXT
30 A=SIN(1.5)*1E10/7:B$=STR$(A)+"X":PRINTB$;LEN(B$);SQR(2)
40 POKE65305,50:POKE65301,99
50 SAVE"OUT",8
60 FORT=1TO200:NEXT:POKE65297,0:PRINT"DONE"
SAVE"PROG",8
' >/dev/null || fail "making the program"
[ -s make/PROG.PRG ] || fail "the program was not saved"
python3 - <<'PY' || fail "packing the archive"
import zipfile
with zipfile.ZipFile("prog.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("readme.txt", "not a program")
    z.write("make/PROG.PRG", "PROG.PRG")
PY

for side in host target; do
  mkdir -p $side/disk
  if [ $side = host ]; then run=("$K4HOSTRUN"); else run=($K4RUN); fi
  (cd $side && "${run[@]}" --drive-dir disk --load ../prog.zip --frames 900 \
      --type 'LOAD"$",8\n' --dump-ram ram.bin --wav sound.wav --screenshot screen.png --text \
      > text.txt) || fail "$side run"
done

for f in ram.bin sound.wav screen.png text.txt disk/OUT.PRG; do
  [ -s host/$f ] || fail "host/$f missing or empty"
  cmp -s host/$f target/$f || fail "$f differs between the build machine and the target"
done
grep -q "DONE" host/text.txt || fail "the program did not run: $(cat host/text.txt)"
# The directory listing loaded after the program ended is in the RAM dump.
grep -q "LOADING" host/text.txt || fail "the listing was not loaded: $(cat host/text.txt)"
grep -q 'OUT' host/ram.bin || fail "the listing in RAM does not show OUT"
# The sound is not silence: more than one sample value.
[ "$(tail -c +45 host/sound.wav | od -An -v -tu1 | tr -s ' ' '\n' | sort -u | wc -l)" -gt 3 ] ||
  fail "the recording is silent"
echo "RAM, WAV, PNG, text screen and saved file identical on both"
