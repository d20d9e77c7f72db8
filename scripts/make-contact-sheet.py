#!/usr/bin/env python3
"""Lays pictures of a gallery out as one small contact sheet, for the README:

  python3 scripts/make-contact-sheet.py build/gallery docs/gallery.png [NAME.png ...]

Without names it takes the SHEET list below. Each picture is shrunk by averaging to a cell of
CELL_WIDTH x CELL_HEIGHT and set, over the gallery page's background, into a grid of COLUMNS.
Reads and writes 8-bit PNGs with the standard library alone."""

import pathlib
import struct
import sys
import zlib

CELL_WIDTH = 160
CELL_HEIGHT = 90
COLUMNS = 6
GAP = 4
BACKGROUND = (0x1D, 0x1F, 0x21)

# The two inputs, then effects and transitions of many families.
SHEET = [
    "input-a.png",
    "input-b.png",
    "EffectColorMixExchange.png",
    "EffectPopArt.png",
    "EffectHalfTone.png",
    "EffectTwirl.png",
    "EffectGlassMosaic.png",
    "EffectInvert.png",
    "EffectFindEdges.png",
    "EffectVHS.png",
    "EffectFlyingObjects.png",
    "EffectColorSelect.png",
    "EffectTransform.png",
    "EffectBokehBlur.png",
    "EffectMosaic.png",
    "EffectStripes.png",
    "EffectLensFlare.png",
    "EffectMaskedMix.png",
    "TransitionPageturn-0002.png",
    "TransitionCube-0002.png",
    "TransitionCircle-0002.png",
    "TransitionOrigamiValley-0002.png",
    "TransitionSpiral-0001.png",
    "TransitionPuzzle-0002.png",
]


def read_png(path):
    """Returns (width, height, rows of RGBA bytes)."""
    data = pathlib.Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    at = 8
    chunks = []
    header = None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, color, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(color)
    if depth != 8 or channels is None or interlace != 0:
        sys.exit(f"{path}: only 8-bit RGB or RGBA PNGs without interlacing are read")
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        unfilter(kind, line, previous, channels)
        rows.append(to_rgba(line, channels))
        previous = line
    return width, height, rows


def unfilter(kind, line, previous, step):
    if kind == 0:
        return
    if kind == 2:
        for i, above in enumerate(previous):
            line[i] = (line[i] + above) & 0xFF
        return
    for i in range(len(line)):
        left = line[i - step] if i >= step else 0
        above = previous[i]
        if kind == 1:
            line[i] = (line[i] + left) & 0xFF
        elif kind == 3:
            line[i] = (line[i] + ((left + above) >> 1)) & 0xFF
        elif kind == 4:
            corner = previous[i - step] if i >= step else 0
            guess = left + above - corner
            distances = (abs(guess - left), abs(guess - above), abs(guess - corner))
            nearest = (left, above, corner)[distances.index(min(distances))]
            line[i] = (line[i] + nearest) & 0xFF
        else:
            sys.exit(f"unknown PNG filter {kind}")


def to_rgba(line, channels):
    if channels == 4:
        return line
    rgba = bytearray(len(line) // 3 * 4)
    rgba[0::4], rgba[1::4], rgba[2::4] = line[0::3], line[1::3], line[2::3]
    rgba[3::4] = b"\xff" * (len(line) // 3)
    return rgba


def shrink(width, height, rows):
    """The picture averaged down to fit the cell, keeping its shape, over the background: rows of RGB."""
    scale = min(CELL_WIDTH / width, CELL_HEIGHT / height)
    out_width, out_height = max(1, round(width * scale)), max(1, round(height * scale))
    cell = [bytearray(bytes(BACKGROUND) * CELL_WIDTH) for _ in range(CELL_HEIGHT)]
    left, top = (CELL_WIDTH - out_width) // 2, (CELL_HEIGHT - out_height) // 2
    for y in range(out_height):
        y0, y1 = y * height // out_height, max(y * height // out_height + 1, (y + 1) * height // out_height)
        for x in range(out_width):
            x0, x1 = x * width // out_width, max(x * width // out_width + 1, (x + 1) * width // out_width)
            totals = [0, 0, 0]
            count = 0
            for row in rows[y0:y1]:
                for i in range(x0 * 4, x1 * 4, 4):
                    alpha = row[i + 3]
                    for c in range(3):
                        totals[c] += row[i + c] * alpha + BACKGROUND[c] * (255 - alpha)
                    count += 1
            at = (left + x) * 3
            cell[top + y][at : at + 3] = bytes(round(total / (count * 255)) for total in totals)
    return cell


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    pathlib.Path(path).write_bytes(data)


def main(arguments):
    if len(arguments) < 2:
        sys.exit(__doc__)
    gallery, output = pathlib.Path(arguments[0]), arguments[1]
    names = arguments[2:] or SHEET
    grid_rows = (len(names) + COLUMNS - 1) // COLUMNS
    width = COLUMNS * CELL_WIDTH + (COLUMNS + 1) * GAP
    height = grid_rows * CELL_HEIGHT + (grid_rows + 1) * GAP
    sheet = [bytearray(bytes(BACKGROUND) * width) for _ in range(height)]
    for index, name in enumerate(names):
        cell = shrink(*read_png(gallery / name))
        left = GAP + (index % COLUMNS) * (CELL_WIDTH + GAP)
        top = GAP + (index // COLUMNS) * (CELL_HEIGHT + GAP)
        for y, row in enumerate(cell):
            sheet[top + y][left * 3 : (left + CELL_WIDTH) * 3] = row
    write_png(output, width, height, sheet)


if __name__ == "__main__":
    main(sys.argv[1:])
