#!/usr/bin/env python3
"""Where a frame's ARM instructions and instruction-cache misses go, by
function (or by address within one function): kesto4-run (an ARM build)
under qemu-user with the counting plugin's profile, for one workload of
tools/bench/workloads.py.

    arm_profile.py PLUGIN KESTO4_RUN WORKLOAD [--all] [--top N]
                   [--in FUNCTION] [--nm NM]

Figures per frame, as in arm_cost.py: the difference of a 200- and a
500-frame run over 300. Function names come from the binary's symbols
(arm-linux-gnueabi-nm); --in breaks one function down by block address;
--all adds the screen copy and the sound, whose code shares the caches.
"""

import argparse
import bisect
import collections
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "bench"))
import workloads  # noqa: E402

FIRST, LAST = 200, 500


def symbols(nm, binary):
    out = subprocess.run([nm, "-C", "-n", binary], stdout=subprocess.PIPE, text=True, check=True).stdout
    syms = []
    for line in out.splitlines():
        f = line.split(" ", 2)
        if len(f) == 3 and f[1] in "tTwW":
            syms.append((int(f[0], 16), f[2]))
    return [a for a, _ in syms], [n for _, n in syms]


def profile(qemu, plugin, run, opts, frames, work):
    path = os.path.join(work, "prof.%d" % frames)
    subprocess.run(qemu + ["-plugin", "%s,profile=%s" % (plugin, path), run] + opts + ["--frames", str(frames)],
                   cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    rows = []
    with open(path) as f:
        for line in f:
            s, e, runs, ins, miss = line.split()
            rows.append((int(s, 16), int(e, 16), int(ins), int(miss)))
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("plugin")
    ap.add_argument("run")
    ap.add_argument("workload")
    ap.add_argument("--all", action="store_true")
    ap.add_argument("--top", type=int, default=25)
    ap.add_argument("--in", dest="within")
    ap.add_argument("--nm", default="arm-linux-gnueabi-nm")
    ap.add_argument("--qemu-cpu", default="arm926")
    args = ap.parse_args()
    addrs, names = symbols(args.nm, args.run)
    qemu = ["qemu-arm", "-cpu", args.qemu_cpu, "-d", "plugin"]
    work = tempfile.mkdtemp(prefix="k4armprof-")
    opts = workloads.options(args.workload, work) + (["--show-frames", "--play-sound"] if args.all else [])
    per = {}
    for frames in (FIRST, LAST):
        tally = collections.Counter()
        for s, e, ins, miss in profile(qemu, os.path.abspath(args.plugin), os.path.abspath(args.run), opts,
                                       frames, work):
            i = bisect.bisect_right(addrs, s) - 1
            name = names[i] if i >= 0 else "?"
            key = name if not args.within else ("%08x-%08x" % (s, e) if args.within in name else None)
            if key:
                tally[key, "i"] += ins
                tally[key, "m"] += miss
        per[frames] = tally
    span = LAST - FIRST
    keys = {k for k, _ in per[LAST]}
    rows = [(k, (per[LAST][k, "i"] - per[FIRST][k, "i"]) / span, (per[LAST][k, "m"] - per[FIRST][k, "m"]) / span)
            for k in keys]
    total_i = sum(r[1] for r in rows)
    total_m = sum(r[2] for r in rows)
    print("%10s %8s  %s" % ("insns", "I-miss", "(per frame)"))
    print("%10.0f %8.1f  total" % (total_i, total_m))
    for k, i, m in sorted(rows, key=lambda r: -r[1])[:args.top]:
        print("%10.0f %8.1f  %s" % (i, m, k[:110]))
    print("by I-miss:")
    for k, i, m in sorted(rows, key=lambda r: -r[2])[:10]:
        print("%10.0f %8.1f  %s" % (i, m, k[:110]))


if __name__ == "__main__":
    main()
