#!/usr/bin/env python3
"""Writes examples/BokehAperture.png: the aperture of a six-bladed lens, a hexagon standing on a
corner, light on black, with the brighter rim that out-of-focus highlights show and a soft edge.
python3 scripts/make-bokeh-aperture.py [OUTPUT]."""

import math
import pathlib
import struct
import sys
import zlib

SIZE = 64
RADIUS = 0.46  # corner distance, as a share of the picture's side
RIM = 0.12  # width of the bright rim, as a share of the radius
SAMPLES = 4  # per pixel side, for the soft edge
INNER = 0.75  # brightness inside the rim


def inside(x, y):
    """Distance inside the hexagon's edge, as a share of its radius (negative outside)."""
    apothem = math.cos(math.pi / 6)
    worst = 1.0
    for side in range(6):
        # Corners at 90 degrees (the top) and every 60 degrees from there.
        angle = math.pi / 2 + math.pi / 6 + side * math.pi / 3
        normal_x, normal_y = math.cos(angle), math.sin(angle)
        worst = min(worst, apothem - (x * normal_x + y * normal_y))
    return worst


def brightness(px, py):
    total = 0.0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            # y grows upwards here; row 0 of the picture is its top.
            x = ((px + (sx + 0.5) / SAMPLES) / SIZE - 0.5) / RADIUS
            y = (0.5 - (py + (sy + 0.5) / SAMPLES) / SIZE) / RADIUS
            depth = inside(x, y)
            if depth > 0:
                total += 1.0 if depth < RIM else INNER
    return total / (SAMPLES * SAMPLES)


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)  # 8-bit grey
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "examples" / "BokehAperture.png"
    rows = [bytes(round(255 * brightness(x, y)) for x in range(SIZE)) for y in range(SIZE)]
    output.write_bytes(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
