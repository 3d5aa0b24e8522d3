#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws Wistrel's icon at every size from one description: the list in silver on black with the
red entry box across it. Writes wistrel.svg and wistrel-<size>.png beside this script, and the
window's own 16 and 32 pixel images to ui/form1_icon.h."""
import math
import os
import struct
import zlib

BLACK, SILVER, MAROON, WHITE = (0, 0, 0), (192, 192, 192), (128, 0, 0), (255, 255, 255)

# Rectangles on a 32 x 32 grid, drawn in order: (left, top, right, bottom, colour).
SHAPES = [
    (0, 0, 32, 32, SILVER),
    (1, 1, 31, 31, BLACK),
    (5, 5, 27, 6, SILVER),
    (5, 9, 21, 10, SILVER),
    (3, 13, 29, 20, MAROON),
    (6, 16, 23, 17, WHITE),
    (5, 24, 27, 25, SILVER),
    (5, 28, 27, 29, SILVER),
]


def raster(size):
    scale = size / 32
    pixels = [[BLACK] * size for _ in range(size)]
    for left, top, right, bottom, colour in SHAPES:
        x0, y0 = int(left * scale + 0.5), int(top * scale + 0.5)
        # Halves round inwards on both sides, so that a one-unit border survives at 16 pixels.
        x1, y1 = max(x0 + 1, math.ceil(right * scale - 0.5)), max(y0 + 1, math.ceil(bottom * scale - 0.5))
        for y in range(y0, y1):
            for x in range(x0, x1):
                pixels[y][x] = colour
    return pixels


def png(size):
    pixels = raster(size)
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def svg():
    rects = "\n".join(
        f'  <rect x="{l}" y="{t}" width="{r - l}" height="{b - t}" fill="#{c[0]:02X}{c[1]:02X}{c[2]:02X}"/>'
        for l, t, r, b, c in SHAPES)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            f"{rects}\n</svg>\n")


def xpm(name, size):
    keys = {BLACK: "k", SILVER: "s", MAROON: "r", WHITE: "w"}
    rows = [f'    "{size} {size} 4 1",'] + [
        f'    "{key} c #{c[0]:02X}{c[1]:02X}{c[2]:02X}",' for c, key in keys.items()]
    rows += [f'    "{"".join(keys[p] for p in row)}",' for row in raster(size)]
    rows[-1] = rows[-1].rstrip(",")
    return f"inline const char* const {name}[] = {{\n" + "\n".join(rows) + "\n};\n"


here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "..", "ui", "form1_icon.h"), "w") as f:
    f.write("#pragma once\n\n// The window icon, 16 x 16 and 32 x 32, drawn by data/icons/make_icons.py.\n"
            + xpm("Form1IconSmall", 16) + "\n" + xpm("Form1IconLarge", 32))
with open(os.path.join(here, "wistrel.svg"), "w") as f:
    f.write(svg())
for size in (16, 32, 48, 256):
    with open(os.path.join(here, f"wistrel-{size}.png"), "wb") as f:
        f.write(png(size))
