#!/usr/bin/env python3
"""Writes the processor's per-cycle handlers (cpu_cycles.inc) from one opcode table.

Run by the build:  gen_cpu_cycles.py OUT.inc [--compact]
The output is one member template CPU::run_cycles<Bus>() that runs the number
of cycles in CPU::left, dispatching through one table on opcode and cycle so
that every processor cycle costs one jump; CPU::tick<Bus>(), one cycle; and
the table of cycles that may complete while the TED holds the bus. Nothing in
the output is meant to be edited by hand; change the table or the operation
snippets here.

The table below is the timing model of this machine: for every opcode its
mnemonic, addressing mode, length, cycle count and the cycle of each bus
access. Cycle counts: N, N+ (one more when indexing crosses a page), br
(branch: 2 / 3 / 4), halts. Access letters:
  R read of the EA      w write of the unchanged value   W write of the result
  P pointer byte read   X read of EA + 1                 S push   U pull
  V vector byte read    D read of the EA before its page fix-up (the value
                          is dropped: the chip reads there while it adds)
An access in parentheses replaces the access of the same kind in the last
cycle when the page is crossed; the extra cycle comes before it. Without a
parenthesized access the extra cycle comes after the last access.
"""

import io
import re
import sys

TABLE = """
00 BRK imp  1 7     S3 S4 S5 V6 V7
01 ORA izx  2 6     P4 P5 R6
02 JAM imp  1 halts
03 SLO izx  2 8     P4 P5 R6 w7 W8
04 NOP zp   2 3
05 ORA zp   2 3     R3
06 ASL zp   2 5     R3 w4 W5
07 SLO zp   2 5     R3 w4 W5
08 PHP imp  1 3     S3
09 ORA imm  2 2
0A ASL acc  1 2
0B ANC imm  2 2
0C NOP abs  3 4
0D ORA abs  3 4     R4
0E ASL abs  3 6     R4 w5 W6
0F SLO abs  3 6     R4 w5 W6
10 BPL rel  2 br
11 ORA izy  2 5+    P3 P4 R5 (R6)
12 JAM imp  1 halts
13 SLO izy  2 8     P3 P4 D5 R6 w7 W8
14 NOP zpx  2 4
15 ORA zpx  2 4     R4
16 ASL zpx  2 6     R4 w5 W6
17 SLO zpx  2 6     R4 w5 W6
18 CLC imp  1 2
19 ORA aby  3 4+    R4 (R5)
1A NOP imp  1 2
1B SLO aby  3 7     D4 R5 w6 W7
1C NOP abx  3 4+
1D ORA abx  3 4+    R4 (R5)
1E ASL abx  3 7     D4 R5 w6 W7
1F SLO abx  3 7     D4 R5 w6 W7
20 JSR abs  3 6     S4 S5
21 AND izx  2 6     P4 P5 R6
22 JAM imp  1 halts
23 RLA izx  2 8     P4 P5 R6 w7 W8
24 BIT zp   2 3     R3
25 AND zp   2 3     R3
26 ROL zp   2 5     R3 w4 W5
27 RLA zp   2 5     R3 w4 W5
28 PLP imp  1 4     U4
29 AND imm  2 2
2A ROL acc  1 2
2B ANC imm  2 2
2C BIT abs  3 4     R4
2D AND abs  3 4     R4
2E ROL abs  3 6     R4 w5 W6
2F RLA abs  3 6     R4 w5 W6
30 BMI rel  2 br
31 AND izy  2 5+    P3 P4 R5 (R6)
32 JAM imp  1 halts
33 RLA izy  2 8     P3 P4 D5 R6 w7 W8
34 NOP zpx  2 4
35 AND zpx  2 4     R4
36 ROL zpx  2 6     R4 w5 W6
37 RLA zpx  2 6     R4 w5 W6
38 SEC imp  1 2
39 AND aby  3 4+    R4 (R5)
3A NOP imp  1 2
3B RLA aby  3 7     D4 R5 w6 W7
3C NOP abx  3 4+
3D AND abx  3 4+    R4 (R5)
3E ROL abx  3 7     D4 R5 w6 W7
3F RLA abx  3 7     D4 R5 w6 W7
40 RTI imp  1 6     U4 U5 U6
41 EOR izx  2 6     P4 P5 R6
42 JAM imp  1 halts
43 SRE izx  2 8     P4 P5 R6 w7 W8
44 NOP zp   2 3
45 EOR zp   2 3     R3
46 LSR zp   2 5     R3 w4 W5
47 SRE zp   2 5     R3 w4 W5
48 PHA imp  1 3     S3
49 EOR imm  2 2
4A LSR acc  1 2
4B ALR imm  2 2
4C JMP abs  3 3
4D EOR abs  3 4     R4
4E LSR abs  3 6     R4 w5 W6
4F SRE abs  3 6     R4 w5 W6
50 BVC rel  2 br
51 EOR izy  2 5+    P3 P4 R5 (R6)
52 JAM imp  1 halts
53 SRE izy  2 8     P3 P4 D5 R6 w7 W8
54 NOP zpx  2 4
55 EOR zpx  2 4     R4
56 LSR zpx  2 6     R4 w5 W6
57 SRE zpx  2 6     R4 w5 W6
58 CLI imp  1 2
59 EOR aby  3 4+    R4 (R5)
5A NOP imp  1 2
5B SRE aby  3 7     D4 R5 w6 W7
5C NOP abx  3 4+
5D EOR abx  3 4+    R4 (R5)
5E LSR abx  3 7     D4 R5 w6 W7
5F SRE abx  3 7     D4 R5 w6 W7
60 RTS imp  1 6     U4 U5
61 ADC izx  2 6     P4 P5 R6
62 JAM imp  1 halts
63 RRA izx  2 8     P4 P5 R6 w7 W8
64 NOP zp   2 3
65 ADC zp   2 3     R3
66 ROR zp   2 5     R3 w4 W5
67 RRA zp   2 5     R3 w4 W5
68 PLA imp  1 4     U4
69 ADC imm  2 2
6A ROR acc  1 2
6B ARR imm  2 2
6C JMP ind  3 5     P4 P5
6D ADC abs  3 4     R4
6E ROR abs  3 6     R4 w5 W6
6F RRA abs  3 6     R4 w5 W6
70 BVS rel  2 br
71 ADC izy  2 5+    P3 P4 R5 (R6)
72 JAM imp  1 halts
73 RRA izy  2 8     P3 P4 D5 R6 w7 W8
74 NOP zpx  2 4
75 ADC zpx  2 4     R4
76 ROR zpx  2 6     R4 w5 W6
77 RRA zpx  2 6     R4 w5 W6
78 SEI imp  1 2
79 ADC aby  3 4+    R4 (R5)
7A NOP imp  1 2
7B RRA aby  3 7     D4 R5 w6 W7
7C NOP abx  3 4+
7D ADC abx  3 4+    R4 (R5)
7E ROR abx  3 7     D4 R5 w6 W7
7F RRA abx  3 7     D4 R5 w6 W7
80 NOP imm  2 2
81 STA izx  2 6     P4 P5 W6
82 NOP imm  2 2
83 SAX izx  2 6     P4 P5 W6
84 STY zp   2 3     W3
85 STA zp   2 3     W3
86 STX zp   2 3     W3
87 SAX zp   2 3     W3
88 DEY imp  1 2
89 NOP imm  2 2
8A TXA imp  1 2
8B ANE imm  2 2
8C STY abs  3 4     W4
8D STA abs  3 4     W4
8E STX abs  3 4     W4
8F SAX abs  3 4     W4
90 BCC rel  2 br
91 STA izy  2 6     P3 P4 W6
92 JAM imp  1 halts
93 SHA izy  2 6+    P3 P4 X6 (X7) W6 (W7)
94 STY zpx  2 4     W4
95 STA zpx  2 4     W4
96 STX zpy  2 4     W4
97 SAX zpy  2 4     W4
98 TYA imp  1 2
99 STA aby  3 5     W5
9A TXS imp  1 2
9B TAS aby  3 5+    X5 (X6) W5 (W6)
9C SHY abx  3 5     W5
9D STA abx  3 5     W5
9E SHX aby  3 5     W5
9F SHA aby  3 5     W5
A0 LDY imm  2 2
A1 LDA izx  2 6     P4 P5 R6
A2 LDX imm  2 2
A3 LAX izx  2 6     P4 P5 R6
A4 LDY zp   2 3     R3
A5 LDA zp   2 3     R3
A6 LDX zp   2 3     R3
A7 LAX zp   2 3     R3
A8 TAY imp  1 2
A9 LDA imm  2 2
AA TAX imp  1 2
AB LXA imm  2 2
AC LDY abs  3 4     R4
AD LDA abs  3 4     R4
AE LDX abs  3 4     R4
AF LAX abs  3 4     R4
B0 BCS rel  2 br
B1 LDA izy  2 5+    P3 P4 R5 (R6)
B2 JAM imp  1 halts
B3 LAX izy  2 5+    P3 P4 R5 (R6)
B4 LDY zpx  2 4     R4
B5 LDA zpx  2 4     R4
B6 LDX zpy  2 4     R4
B7 LAX zpy  2 4     R4
B8 CLV imp  1 2
B9 LDA aby  3 4+    R4 (R5)
BA TSX imp  1 2
BB LAS aby  3 4+    R4 (R5)
BC LDY abx  3 4+    R4 (R5)
BD LDA abx  3 4+    R4 (R5)
BE LDX aby  3 4+    R4 (R5)
BF LAX aby  3 4+    R4 (R5)
C0 CPY imm  2 2
C1 CMP izx  2 6     P4 P5 R6
C2 NOP imm  2 2
C3 DCP izx  2 8     P4 P5 R6 w7 W8
C4 CPY zp   2 3     R3
C5 CMP zp   2 3     R3
C6 DEC zp   2 5     R3 w4 W5
C7 DCP zp   2 5     R3 w4 W5
C8 INY imp  1 2
C9 CMP imm  2 2
CA DEX imp  1 2
CB SBX imm  2 2
CC CPY abs  3 4     R4
CD CMP abs  3 4     R4
CE DEC abs  3 6     R4 w5 W6
CF DCP abs  3 6     R4 w5 W6
D0 BNE rel  2 br
D1 CMP izy  2 5+    P3 P4 R5 (R6)
D2 JAM imp  1 halts
D3 DCP izy  2 8     P3 P4 D5 R6 w7 W8
D4 NOP zpx  2 4
D5 CMP zpx  2 4     R4
D6 DEC zpx  2 6     R4 w5 W6
D7 DCP zpx  2 6     R4 w5 W6
D8 CLD imp  1 2
D9 CMP aby  3 4+    R4 (R5)
DA NOP imp  1 2
DB DCP aby  3 7     D4 R5 w6 W7
DC NOP abx  3 4+
DD CMP abx  3 4+    R4 (R5)
DE DEC abx  3 7     D4 R5 w6 W7
DF DCP abx  3 7     D4 R5 w6 W7
E0 CPX imm  2 2
E1 SBC izx  2 6     P4 P5 R6
E2 NOP imm  2 2
E3 ISB izx  2 8     P4 P5 R6 w7 W8
E4 CPX zp   2 3     R3
E5 SBC zp   2 3     R3
E6 INC zp   2 5     R3 w4 W5
E7 ISB zp   2 5     R3 w4 W5
E8 INX imp  1 2
E9 SBC imm  2 2
EA NOP imp  1 2
EB SBC imm  2 2
EC CPX abs  3 4     R4
ED SBC abs  3 4     R4
EE INC abs  3 6     R4 w5 W6
EF ISB abs  3 6     R4 w5 W6
F0 BEQ rel  2 br
F1 SBC izy  2 5+    P3 P4 R5 (R6)
F2 JAM imp  1 halts
F3 ISB izy  2 8     P3 P4 D5 R6 w7 W8
F4 NOP zpx  2 4
F5 SBC zpx  2 4     R4
F6 INC zpx  2 6     R4 w5 W6
F7 ISB zpx  2 6     R4 w5 W6
F8 SED imp  1 2
F9 SBC aby  3 4+    R4 (R5)
FA NOP imp  1 2
FB ISB aby  3 7     D4 R5 w6 W7
FC NOP abx  3 4+
FD SBC abx  3 4+    R4 (R5)
FE INC abx  3 7     D4 R5 w6 W7
FF ISB abx  3 7     D4 R5 w6 W7
"""


