#!/usr/bin/env python3
"""Writes resources/openglEffects/rgba-noise-64x64: 64 x 64 RGBA pixels of uniform noise, 8 bits a
channel, no header, row 0 first. The generator and its seed are fixed, so the file can be made
again byte for byte: python3 scripts/make-noise-texture.py [OUTPUT]."""

import pathlib
import sys

SIZE = 64
SEED = 0x6B656C70696E  # any fixed value; changing it changes every glitch pattern
MASK = (1 << 64) - 1


def splitmix64(state):
    """One step of the splitmix64 generator: the next state and its output."""
    state = (state + 0x9E3779B97F4A7C15) & MASK
    value = state
    value = ((value ^ (value >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    value = ((value ^ (value >> 27)) * 0x94D049BB133111EB) & MASK
    return state, value ^ (value >> 31)


def noise_bytes():
    state = SEED
    pixels = bytearray()
    while len(pixels) < SIZE * SIZE * 4:
        state, value = splitmix64(state)
        pixels += value.to_bytes(8, "little")
    return bytes(pixels[: SIZE * SIZE * 4])


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources/openglEffects/rgba-noise-64x64"
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_bytes(noise_bytes())


if __name__ == "__main__":
    main()
