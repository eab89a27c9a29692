#!/usr/bin/env python3
"""Runs every comparison workload on two kesto4-run binaries and checks
that RAM, picture, sound, text screen and drive files come out the same.

    compare.py A B [--frames N ...]

Each run gets a fresh directory (deleted afterwards). Exit status 0 when
everything is byte-identical, 1 otherwise.
"""

import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import workloads  # noqa: E402


def run(binary, name, frames, work):
    opts = workloads.options(name, work)
    out = subprocess.run([binary] + opts + ["--frames", str(frames), "--dump-ram", "ram.bin",
                                            "--screenshot", "shot.png", "--wav", "snd.wav", "--text"],
                         cwd=work, stdout=subprocess.PIPE, check=True)
    with open(os.path.join(work, "text.txt"), "wb") as f:
        f.write(out.stdout)


def tree(d):
    files = []
    for root, _, names in os.walk(d):
        for n in names:
            if not n.endswith((".s", ".o", ".cfg", ".prg")) or root != d:
                files.append(os.path.relpath(os.path.join(root, n), d))
    return sorted(files)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("a")
    ap.add_argument("b")
    ap.add_argument("--frames", type=int, nargs="+", default=[1000])
    ap.add_argument("--only", nargs="*", default=None)
    args = ap.parse_args()
    bad = 0
    for name in workloads.COMPARE:
        if args.only and name not in args.only:
            continue
        for frames in args.frames:
            dirs = [tempfile.mkdtemp(prefix="k4cmp-") for _ in range(2)]
            try:
                for binary, d in zip((args.a, args.b), dirs):
                    run(os.path.abspath(binary), name, frames, d)
                fa, fb = tree(dirs[0]), tree(dirs[1])
                diff = [f for f in fa if f not in fb or not filecmp.cmp(
                    os.path.join(dirs[0], f), os.path.join(dirs[1], f), shallow=False)]
                diff += [f for f in fb if f not in fa]
                print(f"{name:12s} {frames:6d} frames: " + ("same" if not diff else "DIFFER: " + " ".join(diff)))
                bad |= bool(diff)
            finally:
                for d in dirs:
                    shutil.rmtree(d)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
