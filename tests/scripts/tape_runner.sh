#!/bin/bash
# The tape as a player uses it: tools/prg2tap makes an image of a program,
# `kesto4-run --load X.tap` puts it in the datasette, presses PLAY, types
# the tape load and RUN; `--tape` with a typed SAVE records a new image
# beside the attached one, which prg2tap's image never is overwritten by.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
P2T="${K4PRG2TAP:-$K4BIN/prg2tap}"

# 10 PRINT "TAPE";42
printf '\001\020\021\020\012\000\231\040"TAPE";42\000\000\000' >"$tmp/game.prg"
"$P2T" --leader 400 "$tmp/game.prg" "$tmp/game.tap" || fail "prg2tap status $?"
head -c 12 "$tmp/game.tap" | grep -q 'C16-TAPE-RAW' || fail "no TAP signature"
"$K4RUN" --frames 3000 --load "$tmp/game.tap" --until-text 'TAPE 42' --text >"$tmp/out" ||
    fail "the tape did not load and run: $(cat "$tmp/out")"
grep -q 'FOUND GAME' "$tmp/out" || fail "no FOUND GAME"
"$P2T" --short 70 "$tmp/game.prg" "$tmp/x.tap" 2>/dev/null && fail "a speed out of range was taken"
"$P2T" "$tmp/none.prg" "$tmp/x.tap" 2>/dev/null && fail "a missing program was taken"
[ -e "$tmp/x.tap" ] && fail "a failed run left an image"

# SAVE onto the tape in the deck: the recording is game-rec.tap
cp "$tmp/game.tap" "$tmp/orig.tap"
"$K4RUN" --frames 2500 --tape "$tmp/game.tap" --record --type 'NEW\n10 PRINT "SAVED"\nSAVE"S",1\n' >/dev/null ||
    fail "the save run failed"
cmp -s "$tmp/game.tap" "$tmp/orig.tap" || fail "the attached image was changed"
[ -s "$tmp/game-rec.tap" ] || fail "no recording written"
"$K4RUN" --frames 3000 --load "$tmp/game-rec.tap" --until-text 'SAVED' >/dev/null ||
    fail "the recording did not load"
"$K4RUN" --tape "$tmp/game.prg" --frames 1 2>/dev/null && fail "--tape took a .prg"
exit 0
