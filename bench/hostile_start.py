#!/usr/bin/python3
"""Starts the program (offscreen) beside configuration files of up to 1 MiB made to cost the
most, and prints each start's CPU time and peak resident size against the budget: peak RSS
<= 512 MiB, a start within a few seconds. Usage: bench/hostile_start.py [PROGRAM]"""
import base64
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import time

top = pathlib.Path(__file__).resolve().parent.parent
program = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else top / "build-test" / "trelvo_crosshair")
MiB = 1 << 20


def gif_canvas(width, height):
    return (b"GIF89a" + struct.pack("<HH", width, height) + b"\x80\x00\x00" + b"\0\0\0\xff\xff\xff"
            + b"," + struct.pack("<HHHH", 0, 0, 1, 1) + b"\x00" + b"\x02\x02\x44\x01\x00" + b";")


def record(slots, images, colour="#00FF00"):
    slot_text = ", ".join(str(s) for s in slots)
    image_text = ", ".join(f'"{k}": "{v}"' for k, v in images)
    return (f'{{"active_slots": [{slot_text}], "keybinds": {{}}, "color": "{colour}", '
            f'"images": {{{image_text}}}}}')


def fill(make_record, budget=MiB):
    """Records "P0", "P1", ... while the file stays within the budget; the current one is
    "P0"."""
    parts, size, i = [], 60, 0
    while True:
        part = f'"P{i}": {make_record(i)}'
        if size + len(part) + 2 > budget:
            break
        parts.append(part)
        size += len(part) + 2
        i += 1
    return '{"current_profile": "P0", "profiles": {' + ", ".join(parts) + "}}"


gif = base64.b64encode(gif_canvas(4096, 4096)).decode()
cases = {
    # Every record decodes a 4096 x 4096 canvas, then fails on its last picture.
    "canvas_gifs_then_refused": fill(lambda i: record([6], [("6", gif), ("7", "QQ==")])),
    # One record at the slot bound: a row per slot.
    "current_at_slot_bound": fill(lambda i: record(range(1, 1001), [] ) if i == 0 else "[]"),
    # As many tiny refused profiles as fit.
    "tiny_profiles": fill(lambda i: "[]"),
    # Deep arrays in an unknown member.
    "deep_nesting": '{"current_profile": "P0", "profiles": {"P0": {"x": ' + "[" * 500000 +
                    "]" * 500000 + "}}}",
}

def cpu_seconds(pid):
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_mib(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    return 0.0


# The start is over once the program stops using the CPU (its event loop idles); a start
# that still uses some CPU after 20 s is reported with the CPU time it took by then.
print(f"{'file':28} {'MiB':>5} {'cpu s':>6} {'peak RSS MiB':>13}  budget: <= 512 MiB, a few s")
for name, text in cases.items():
    with tempfile.TemporaryDirectory() as folder:
        exe = pathlib.Path(folder) / "trelvo_crosshair"
        shutil.copy(program, exe)
        (pathlib.Path(folder) / "trelvo_config.json").write_text(text)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        proc = subprocess.Popen([str(exe)], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        last, busy = -1.0, True
        for _ in range(40):
            time.sleep(0.5)
            now = cpu_seconds(proc.pid)
            if now == last:
                busy = False
                break
            last = now
        cpu, peak = cpu_seconds(proc.pid), peak_mib(proc.pid)
        proc.kill()
        proc.wait()
        note = "  (CPU time still rising slowly at 20 s)" if busy else ""
        print(f"{name:28} {len(text) / MiB:5.2f} {cpu:6.2f} {peak:13.0f}{note}", flush=True)
