#!/usr/bin/env python3
"""Draws the built-in pictures (our own artwork) as PNG files next to this script.

Run it again after changing a picture; the PNGs are committed so the build needs no Python.
"""
import math
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pictures")


def write_png(name, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)"""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)


def coverage(inside, x, y, samples=4):
    """Fraction of the pixel (x, y) for which inside(px, py) holds."""
    hits = 0
    for i in range(samples):
        for j in range(samples):
            if inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def ausgang4(x, y):
    # A send symbol: a blue disc with a white arrow pointing right, on the transparent colour.
    background = (0xDD, 0xDD, 0xDD, 255)
    cx = cy = 50.0
    disc = coverage(lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= 46 ** 2, x, y)
    ring = coverage(lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= 40 ** 2, x, y)

    def arrow(px, py):
        if 24 <= px <= 54 and 42 <= py <= 58:
            return True
        # head: triangle from (54, 26) and (54, 74) to (80, 50)
        return 54 <= px <= 80 and abs(py - 50) <= (80 - px) * 24 / 26

    a = coverage(arrow, x, y)
    edge = (0x1E, 0x50, 0x9A)
    fill = (0x3C, 0x8C, 0xE6)
    r, g, b = background[:3]
    # outer edge, inner fill, then the arrow on top
    r, g, b = [round(c0 * (1 - disc) + c1 * disc) for c0, c1 in zip((r, g, b), edge)]
    r, g, b = [round(c0 * (1 - ring) + c1 * ring) for c0, c1 in zip((r, g, b), fill)]
    r, g, b = [round(c0 * (1 - a) + 255 * a) for c0 in (r, g, b)]
    return (r, g, b, 255)


def arrow(x, y):
    # A small dark triangle pointing down, for the dialog buttons.
    inside = coverage(lambda px, py: 4 <= py <= 11 and abs(px - 8) <= (11 - py) * 0.75 + 0.5, x, y)
    return (0x30, 0x30, 0x30, round(255 * inside))


def forward(x, y):
    # A bent arrow from the input line down and on to the output line, for the in/out channel.
    def inside(px, py):
        stem = 4 <= px <= 8 and 2 <= py <= 19
        bar = 4 <= px <= 13 and 15 <= py <= 19
        head = 13 <= px <= 19 and abs(py - 17) <= (19 - px) * 1.15
        return stem or bar or head

    a = coverage(inside, x, y)
    return (0x1E, 0x50, 0x9A, round(255 * a))


def filerec(x, y):
    # A sheet of paper with a folded corner and a red recording dot, for the file recorder.
    def paper(px, py):
        return 2 <= px <= 17 and 1 <= py <= 22 and not (px > 12 and py < 1 + (px - 12))

    def outline(px, py):
        return paper(px, py) and not (3 <= px <= 16 and 2 <= py <= 21 and not (px > 11.5 and py < 2.5 + (px - 12)))

    def fold(px, py):
        return 12 <= px <= 17 and 1 <= py <= 6 and py >= 1 + (px - 12) - 0.6 and py <= 6

    def dot(px, py):
        return (px - 9.5) ** 2 + (py - 14) ** 2 <= 4.2 ** 2

    def lines(px, py):
        return 5 <= px <= 11 and any(abs(py - ly) <= 0.5 for ly in (5, 8))

    p = coverage(paper, x, y)
    if p == 0:
        return (0, 0, 0, 0)
    r, g, b = 255, 255, 255
    for shape, colour in ((fold, (0xC8, 0xC8, 0xC8)), (lines, (0x90, 0x90, 0x90)),
                          (outline, (0x50, 0x50, 0x50)), (dot, (0xD0, 0x20, 0x20))):
        c = coverage(shape, x, y)
        r, g, b = [round(c0 * (1 - c) + c1 * c) for c0, c1 in zip((r, g, b), colour)]
    return (r, g, b, round(255 * p))


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    write_png("ausgang4.png", 100, 100, ausgang4)
    write_png("arrow.png", 16, 16, arrow)
    write_png("forward.png", 20, 28, forward)
    write_png("filerec.png", 20, 24, filerec)