def nz(v):
    return f"st = u8((st & 0x7D) | k4_nz[u8({v})]);"


def compare(reg, v):
    return (f"{{ unsigned t = unsigned({reg}) - unsigned({v}); "
            f"st = u8((st & 0x7C) | k4_nz[t & 0xFF] | (t < 0x100)); }}")


# Operations that consume one operand V (the byte read, or oplo for immediate).
READ_OPS = {
    "ORA": lambda v: f"ac |= {v}; " + nz("ac"),
    "AND": lambda v: f"ac &= {v}; " + nz("ac"),
    "EOR": lambda v: f"ac ^= {v}; " + nz("ac"),
    "ADC": lambda v: f"k4_adc(ac, st, {v});",
    "SBC": lambda v: f"k4_sbc(ac, st, {v});",
    "CMP": lambda v: compare("ac", v),
    "CPX": lambda v: compare("xr", v),
    "CPY": lambda v: compare("yr", v),
    "BIT": lambda v: f"st = u8((st & 0x3D) | ({v} & 0xC0) | ((ac & {v}) ? 0 : 2));",
    "LDA": lambda v: f"ac = {v}; " + nz("ac"),
    "LDX": lambda v: f"xr = {v}; " + nz("xr"),
    "LDY": lambda v: f"yr = {v}; " + nz("yr"),
    "LAX": lambda v: f"ac = xr = {v}; " + nz("ac"),
    "LAS": lambda v: f"ac = xr = sp = u8({v} & sp); " + nz("ac"),
    "NOP": lambda v: "",
    # immediate only
    "ANC": lambda v: f"ac &= {v}; st = u8((st & 0x7C) | k4_nz[ac] | (ac >> 7));",
    "ALR": lambda v: f"ac &= {v}; st = u8((st & 0xFE) | (ac & 1)); ac >>= 1; " + nz("ac"),
    "ANE": lambda v: f"ac = u8((ac | 0xEE) & xr & {v}); " + nz(v),
    "LXA": lambda v: f"ac = xr = u8((ac | 0xEE) & {v}); " + nz("ac"),
    "SBX": lambda v: (f"{{ unsigned t = unsigned(ac & xr) - unsigned({v}); xr = u8(t); "
                      f"st = u8((st & 0x7C) | k4_nz[xr] | (t < 0x100)); }}"),
    # The AND, then a rotate right through C whose flags come from the adder:
    # C from bit 6, V from bit 6 XOR bit 5. In decimal mode N is the old C,
    # Z and V are taken before the digits are adjusted, and C says whether
    # the high digit was.
    "ARR": lambda v: (f"{{ u8 t = u8(ac & {v}); ac = u8((t >> 1) | (st << 7)); "
                      "if (!(st & 0x08)) { st = u8((st & 0x3C) | k4_nz[ac] | ((ac >> 6) & 1) | "
                      "((ac ^ (ac << 1)) & 0x40)); } else { "
                      "st = u8((st & 0x3C) | k4_nz[ac] | ((t ^ ac) & 0x40)); "
                      "if ((t & 0x0F) + (t & 0x01) > 5) ac = u8((ac & 0xF0) | ((ac + 6) & 0x0F)); "
                      "if ((t & 0xF0) + (t & 0x10) > 0x50) { ac = u8(ac + 0x60); st |= 1; } } }"),
}


