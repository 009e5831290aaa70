#!/usr/bin/python3
"""Writes the seed pictures of tests/fuzz/corpus/image: one small picture per format Qt reads
here, and the hostile headers that once cost the decoder unbounded memory or time."""
import io
import pathlib
import struct
import zlib

from PIL import Image

out = pathlib.Path(__file__).parent / "corpus" / "image"
out.mkdir(parents=True, exist_ok=True)


def save(name, image, fmt, **options):
    buffer = io.BytesIO()
    image.save(buffer, fmt, **options)
    (out / name).write_bytes(buffer.getvalue())


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


rgba = Image.new("RGBA", (3, 2))
rgba.putdata([(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0), (1, 2, 3, 4), (9, 9, 9, 9),
              (200, 100, 50, 25)])
save("rgba.png", rgba, "PNG")
save("palette.png", rgba.convert("P"), "PNG")
save("grey16.png", Image.new("I;16", (2, 2), 300), "PNG")
save("rgb.gif", rgba.convert("RGB"), "GIF")
save("rgb.bmp", rgba.convert("RGB"), "BMP")
save("rgba.ico", rgba, "ICO", sizes=[(3, 2)])
save("rgb.jpg", rgba.convert("RGB"), "JPEG")
save("rgb.ppm", rgba.convert("RGB"), "PPM")
save("mono.xbm", rgba.convert("1"), "XBM")
(out / "tiny.xpm").write_text('/* XPM */\nstatic char *x[] = {\n"2 1 2 1",\n"a c #FF0000",\n'
                              '"b c None",\n"ab"};\n')

signature = b"\x89PNG\r\n\x1a\n"
header = chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0))
pixels = chunk(b"IDAT", zlib.compress(b"\0\0\0\0\0")) + chunk(b"IEND", b"")
# 41 bytes whose text chunk declares 2 GiB.
(out / "text_declares_2gib.png").write_bytes(signature + header + struct.pack(">I", 0x7FFFFFFF) +
                                             b"tEXt")
(out / "ztxt.png").write_bytes(signature + header +
                               chunk(b"zTXt", b"k\0\0" + zlib.compress(b"v" * 100)) + pixels)
# A 1 x 1 first frame on a 4096 x 4097 canvas.
(out / "gif_canvas_4096x4097.gif").write_bytes(
    b"GIF89a" + struct.pack("<HH", 4096, 4097) + b"\x80\x00\x00" + b"\0\0\0\xff\xff\xff" + b"," +
    struct.pack("<HHHH", 0, 0, 1, 1) + b"\x00" + b"\x02\x02\x44\x01\x00" + b";")
# 1 x 1,000,001 pixels: within the pixel bound, beyond what PNG can hold.
(out / "bmp_1x1000001.bmp").write_bytes(
    b"BM" + struct.pack("<IHHI", 54, 0, 0, 54) +
    struct.pack("<IiiHHIIiiII", 40, 1, 1000001, 1, 24, 0, 0, 0, 0, 0, 0))
