#!/usr/bin/env python3
"""Writes the toolkit's two glyph tables as C++ from Debian's font files.

    gen_fonts.py FIXED_6X10.pcf.gz CONSOLE_8X8.psf.gz OUT.inc

The 6 x 10 table is the X core fonts' fixed 6x10 font in ISO 8859-1 order
(the PCF's own encoding); the 8 x 8 table is a Linux console font read
through its Unicode table, glyph c being the one the font gives for code
page 437's character c (so 0xC1 is the box piece U+2534). A character a
font lacks stays blank. Each glyph row is one byte, bit (width - 1) the
leftmost pixel.
"""
import gzip
import struct
import sys

# Code page 437 as Unicode, with the graphic forms of 0x01-0x1F and 0x7F.
CP437 = [0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
         0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
         0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
         0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC]
CP437 += list(range(0x20, 0x7F)) + [0x2302]
CP437 += [
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0]
assert len(CP437) == 256


def fail(msg):
    sys.stderr.write("gen_fonts.py: %s\n" % msg)
    sys.exit(1)


def read_gz(path, what):
    try:
        with gzip.open(path, "rb") as f:
            return f.read()
    except OSError as e:
        fail("cannot read the %s %s (%s); `make deps` installs its package" % (what, path, e.strerror or e))


# ---- PCF (X core fonts) ----------------------------------------------------

PCF_ACCELERATORS, PCF_METRICS, PCF_BITMAPS = 1 << 1, 1 << 2, 1 << 3
PCF_BDF_ENCODINGS, PCF_BDF_ACCELERATORS = 1 << 5, 1 << 8


class Reader:
    def __init__(self, data, pos, fmt):
        self.d, self.p = data, pos
        self.be = bool(fmt & 4)

    def i(self, size, signed=True):
        code = {1: "b", 2: "h", 4: "i"}[size]
        if not signed:
            code = code.upper()
        v = struct.unpack_from((">" if self.be else "<") + code, self.d, self.p)[0]
        self.p += size
        return v


def pcf_font(path, width, height):
    data = read_gz(path, "6 x 10 font")
    if data[:4] != b"\x01fcp":
        fail("%s is not a PCF font" % path)
    count = struct.unpack_from("<i", data, 4)[0]
    tables = {}
    for n in range(count):
        t, fmt, size, off = struct.unpack_from("<iiii", data, 8 + 16 * n)
        tables[t] = (fmt, off)

    def table(t):
        if t not in tables:
            fail("%s lacks PCF table %d" % (path, t))
        fmt, off = tables[t]
        fmt = struct.unpack_from("<i", data, off)[0]
        return fmt, Reader(data, off + 4, fmt)

    fmt, r = table(PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in tables else PCF_ACCELERATORS)
    r.p += 8
    ascent = r.i(4)

    fmt, r = table(PCF_METRICS)
    metrics = []
    if fmt & 0x100:
        for _ in range(r.i(2)):
            lsb, rsb, w, asc, desc = (r.i(1, False) - 0x80 for _ in range(5))
            metrics.append((lsb, rsb, asc, desc))
    else:
        for _ in range(r.i(4)):
            lsb, rsb, w, asc, desc, _attr = (r.i(2) for _ in range(6))
            metrics.append((lsb, rsb, asc, desc))

    fmt, r = table(PCF_BITMAPS)
    n = r.i(4)
    offsets = [r.i(4) for _ in range(n)]
    r.p += 16
    base = r.p
    pad = 1 << (fmt & 3)
    unit = 1 << ((fmt >> 4) & 3)
    msbit = bool(fmt & 8)
    msbyte = bool(fmt & 4)

    fmt, r = table(PCF_BDF_ENCODINGS)
    min2, max2, min1, max1, _default = (r.i(2) for _ in range(5))
    if min1 != 0 or max1 != 0:
        fail("%s is not a one-byte font" % path)
    index = {c: r.i(2, False) for c in range(min2, max2 + 1)}

    out = bytearray(256 * height)
    for c in range(256):
        g = index.get(c, 0xFFFF)
        if g == 0xFFFF or g >= n:
            continue
        lsb, rsb, asc, desc = metrics[g]
        row_bytes = ((rsb - lsb + 7) // 8 + pad - 1) // pad * pad
        for y in range(asc + desc):
            row = bytearray(data[base + offsets[g] + y * row_bytes: base + offsets[g] + (y + 1) * row_bytes])
            if msbyte != msbit and unit > 1:
                for u in range(0, len(row), unit):
                    row[u:u + unit] = row[u:u + unit][::-1]
            cy = ascent - asc + y
            if not 0 <= cy < height:
                continue
            for x in range(rsb - lsb):
                byte = row[x // 8]
                bit = (byte >> (7 - x % 8)) & 1 if msbit else (byte >> (x % 8)) & 1
                cx = lsb + x
                if bit and 0 <= cx < width:
                    out[c * height + cy] |= 1 << (width - 1 - cx)
    return out


# ---- PSF (Linux console fonts) -----------------------------------------

def psf_font(path, width, height):
    data = read_gz(path, "8 x 8 console font")
    glyphs = {}  # code point -> glyph index
    if data[:2] == b"\x36\x04":
        mode, size = data[2], data[3]
        count = 512 if mode & 1 else 256
        gw, gh, stride, start = 8, size, size, 4
        if not mode & 6:
            fail("%s has no Unicode table" % path)
        p = start + count * size
        g = 0
        seq = False
        while g < count and p + 1 < len(data):
            u = struct.unpack_from("<H", data, p)[0]
            p += 2
            if u == 0xFFFF:
                g, seq = g + 1, False
            elif u == 0xFFFE:
                seq = True
            elif not seq:
                glyphs.setdefault(u, g)
    elif data[:4] == b"\x72\xb5\x4a\x86":
        _v, hsize, flags, count, stride, gh, gw = struct.unpack_from("<7I", data, 4)
        start = hsize
        if not flags & 1:
            fail("%s has no Unicode table" % path)
        p = start + count * stride
        g = 0
        for entry in data[p:].split(b"\xff")[:count]:
            text = entry.split(b"\xfe")[0].decode("utf-8", "replace")
            for ch in text:
                glyphs.setdefault(ord(ch), g)
            g += 1
    else:
        fail("%s is not a PSF font" % path)
    if gw != width or gh != height:
        fail("%s has %d x %d glyphs, not %d x %d" % (path, gw, gh, width, height))
    row_bytes = (gw + 7) // 8
    out = bytearray(256 * height)
    for c, u in enumerate(CP437):
        g = glyphs.get(u)
        if g is None or (u == 0 and c == 0):
            continue
        for y in range(height):
            out[c * height + y] = data[start + g * stride + y * row_bytes] >> (8 - width)
    return out


def emit(name, table, height):
    lines = ["const unsigned char %s[%d] = {" % (name, len(table))]
    for c in range(256):
        rows = ", ".join("0x%02X" % b for b in table[c * height:(c + 1) * height])
        lines.append("    %s,  // 0x%02X" % (rows, c))
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) != 4:
        fail("usage: gen_fonts.py FIXED_6X10.pcf.gz CONSOLE_8X8.psf.gz OUT.inc")
    f6 = pcf_font(sys.argv[1], 6, 10)
    f8 = psf_font(sys.argv[2], 8, 8)
    text = "// Generated by tools/gen_fonts.py from %s and %s; do not edit.\n" % (sys.argv[1], sys.argv[2])
    text += emit("psp_font_6x10", f6, 10) + emit("psp_font_8x8", f8, 8)
    with open(sys.argv[3], "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