def shift(kind, x, flags_nz=True):
    """Shift or rotate x in place; C from the bit shifted out."""
    body = {
        "ASL": f"u8 c = u8({x} >> 7); {x} = u8({x} << 1);",
        "ROL": f"u8 c = u8({x} >> 7); {x} = u8(({x} << 1) | (st & 1));",
        "LSR": f"u8 c = u8({x} & 1); {x} = u8({x} >> 1);",
        "ROR": f"u8 c = u8({x} & 1); {x} = u8(({x} >> 1) | (st << 7));",
    }[kind]
    if flags_nz:
        return f"{{ {body} st = u8((st & 0x7C) | k4_nz[{x}] | c); }}"
    return f"{{ {body} st = u8((st & 0xFE) | c); }}"


# Documented read-modify-write: the result and its flags at the W access.
RMW_OPS = {
    "ASL": shift("ASL", "data"), "ROL": shift("ROL", "data"),
    "LSR": shift("LSR", "data"), "ROR": shift("ROR", "data"),
    "INC": "data++; " + nz("data"), "DEC": "data--; " + nz("data"),
}

# Undocumented read-modify-write: (modify at the W access, combine after the
# instruction's last access). The combining step is the documented
# instruction itself: RRA adds with the carry its rotate produced and ISB
# subtracts with borrow, both in decimal when D says so.
COMBO_OPS = {
    "SLO": (shift("ASL", "data", False), "ac |= data; " + nz("ac")),
    "RLA": (shift("ROL", "data", False), "ac &= data; " + nz("ac")),
    "SRE": (shift("LSR", "data", False), "ac ^= data; " + nz("ac")),
    "RRA": (shift("ROR", "data", False), "k4_adc(ac, st, data);"),
    "DCP": ("data--;", compare("ac", "data")),
    "ISB": ("data++;", "k4_sbc(ac, st, data);"),
}

STORE_OPS = {
    "STA": "ac", "STX": "xr", "STY": "yr", "SAX": "u8(ac & xr)",
    "SHA": "u8(ac & xr & (data + 1))", "TAS": "u8(ac & xr & (data + 1))",
}
# The indexed stores that AND the register with the base address's high
# byte + 1 (opcode: value, index). When the index carries into the high
# byte, that value also replaces the high byte of the address written.
SH_STORES = {0x9C: ("yr", "xr"), 0x9E: ("xr", "yr"), 0x9F: ("u8(ac & xr)", "yr")}

IMPLIED_OPS = {
    "CLC": "st &= 0xFE;", "SEC": "st |= 0x01;", "CLI": "st &= 0xFB;", "SEI": "st |= 0x04;",
    "CLV": "st &= 0xBF;", "CLD": "st &= 0xF7;", "SED": "st |= 0x08;",
    "TAX": "xr = ac; " + nz("xr"), "TXA": "ac = xr; " + nz("ac"),
    "TAY": "yr = ac; " + nz("yr"), "TYA": "ac = yr; " + nz("ac"),
    "TSX": "xr = sp; " + nz("xr"), "TXS": "sp = xr;",
    "INX": "xr++; " + nz("xr"), "INY": "yr++; " + nz("yr"),
    "DEX": "xr--; " + nz("xr"), "DEY": "yr--; " + nz("yr"),
    "NOP": "",
}

