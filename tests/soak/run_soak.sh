#!/usr/bin/env bash
# Runs kesto4-soak in a fresh directory of its own: run_soak.sh SOAK FRAMES SEED
# [EMULATOR...]. The directory is removed afterwards unless the run failed.
set -u
soak=$1 frames=$2 seed=$3
shift 3
dir=$(mktemp -d "${TMPDIR:-/tmp}/k4soak.XXXXXX") || exit 2
"$@" "$soak" --dir "$dir" --frames "$frames" --seed "$seed"
rc=$?
if [ $rc -eq 0 ]; then rm -rf "$dir"; else echo "soak directory kept: $dir"; fi
exit $rc
