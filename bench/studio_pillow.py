"""The studio's preview work done with Pillow, as the reference for bench/studio_bench.

Reads the plan that studio_bench writes (layer files, starting values, the slider steps),
replays every step by rebuilding the preview from the layers' pictures, and prints the
time of each step in milliseconds as JSON on one line.

    /usr/bin/python3 studio_pillow.py PLAN.json
"""
import json
import sys
import time

from PIL import Image

CANVAS = 200


def preview(layers):
    composite = Image.new("RGBA", (CANVAS, CANVAS), (0, 0, 0, 0))
    for layer in layers:
        scale = layer["scale"]
        img = layer["img"].copy().resize((scale, scale), Image.Resampling.LANCZOS)
        if layer["opacity"] < 1.0:
            alpha = img.split()[3].point(lambda a, o=layer["opacity"]: int(a * o))
            img.putalpha(alpha)
        h = (CANVAS - scale) // 2
        composite.paste(img, (layer["x"] + h, layer["y"] + h), img)
    shown = Image.new("RGBA", (CANVAS, CANVAS), (0, 0, 0, 255))
    shown.paste(composite, (0, 0), composite)
    return shown


def main():
    with open(sys.argv[1]) as f:
        plan = json.load(f)
    layers = []
    for entry in plan["layers"]:
        img = Image.open(entry["path"]).convert("RGBA")
        img.load()
        layers.append({"img": img, "x": 0, "y": 0, "scale": CANVAS, "opacity": 1.0})
    result = {}
    for name, steps in plan["runs"].items():
        times = []
        for layer_index, prop, value in steps:
            start = time.perf_counter()
            layer = layers[layer_index]
            layer[prop] = float(value) if prop == "opacity" else int(value)
            preview(layers)
            times.append((time.perf_counter() - start) * 1000.0)
        result[name] = times
    print(json.dumps(result))


if __name__ == "__main__":
    main()
