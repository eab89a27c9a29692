"""The workloads of the speed figures and of the output comparison.

A workload is a list of kesto4-run options plus the files it needs, made
in a directory the caller owns. BASIC programs are tokenized here and
loaded with --load (so they run from the tenth frame on, without the
typing delay); the machine-code test programs are assembled with ca65 and
ld65 (Debian package cc65) behind a one-line BASIC stub, 10 SYS4109.
"""

import os
import random
import subprocess
import sys

# The few keywords the programs below use (BASIC 3.5 token values).
TOKENS = [("GOTO", 0x89), ("POKE", 0x97), ("NEXT", 0x82), ("FOR", 0x81), ("SYS", 0x9E),
          ("TO", 0xA4), ("+", 0xAA), ("*", 0xAC), ("=", 0xB2)]


def tokenize(text):
    out = bytearray()
    i = 0
    quoted = False
    while i < len(text):
        c = text[i]
        if c == '"':
            quoted = not quoted
        if not quoted:
            for word, tok in TOKENS:
                if text.startswith(word, i):
                    out.append(tok)
                    i += len(word)
                    break
            else:
                out.append(ord(c))
                i += 1
        else:
            out.append(ord(c))
            i += 1
    return bytes(out)


def basic_prg(lines, start=0x1001):
    """Program file of {number: text} lines, with correct line links."""
    body = bytearray()
    addr = start
    for num in sorted(lines):
        text = tokenize(lines[num]) + b"\0"
        addr += 4 + len(text)
        body += bytes([addr & 0xFF, addr >> 8, num & 0xFF, num >> 8]) + text
    body += b"\0\0"
    return bytes([start & 0xFF, start >> 8]) + bytes(body)


LD_CFG = """MEMORY {
  HDR: start = $0FFF, size = 2, file = %O;
  MAIN: start = $1001, size = $6000, file = %O;
}
SEGMENTS {
  HDR: load = HDR;
  CODE: load = MAIN;
}
"""

STUB = """        .segment "HDR"
        .word   $1001
        .segment "CODE"
        .word   $100B, 10
        .byte   $9E, "4109", 0
        .word   0
"""

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import basic_tokenize  # noqa: E402


def assemble(src, out_prg, work):
    """The program tools/bench/SRC.s behind the SYS stub, as out_prg."""
    cfg = os.path.join(work, "prog.cfg")
    with open(cfg, "w") as f:
        f.write(LD_CFG)
    full = os.path.join(work, os.path.basename(src) + ".full.s")
    with open(full, "w") as f, open(os.path.join(HERE, src)) as s:
        f.write(STUB + s.read())
    obj = full + ".o"
    subprocess.run(["ca65", "-o", obj, full], check=True)
    subprocess.run(["ld65", "-C", cfg, "-o", out_prg, obj], check=True)


# name -> (kind, what): "idle" runs the prompt, "basic" loads a tokenized
# program, "bas" one in full BASIC 3.5 text, "asm" a program of this
# directory, "type" types at the prompt, "1541" the true drive (above).
BASIC_LOOP = {10: "FOR I=1 TO 50000:A=A+I*2:NEXT"}
DISPLAY_OFF = {10: "POKE 65286,0", 20: "GOTO 20"}

# Bitmap drawing from BASIC: lines fanned across the hires screen, again
# and again (program text for basic_tokenize).
DRAW_LOOP = """10 GRAPHIC 1,1
20 FOR I=0 TO 319 STEP 8:DRAW 1,I,0 TO 319-I,199:NEXT
30 GRAPHIC 1,1:GOTO 20
"""

# The true 1541 on the serial bus (kind "1541"): idle at the prompt with a
# disk in; busy loading (DLOAD"* of a 40,000-byte program, which takes
# about 80 s, so every measured frame is inside it); busy running a job
# loop of its own (drivejobs.s).
SPEED = {
    "idle": ("idle", None),
    "basic": ("basic", BASIC_LOOP),
    "displayoff": ("basic", DISPLAY_OFF),
    "drive-idle": ("1541", None),
    "drive-load": ("1541", "load"),
    "drive-jobs": ("1541", "drivejobs.s"),
}

COMPARE = dict(SPEED)
COMPARE.update({
    "rasterirq": ("asm", "rasterirq.s"),
    "timers": ("asm", "timers.s"),
    "banks": ("asm", "banks.s"),
    "modes": ("asm", "modes.s"),
    "counters": ("asm", "counters.s"),
    "draw": ("bas", DRAW_LOOP),
    "ramchar": ("asm", "ramchar.s"),
    "mcbitmap": ("asm", "mcbitmap.s"),
    "drive": ("type", '10 PRINT "SAVED";6*7\nSAVE"KEEP"\nNEW\nLOAD"KEEP"\nLIST\nRUN\nLOAD"$"\nLIST\n'),
})


def bench_disk(work):
    """A D64 made by Debian's cc1541 holding one program, BIG."""
    rnd = random.Random(1541)
    prg = os.path.join(work, "big.prg")
    with open(prg, "wb") as f:
        f.write(bytes([0x01, 0x10]) + bytes(rnd.randrange(256) for _ in range(40000)))
    disk = os.path.join(work, "bench.d64")
    if os.path.exists(disk):
        os.remove(disk)
    subprocess.run(["cc1541", "-q", "-n", "bench", "-i", "k4", "-f", "big", "-w", prg, disk],
                   check=True, stdout=subprocess.DEVNULL)
    return disk


def options(name, work, table=COMPARE):
    """kesto4-run options of workload name, its files made in work."""
    kind, what = table[name]
    if kind == "idle":
        return []
    if kind == "basic":
        path = os.path.join(work, name + ".prg")
        with open(path, "wb") as f:
            f.write(basic_prg(what))
        return ["--load", path]
    if kind == "bas":
        path = os.path.join(work, name + ".prg")
        with open(path, "wb") as f:
            f.write(basic_tokenize.tokenize(what))
        return ["--load", path]
    if kind == "asm":
        path = os.path.join(work, name + ".prg")
        assemble(what, path, work)
        return ["--load", path]
    if kind == "1541":
        disk = bench_disk(work)
        if what is None:
            return ["--true-drive", "--disk", disk]
        if what == "load":
            return ["--true-drive", "--load", disk]
        path = os.path.join(work, name + ".prg")
        assemble(what, path, work)
        return ["--true-drive", "--disk", disk, "--load", path]
    if kind == "type":
        disk = os.path.join(work, name + "-disk")
        os.makedirs(disk, exist_ok=True)
        return ["--drive-dir", disk, "--type", what]
    raise ValueError(kind)
