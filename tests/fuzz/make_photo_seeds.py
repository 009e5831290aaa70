#!/usr/bin/python3
"""Writes the PNG seeds of tests/fuzz/corpus/photo that the picture seeds lack: the formats the
photo decoder turns into RGBA (16-bit with alpha, palette with transparency, grey below 8 bits,
Adam7 interlacing) and a picture at the photo pixel bound, 8192 x 8192, in a few kilobytes.
The harness also reads the seeds of tests/fuzz/corpus/image, copied beside these."""
import pathlib
import struct
import zlib

out = pathlib.Path(__file__).parent / "corpus" / "photo"
out.mkdir(parents=True, exist_ok=True)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, colour, rows, interlace=0, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


(out / "rgba16.png").write_bytes(
    png(2, 1, 16, 6, b"\0" + bytes([200, 1, 100, 2, 50, 3, 255, 255, 10, 0, 20, 0, 30, 0, 99, 0])))
(out / "palette_trns.png").write_bytes(
    png(3, 1, 8, 3, b"\0\0\1\2",
        extra=chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255])) + chunk(b"tRNS", b"\xff\x40")))
(out / "grey2.png").write_bytes(png(4, 1, 2, 0, b"\0\x1b"))
(out / "rgb_adam7_1x1.png").write_bytes(png(1, 1, 8, 2, b"\0\x10\x20\x30", interlace=1))
(out / "grey1_8192x8192.png").write_bytes(png(8192, 8192, 1, 0, (b"\0" + b"\xaa" * 1024) * 8192))
