#!/usr/bin/env python3
"""Turns BASIC 3.5 program text into a program file loadable at $1001.

    basic_tokenize.py IN.bas OUT.prg

Each line of the text is a line number and a statement list, as typed at
the BASIC prompt. Keywords are crunched as the BASIC editor does it: at
each place outside quotes the first keyword of the token table (in token
order) that the text starts with wins; nothing is crunched after REM, nor
after DATA up to the next colon. Letters become the unshifted PETSCII
capitals; {N} puts the byte N (decimal) into the text, for control codes
inside strings. Blank lines and lines starting with # are left out.
"""
import re
import sys

KEYWORDS = [
    "END", "FOR", "NEXT", "DATA", "INPUT#", "INPUT", "DIM", "READ", "LET",
    "GOTO", "RUN", "IF", "RESTORE", "GOSUB", "RETURN", "REM", "STOP", "ON",
    "WAIT", "LOAD", "SAVE", "VERIFY", "DEF", "POKE", "PRINT#", "PRINT",
    "CONT", "LIST", "CLR", "CMD", "SYS", "OPEN", "CLOSE", "GET", "NEW",
    "TAB(", "TO", "FN", "SPC(", "THEN", "NOT", "STEP", "+", "-", "*", "/",
    "^", "AND", "OR", ">", "=", "<", "SGN", "INT", "ABS", "USR", "FRE",
    "POS", "SQR", "RND", "LOG", "EXP", "COS", "SIN", "TAN", "ATN", "PEEK",
    "LEN", "STR$", "VAL", "ASC", "CHR$", "LEFT$", "RIGHT$", "MID$", "GO",
    "RGR", "RCLR", "RLUM", "JOY", "RDOT", "DEC", "HEX$", "ERR$", "INSTR",
    "ELSE", "RESUME", "TRAP", "TRON", "TROFF", "SOUND", "VOL", "AUTO",
    "PUDEF", "GRAPHIC", "PAINT", "CHAR", "BOX", "CIRCLE", "GSHAPE",
    "SSHAPE", "DRAW", "LOCATE", "COLOR", "SCNCLR", "SCALE", "HELP", "DO",
    "LOOP", "EXIT", "DIRECTORY", "DSAVE", "DLOAD", "HEADER", "SCRATCH",
    "COLLECT", "COPY", "RENAME", "BACKUP", "DELETE", "RENUMBER", "KEY",
    "MONITOR", "USING", "UNTIL", "WHILE",
]
TOKEN = {k: 0x80 + i for i, k in enumerate(KEYWORDS)}
assert TOKEN["GO"] == 0xCB and TOKEN["WHILE"] == 0xFD
REM, DATA = TOKEN["REM"], TOKEN["DATA"]


def text_bytes(s):
    """The line's characters as PETSCII bytes, {N} escapes resolved."""
    out = []
    i = 0
    while i < len(s):
        m = re.match(r"\{(\d+)\}", s[i:])
        if m:
            out.append(int(m.group(1)) & 0xFF)
            i += len(m.group(0))
            continue
        c = s[i]
        if "a" <= c <= "z":
            c = c.upper()
        if ord(c) > 0x7E:
            raise ValueError("character %r has no PETSCII code here" % c)
        out.append(ord(c))
        i += 1
    return out


def crunch(body):
    src = text_bytes(body)
    out = []
    i = 0
    quoted = False
    verbatim = None  # None, "line" after REM, "statement" after DATA
    while i < len(src):
        b = src[i]
        if b == 0x22:
            quoted = not quoted
        if quoted or verbatim == "line":
            out.append(b)
            i += 1
            continue
        if verbatim == "statement":
            if b == 0x3A:
                verbatim = None
            out.append(b)
            i += 1
            continue
        if b == ord("?"):
            out.append(TOKEN["PRINT"])
            i += 1
            continue
        for k in KEYWORDS:
            kb = [ord(c) for c in k]
            if src[i:i + len(kb)] == kb:
                out.append(TOKEN[k])
                i += len(kb)
                if TOKEN[k] == REM:
                    verbatim = "line"
                elif TOKEN[k] == DATA:
                    verbatim = "statement"
                break
        else:
            out.append(b)
            i += 1
    return out


def tokenize(text, start=0x1001):
    lines = []
    for n, raw in enumerate(text.splitlines(), 1):
        raw = raw.rstrip()
        if not raw or raw.startswith("#"):
            continue
        m = re.match(r"\s*(\d+)\s*(.*)$", raw)
        if not m:
            raise ValueError("line %d has no line number" % n)
        number = int(m.group(1))
        if number > 63999:
            raise ValueError("line %d: line number above 63999" % n)
        body = crunch(m.group(2))
        if len(body) > 88:
            raise ValueError("line %d is longer than the editor's 88 characters" % n)
        lines.append((number, body))
    out = [start & 0xFF, start >> 8]
    addr = start
    for number, body in lines:
        addr += 4 + len(body) + 1
        out += [addr & 0xFF, addr >> 8, number & 0xFF, number >> 8] + body + [0]
    out += [0, 0]
    return bytes(out)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: basic_tokenize.py IN.bas OUT.prg\n")
        return 2
    try:
        with open(argv[1], encoding="ascii") as f:
            data = tokenize(f.read())
    except (OSError, ValueError) as e:
        sys.stderr.write("basic_tokenize.py: %s: %s\n" % (argv[1], e))
        return 1
    with open(argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
