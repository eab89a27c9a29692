#!/usr/bin/env bash
# kesto4 without a usable on-screen keyboard skin says why on standard
# output and ends with status 1 at start-up: no skin directory at all, a
# skin lacking a picture, a picture that is not one. A skin name too long
# for the path is passed over with a word on standard error.
set -u
prog="$K4BIN/kesto4"
[ -x "$prog" ] || { echo "kesto4 not built (no SDL): nothing to check"; exit 0; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0

# Runs kesto4 in $dir/run for at most 3 s; sets rc, out, err.
run() {
  ( cd "$dir/run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$dir/run" \
      timeout -s TERM 3 "$prog" >"$dir/out" 2>"$dir/err" )
  rc=$?
  out=$(cat "$dir/out")
  err=$(cat "$dir/err")
}
expect() {  # what, wanted status, wanted stdout
  if [ "$rc" -ne "$2" ] || [ "$out" != "$3" ]; then
    echo "$1: status $rc, stdout '$out' (wanted $2, '$3'); stderr: $err"; fail=1
  fi
}

mkdir -p "$dir/run/set"
echo "zeft_speed_limiter=50" > "$dir/run/set/default.set"
run
expect "no graphics directory" 1 "no keyboard skin in ./graphics/ directory !"
case "$err" in
  *"start it in its runtime directory"*"build/runtime"*) ;;
  *) echo "no graphics directory: no hint where to start kesto4; stderr: $err"; fail=1 ;;
esac

mkdir -p "$dir/run/graphics/.hidden"
run
expect "only a hidden directory" 1 "no keyboard skin in ./graphics/ directory !"

cp -r "$K4BIN/runtime/graphics/default" "$dir/run/graphics/Default"
rm "$dir/run/graphics/Default/nums_s.png"
run
expect "a missing picture" 1 "can't load image ./graphics/Default/nums_s.png"

echo "not a picture" > "$dir/run/graphics/Default/nums_s.png"
run
expect "an unreadable picture" 1 "can't load image ./graphics/Default/nums_s.png"

rm -r "$dir/run/graphics/Default"
long=$(printf 'k%.0s' $(seq 1 120))
cp -r "$K4BIN/runtime/graphics/default" "$dir/run/graphics/$long"
cp -r "$K4BIN/runtime/graphics/contrast" "$dir/run/graphics/zz"
run
expect "a long name beside a good skin" 124 ""
case "$err" in
  *"$long"*) ;;
  *) echo "the long skin name was not reported on standard error: $err"; fail=1 ;;
esac

[ "$fail" -eq 0 ] && echo "skin failures reported as they should be"
exit "$fail"
