#!/usr/bin/env bash
# Runs the fuzz targets of a K4_FUZZ build for a bounded time each.
#   run_fuzz.sh BUILD_DIR SECONDS [NAME...]   (names: prg zip tap ...; default all)
# Each target starts from its seeds (written by the target itself into a
# temporary directory) and from its corpus of earlier runs, kept in
# BUILD_DIR/fuzz-corpus/NAME. Inputs that crash or break a check are saved
# as BUILD_DIR/fuzz-crashes/NAME-crash-*; replay one with
#   BUILD_DIR/fuzz/k4fuzz-NAME FILE
# The targets' scratch directories lie in a temporary directory (under
# /dev/shm when it is writable: the drive's saves sync every file) that is
# removed at the end. Exit status 1 when any target failed.
set -u
build=$(cd "$1" && pwd)
seconds=$2
shift 2
src=$(cd "$(dirname "$0")/.." && pwd)
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for b in "$build"/fuzz/k4fuzz-*; do names+=("${b##*/k4fuzz-}"); done
fi
base=${FUZZ_TMPDIR:-}
if [ -z "$base" ]; then
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; else base=${TMPDIR:-/tmp}; fi
fi
work=$(mktemp -d "$base/k4fuzz.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/fuzz-crashes"

failed=0
printf '%-9s %8s %10s %7s %6s %6s %7s %s\n' target seconds execs exec/s cov ft corpus result
for name in "${names[@]}"; do
    bin=$build/fuzz/k4fuzz-$name
    if [ ! -x "$bin" ]; then
        echo "$name: no such target ($bin)"
        failed=1
        continue
    fi
    corpus=$build/fuzz-corpus/$name
    seeds=$work/seeds-$name
    mkdir -p "$corpus" "$work/run-$name"
    K4_FUZZ_WRITE_SEEDS=$seeds "$bin" >/dev/null || { echo "$name: seeds not written"; failed=1; continue; }
    dict=()
    [ -f "$src/fuzz/$name.dict" ] && dict=(-dict="$src/fuzz/$name.dict")
    log=$work/$name.log
    # -timeout: one input running for seconds is a hang worth a report.
    (cd "$work/run-$name" && TMPDIR=$work/run-$name "$bin" -max_total_time="$seconds" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$name-" "${dict[@]}" \
        "$corpus" "$seeds" >"$log" 2>&1)
    rc=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    kept=$(find "$corpus" -type f | wc -l)
    if [ $rc -eq 0 ]; then
        result=ok
    else
        result="FAILED (see below)"
        failed=1
    fi
    printf '%-9s %8s %10s %7s %6s %6s %7s %s\n' "$name" "$seconds" "${execs:-?}" "${rate:-?}" "${cov:-?}" \
        "${ft:-?}" "$kept" "$result"
    if [ $rc -ne 0 ]; then
        grep -E 'ERROR|SUMMARY|k4 fuzz check|unexpected|Test unit written|^    #[0-9]' "$log" | head -40
    fi
done
exit $failed
