#!/usr/bin/env bash
# Fails when an ARM object or program holds an instruction that the
# handheld's ARM920T (ARMv4T) does not have: ARMv5's BLX, CLZ, BKPT and
# coprocessor forms, ARMv5TE's doubleword loads and stores, PLD, the DSP
# multiplies and saturating adds. The long multiplies (UMULL, SMLAL...) are
# ARMv4's and pass. Data in the code (literal pools) is skipped through the
# ELF mapping symbols, as objdump shows it.
#   armv4t_check.sh OBJDUMP FILE...
# Prints each offending instruction with its function and file; status 1
# when there is any.
set -u
objdump=$1
shift
newer='^(blx|clz|bkpt|ldrd|strd|pld|smla[bt][bt]|smlaw[bt]|smul[bt][bt]|smulw[bt]|smlal[bt][bt]|qd?(add|sub)|mcrr2?|mrrc2?|cdp2|ldc2|stc2|mcr2|mrc2)$'
bad=0
for f in "$@"; do
  out=$("$objdump" -d --no-show-raw-insn "$f" | awk -F'\t' -v file="$f" -v re="$newer" '
    /^[0-9a-f]+ <.*>:$/ { fn = $0; sub(/^[0-9a-f]+ /, "", fn); sub(/:$/, "", fn) }
    NF >= 2 { split($2, m, " "); if (m[1] ~ re) print file ": " fn ": " m[1] }')
  if [ -n "$out" ]; then
    echo "$out"
    bad=1
  fi
done
exit $bad
