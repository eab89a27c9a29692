#!/usr/bin/env python3
"""Where an ARM build's instruction-cache misses fall, per function: one
workload of tools/bench/workloads.py under qemu-user with the counting
plugin's per-line output (lines=PATH), as the difference of a run of FIRST
and one of LAST frames, so start-up drops out.

    arm_lines.py PLUGIN KESTO4_RUN WORKLOAD [--top N] [--variant all|emu]

Prints the misses a frame and the lines a frame runs (its hot set: lines
looked up at least once a frame on average) per function, and the hot set's
size against the cache's 512 lines, per cache set.
"""

import argparse
import bisect
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "bench"))
import workloads  # noqa: E402

FIRST, LAST = 200, 400
VARIANTS = {"emu": [], "all": ["--show-frames", "--play-sound"]}


def lines_of(qemu, plugin, run, opts, frames, work):
    path = os.path.join(work, "lines-%d" % frames)
    subprocess.run(qemu + ["-plugin", "%s,lines=%s" % (plugin, path), run] + opts + ["--frames", str(frames)],
                   cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    out = {}
    with open(path) as f:
        for row in f:
            a, m, n = row.split()
            out[int(a, 16)] = (int(m), int(n))
    return out


def symbols(nm, run, demangle=True):
    rows = subprocess.run([nm, "-S"] + (["-C"] if demangle else []) + ["--defined-only", run], capture_output=True, text=True,
                          check=True).stdout.splitlines()
    syms = []
    for r in rows:
        parts = r.split(None, 3)
        if len(parts) == 4 and parts[2] in "tTwW":
            syms.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
    syms.sort()
    return syms


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("plugin")
    ap.add_argument("run")
    ap.add_argument("workload")
    ap.add_argument("--top", type=int, default=25)
    ap.add_argument("--variant", default="all", choices=sorted(VARIANTS))
    ap.add_argument("--nm", default="arm-linux-gnueabi-nm")
    ap.add_argument("--mangled", action="store_true", help="symbol names as the linker sees them")
    args = ap.parse_args()
    qemu = ["qemu-arm", "-cpu", "arm926", "-d", "plugin"]
    plugin, run = os.path.abspath(args.plugin), os.path.abspath(args.run)
    with tempfile.TemporaryDirectory(prefix="k4armprof-") as work:
        opts = workloads.options(args.workload, work) + VARIANTS[args.variant]
        a = lines_of(qemu, plugin, run, opts, FIRST, work)
        b = lines_of(qemu, plugin, run, opts, LAST, work)
    span = LAST - FIRST
    syms = symbols(args.nm, run, not args.mangled)
    starts = [s[0] for s in syms]

    def owner(addr):
        i = bisect.bisect_right(starts, addr) - 1
        while i >= 0 and syms[i][0] + max(syms[i][1], 1) <= addr and i > 0 and syms[i][1] == 0:
            i -= 1
        return syms[i][2] if i >= 0 and addr < syms[i][0] + max(syms[i][1], 32) else "?"

    per = {}
    hot_sets = [0] * 8
    total_miss = 0.0
    for addr, (m, n) in b.items():
        m0, n0 = a.get(addr, (0, 0))
        miss, look = (m - m0) / span, (n - n0) / span
        if look <= 0:
            continue
        name = owner(addr)
        e = per.setdefault(name, [0.0, 0, 0.0])
        e[0] += miss
        e[2] += look
        total_miss += miss
        if look >= 1:
            e[1] += 1
            hot_sets[(addr >> 5) & 7] += 1
    print("%s (%s): %.0f misses a frame; hot set %d lines (%.1f KB) of 512; per set %s"
          % (args.workload, args.variant, total_miss, sum(hot_sets), sum(hot_sets) / 32, hot_sets))
    print("%8s %6s %10s  %s" % ("miss/fr", "hot", "lookups/fr", "function"))
    for name, (miss, hot, look) in sorted(per.items(), key=lambda kv: (-kv[1][0], -kv[1][1]))[:args.top]:
        print("%8.1f %6d %10.0f  %s" % (miss, hot, look, name if args.mangled else name[:100]))


if __name__ == "__main__":
    main()
