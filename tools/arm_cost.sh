#!/usr/bin/env bash
# Host instructions per emulated frame on ARM: kesto4-run (an ARM build) under
# qemu-user with the counting plugin, for three kinds of frame. Each figure
# is the difference of two runs that differ only in their number of frames,
# divided by that difference, so start-up and typing drop out.
#   arm_cost.sh PLUGIN KESTO4_RUN [QEMU_ARGS...]
set -euo pipefail
plugin=$1 run=$2
shift 2
qemu=(qemu-arm "$@" -d plugin -plugin "$plugin")
count() {  # frames, then the rest of the runner's options
  local n=$1
  shift
  "${qemu[@]}" "$run" --frames "$n" "$@" 2>&1 >/dev/null | sed -n 's/^insns: //p'
}
measure() {  # name, first frames, last frames, options
  local name=$1 a=$2 b=$3
  shift 3
  local ia ib
  ia=$(count "$a" "$@")
  ib=$(count "$b" "$@")
  printf '%-44s %12d\n' "$name" $(( (ib - ia) / (b - a) ))
}
printf '%-44s %12s\n' "frames of" "insns/frame"
measure "the idle prompt" 100 600
measure "BASIC: 10 FOR I=1 TO 50000:A=A+I*2:NEXT" 400 900 \
  --type '10 FOR I=1 TO 50000:A=A+I*2:NEXT\nRUN\n'
measure "display off (POKE 65286,0), busy loop" 400 900 \
  --type '10 POKE 65286,0\n20 GOTO 20\nRUN\n'
