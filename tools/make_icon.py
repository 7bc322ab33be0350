#!/usr/bin/env python3
"""Draws the application icon "NVXICON" (uninstall/res/nvx.ico): a blue archive box with a
white N, at 16, 32 and 48 pixels, 32 bits per pixel. Run by hand; the .ico is committed."""
import pathlib
import struct


def pixel(x, y, size):
    """RGBA of one pixel, drawn in a 48-unit design space."""
    u, v = x * 48.0 / size, y * 48.0 / size
    margin = 3
    if not (margin <= u < 48 - margin and margin <= v < 48 - margin):
        return (0, 0, 0, 0)
    corner = 6
    cx = min(max(u, margin + corner), 48 - margin - corner)
    cy = min(max(v, margin + corner), 48 - margin - corner)
    if (u - cx) ** 2 + (v - cy) ** 2 > corner ** 2:
        return (0, 0, 0, 0)
    # lid band across the top
    if v < 13:
        return (0x1E, 0x4F, 0x9E, 255)
    # the letter N: two stems and a diagonal
    if 16 <= v < 41:
        t = (v - 16) / 25.0
        if 12 <= u < 18 or 30 <= u < 36:
            return (255, 255, 255, 255)
        if abs(u - (14 + t * 19)) < 3.2:
            return (255, 255, 255, 255)
    return (0x2F, 0x74, 0xD0, 255)


def image(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up
        row = b""
        for x in range(size):
            r, g, b, a = pixel(x + 0.5, y + 0.5, size)
            row += bytes((b, g, r, a))
        rows.append(row)
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    and_mask = bytes(mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


sizes = (16, 32, 48)
images = [image(s) for s in sizes]
out = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for s, data in zip(sizes, images):
    out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
out += b"".join(images)
path = pathlib.Path(__file__).resolve().parent.parent / "uninstall/res/nvx.ico"
path.write_bytes(out)
print(path, len(out), "bytes")
