#!/usr/bin/env python3
"""Draws examples/flying-objects-leaf.png, the picture of the flying-objects example: a 64 x 64
autumn leaf with a stem at the bottom on a transparent ground, edges smoothed by 4 x 4 samples a
pixel. python3 scripts/make-flying-sprite.py [OUTPUT]."""

import math
import pathlib
import struct
import sys
import zlib

SIZE = 64
SAMPLES = 4


def inside_leaf(x, y):
    """x, y in -1..1, y down. The blade: a pointed oval from y -0.9 (tip) to 0.55 (base), with
    three pairs of shallow lobes; the stem: a thin curve on down to y 0.95."""
    if 0.45 < y < 0.95 and abs(x - 0.08 * (y - 0.45) ** 2 * 4) < 0.05:
        return "stem"
    t = (y + 0.9) / 1.45  # 0 at the tip, 1 at the base
    if not 0 <= t <= 1:
        return None
    half_width = 0.78 * math.sin(math.pi * t) ** 0.8 * (1 - 0.35 * t)
    half_width *= 1 + 0.12 * math.cos(6 * math.pi * t)
    if abs(x) > half_width:
        return None
    veins = abs(x) < 0.035 + 0.02 * t  # the midrib
    for start in (0.3, 0.5, 0.7):
        # Side veins leave the midrib and run out towards the tip.
        along = abs(x)
        vein_t = start - 0.35 * along
        if abs(t - vein_t) < 0.018 and along < half_width * 0.85:
            veins = True
    return "vein" if veins else "blade"


def colour(kind, x, y):
    t = (y + 1) / 2
    if kind == "stem":
        return (92, 52, 24)
    if kind == "vein":
        return (150, 60, 20)
    # From deep red at the tip through orange to yellow at the base, lighter on the left.
    red = 200 + 40 * t - 20 * x
    green = 40 + 130 * t - 30 * x
    blue = 20 + 20 * t
    return tuple(max(0, min(255, round(c))) for c in (red, green, blue))


def pixels():
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            total = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / SIZE * 2 - 1
                    y = (py + (sy + 0.5) / SAMPLES) / SIZE * 2 - 1
                    kind = inside_leaf(x, y)
                    if kind:
                        covered += 1
                        for c, value in enumerate(colour(kind, x, y)):
                            total[c] += value
            if covered:
                row += bytes(round(v / covered) for v in total)
            else:
                row += bytes(3)
            row.append(round(255 * covered / SAMPLES**2))
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    raw = b"".join(b"\0" + row for row in rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "examples/flying-objects-leaf.png"
    output.write_bytes(png(pixels()))


if __name__ == "__main__":
    main()
