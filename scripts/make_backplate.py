#!/usr/bin/env python3
"""Draws the effect panel's background picture, resources/Tiravo_Backplate.png.

The panel is 746 x 431 units; the picture is drawn at twice that so that it stays sharp on
dense screens and at the editor's larger scales (the panel rescales it to the device pixels).
Only the standard library: the pixels are computed here and written as an 8-bit RGB PNG.

Usage: python3 scripts/make_backplate.py [output.png]
"""

import math
import struct
import sys
import zlib

SCALE = 2
WIDTH, HEIGHT = 746 * SCALE, 431 * SCALE

MONO_600 = (0x43, 0x4C, 0x5A)
MONO_700 = (0x35, 0x3D, 0x47)
MONO_800 = (0x28, 0x2C, 0x33)
MONO_900 = (0x1C, 0x1F, 0x24)
MONO_1000 = (0x13, 0x16, 0x19)

# Panel areas in panel units: the preset bar's strip, the equaliser's well and the strip of the
# frame's controls along the bottom edge.
PRESET_BAR_BOTTOM = 28
GRAPH_WELL = (6, 31, 734, 282, 6)
BOTTOM_STRIP_TOP = 398
BOTTOM_WELLS = [(4, 402, 169, 28, 5), (205, 402, 336, 28, 5), (573, 402, 169, 28, 5)]


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def rounded_rect_coverage(px, py, rect):
    """How much of the pixel centred on (px, py), in panel units, lies inside the rounded rect."""
    x, y, w, h, r = rect
    dx = max(x + r - px, 0.0, px - (x + w - r))
    dy = max(y + r - py, 0.0, py - (y + h - r))
    if dx > 0.0 and dy > 0.0:
        distance = math.hypot(dx, dy) - r
    else:
        distance = max(x - px, px - (x + w), y - py, py - (y + h))
    return min(1.0, max(0.0, 0.5 - distance * SCALE))


def background(py):
    if py < PRESET_BAR_BOTTOM:
        return MONO_900
    t = (py - PRESET_BAR_BOTTOM) / (HEIGHT / SCALE - PRESET_BAR_BOTTOM)
    return mix(MONO_800, MONO_900, t)


def pixel(ix, iy):
    px, py = (ix + 0.5) / SCALE, (iy + 0.5) / SCALE
    colour = background(py)

    # One device pixel of light under the preset bar and over the bottom strip: the hairlines
    # that show whether the picture is drawn at full density.
    if iy == PRESET_BAR_BOTTOM * SCALE or iy == BOTTOM_STRIP_TOP * SCALE:
        return MONO_600
    if py >= BOTTOM_STRIP_TOP:
        colour = MONO_900

    for rect in [GRAPH_WELL] + BOTTOM_WELLS:
        coverage = rounded_rect_coverage(px, py, rect)
        if coverage > 0.0:
            x, y, w, h, r = rect
            inner = mix(MONO_1000, MONO_900, max(0.0, min(1.0, (py - y) / h)))
            colour = mix(colour, inner, coverage)
            # A lit lower rim makes the well look recessed.
            rim = rounded_rect_coverage(px, py - 1.0 / SCALE, rect)
            if coverage > 0.0 and rim < coverage:
                colour = mix(colour, MONO_700, coverage - rim)
    return colour


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else "resources/Tiravo_Backplate.png"
    rows = []
    for iy in range(HEIGHT):
        row = bytearray()
        for ix in range(WIDTH):
            row.extend(int(round(c)) for c in pixel(ix, iy))
        rows.append(bytes(row))
    with open(output, "wb") as f:
        f.write(png(WIDTH, HEIGHT, rows))


if __name__ == "__main__":
    main()
