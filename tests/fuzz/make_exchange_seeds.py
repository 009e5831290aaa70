#!/usr/bin/python3
"""Writes the seed files of tests/fuzz/corpus/exchange: exchange files as the program writes
them (one with a picture in it) and the refusals an import must word."""
import base64
import io
import json
import pathlib

from PIL import Image

out = pathlib.Path(__file__).parent / "corpus" / "exchange"
out.mkdir(parents=True, exist_ok=True)


def text(value):
    """The program's own JSON text form: one line, ", " and ": ", pure ASCII."""
    return json.dumps(value, separators=(", ", ": "), ensure_ascii=True)


def record(slots, binds, colour, images):
    return {"active_slots": slots, "keybinds": binds, "color": colour, "images": images}


def exchange(name, data, kind="trelvo_full_profile"):
    return {"type": kind, "profile_name": name, "data": data}


picture = Image.new("RGBA", (4, 3), (0, 0, 0, 0))
picture.putpixel((1, 1), (255, 255, 255, 255))
picture.putpixel((2, 1), (0, 200, 0, 128))
png = io.BytesIO()
picture.save(png, "PNG")
png64 = base64.b64encode(png.getvalue()).decode()

default = record([1, 2, 3, 4, 5, 6], {str(n): str(n) for n in range(1, 7)}, "#00FF00", {})
seeds = {
    "default.trv": exchange("Default", default),
    "custom_image.trv": exchange("Caf\u00e9 \"A/B\"\n",
                                 record([7, 1, 6], {"7": "f7", "6": None, "1": "1"}, "#ab12cd",
                                        {"7": png64})),
    "unnamed.trv": {"type": "trelvo_full_profile", "data": record([], {}, "#000000", {})},
    "wrong_type.trv": exchange("X", default, "trelvo_profile"),
    "missing_data.trv": {"type": "trelvo_full_profile", "profile_name": "X"},
    "bad_colour.trv": exchange("X", record([2], {"2": "q"}, "green", {})),
}
for name, value in seeds.items():
    (out / name).write_text(text(value))
