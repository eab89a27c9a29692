#!/usr/bin/env bash
# A state saved at frame N and loaded by a fresh process goes on exactly as
# the run that was never stopped: RAM, picture, sound and the drive's files
# after N + 1000 frames are the same bytes. The workloads: the three of the
# speed figures, raster interrupts, sound on both voices with the noise, a
# program reading a file from the drive (and saving one) while the state is
# taken. The state file's layout and checksum are read with Python's own
# zlib, not with the reader under test.
set -u
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"

K4RUN="$K4RUN" K4SRC="$K4SRC" WORK="$work" python3 - <<'PY' || exit 1
import filecmp, os, shutil, struct, subprocess, sys, zlib
sys.path.insert(0, os.path.join(os.environ["K4SRC"], "tools", "bench"))
import workloads

run = os.environ["K4RUN"].split()
work = os.environ["WORK"]

def k4(*args, cwd=work):
    r = subprocess.run(run + list(args), cwd=cwd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("FAIL: kesto4-run %s: status %d %s" % (" ".join(args), r.returncode, r.stderr))

def check_layout(path):
    b = open(path, "rb").read()
    assert b[:8] == b"KESTO4ST", "magic"
    version, zero, total = struct.unpack_from("<HHI", b, 8)
    assert (version, zero, total) == (1, 0, len(b)), "header"
    assert zlib.crc32(b[:-4]) == struct.unpack_from("<I", b, len(b) - 4)[0], "checksum"
    at, tags = 16, []
    while at < len(b) - 4:
        tag, n = b[at:at + 4].decode(), struct.unpack_from("<I", b, at + 4)[0]
        tags.append(tag)
        at += 8 + n
    assert at == len(b) - 4, "section lengths"
    assert sorted(tags) == sorted(["ROMS", "CPU ", "MEM ", "KEYS", "SND ", "DRIV", "D64 ", "TAPE"]), tags
    return len(b)

# The drive case's program, typed once and saved to its disk.
prep = os.path.join(work, "prep")
os.makedirs(prep)
k4("--drive-dir", prep, "--frames", "900", "--type",
   '10 OPEN2,8,2,"DATA":FORI=1TO36:GET#2,A$:PRINTA$;:FORJ=1TO150:NEXT:NEXT:CLOSE2\n'
   '20 SAVE"OUT",8:PRINT"DONE"\nSAVE"PROG",8\n')
assert os.path.exists(os.path.join(prep, "PROG.PRG")), "the drive program was not saved"

cases = []
for name in ("idle", "basic", "displayoff", "rasterirq"):
    d = os.path.join(work, name)
    os.makedirs(d)
    cases.append((name, workloads.options(name, d), 150, None))
cases.append(("sound", ["--type", "VOL8:SOUND1,300,900:SOUND3,700,900:FORI=1TO2000:POKE65294,I:NEXT\n"],
              400, None))
cases.append(("drive", ["--load", os.path.join(prep, "PROG.PRG")], 120, "DATA.PRG"))

for name, opts, n, data in cases:
    d = os.path.join(work, "run-" + name)
    disks = {}
    for side in ("full", "part"):
        disks[side] = os.path.join(d, side + "-disk")
        os.makedirs(disks[side])
        if data:
            with open(os.path.join(disks[side], data), "wb") as f:
                f.write(bytes(range(48, 84)))
    out = lambda f: os.path.join(d, f)
    k4(*opts, "--drive-dir", disks["full"], "--frames", str(n + 1000), "--dump-ram", out("full.bin"),
       "--screenshot", out("full.png"), "--wav", out("full.wav"))
    # the sound generator runs only where something plays it: here the recorder
    k4(*opts, "--drive-dir", disks["part"], "--frames", str(n), "--save-state", out("s.sta"), "--wav", out("first.wav"))
    size = check_layout(out("s.sta"))
    k4("--load-state", out("s.sta"), "--drive-dir", disks["part"], "--frames", "1000",
       "--dump-ram", out("part.bin"), "--screenshot", out("part.png"), "--wav", out("part.wav"))
    for f in ("bin", "png"):
        if not filecmp.cmp(out("full." + f), out("part." + f), shallow=False):
            sys.exit("FAIL: %s: the %s after the state differs" % (name, f))
    full, part = open(out("full.wav"), "rb").read()[44:], open(out("part.wav"), "rb").read()[44:]
    if full[n * 882:] != part:
        sys.exit("FAIL: %s: the sound after the state differs" % name)
    if name == "sound" and len(set(part)) < 3:
        sys.exit("FAIL: sound: the program made no sound")
    listing = lambda s: sorted(os.listdir(disks[s]))
    if listing("full") != listing("part"):
        sys.exit("FAIL: %s: drive files %s against %s" % (name, listing("full"), listing("part")))
    for f in listing("full"):
        if not filecmp.cmp(os.path.join(disks["full"], f), os.path.join(disks["part"], f), shallow=False):
            sys.exit("FAIL: %s: drive file %s differs" % (name, f))
    if data and "OUT.PRG" not in listing("part"):
        sys.exit("FAIL: drive: the program did not finish after the state")
    print("%s: state of %d bytes, continuation identical" % (name, size))
PY
echo PASS
