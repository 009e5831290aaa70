#!/usr/bin/env python3
"""Draws the program's icon at several sizes into resources/logo.ico (PNG entries)."""
import os
import struct
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
SAMPLES = 4


def shade(u, v):
    """Colour (r, g, b, a) of the point (u, v) in the unit square, or None."""
    dx, dy = u - 0.5, v - 0.5
    r = (dx * dx + dy * dy) ** 0.5
    # Rounded dark plate.
    corner = 0.18
    qx, qy = max(abs(dx) - (0.5 - corner), 0), max(abs(dy) - (0.5 - corner), 0)
    if (qx * qx + qy * qy) ** 0.5 > corner:
        return None
    if abs(r - 0.33) < 0.045:
        return (0, 119, 255, 255)
    arm = (abs(dx) < 0.04 and 0.1 < abs(dy) < 0.42) or (abs(dy) < 0.04 and 0.1 < abs(dx) < 0.42)
    if arm or r < 0.055:
        return (0, 255, 0, 255)
    return (8, 12, 18, 255)


def render(size):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = shade((x + (sx + 0.5) / SAMPLES) / size, (y + (sy + 0.5) / SAMPLES) / size)
                    if c:
                        for i in range(3):
                            acc[i] += c[i] * c[3]
                        acc[3] += c[3]
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            rgb = [round(acc[i] / acc[3]) if acc[3] else 0 for i in range(3)]
            row += bytes(rgb + [round(a)])
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico(images):
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return head + entries + blobs


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(__file__), "..", "resources", "logo.ico")
    with open(out, "wb") as f:
        f.write(ico([(s, render(s)) for s in SIZES]))
