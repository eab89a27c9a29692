#!/bin/bash
# kesto4-run --drive-dir: the option takes a directory, needs no existing one
# (a save creates it), and refuses a missing or empty argument.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$K4RUN" --frames 1 --drive-dir "$tmp/disk" || fail "valid --drive-dir rejected"
[ ! -e "$tmp/disk" ] || fail "the drive directory was created without a save"

"$K4RUN" --frames 1 --drive-dir 2>"$tmp/err"; rc=$?
[ $rc -eq 2 ] || fail "missing argument gave status $rc"
grep -q "drive-dir" "$tmp/err" || fail "no message for the missing argument"

"$K4RUN" --frames 1 --drive-dir "" 2>/dev/null; rc=$?
[ $rc -eq 2 ] || fail "empty argument gave status $rc"
echo ok
