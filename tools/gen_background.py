#!/usr/bin/env python3
"""Draws the menus' background picture: 320 x 240, written as JPEG.

    gen_background.py OUT.jpg

A dark blue ground that keeps the grey, cyan, red, green and yellow menu
texts readable, with a band of the TED's colours running down the right
edge and the program's name under it. Everything the menus print lies in
the dark part.
"""
import sys

from PIL import Image, ImageDraw, ImageFont

W, H = 320, 240

# A few of the TED's hues at a middle luminance, top to bottom.
BAND = [
    (222, 86, 86), (226, 132, 60), (214, 178, 52), (124, 190, 58),
    (56, 186, 150), (62, 150, 222), (122, 110, 226), (196, 92, 196),
]


def draw(path):
    img = Image.new("RGB", (W, H))
    px = img.load()
    for y in range(H):
        for x in range(W):
            t = (x + y) / (W + H)
            px[x, y] = (int(8 + 14 * t), int(10 + 18 * t), int(34 + 44 * t))
    d = ImageDraw.Draw(img)
    # Slanted stripes along the right edge, clear of the menus' text.
    stripe = 7
    for i, colour in enumerate(BAND):
        x0 = 266 + i * 4
        y0 = 150 + i * stripe
        d.polygon([(x0, y0), (W, y0 - 24), (W, y0 - 24 + stripe - 1), (x0, y0 + stripe - 1)], fill=colour)
    font = ImageFont.load_default()
    d.text((262, 222), "KESTO/4", font=font, fill=(150, 170, 220))
    img.save(path, "JPEG", quality=92)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: gen_background.py OUT.jpg\n")
        return 2
    draw(argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
