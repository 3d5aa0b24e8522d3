#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws Wistrel's icon at every size from one description: the list in silver on black with the
red entry box across it. Writes wistrel.svg, wistrel-<size>.png and the Windows icon wistrel.ico
beside this script, and the shapes the window draws its own icon from to ui/form1_icon.h."""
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


def ico(sizes):
    """A Windows icon: a 32-bit bitmap for each size under 256, as every Windows reads them, and
    the PNG for 256, as Windows takes its largest size since Vista."""
    images = []
    for size in sizes:
        if size >= 256:
            images.append(png(size))
            continue
        pixels = raster(size)
        header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
        # Rows bottom up, blue green red alpha; the AND mask (all opaque) after them, its rows
        # padded to four bytes.
        colour = b"".join(bytes((p[2], p[1], p[0], 255)) for row in reversed(pixels) for p in row)
        mask = bytes(((size + 31) // 32 * 4) * size)
        images.append(header + colour + mask)
    directory = struct.pack("<HHH", 0, 1, len(sizes))
    offset = len(directory) + 16 * len(sizes)
    entries = b""
    for size, image in zip(sizes, images):
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(images)


def svg():
    rects = "\n".join(
        f'  <rect x="{l}" y="{t}" width="{r - l}" height="{b - t}" fill="#{c[0]:02X}{c[1]:02X}{c[2]:02X}"/>'
        for l, t, r, b, c in SHAPES)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            f"{rects}\n</svg>\n")


def shapes_header():
    colours = {BLACK: "clBlack", SILVER: "clSilver", MAROON: "clMaroon", WHITE: "clWhite"}
    rows = [f"    {{{l}, {t}, {r}, {b}, {colours[c]}}}," for l, t, r, b, c in SHAPES]
    return ("// SPDX-License-Identifier: GPL-3.0-or-later\n#pragma once\n\n#include \"toolkit/types.h\"\n\n"
            "// The window icon's rectangles on a 32 x 32 grid over black, drawn in order at every size\n"
            "// (data/icons/make_icons.py writes this and draws the icon theme's files from the same).\n"
            "inline constexpr TIconRect Form1Icon[] = {\n" + "\n".join(rows) + "\n};\n")


here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "..", "ui", "form1_icon.h"), "w") as f:
    f.write(shapes_header())
with open(os.path.join(here, "wistrel.svg"), "w") as f:
    f.write(svg())
for size in (16, 24, 32, 48, 64, 256):
    with open(os.path.join(here, f"wistrel-{size}.png"), "wb") as f:
        f.write(png(size))
with open(os.path.join(here, "wistrel.ico"), "wb") as f:
    f.write(ico((16, 24, 32, 48, 64, 256)))
