"""The studio's preview work done with Pillow, as the reference for bench/studio_bench.

Reads the plan that studio_bench writes (layer files, the slider steps) and replays the steps
twice, printing the time of each step in milliseconds as JSON on one line, both as it passed
("wall") and as the CPU time of the thread doing it ("cpu"; Pillow works on the calling
thread), which other programs on the machine change less:

- naive: every step rebuilds the preview from the layers' pictures, resizing each of them;
- tuned: what a careful Pillow program does. Each layer keeps its resized (and faded) picture,
  so a step redoes only the layer it changed; a large reduction starts with Image.reduce by
  the whole factor that leaves a gap of REDUCING_GAP for Lanczos (the reducing_gap argument of
  resize, without its conversion of the whole picture to premultiplied alpha on every call:
  the premultiplied picture is kept from the start).

    /usr/bin/python3 studio_pillow.py PLAN.json
"""
import json
import sys
import time

from PIL import Image

CANVAS = 200
# Pillow's documentation: 2.0 is the faster choice, 3.0 and more "indistinguishable from fair
# resampling in most cases". The faster one makes the stricter reference.
REDUCING_GAP = 2.0


def faded(img, opacity):
    if opacity >= 1.0:
        return img
    img = img.copy()
    img.putalpha(img.getchannel("A").point(lambda a, o=opacity: int(a * o)))
    return img


def show(composite):
    shown = Image.new("RGBA", (CANVAS, CANVAS), (0, 0, 0, 255))
    shown.paste(composite, (0, 0), composite)
    return shown


def naive_preview(layers):
    composite = Image.new("RGBA", (CANVAS, CANVAS), (0, 0, 0, 0))
    for layer in layers:
        scale = layer["scale"]
        img = layer["img"].copy().resize((scale, scale), Image.Resampling.LANCZOS)
        img = faded(img, layer["opacity"])
        h = (CANVAS - scale) // 2
        composite.paste(img, (layer["x"] + h, layer["y"] + h), img)
    return show(composite)


def tuned_resize(layer):
    """The layer's picture at its scale, reduced first when that is large."""
    src = layer["premultiplied"]
    scale = layer["scale"]
    w, h = src.size
    fx = max(1, int(w / scale / REDUCING_GAP))
    fy = max(1, int(h / scale / REDUCING_GAP))
    if fx > 1 or fy > 1:
        src = src.reduce((fx, fy))
    box = (0, 0, w / fx, h / fy)
    return src.resize((scale, scale), Image.Resampling.LANCZOS, box=box).convert("RGBA")


def tuned_preview(layers):
    composite = Image.new("RGBA", (CANVAS, CANVAS), (0, 0, 0, 0))
    for layer in layers:
        scale, opacity = layer["scale"], layer["opacity"]
        if layer.get("resized_at") != scale:
            layer["resized"] = tuned_resize(layer)
            layer["resized_at"] = scale
            layer["faded_at"] = None
        if layer.get("faded_at") != (scale, opacity):
            layer["faded"] = faded(layer["resized"], opacity)
            layer["faded_at"] = (scale, opacity)
        img = layer["faded"]
        h = (CANVAS - scale) // 2
        composite.paste(img, (layer["x"] + h, layer["y"] + h), img)
    return show(composite)


def load_layers(plan):
    layers = []
    for entry in plan["layers"]:
        img = Image.open(entry["path"]).convert("RGBA")
        img.load()
        layers.append({"img": img, "premultiplied": img.convert("RGBa"), "x": 0, "y": 0,
                       "scale": CANVAS, "opacity": 1.0})
    return layers


def replay(layers, steps, preview):
    wall, cpu = [], []
    for layer_index, prop, value in steps:
        start, start_cpu = time.perf_counter(), time.thread_time()
        layer = layers[layer_index]
        layer[prop] = float(value) if prop == "opacity" else int(value)
        preview(layers)
        cpu.append((time.thread_time() - start_cpu) * 1000.0)
        wall.append((time.perf_counter() - start) * 1000.0)
    return {"wall": wall, "cpu": cpu}


def main():
    with open(sys.argv[1]) as f:
        plan = json.load(f)
    result = {}
    for name, runs_key, preview in (("naive", "runs", naive_preview),
                                    ("tuned", "tuned_runs", tuned_preview)):
        layers = load_layers(plan)
        preview(layers)  # the first showing, before any step
        result[name] = {run: replay(layers, steps, preview)
                        for run, steps in plan[runs_key].items()}
    print(json.dumps(result))


if __name__ == "__main__":
    main()
