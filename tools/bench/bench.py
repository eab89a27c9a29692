#!/usr/bin/env python3
"""The speed figures of the three workloads (idle prompt, BASIC loop,
display off): host instructions per emulated frame under callgrind
(frames 100 to 400: the difference of two runs divided by 300), and the
wall-clock speed of kesto4-run --bench. With --ref, a second binary is
measured the same way, the two alternating run by run, and the ratios
are printed.

    bench.py BIN [--ref REFBIN] [--runs N] [--frames N] [--no-callgrind]
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import workloads  # noqa: E402


def instructions(binary, opts, frames, work):
    out = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", binary] + opts +
                         ["--frames", str(frames)], cwd=work, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, check=True).stderr
    return int(re.search(r"Collected : (\d+)", out).group(1))


def per_frame(binary, opts, work):
    return (instructions(binary, opts, 400, work) - instructions(binary, opts, 100, work)) / 300


def speed(binary, opts, frames, work):
    out = subprocess.run([binary] + opts + ["--frames", str(frames), "--bench"], cwd=work,
                         stdout=subprocess.PIPE, text=True, check=True).stdout
    return float(re.search(r"speed: ([0-9.]+) x", out).group(1))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin")
    ap.add_argument("--ref")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--frames", type=int, default=3000)
    ap.add_argument("--no-callgrind", action="store_true")
    ap.add_argument("--only", nargs="*", default=None)
    args = ap.parse_args()
    bins = [os.path.abspath(args.bin)] + ([os.path.abspath(args.ref)] if args.ref else [])
    work = tempfile.mkdtemp(prefix="k4bench-")
    try:
        for name in workloads.SPEED:
            if args.only and name not in args.only:
                continue
            opts = workloads.options(name, work, workloads.SPEED)
            line = f"{name:11s}"
            if not args.no_callgrind:
                ipf = [per_frame(b, opts, work) for b in bins]
                line += f" instr/frame {ipf[0] / 1e6:.3f} M"
                if args.ref:
                    line += f" (ref {ipf[1] / 1e6:.3f} M, {ipf[1] / ipf[0]:.2f}x fewer)"
            runs = [[] for _ in bins]
            for _ in range(args.runs):
                for i, b in enumerate(bins):
                    runs[i].append(speed(b, opts, args.frames, work))
            med = [statistics.median(r) for r in runs]
            best = [max(r) for r in runs]
            line += f"  speed median {med[0]:.1f}x best {best[0]:.1f}x"
            if args.ref:
                line += (f" (ref median {med[1]:.1f}x best {best[1]:.1f}x; ratio median {med[0] / med[1]:.2f}"
                         f" best {best[0] / best[1]:.2f}"
                         f" min {min(a / b for a, b in zip(runs[0], runs[1])):.2f})")
            print(line, flush=True)
    finally:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
