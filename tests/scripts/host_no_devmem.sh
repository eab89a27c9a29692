#!/usr/bin/env bash
# A desktop build cannot open the physical memory device: neither program
# contains its path at all (the SoC register window is an array there).
set -u
grep -q 'K4_PLATFORM:STRING=gp2x' "$K4BIN/CMakeCache.txt" && { echo "handheld build: nothing to check"; exit 0; }
for prog in "$K4BIN/kesto4-run" "$K4BIN/kesto4"; do
  [ -e "$prog" ] || continue
  if grep -a -q '/dev/mem' "$prog"; then echo "FAIL: $prog names /dev/mem"; exit 1; fi
done
echo "no /dev/mem in the desktop programs"