BRANCHES = {
    "BPL": "!(st & 0x80)", "BMI": "(st & 0x80)", "BVC": "!(st & 0x40)", "BVS": "(st & 0x40)",
    "BCC": "!(st & 0x01)", "BCS": "(st & 0x01)", "BNE": "!(st & 0x02)", "BEQ": "(st & 0x02)",
}

# Where the effective address comes from, done at the start of cycle 2.
MODE_SETUP = {
    "imp": "", "acc": "", "imm": "", "abs": "", "izy": "", "rel": "", "ind": "", "none": "",
    "zp": "ea = oplo;",
    "zpx": "ea = u8(oplo + xr);",
    "zpy": "ea = u8(oplo + yr);",
    "abx": "ea = (ea + xr) & 0xFFFF;",
    "aby": "ea = (ea + yr) & 0xFFFF;",
    "izx": "oplo = u8(oplo + xr);",
}
# The EA low byte below the index means the addition carried into the high byte.
CROSSED = {"abx": "(ea & 0xFF) < xr", "aby": "(ea & 0xFF) < yr", "izy": "(ea & 0xFF) < yr"}

PUSH = "Bus::push(mem, 0x100 | sp, {v}); sp--;"
# The chip has no B flag to store: its status byte reads with bits 4 and 5
# set when PHP or BRK pushes it, with bit 4 clear when an interrupt does,
# and PLP and RTI drop both bits of what they pull. st keeps bit 5 set and
# bit 4 clear throughout.
PUSHED_ST = "u8(st | 0x30)"
PULLED_ST = "st = u8((st & 0xCF) | 0x20);"
# In the compact form bit 4 of the driver's copy of st is the interrupt
# latch (locals_text), which a pull of the flags keeps.
# A bit 4 set in st from outside is kept apart (st4) until a pull drops it.
PULL_ST_COMPACT = ("{ sp++; u8 p = Bus::pull(mem, 0x100 | sp); st = u8((p & 0xCF) | 0x20 | (st & 0x10)); "
                   "st4 = 0; }")
IRQ_PUSHED_ST = "u8((st & 0xEF) | 0x20)"
PULL = "sp++; {dst} = Bus::pull(mem, 0x100 | sp);"


# The cycles stopcycle() completes, by family; the table's writes must land
# on exactly these.
STOP_CYCLES = {
    ("rmw", "zp"): (4, 5), ("rmw", "zpx"): (5, 6), ("rmw", "abs"): (5, 6), ("rmw", "abx"): (6, 7),
    ("st", "zp"): (3,), ("st", "zpx"): (4,), ("st", "zpy"): (4,), ("st", "abs"): (4,),
    ("st", "abx"): (5,), ("st", "aby"): (5,), ("st", "izx"): (6,), ("st", "izy"): (5, 6),
}


class Op:
    def __init__(self, line):
        f = line.split()
        self.code = int(f[0], 16)
        self.mn, self.mode, self.size, self.cyc = f[1], f[2], int(f[3]), f[4]
        self.bus = f[5:]
        self.plus1 = self.cyc.endswith("+")
        self.n = int(self.cyc.rstrip("+")) if self.cyc[0].isdigit() else None


def parse_table():
    ops = [Op(l) for l in TABLE.strip().splitlines()]
    assert [o.code for o in ops] == list(range(256)), "table must list $00-$FF in order"
    return ops


def events(op):
    """Access lists of the two paths (page not crossed, crossed): [(cycle, kind)]."""
    plain, crossed = [], []
    for tok in op.bus:
        paren = tok.startswith("(")
        t = tok.strip("()")
        ev = (int(t[1:]), t[0])
        if paren:
            crossed.append(ev)
        else:
            plain.append(ev)
    if crossed:
        # the parenthesized accesses replace those of the last cycle
        n = op.n
        assert op.plus1 and all(c == n + 1 for c, _ in crossed), op.code
        assert sorted(k for c, k in plain if c == n) == sorted(k for _, k in crossed), op.code
        crossed = [e for e in plain if e[0] < n] + crossed
    else:
        crossed = list(plain)
    for c, _ in plain:
        assert 2 <= c <= op.n, (op.code, c)
    return plain, crossed


# The next instruction's fetch at the end of each last cycle, so that the
# jump on its opcode is predicted from the instruction before; the rare
# cases (an interrupt, bytes not from one mapped page) go to the full fetch.
INLINE_FETCH = ("if (!--left) return; "
                "{ const u8 *b = Bus::fetch3(mem, pc); if (irqpending || !b) goto fetch; "
                "opcode = b[0]; oplo = b[1]; ea = oplo | (u32(b[2]) << 8); } "
                "pc++; cycle = 2; irqpending |= Bus::irq(mem); "
                "if (--left) goto *after_fetch[opcode]; return;")


# The processor's registers and the cycle count live in locals for the
# length of a run, where the compiler can keep them in machine registers:
# as members they would be reloaded after every store into RAM, which may
# alias them. Code outside the driver sees the members, so they are stored
# back at every way out; in the middle of a run the bus's own code reads
# and sets left alone (the raster's catch_up and end_batch, the drive's
# clock), so an access that leaves for that code takes left along and
# brings it back.
# A short loop that comes back to its backward branch's target with the
# same registers, having written nothing, pushed nothing that changed the
# stack and read nothing but memory and what stays put through a run (the
# line counter), repeats itself exactly until something outside the
# processor acts, and nothing does within a run: the raster, the timers and
# the interrupt line act between runs or through the bus's own code. So the
# iterations that fit in the run's remaining cycles are skipped at once
# (the idle prompt's key wait and a game's raster wait spend their cycles
# so). spin_pc and the others (CPU members, no machine state) hold the last
# such branch's target, registers and left; every write, changing push and
# access that left for the bus's code clears spin_pc, and each run ends
# with all of them cleared.
SPIN = """\
#define K4_SPIN() \\
    do { \\
        const u32 regs_ = ac | (u32(xr) << 8) | (u32(yr) << 16) | (u32(sp) << 24); \\
        if (pc == spin_pc && regs_ == spin_regs && st == spin_st && !(K4_PENDING | irqline)) { \\
            const u32 period_ = spin_left - left; \\
            /* the cycle in progress stays to be counted as ever */ \\
            left -= (left - 1) / period_ * period_; \\
        } \\
        spin_pc = pc; \\
        spin_regs = regs_; \\
        spin_st = st; \\
        spin_left = left; \\
    } while (0)
"""
FIELDS = [("u32", "left"), ("u32", "cycle"), ("u32", "pc"), ("u32", "ea"), ("u8", "opcode"),
          ("u8", "oplo"), ("u8", "data"), ("u8", "ac"), ("u8", "xr"), ("u8", "yr"), ("u8", "sp"),
          ("u8", "st")]
