#!/usr/bin/env python3
"""What an emulated frame costs on the handheld's ARM920T: kesto4-run (an
ARM build) under qemu-user with the counting plugin (tools/qemu_insn_count.c),
for each workload of tools/bench/workloads.py that the table below names.

    arm_cost.py PLUGIN KESTO4_RUN [--qemu-cpu CPU] [--only NAME...] [--jobs N]

Every figure is per frame: the difference of two runs that differ only in
their number of frames (FIRST and LAST), divided by that difference, so
start-up and loading drop out. The emulation is measured alone; the screen
copy and the sound are what --show-frames and --play-sound add to it; the
total runs all three together, so that their caches meet as on the device.
The cycle estimate's model is written at the top of the plugin.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "bench"))
import workloads  # noqa: E402

FIRST, LAST = 200, 500
WORKLOADS = [
    ("idle", "the idle prompt"),
    ("basic", "BASIC loop"),
    ("displayoff", "display off"),
    ("draw", "bitmap mode, a DRAW loop"),
    ("ramchar", "text with a character set in RAM"),
    ("rasterirq", "raster interrupts (rasterirq.s)"),
    ("mcbitmap", "multicolour bitmap game (mcbitmap.s)"),
    ("drive-idle", "true drive idle at the prompt"),
    ("drive-load", "true drive busy: a LOAD through the bus"),
    ("drive-jobs", "true drive busy: a job loop (drivejobs.s)"),
]
VARIANTS = {"emu": [], "copy": ["--show-frames"], "sound": ["--play-sound"],
            "all": ["--show-frames", "--play-sound"]}
FIELDS = ("insns", "icache_misses", "dcache_misses", "cycles")


def count(qemu, run, opts, frames, work):
    err = subprocess.run(qemu + [run] + opts + ["--frames", str(frames)], cwd=work,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True).stderr
    return {f: int(re.search(r"^%s: (\d+)$" % f, err, re.M).group(1)) for f in FIELDS}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("plugin")
    ap.add_argument("run")
    ap.add_argument("--qemu-cpu", default="arm926")
    ap.add_argument("--only", nargs="*", default=None)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()
    qemu = ["qemu-arm", "-cpu", args.qemu_cpu, "-d", "plugin", "-plugin", os.path.abspath(args.plugin)]
    run = os.path.abspath(args.run)
    names = [(n, t) for n, t in WORKLOADS if not args.only or n in args.only]
    work = tempfile.mkdtemp(prefix="k4armcost-")
    try:
        jobs = {}
        with ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for name, _ in names:
                d = os.path.join(work, name)
                os.makedirs(d)
                opts = workloads.options(name, d)
                for v, extra in VARIANTS.items():
                    for frames in (FIRST, LAST):
                        jobs[name, v, frames] = pool.submit(count, qemu, run, opts + extra, frames, d)
        per = {}
        for (name, v, frames), job in jobs.items():
            per.setdefault((name, v), {})[frames] = job.result()
        span = LAST - FIRST

        def fig(name, v, f):
            r = per[name, v]
            return (r[LAST][f] - r[FIRST][f]) / span

        head = "%-40s %9s %9s %9s %9s %8s %8s %9s" % ("per frame", "emulation", "copy", "sound", "total",
                                                      "I-miss", "D-miss", "cycles")
        print(head)
        for name, title in names:
            emu = fig(name, "emu", "insns")
            print("%-40s %8.3fM %8.3fM %8.3fM %8.3fM %8.0f %8.0f %8.3fM" % (
                title, emu / 1e6, (fig(name, "copy", "insns") - emu) / 1e6,
                (fig(name, "sound", "insns") - emu) / 1e6, fig(name, "all", "insns") / 1e6,
                fig(name, "all", "icache_misses"), fig(name, "all", "dcache_misses"),
                fig(name, "all", "cycles") / 1e6))
        print("(a 200 MHz ARM920T has 4.000M cycles a frame at 50 frames a second)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
