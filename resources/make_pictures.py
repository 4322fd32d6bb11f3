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
    """pixel(x, y) -> (r, g, b, a), or (r, g, b) for a picture of 24 bits per pixel"""
    channels = len(pixel(0, 0))
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    colour_type = 6 if channels == 4 else 2
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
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


BACK = (0xDD, 0xDD, 0xDD)  # the transparent colour of the send and receive pictures
INK = (0x70, 0x70, 0x70)


def two_greys(inside):
    """A pixel function in the two greys: INK where inside(px, py) holds, else BACK."""

    def pixel(x, y):
        a = coverage(inside, x, y)
        return tuple(round(b * (1 - a) + i * a) for b, i in zip(BACK, INK))

    return pixel


def in_arrow(px, py, tail, tip, cy, shaft, head):
    """A horizontal arrow from x = tail to its tip at x = tip (either direction), centred on cy;
    shaft is half the shaft's thickness, head half the head's height."""
    length = abs(tip - tail)
    t = (px - tail) / (tip - tail) * length  # distance from the tail along the arrow
    if t < 0 or t > length:
        return False
    head_from = length - head
    if t <= head_from:
        return abs(py - cy) <= shaft
    return abs(py - cy) <= (length - t) * head / head


def ausgang4(px, py):
    # Sending: a wall on the left, an arrow leaving it to the right.
    wall = 14 <= px <= 26 and 22 <= py <= 98
    return wall or in_arrow(px, py, 34, 108, 60, 10, 30)


def eingang(px, py):
    # Receiving: an arrow coming from the left into a tray that opens to the left.
    tray = (94 <= px <= 106 and 22 <= py <= 98) or (70 <= px <= 106 and (22 <= py <= 32 or 88 <= py <= 98))
    return tray or in_arrow(px, py, 12, 86, 60, 10, 28)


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
    write_png("ausgang4.png", 120, 120, two_greys(ausgang4))
    write_png("eingang.png", 120, 120, two_greys(eingang))
    write_png("arrow.png", 16, 16, arrow)
    write_png("forward.png", 20, 28, forward)
    write_png("filerec.png", 20, 24, filerec)