# The interrupt line, too, changes in a run only through the bus's own code
# (a write of $FF09 or $FF0A, a VIA's flags), so it is read at the start and
# again after every access that left for that code, not at every sample.
# With the compact form (for the handheld's 13 free registers) ac, xr, yr
# and sp stay members: each instruction touches them little, and as locals
# they would only be spilled to the stack, copied there and back every run.
MEMBERS_IF_COMPACT = ("ac", "xr", "yr", "sp")


# The compact form also keeps the interrupt latch in bit 4 of the copy of st
# (always clear in st itself) and the line shifted there: a sample is one
# OR into a register the flags keep anyway. (On the host it measured
# slower: there is a register for each.)
def locals_text(compact):
    kept = [(t, n) for t, n in FIELDS if not (compact and n in MEMBERS_IF_COMPACT)]
    if compact:
        # a full register for st: no masking after each OR of the line
        kept = [("u32", n) if n == "st" else (t, n) for t, n in kept]
    if not compact:
        kept.append(("u8", "irqpending"))
    load = ("    // (the locals shadow the members of the same name)\n" +
            "".join(f"    {t} {n} = this->{n};\n" for t, n in kept) +
            "")
    # (the memo back to its empty form, as it starts the next run: equal
    # machines hold equal bytes)
    store = ("".join(f"    this->{n} = {n};\n" for _, n in kept) +
             "    spin_pc = ~0u;\n    spin_regs = spin_left = 0;\n    spin_st = 0;\n")
    if compact:
        load += ("    u8 st4 = st & 0x10;\n    st = u8((st & 0xEF) | (irqpending << 4));\n"
                 "    u32 irqline = u32(Bus::irq(mem)) << 4;\n")
        store += "    this->st = u8((st & 0xEF) | st4);\n    irqpending = (st >> 4) & 1;\n"
    else:
        load += "    u8 irqline = Bus::irq(mem);\n"
    return load, store


# Bus::kSeesRegs: the bus's own code reads or changes the registers (a
# drive's scheduler looks at the instruction about to run, its disk sets V
# through SO), so they go back to the members before each access that
# leaves for that code and come from them again after it.
def spill_text(compact):
    kept = [n for _, n in FIELDS if n != "left" and not (compact and n in MEMBERS_IF_COMPACT)]
    spill = [f"this->{n} = {n};" for n in kept if n != "st"]
    reload = [f"{n} = this->{n};" for n in kept if n != "st"]
    if compact:
        spill += ["this->st = u8((st & 0xEF) | st4);", "irqpending = (st >> 4) & 1;"]
        reload += ["st4 = this->st & 0x10;", "st = u8((this->st & 0xEF) | (irqpending << 4));"]
    else:
        spill += ["this->st = st;", "this->irqpending = irqpending;"]
        reload += ["st = this->st;", "irqpending = this->irqpending;"]
    # fetch3's own code only works out where the instruction will reach
    # (the index registers) and changes no register
    index = [f"this->{n} = {n};" for n in ("xr", "yr") if n in kept]
    return ("#define K4_SPILL() do { if (Bus::kSeesRegs) { " + " ".join(spill) + " } } while (0)\n" +
            "#define K4_SPILL_INDEX() do { if (Bus::kSeesRegs) { " + " ".join(index) + " } } while (0)\n" +
            "#define K4_RELOAD() do { if (Bus::kSeesRegs) { " + " ".join(reload) + " } } while (0)\n")
# Bus::page: the page a read may take straight (null: ask Bus::read);
# Bus::wrt_plain: true when it made the write itself, nothing else being
# concerned; Bus::kFetchCalls: fetch3 may leave for the bus's code.
ACCESS_MACROS = """\
#define K4_READ(addr) \\
    ({ \\
        const u32 a_ = (addr); \\
        const u8 *p_ = Bus::page(mem, a_); \\
        u8 v_; \\
        if (p_) { \\
            v_ = p_[a_ & 0xFF]; \\
        } else { \\
            this->left = left; \\
            K4_SPILL(); \\
            v_ = Bus::read(mem, a_); \\
            K4_RELOAD(); \\
            left = this->left; \\
            if (Bus::kSpin && !Bus::stable(mem, a_)) spin_pc = ~0u; \\
            irqline = u8(Bus::irq(mem) << K4_LINE_SHIFT); \\
        } \\
        v_; \\
    })
#define K4_WRITE(addr, value) \\
    do { \\
        const u32 a_ = (addr); \\
        const u8 v_ = (value); \\
        if (Bus::kSpin) spin_pc = ~0u; \\
        if (!Bus::wrt_plain(mem, a_, v_)) { \\
            this->left = left; \\
            K4_SPILL(); \\
            Bus::wrt(mem, a_, v_); \\
            K4_RELOAD(); \\
            left = this->left; \\
            irqline = u8(Bus::irq(mem) << K4_LINE_SHIFT); \\
        } \\
    } while (0)
#define K4_PUSH(addr, value) \\
    do { \\
        const u32 a_ = (addr); \\
        const u8 v_ = (value); \\
        if (Bus::kSpin && Bus::push_changes(mem, a_, v_)) spin_pc = ~0u; \\
        Bus::push(mem, a_, v_); \\
    } while (0)
#define K4_FETCH3(addr) \\
    ({ \\
        if (Bus::kFetchCalls) { \\
            this->left = left; \\
            K4_SPILL_INDEX(); \\
        } \\
        const u8 *b_ = Bus::fetch3(mem, (addr)); \\
        if (Bus::kFetchCalls) { \\
            left = this->left; \\
            irqline = u8(Bus::irq(mem) << K4_LINE_SHIFT); \\
        } \\
        b_; \\
    })

"""


