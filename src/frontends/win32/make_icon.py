#!/usr/bin/env python3
"""Writes the program's icon: a blue rounded square with a white zipper.

Drawn in code so the build needs no binary art; the output is the same bytes
on every run. Usage: make_icon.py OUTPUT.ico
"""
import struct
import sys


def pixel(x, y, size):
    """BGRA of one pixel; y counts from the top."""
    scale = size / 32.0
    radius = 6 * scale
    inset = 1 * scale
    low, high = inset, size - inset
    # Outside the rounded square: transparent.
    cx = min(max(x + 0.5, low + radius), high - radius)
    cy = min(max(y + 0.5, low + radius), high - radius)
    if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 > radius ** 2 or not (
            low <= x + 0.5 <= high and low <= y + 0.5 <= high):
        return (0, 0, 0, 0)
    # The zipper: a white column of alternating teeth in the middle.
    middle = size / 2.0
    tooth = max(1, int(2 * scale))
    row = int(y // tooth)
    left = middle - 2 * scale if row % 2 == 0 else middle - 1 * scale
    right = middle + 1 * scale if row % 2 == 0 else middle + 2 * scale
    if 4 * scale <= y < size - 9 * scale and left <= x + 0.5 < right:
        return (255, 255, 255, 255)
    # The pull tab at the bottom.
    if size - 9 * scale <= y < size - 4 * scale and middle - 3 * scale <= x + 0.5 < middle + 3 * scale:
        return (40, 200, 255, 255)
    shade = int(150 + 80 * (1 - y / size))
    return (shade, int(shade * 0.55), 30, 255)


def image(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up, as bitmaps are stored
        rows.append(b"".join(struct.pack("4B", *pixel(x, y, size)) for x in range(size)))
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # the alpha channel decides; the AND mask is empty
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask),
                         0, 0, 0, 0)
    return header + xor + mask


def main():
    sizes = [16, 32, 48]
    images = [image(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(sys.argv[1], "wb") as handle:
        handle.write(out)


if __name__ == "__main__":
    main()
