#!/usr/bin/env bash
# Runs the fuzz targets of a K4_FUZZ build for a bounded time each.
#   run_fuzz.sh BUILD_DIR SECONDS [NAME...]   (names: prg zip tap ...; default all)
# FUZZ_JOBS=N runs N targets at once (default 1).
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

jobs=${FUZZ_JOBS:-1}

# The longest input of each target: enough for its real files (a program of
# 64 KiB, an archive or a tape with one, a drive stream that saves a whole
# program: two bytes a data byte and more), without making every input slow.
# Others: twice their largest seed, at least 64 KiB.
max_len() {
    case $1 in
        prg) echo 70000 ;;
        zip | tap | load_check) echo 262144 ;;
        settings | help) echo 65536 ;;
        mapping) echo 16384 ;;
        drive) echo 140000 ;;
        requester) echo 8192 ;;
        d64) echo 197376 ;;  # 40 tracks with their error bytes
        picture) echo 262144 ;;
        *)
            local big
            big=$(find "$2" -type f -printf '%s\n' 2>/dev/null | sort -n | tail -1)
            big=$((${big:-0} * 2))
            [ "$big" -lt 65536 ] && big=65536
            echo "$big"
            ;;
    esac
}

# One target; its line of the table goes to $work/NAME.result.
run_one() {
    local name=$1 bin=$build/fuzz/k4fuzz-$1
    local res=$work/$name.result
    if [ ! -x "$bin" ]; then
        echo "$name: no such target ($bin)" >"$res"
        return 1
    fi
    local corpus=$build/fuzz-corpus/$name seeds=$work/seeds-$name
    mkdir -p "$corpus" "$work/run-$name"
    K4_FUZZ_WRITE_SEEDS=$seeds "$bin" >/dev/null || { echo "$name: seeds not written" >"$res"; return 1; }
    local dict=()
    [ -f "$src/fuzz/$name.dict" ] && dict=(-dict="$src/fuzz/$name.dict")
    local len
    len=$(max_len "$name" "$seeds")
    local log=$work/$name.log
    # -timeout: one input running for seconds is a hang worth a report.
    (cd "$work/run-$name" && TMPDIR=$work/run-$name "$bin" -max_total_time="$seconds" -timeout=10 \
        -max_len="$len" -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$name-" "${dict[@]}" \
        "$corpus" "$seeds" >"$log" 2>&1)
    local rc=$?
    local execs rate cov ft kept result
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    kept=$(find "$corpus" -type f | wc -l)
    if [ $rc -eq 0 ]; then result=ok; else result="FAILED (see below)"; fi
    printf '%-10s %8s %8s %10s %7s %6s %6s %7s %s\n' "$name" "$seconds" "$len" "${execs:-?}" "${rate:-?}" \
        "${cov:-?}" "${ft:-?}" "$kept" "$result" >"$res"
    if [ $rc -ne 0 ]; then
        grep -E 'ERROR|SUMMARY|k4 fuzz check|unexpected|Test unit written|^    #[0-9]' "$log" | head -40 >>"$res"
        return 1
    fi
    return 0
}

failed=0
printf '%-10s %8s %8s %10s %7s %6s %6s %7s %s\n' target seconds max_len execs exec/s cov ft corpus result
pids=()
for name in "${names[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
    run_one "$name" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
for name in "${names[@]}"; do cat "$work/$name.result"; done
exit $failed