class Gen:
    def __init__(self, ops, compact=False):
        self.ops = ops
        self.compact = compact
        self.cases = {}     # (cycle << 8) | opcode -> body text
        self.stopmask = [0] * 256

    def put(self, op, cyc, body):
        key = (cyc << 8) | op.code
        assert key not in self.cases, hex(key)
        self.cases[key] = body

    # -- generic instructions -------------------------------------------
    def access(self, op, kind, w_done, last):
        """C text of one access, and of the operation when it is the last one."""
        mn = op.mn
        if kind == "R":
            s = "data = Bus::read(mem, ea);"
        elif kind == "D":
            s = f"(void)Bus::read(mem, (ea - (u32({CROSSED[op.mode]}) << 8)) & 0xFFFF);"
        elif kind == "w":
            s = "Bus::wrt(mem, ea, data);"
        elif kind == "X":
            s = ("sp = u8(ac & xr); " if mn == "TAS" else "") + "data = Bus::read(mem, (ea + 1) & 0xFFFF);"
        elif kind == "W":
            if op.code in SH_STORES:
                reg, index = SH_STORES[op.code]
                s = (f"{{ u32 crossed = (ea & 0xFF) < {index}; u8 v = u8({reg} & ((ea >> 8) + 1 - crossed)); "
                     "if (crossed) ea = (ea & 0xFF) | (u32(v) << 8); Bus::wrt(mem, ea, v); }")
            elif mn in STORE_OPS:
                s = f"Bus::wrt(mem, ea, {STORE_OPS[mn]});"
            elif mn in RMW_OPS:
                assert not w_done
                s = RMW_OPS[mn] + " Bus::wrt(mem, ea, data);"
            else:
                assert not w_done
                assert mn in COMBO_OPS, op.code
                s = COMBO_OPS[mn][0] + " Bus::wrt(mem, ea, data);"
        else:
            raise AssertionError((op.code, kind))
        if last:
            if mn in READ_OPS:
                s += " " + READ_OPS[mn]("data")
            elif mn in COMBO_OPS:
                s += " " + COMBO_OPS[mn][1]
        return s

    def pointer(self, op, seq):
        # The pointer's second byte comes from page zero too: a pointer at
        # $FF takes its high byte from $00.
        if op.mode == "izx":
            return ["ea = Bus::read(mem, oplo);", "ea |= Bus::read(mem, u8(oplo + 1)) << 8;"][seq]
        assert op.mode == "izy", op.code
        return ["ea = Bus::read(mem, oplo);",
                "ea = ((ea | Bus::read(mem, u8(oplo + 1)) << 8) + yr) & 0xFFFF;"][seq]

    def path_text(self, op, evs, cyc):
        """Accesses of one cycle of one path, in order."""
        parts = []
        w_done = any(k == "W" for c, k in evs if c < cyc)
        pseq = sum(1 for c, k in evs if k == "P" and c < cyc)
        for i, (c, k) in enumerate(evs):
            if c != cyc:
                continue
            last = i == len(evs) - 1
            if k == "P":
                parts.append(self.pointer(op, pseq))
                pseq += 1
                continue
            parts.append(self.access(op, k, w_done, last))
            if k == "W":
                w_done = True
        return " ".join(parts)

    def generic(self, op):
        plain, crossed = events(op)
        has_paren = plain != crossed
        n = op.n
        for cyc in range(2, n + 1):
            pre = []
            if cyc == 2:
                if op.size > 1:
                    pre.append(f"pc = (pc + {op.size - 1}) & 0xFFFF;")
                if MODE_SETUP[op.mode]:
                    pre.append(MODE_SETUP[op.mode])
                if not plain:
                    # no access at all: implied, accumulator, immediate, NOP
                    if op.mode == "imm":
                        pre.append(READ_OPS[op.mn]("oplo"))
                    elif op.mode == "acc":
                        pre.append(shift(op.mn, "ac"))
                    elif op.mode == "imp":
                        pre.append(IMPLIED_OPS[op.mn])
                    else:
                        assert op.mn == "NOP", op.code
            body = " ".join(pre)
            if cyc == n and has_paren:
                body += f" if ({CROSSED[op.mode]}) {{ cycle = {n + 1}; break; }}"
            acc = self.path_text(op, plain, cyc)
            if cyc < n:
                assert acc == self.path_text(op, crossed, cyc), op.code
            body = (body + " " + acc).strip()
            if cyc < n:
                body += f" cycle = {cyc + 1}; break;"
            elif op.plus1 and not has_paren:
                body += f" if ({CROSSED[op.mode]}) {{ cycle = {n + 1}; break; }} cycle = 1; return;"
            else:
                body += " cycle = 1; return;"
            self.put(op, cyc, body.strip())
        if op.plus1:
            acc = self.path_text(op, crossed, n + 1) if has_paren else ""
            self.put(op, n + 1, (acc + " cycle = 1; return;").strip())
        # Cycles the TED lets through: the writes of the documented stores and
        # read-modify-writes, and the bus-less cycle before STA (zp),Y's write.
        if op.mn in ("STA", "STX", "STY") or (op.mn in RMW_OPS and op.mode != "acc"):
            for c, k in plain:
                if k in "wW":
                    self.stopmask[op.code] |= 1 << c
            if op.code == 0x91:
                self.stopmask[op.code] |= 1 << 5
            # A held cycle may only write: a read, a pointer fetch or a
            # stack access in it would reach the bus the TED holds.
            for c, k in plain + crossed:
                assert k in "wW" or not (self.stopmask[op.code] >> c) & 1, (op.code, c, k)
            kind = "st" if op.mn in ("STA", "STX", "STY") else "rmw"
            want = STOP_CYCLES[(kind, op.mode)]
            assert self.stopmask[op.code] == sum(1 << c for c in want), (op.code, want)

    # -- instructions with their own shape ------------------------------
    def fixed(self, op, expect_bus, bodies):
        assert " ".join(op.bus) == expect_bus, (op.code, op.bus)
        assert len(bodies) == op.n - 1, op.code
        for i, b in enumerate(bodies):
            cyc = i + 2
            tail = " cycle = 1; return;" if cyc == op.n else f" cycle = {cyc + 1}; break;"
            self.put(op, cyc, (b + tail).strip())

    def pull_st(self):
        return PULL_ST_COMPACT if self.compact else PULL.format(dst="st") + " " + PULLED_ST

    def special(self, op):
        mn = op.mn
        hi2 = "u8(((pc + 1) & 0xFFFF) >> 8)"
        lo2 = "u8(pc + 1)"
        if mn == "BRK":
            self.fixed(op, "S3 S4 S5 V6 V7", [
                "",
                PUSH.format(v=hi2), PUSH.format(v=lo2),
                PUSH.format(v=PUSHED_ST) + " st |= 0x04;",
                "pc = Bus::read(mem, 0xFFFE);",
                "pc |= Bus::read(mem, 0xFFFF) << 8;"])
        elif mn == "JSR":
            self.fixed(op, "S4 S5", ["", "", PUSH.format(v=hi2), PUSH.format(v=lo2), "pc = ea;"])
        elif mn == "RTS":
            self.fixed(op, "U4 U5", ["", "", PULL.format(dst="pc"),
                                     "{ u32 hi; " + PULL.format(dst="hi") + " pc |= hi << 8; }",
                                     "pc = (pc + 1) & 0xFFFF;"])
        elif mn == "RTI":
            self.fixed(op, "U4 U5 U6", ["", "", self.pull_st(),
                                        PULL.format(dst="pc"),
                                        "{ u32 hi; " + PULL.format(dst="hi") + " pc |= hi << 8; }"])
        elif mn in ("PHA", "PHP"):
            self.fixed(op, "S3", ["", PUSH.format(v="ac" if mn == "PHA" else PUSHED_ST)])
        elif mn == "PLA":
            self.fixed(op, "U4", ["", "", PULL.format(dst="ac") + " " + nz("ac")])
        elif mn == "PLP":
            self.fixed(op, "U4", ["", "", self.pull_st()])
        elif mn == "JMP" and op.mode == "abs":
            self.fixed(op, "", ["", "pc = ea;"])
        elif mn == "JMP":
            self.fixed(op, "P4 P5", ["", "", "data = Bus::read(mem, ea);",
                                     "pc = data | (u32(Bus::read(mem, (ea & 0xFF00) | ((ea + 1) & 0xFF))) << 8);"])
        elif mn in BRANCHES:
            assert op.cyc == "br" and not op.bus
            self.put(op, 2, f"pc = (pc + 1) & 0xFFFF; if (!({BRANCHES[mn]})) {{ cycle = 1; return; }} "
                            "cycle = 3; break;")
            self.put(op, 3, "{ u32 t = (pc + oplo - ((oplo & 0x80u) << 1)) & 0xFFFF; u32 page = (t ^ pc) & 0xFF00; "
                            "const u32 from = pc; pc = t; if (page) { cycle = 4; break; } "
                            "if (Bus::kSpin && from - t - 1 < 32) K4_SPIN(); } cycle = 1; return;")
            self.put(op, 4, "cycle = 1; return;")
        else:
            return False
        return True

    def build(self):
        for op in self.ops:
            if op.mn == "JAM":
                assert op.cyc == "halts"
                continue            # the default case
            if self.special(op):
                continue
            self.generic(op)

    def emit(self, out):
        w = out.write
        w("// Generated by tools/gen_cpu_cycles.py from its opcode table. Do not edit.\n")
        w("// Included by machine/cpu.cpp (and by the processor tests, which run the\n")
        w("// same cycles over a recording bus).\n#pragma once\n\n")
        w("inline constexpr u8 k4_nz[256] = {")
        w(", ".join(str((0x80 if v & 0x80 else 0) | (2 if v == 0 else 0)) for v in range(256)))
        w("};\n\n")
        w("// Bit n set: cycle n of the opcode completes while the TED holds the bus.\n")
        w("inline constexpr u16 k4_stopcycles[256] = {")
        w(", ".join(f"0x{v:04X}" for v in self.stopmask))
        w("};\n\n")
        # One label per distinct cycle body; the dispatch table maps
        # (opcode << 4) | (cycle & 15) to it. Only a halting opcode counts
        # past 15, so its cycle-1 slot checks for a real instruction start.
        # Cycles share a label only when their opcodes also agree on every
        # later cycle, so that the cycle after each is the same label for
        # all of them and can be jumped to directly.
        # The compact form (for processors with a small instruction cache)
        # shares every equal body and goes through the table on every cycle
        # and through one fetch: about a tenth of the code, for a jump more
        # a cycle.
        def later(key):
            if self.compact:
                return None
            cyc, op = key >> 8, key & 0xFF
            return tuple(self.cases.get((c << 8) | op) for c in range(cyc + 1, 16))

        groups = {}
        for key in sorted(self.cases):
            groups.setdefault((self.cases[key], later(key)), []).append(key)
        bodies = sorted(((b, keys) for (b, _), keys in groups.items()), key=lambda kv: kv[1][0])
        slot = ["halt"] * 4096
        for op in range(256):
            slot[(op << 4) | 1] = "fetch_or_halt" if self.ops[op].mn == "JAM" else "fetch"
        for i, (body, keys) in enumerate(bodies):
            for k in keys:
                cyc, op = k >> 8, k & 0xFF
                assert cyc < 16
                slot[(op << 4) | cyc] = f"c{i}"
        head = out
        out = io.StringIO()
        w = out.write
        w("template <class Bus>\ninline void CPU::run_cycles() {\n")
        w("    // Label addresses (a GCC and Clang extension): one indirect jump per\n"
          "    // cycle, where a switch this sparse becomes a tree of compares.\n")
        w("    static void *const go[4096] = {\n")
        for i in range(0, 4096, 8):
            w("        " + ", ".join(f"&&{t}" for t in slot[i:i + 8]) + ",\n")
        w("    };\n")
        w("    // The cycle after each fetch, the one jump on the opcode of every\n"
          "    // instruction: a table of its own, 2 KiB instead of a spread over 32.\n")
        w("    static void *const after_fetch[256] = {\n")
        for i in range(0, 256, 8):
            w("        " + ", ".join(f"&&{slot[(op << 4) | 2]}" for op in range(i, i + 8)) + ",\n")
        w("    };\n")
        w("    // A copy the compiler may keep in a register: the bodies' stores into\n"
          "    // RAM could alias the member, so it would be reloaded every time.\n"
          "    // Bus::ctx names the memory the cycles are made on: the machine's\n"
          "    // MEM, or a peripheral's own map for a second processor.\n"
          "    auto *const mem = Bus::ctx(this);\n")
        load_locals, store_locals = locals_text(self.compact)
        w(load_locals)
        w("dispatch:\n")
        w("    goto *go[(u32(opcode) << 4) | (cycle & 15)];\n")
        w("fetch_or_halt:\n"
          "    if (cycle != 1) goto halt;\n"
          "fetch:\n"
          "    if (irqpending) {\n"
          "        irqpending = 0;\n"
          "        if (!(st & 0x04)) {\n"
          "            Bus::push(mem, 0x100 | sp, u8(pc >> 8));\n"
          "            Bus::push(mem, 0x100 | u8(sp - 1), u8(pc));\n"
          f"            Bus::push(mem, 0x100 | u8(sp - 2), {IRQ_PUSHED_ST});\n"
          "            sp = u8(sp - 3);\n"
          "            pc = Bus::read(mem, 0xFFFE);\n"
          "            pc |= Bus::read(mem, 0xFFFF) << 8;\n"
          "            st |= 0x04;\n"
          "            goto next_fetch;\n"
          "        }\n"
          "    }\n"
          "    // Bus::fetch3: the three bytes at pc in one piece where the bus\n"
          "    // can hand them out so (not across a page end nor from I/O).\n"
          "    if (const u8 *b = Bus::fetch3(mem, pc)) {\n"
          "        opcode = b[0];\n"
          "        oplo = b[1];\n"
          "        ea = oplo | (u32(b[2]) << 8);\n"
          "        pc++;  // within the page\n"
          "    } else {\n"
          "        opcode = Bus::read(mem, pc);\n"
          "        oplo = Bus::read(mem, (pc + 1) & 0xFFFF);\n"
          "        ea = oplo | (u32(Bus::read(mem, (pc + 2) & 0xFFFF)) << 8);\n"
          "        pc = (pc + 1) & 0xFFFF;\n"
          "    }\n"
          "    cycle = 2;\n"
          "    irqpending |= Bus::irq(mem);\n"
          "    if (--left) goto *after_fetch[opcode];\n"
          "    return;\n")
        # Where a body sets the next cycle, that cycle's body is known when
        # every opcode sharing the body continues at the same label: the
        # jump goes there directly (through a copy of the sample), which
        # leaves the table to the cycle after each fetch. A last cycle always
        # continues with the fetch.
        targets = []
        shared = []

        def successor(m, keys):
            k = int(m.group(1))
            labels = {slot[((key & 0xFF) << 4) | k] for key in keys}
            if len(labels) != 1:
                shared.append(k)
                return f"cycle = {k}; goto sample;"
            t = labels.pop()
            if t not in targets:
                targets.append(t)
            return f"cycle = {k}; goto sample_{t};"

        for i, (body, keys) in enumerate(bodies):
            names = sorted({f"{self.ops[k & 0xFF].mn}/{k >> 8}" for k in keys})
            note = " ".join(names) if len(names) <= 6 else f"{len(names)} opcodes"
            body = re.sub(r"cycle = (\d+); break;", lambda m: successor(m, keys), body)
            body = body.replace("cycle = 1; return;", "cycle = 1; goto next_fetch;" if self.compact else "cycle = 1; @FETCH@")
            body = body.replace('return;', 'goto next;').replace("@FETCH@", INLINE_FETCH)
            assert "break;" not in body, body
            w(f"c{i}:  // {note}\n    {body}\n")
        shared_sample = bool(shared)
        for t in targets:
            w(f"sample_{t}:\n"
              "    irqpending |= Bus::irq(mem);\n"
              f"    if (--left) goto {t};\n"
              "    return;\n")
        w("next_fetch:\n"
          "    if (--left) goto fetch;\n"
          "    return;\n")
        w("halt:\n"
          "    // A halting opcode: the cycle count keeps running and nothing else\n"
          "    // happens. It stops at the top instead of wrapping round to 1, which\n"
          "    // would start fetching again after an hour or so of emulated time.\n"
          "    if (cycle != 0xFFFFFFFFu) cycle++;\n"
          "    goto next;\n")
        if shared_sample:
            w("sample:\n"
              "    irqpending |= Bus::irq(mem);\n")
        w("next:\n"
          "    // The bus may cut a run short by setting left to 1 (a register\n"
          "    // write that changes what the raster engine planned with).\n"
          "    if (--left) goto dispatch;\n"
          "out:\n")
        w(store_locals)
        w("}\n\n")
        text = out.getvalue()
        # In the driver, every access that may leave for the bus's own code
        # hands that code the count (see LOCALS), and every way out stores
        # the registers back.
        text = text.replace("Bus::read(mem, ", "K4_READ(").replace("Bus::wrt(mem, ", "K4_WRITE(")
        text = text.replace("Bus::fetch3(mem, pc)", "K4_FETCH3(pc)").replace("return;", "goto out;")
        text = text.replace("Bus::push(mem, ", "K4_PUSH(")
        if self.compact:
            text = text.replace("irqpending |= Bus::irq(mem);", "st |= irqline;")
            text = text.replace("if (irqpending) {\n        irqpending = 0;", "if (st & 0x10) {\n        st &= 0xEF;")
            assert text.count("irqpending") == 2, "the latch is read and stored at the ends only"
        else:
            text = text.replace("irqpending |= Bus::irq(mem);", "irqpending |= irqline;")
        out = head
        w = out.write
        w(f"#define K4_LINE_SHIFT {4 if self.compact else 0}\n")
        w(f"#define K4_PENDING {'(st & 0x10)' if self.compact else 'irqpending'}\n")
        w(spill_text(self.compact))
        w(ACCESS_MACROS)
        w(SPIN)
        w(text)
        w("#undef K4_READ\n#undef K4_WRITE\n#undef K4_PUSH\n#undef K4_FETCH3\n#undef K4_SPIN\n"
          "#undef K4_SPILL\n#undef K4_SPILL_INDEX\n#undef K4_RELOAD\n"
          "#undef K4_LINE_SHIFT\n#undef K4_PENDING\n\n")
        w("template <class Bus>\ninline void CPU::tick() {\n"
          "    left = 1;\n"
          "    run_cycles<Bus>();\n"
          "}\n\n")
        w("template <class Bus>\ninline void CPU::held() {\n"
          "    // A cycle let through is the whole cycle, the interrupt-line sample at\n"
          "    // its end included; a held one does nothing at all. cycle & 15: only a\n"
          "    // halted opcode counts past 15, and it has no bits here.\n"
          "    if ((k4_stopcycles[opcode] >> (cycle & 15)) & 1) tick<Bus>();\n"
          "}\n")


def main():
    args = sys.argv[1:]
    compact = "--compact" in args
    args = [a for a in args if a != "--compact"]
    if len(args) != 1:
        sys.stderr.write("usage: gen_cpu_cycles.py OUT.inc [--compact]\n")
        return 2
    g = Gen(parse_table(), compact)
    g.build()
    with open(args[0], "w") as out:
        g.emit(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
