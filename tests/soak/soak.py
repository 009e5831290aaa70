#!/usr/bin/python3
"""Plays the real program for a given time in one process: randomized player actions through
XTest and AT-SPI, a model of what each profile should hold, periodic saves checked against
trelvo_config.json read with Python's json module, and the program's RSS every minute.

Run by scripts/soak.sh inside Xvfb + openbox and a private D-Bus session."""

import argparse
import copy
import json
import os
import random
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (DriverError, FocusWindow, XDesk, children, enabled, extents,  # noqa: E402
                     find, find_all, find_app, name, role, showing, text_of, top_levels,
                     wait_accessibility_bus, wait_for, walk)
import gi  # noqa: E402
from gi.repository import Atspi, Gio, GLib  # noqa: E402

APP = "trelvo_crosshair"
CONTROL = "Trelvo Crosshair"
OVERLAY = "Trelvo Crosshair Overlay"
SAVED_CAPTION = "✅ ALL SAVED TO FOLDER!"
MAX_SLOTS = 15
# Profiles cannot be deleted, so imports stop here to keep the held data bounded after warm-up.
MAX_PROFILES = 5
# Pictures are the bulk of what a profile holds (about 320 KB each with its display copy): a
# bound per profile keeps the held data nearly constant after warm-up, so that RSS growth
# then means memory the program lost, not pictures a player added.
MAX_PICTURES = 2
# Keys a player would bind: none of them is typed into the program's own fields by the driver
# except as text (where binds do not act).
BIND_KEYS = list("123456789") + list("qwertyuiopasdfghjklzxcvbnm") + ["f1", "f2", "f3", "f4"]
ROW_CAPTION = re.compile(r"^(Skin|Custom) (\d+)$")


def log(*args):
    print(time.strftime("%H:%M:%S"), *args, flush=True)


def key_sym(key):
    """The X keysym name of a bind's key: F-keys are "F1", letters stay lower case (an upper
    case keysym would be typed with Shift, which the capture takes as the bind)."""
    return key.upper() if len(key) > 1 else key


def caption_for(bind):
    return f"[{bind.upper()}]" if bind else "[NONE]"


class Mismatch(Exception):
    pass


class Profile:
    def __init__(self, slots, binds, color, images):
        self.slots = list(slots)
        self.binds = dict(binds)      # slot -> key name or None
        self.color = color.lower()
        self.images = set(images)     # custom slots holding a picture

    @staticmethod
    def from_record(rec):
        binds = {int(k): (v or None) for k, v in rec.get("keybinds", {}).items()}
        return Profile(rec["active_slots"], binds, rec["color"],
                       {int(k) for k in rec.get("images", {})})


class Program:
    """The running program seen through AT-SPI and driven through XTest."""

    def __init__(self, exe, desk, asan):
        self.exe = exe
        self.desk = desk
        self.asan = asan
        self.dir = os.path.dirname(exe)
        self.config = os.path.join(self.dir, "trelvo_config.json")
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.log_path = os.path.join(self.dir, "program.log")
        self.log_file = open(self.log_path, "wb")
        self.proc = subprocess.Popen([exe], cwd=self.dir, env=env, stdout=self.log_file,
                                     stderr=subprocess.STDOUT)
        self.app = find_app(APP, 60)
        self.control = find(self.app, lambda a: role(a) == "filler" and name(a) == CONTROL,
                            "the control window", 60)

    def alive(self):
        return self.proc.poll() is None

    def memory_kib(self):
        """VmRSS and its parts: file-backed pages (libraries, mapped fonts) grow as more of them
        is touched, anonymous pages are the heap's."""
        out = {}
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                key = line.split(":")[0]
                if key in ("VmRSS", "RssAnon", "RssFile", "RssShmem"):
                    out[key] = int(line.split()[1])
        if "VmRSS" not in out:
            raise DriverError("no VmRSS")
        return out

    def rss_kib(self):
        return self.memory_kib()["VmRSS"]

    # ---- widgets
    def button(self, label, root=None, timeout=20):
        pred = label if callable(label) else (lambda a: name(a) == label)
        return find(root or self.control, lambda a: role(a) == "push button" and pred(a),
                    f"the button {label if not callable(label) else ''!s}", timeout)

    def top(self, roles, title, timeout=20):
        def look():
            for t in top_levels(self.app):
                if role(t) in roles and (title is None or
                                         (title(name(t)) if callable(title) else
                                          name(t) == title)) and showing(t):
                    return t
            return None
        return wait_for(look, timeout, 0.1, f"the window {title!r}")

    def gone(self, acc_title, roles=("dialog", "alert"), timeout=20):
        def absent():
            for t in top_levels(self.app):
                if role(t) in roles and name(t) == acc_title and showing(t):
                    return False
            return True
        wait_for(absent, timeout, 0.1, f"the window {acc_title!r} to close")

    def rows(self):
        """(slot, {caption-kind: accessible}) for each slot row, in order on screen."""
        out = []
        for frame in find_all(self.control, lambda a: role(a) == "frame"):
            buttons = [c for c in children(frame) if role(c) == "push button"]
            if not buttons:
                continue
            m = ROW_CAPTION.match(name(buttons[0]))
            if not m:
                continue
            parts = {"equip": buttons[0]}
            for b in buttons[1:]:
                n = name(b)
                if n == "🎨 Studio":
                    parts["studio"] = b
                elif n == "🗑️":
                    parts["delete"] = b
                elif n.startswith("[") or n == "...":
                    parts["bind"] = b
            out.append((int(m.group(2)), parts, frame))
        return out

    def row(self, slot):
        for s, parts, frame in self.rows():
            if s == slot:
                return parts, frame
        raise DriverError(f"no row for slot {slot}")

    def shown_rows(self):
        return [(s, name(p["bind"])) for s, p, _ in self.rows()]

    def menu(self):
        return find(self.control, lambda a: role(a) == "combo box", "the profile menu")

    def menu_names(self):
        combo = self.menu()
        items = find_all(combo, lambda a: role(a) == "list item")
        return name(combo), [name(i) for i in items]

    # ---- hands
    def click(self, acc):
        # A box is in the tree a moment before it is on screen; on a busy machine that moment
        # can be long.
        try:
            wait_for(lambda: min(extents(acc)[2:]) > 0, 5, 0.05, "extents")
        except DriverError:
            raise DriverError(f"{role(acc)} {name(acc)!r} has no extents") from None
        x, y, w, h = extents(acc)
        self.desk.click_at(x + w // 2, y + h // 2)

    def click_in_list(self, acc, frame):
        """Scrolls the slot list with the wheel until acc lies wholly inside it, then clicks."""
        viewport = frame.get_parent().get_parent()
        for _ in range(60):
            vx, vy, vw, vh = extents(viewport)
            x, y, w, h = extents(acc)
            if y >= vy and y + h <= vy + vh:
                self.desk.click_at(x + w // 2, y + h // 2)
                return
            before = y
            self.desk.click_at(vx + vw // 2, vy + vh // 2, 4 if y < vy else 5)
            try:
                wait_for(lambda: extents(acc)[1] != before, 3, 0.03, "the list to scroll")
            except DriverError:
                pass
        raise DriverError(f"could not scroll {name(acc)!r} into view")

    def set_field(self, field, text):
        """Types text into a line edit, replacing what it holds, and checks it took."""
        for _ in range(3):
            self.click(field)
            time.sleep(0.05)
            self.desk.key("a", ctrl=True)
            self.desk.type_text(text)
            try:
                wait_for(lambda: text_of(field) == text, 5, 0.05, f"the field to read {text!r}")
                return
            except DriverError:
                continue
        raise DriverError(f"could not type {text!r}, field holds {text_of(field)!r}")

    def answer(self, title, button, timeout=20, text_check=None):
        box = self.top(("alert", "dialog"), title, timeout)
        text = " ".join(name(a) for a in children(box) if role(a) == "label")
        if text_check and not text_check(text):
            raise Mismatch(f"the box {title!r} says {text!r}")
        self.click(self.button(button, box))
        self.gone(name(box))
        return text

    def file_dialog(self, title, path, accept):
        dlg = self.top(("dialog",), title)
        field = find(dlg, lambda a: role(a) == "text" and name(a) == "File name:",
                     "the file name field")
        self.set_field(field, path)
        # Qt's completer may take the first Return; the dialog closes on a later one.
        for _ in range(4):
            self.desk.key("Return")
            try:
                self.gone(title, ("dialog",), 4)
                return
            except DriverError:
                if text_of(field) != path:
                    self.set_field(field, path)
        self.click(self.button(accept, dlg))
        self.gone(title, ("dialog",), 10)

    def overlay_rect(self):
        ov = find(self.app, lambda a: role(a) == "filler" and name(a) == OVERLAY, "the overlay")
        return extents(ov)

    def overlay_print(self):
        """A digest of the screen's pixels around the crosshair."""
        x, y, w, h = self.overlay_rect()
        cx, cy = x + w // 2, y + h // 2
        return self.desk.grab(max(cx - 100, 0), max(cy - 100, 0), 200, 200)

    def focus_control(self):
        title = find(self.control, lambda a: role(a) == "label" and name(a) == "TRELVO CROSSHAIR",
                     "the title label")
        self.click(title)
        frame = self.control
        wait_for(lambda: frame.get_state_set().contains(Atspi.StateType.ACTIVE), 10, 0.05,
                 "the control window to become active")

    def close(self, timeout):
        w = wait_for(lambda: self.desk.window_titled(CONTROL), 10, 0.1, "the control window")
        self.desk.close_window(w)
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None


class Soak:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.desk = XDesk()
        self.p = Program(args.exe, self.desk, args.asan)
        self.focus = FocusWindow()
        self.counts = {}
        self.failures = []      # driver-level failures (an action that did not take effect)
        self.mismatches = []    # data that differs between the program and its file
        self.model = {}
        self.current = None
        self.slot = 1
        self.offset = [0, 0]
        self.exports = {}       # path -> (profile name, Profile at export time)
        self.export_n = 0
        self.import_n = 0
        self.rss = []           # (seconds since start, VmRSS KiB)
        self.parts = []         # (seconds since start, {VmRSS, RssAnon, RssFile, RssShmem})
        self.tour = [a for a, _ in self.ACTIONS] * 2
        self.rng.shuffle(self.tour)
        self.start = time.monotonic()
        os.makedirs(os.path.join(args.work, "exports"), exist_ok=True)
        self.photo = os.path.join(args.work, "photo.png")
        write_png(self.photo)

    def elapsed(self):
        return time.monotonic() - self.start

    def count(self, kind):
        self.counts[kind] = self.counts.get(kind, 0) + 1

    def prof(self):
        return self.model[self.current]

    # ---- checks of what the program shows against the model
    def expect_rows(self, what):
        want = [(s, caption_for(self.prof().binds.get(s))) for s in self.prof().slots]
        try:
            wait_for(lambda: self.p.shown_rows() == want, 10, 0.1, "rows")
        except DriverError:
            got = self.p.shown_rows()
            raise Mismatch(f"after {what}: rows {got} where {want} were expected")
        add = self.p.button(lambda a: name(a).startswith("+ ADD SLOT"))
        cap = f"+ ADD SLOT ({len(want)}/{MAX_SLOTS})"
        if name(add) != cap:
            raise Mismatch(f"after {what}: {name(add)!r} where {cap!r} was expected")

    # ---- actions
    def act_equip(self):
        candidates = [s for s in self.prof().slots if s <= 5 or s in self.prof().images]
        s = self.rng.choice(candidates)
        parts, frame = self.p.row(s)
        self.p.click_in_list(parts["equip"], frame)
        self.slot = s
        self.count("equip")

    def act_bind(self):
        s = self.rng.choice(self.prof().slots)
        parts, frame = self.p.row(s)
        self.p.click_in_list(parts["bind"], frame)
        wait_for(lambda: name(self.p.row(s)[0]["bind"]) == "...", 10, 0.05,
                 "the bind button to listen")
        if self.rng.random() < 0.15:
            self.desk.key("Escape")
            self.prof().binds[s] = None
            kind = "bind clear (Esc)"
        else:
            k = self.rng.choice(BIND_KEYS)
            self.desk.key(key_sym(k))
            for other, b in self.prof().binds.items():
                if b == k:
                    self.prof().binds[other] = None
            self.prof().binds[s] = k
            kind = "bind capture"
        self.expect_rows(kind)
        self.count(kind)

    def act_hotkey(self):
        """A bound key typed into another client's focused window switches the crosshair: the
        screen then shows what equipping that slot through its button shows."""
        prof = self.prof()
        bound = [s for s in prof.slots if prof.binds.get(s) and prof.binds[s] != "esc"
                 and (s <= 5 or s in prof.images)]
        if not bound:
            return self.act_bind()
        s = self.rng.choice(bound)
        parts, frame = self.p.row(s)
        before = self.p.overlay_print()
        self.p.click_in_list(parts["equip"], frame)
        target = self.settle(before, s != self.slot)
        # Another slot with a different look, equipped through its button.
        others = [o for o in prof.slots if o != s and o <= 5]
        self.rng.shuffle(others)
        away = None
        for o in others:
            parts_o, frame_o = self.p.row(o)
            self.p.click_in_list(parts_o["equip"], frame_o)
            try:
                away = wait_for(lambda: (lambda f: f if f != target else None)(
                    self.p.overlay_print()), 5, 0.05, "another look")
                self.slot = o
                break
            except DriverError:
                continue
        if away is None:
            raise DriverError("no other slot looks different")
        presses = self.focus.count()
        self.focus.take_focus(self.desk)
        self.desk.key(key_sym(prof.binds[s]))
        try:
            wait_for(lambda: self.p.overlay_print() == target, 10, 0.05,
                     "the crosshair to show the bound slot")
        except DriverError:
            self.failures.append(f"key {prof.binds[s]!r} typed into another window did not "
                                 f"switch to slot {s}")
        self.slot = s
        try:
            wait_for(lambda: self.focus.count() > presses, 10, 0.05, "the key to reach the window")
        except DriverError:
            self.failures.append(f"key {prof.binds[s]!r} never reached the focused window")
        self.count("bound key in another window")

    def settle(self, before, expect_change):
        if expect_change:
            try:
                wait_for(lambda: self.p.overlay_print() != before, 5, 0.05, "a new look")
            except DriverError:
                pass
        # The same picture twice in a row, 100 ms apart.
        last = [self.p.overlay_print()]

        def stable():
            time.sleep(0.1)
            now = self.p.overlay_print()
            same = now == last[0]
            last[0] = now
            return now if same else None
        return wait_for(stable, 10, 0.0, "a steady crosshair")

    def act_add(self):
        prof = self.prof()
        if len(prof.slots) >= MAX_SLOTS:
            return self.act_delete()
        add = self.p.button(lambda a: name(a).startswith("+ ADD SLOT"))
        self.p.click(add)
        new = max(prof.slots) + 1
        prof.slots.append(new)
        prof.binds[new] = None
        self.expect_rows("add slot")
        self.count("add slot")

    def act_delete(self):
        prof = self.prof()
        customs = [s for s in prof.slots if s > 5]
        if not customs:
            return self.act_add()
        s = self.rng.choice(customs)
        parts, frame = self.p.row(s)
        self.p.click_in_list(parts["delete"], frame)
        prof.slots.remove(s)
        prof.binds.pop(s, None)
        prof.images.discard(s)
        if self.slot == s:
            self.slot = 1
        self.expect_rows("delete slot")
        self.count("delete slot")

    def act_studio(self):
        prof = self.prof()
        customs = [s for s in prof.slots if s > 5]
        if not customs:
            return self.act_add()
        if len(prof.images & set(customs)) >= MAX_PICTURES:
            customs = sorted(prof.images & set(customs))
        s = self.rng.choice(customs)
        parts, frame = self.p.row(s)
        # An empty custom slot opens the studio from its equip button too.
        if s not in prof.images and self.rng.random() < 0.5:
            self.p.click_in_list(parts["equip"], frame)
        else:
            self.p.click_in_list(parts["studio"], frame)
        title = f"Studio - Slot {s}"
        studio = self.p.top(("filler", "frame", "dialog"), title)
        # The window is moved clear of the crosshair once shown: clicks wait until it stays.
        last = [None]

        def placed():
            now = extents(studio)
            same = now == last[0]
            last[0] = now
            time.sleep(0.1)
            return same
        wait_for(placed, 10, 0.0, "the studio to stay in place")
        layers = 0
        for _ in range(self.rng.randint(0, 4)):
            kind = self.rng.choice(["+ Add Dot", "+ Add Cross", "+ Add Cross", "+ Add Dot"])
            if self.rng.random() < 0.25:
                kind = "+ Add Photo"
            menu = find(studio, lambda a: role(a) == "combo box", "the layer menu")
            before = name(menu)
            self.p.click(self.p.button(kind, studio))
            if kind == "+ Add Photo":
                self.p.file_dialog("Open", self.photo, "Open")
                self.count("studio photo")
            else:
                try:
                    wait_for(lambda: name(menu) != before, 5, 0.05, "the new layer")
                except DriverError:
                    # A click the loaded machine lost: one more adds a layer just as well.
                    self.p.click(self.p.button(kind, studio))
            wait_for(lambda: name(menu) != before, 20, 0.05, "the new layer in the layer menu")
            layers += 1
        if self.rng.random() < 0.2:
            w = wait_for(lambda: self.desk.window_titled(title), 10, 0.1, "the studio window")
            self.desk.close_window(w)
            self.p.gone(title, ("filler", "frame", "dialog"))
            self.count("studio closed unsaved")
            return
        self.p.click(self.p.button("SAVE TO SLOT", studio))
        self.p.gone(title, ("filler", "frame", "dialog"))
        if layers:
            prof.images.add(s)
            self.slot = s
        self.count("studio save")

    def act_color(self):
        self.p.click(self.p.button("Change Global Color"))
        dlg = self.p.top(("dialog",), "Choose Global Color")
        field = find(dlg, lambda a: role(a) == "text" and name(a) == "HTML:", "the HTML field")
        # Bright enough never to be the transparent black.
        rgb = [self.rng.randint(0x40, 0xFF) for _ in range(3)]
        hexa = "#%02x%02x%02x" % tuple(rgb)
        self.p.set_field(field, hexa)
        self.desk.key("Tab")  # the field applies its text when it loses the focus
        self.p.click(self.p.button("OK", dlg))
        self.p.gone("Choose Global Color", ("dialog",))
        self.prof().color = hexa
        self.count("colour")

    def act_move(self):
        self.p.click(self.p.button("MOVE CROSSHAIR: OFF"))
        self.p.button("MOVE CROSSHAIR: ON")
        self.p.focus_control()
        for _ in range(self.rng.randint(1, 4)):
            x0, y0, _, _ = self.p.overlay_rect()
            shift = self.rng.random() < 0.4
            step = 5 if shift else 1
            # Back towards the centre once it strays, so the crosshair stays clear of windows.
            dirs = {"Left": (-step, 0), "Right": (step, 0), "Up": (0, -step), "Down": (0, step)}
            key = self.rng.choice(list(dirs))
            if abs(self.offset[0]) > 40:
                key = "Left" if self.offset[0] > 0 else "Right"
            elif abs(self.offset[1]) > 40:
                key = "Up" if self.offset[1] > 0 else "Down"
            dx, dy = dirs[key]
            self.desk.key(key, shift=shift)
            try:
                wait_for(lambda: self.p.overlay_rect()[:2] == (x0 + dx, y0 + dy), 10, 0.05,
                         "the crosshair to move")
            except DriverError:
                self.failures.append(f"{key} (shift {shift}) did not move the crosshair by "
                                     f"{(dx, dy)}: {(x0, y0)} -> {self.p.overlay_rect()[:2]}")
                self.focus_and_stop_moving()
                return
            self.offset[0] += dx
            self.offset[1] += dy
            self.count("move step")
        self.focus_and_stop_moving()
        self.count("move mode")

    def focus_and_stop_moving(self):
        self.p.click(self.p.button("MOVE CROSSHAIR: ON"))
        self.p.button("MOVE CROSSHAIR: OFF")

    def act_export(self):
        self.p.click(self.p.button("📤 EXPORT PROFILE"))
        reuse = self.exports and self.rng.random() < 0.15
        if reuse:
            path = self.rng.choice(sorted(self.exports))
        else:
            self.export_n += 1
            path = os.path.join(self.args.work, "exports", f"soak_{self.export_n}.trv")
        self.p.file_dialog("Save As", path, "Save")
        if reuse:
            self.p.answer("Save As", "Yes", text_check=lambda t: "already exists" in t)
            self.count("export replacing a file")
        self.p.answer("Export Success", "OK")
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        got = Profile.from_record(data["data"])
        self.compare_profile(f"export {path}", got, self.prof())
        if data.get("profile_name") != self.current:
            self.mismatches.append(f"export {path}: name {data.get('profile_name')!r}")
        self.exports[path] = (self.current, copy.deepcopy(self.prof()))
        self.count("export")

    def act_import(self):
        if not self.exports:
            return self.act_export()
        if len(self.model) >= MAX_PROFILES:
            return self.act_switch()
        path = self.rng.choice(sorted(self.exports))
        orig_name, snapshot = self.exports[path]
        self.p.click(self.p.button("📥 IMPORT .TRV"))
        self.p.file_dialog("Open", path, "Open")
        dlg = self.p.top(("dialog",), "Import Profile", 60)
        field = find(dlg, lambda a: role(a) == "text", "the name field")
        wait_for(lambda: text_of(field) == orig_name, 10, 0.05, "the file's name in the prompt")
        if self.rng.random() < 0.3:
            wanted = self.rng.choice(sorted(self.model))   # taken: gets " (Imported)"
        else:
            self.import_n += 1
            wanted = f"Soak {self.import_n}"
        self.p.set_field(field, wanted)
        self.p.click(self.p.button("OK", dlg))
        self.p.gone("Import Profile", ("dialog",))
        text = self.p.answer("Import Success", "OK")
        m = re.search(r"Profile '(.*)' imported", text)
        if not m:
            raise Mismatch(f"import said {text!r}")
        added = m.group(1)
        expected = wanted
        if wanted in self.model:
            expected = wanted + " (Imported)"
            n = 2
            while expected in self.model:
                expected = f"{wanted} (Imported {n})"
                n += 1
        if added != expected:
            self.mismatches.append(f"import as {wanted!r} gave {added!r}, not {expected!r}")
        self.model[added] = copy.deepcopy(snapshot)
        self.current = added
        self.slot = 1
        self.expect_menu("import")
        self.expect_rows("import")
        self.count("import")

    def expect_menu(self, what):
        want = (self.current, sorted(self.model))
        try:
            wait_for(lambda: (lambda c, n: (c, sorted(n)))(*self.p.menu_names()) == want, 10,
                     0.1, "the menu")
        except DriverError:
            raise Mismatch(f"after {what}: menu {self.p.menu_names()} where {want} was expected")

    def act_switch(self):
        others = [n for n in self.model if n != self.current]
        if not others:
            return self.act_import()
        target = self.rng.choice(others)
        combo = self.p.menu()
        self.p.click(combo)
        item = find(self.p.app, lambda a: role(a) == "list item" and name(a) == target,
                    f"the menu item {target!r}")
        wait_for(lambda: extents(item)[2] > 0, 10, 0.05, "the menu to open")
        self.p.click(item)
        self.current = target
        self.slot = 1
        self.expect_menu("profile switch")
        self.expect_rows("profile switch")
        self.count("profile switch")

    def act_save(self):
        before = file_stamp(self.p.config)
        self.p.click(self.p.button(lambda a: name(a) in ("💾 SAVE ALL PROFILES", SAVED_CAPTION)))
        if before is not None:
            self.p.answer("Overwrite Save?", "Yes")
        wait_for(lambda: file_stamp(self.p.config) not in (None, before), 20, 0.05,
                 "trelvo_config.json to be written")
        self.count("save")

    def act_check(self):
        """Saves and reads the file back with Python's json module: it must hold what the
        program shows (menu, rows and bind captions) and what each profile was left with."""
        self.act_save()
        with open(self.p.config, encoding="utf-8") as f:
            data = json.load(f)
        shown_current, shown_names = self.p.menu_names()
        if data["current_profile"] != shown_current:
            self.mismatches.append(f"file's current profile {data['current_profile']!r}, "
                                   f"menu shows {shown_current!r}")
        if list(data["profiles"]) != shown_names:
            self.mismatches.append(f"file's profiles {list(data['profiles'])}, menu shows "
                                   f"{shown_names}")
        rec = data["profiles"].get(shown_current)
        if rec is not None:
            rows = self.p.shown_rows()
            file_rows = [(s, caption_for(rec.get("keybinds", {}).get(str(s))))
                         for s in rec["active_slots"]]
            if rows != file_rows:
                self.mismatches.append(f"profile {shown_current!r}: file rows {file_rows}, "
                                       f"shown {rows}")
        for n, m in self.model.items():
            if n not in data["profiles"]:
                self.mismatches.append(f"profile {n!r} missing from the file")
                continue
            self.compare_profile(f"file, profile {n!r}", Profile.from_record(data["profiles"][n]),
                                 m)
        self.count("save and check")
        log(f"check at {self.elapsed() / 60:.1f} min: {len(self.mismatches)} mismatches, "
            f"{len(self.failures)} failures")

    def compare_profile(self, where, got, want):
        rows_got = [(s, caption_for(got.binds.get(s))) for s in got.slots]
        rows_want = [(s, caption_for(want.binds.get(s))) for s in want.slots]
        if rows_got != rows_want:
            self.mismatches.append(f"{where}: rows {rows_got}, expected {rows_want}")
        if got.color != want.color:
            self.mismatches.append(f"{where}: colour {got.color}, expected {want.color}")
        if got.images != want.images:
            self.mismatches.append(f"{where}: pictures for {sorted(got.images)}, expected "
                                   f"{sorted(want.images)}")

    # ---- the loop
    def initial_state(self):
        self.act_save()
        with open(self.p.config, encoding="utf-8") as f:
            data = json.load(f)
        self.model = {n: Profile.from_record(r) for n, r in data["profiles"].items()}
        self.current = data["current_profile"]
        self.expect_menu("start")
        self.expect_rows("start")

    ACTIONS = [
        ("equip", 14), ("bind", 10), ("hotkey", 10), ("add", 7), ("delete", 5),
        ("studio", 7), ("color", 5), ("move", 5), ("export", 4), ("import", 4),
        ("switch", 6), ("save", 3),
    ]

    def pick(self):
        # Warm-up first does every kind of action twice, so that what Qt allocates once per
        # process (dialogs, fonts, the file system model, thread pools) is in place before
        # the RSS that growth is judged from.
        if self.tour:
            return self.tour.pop()
        if self.elapsed() < self.warmup_s() and len(self.model) < MAX_PROFILES and \
                self.rng.random() < 0.3:
            return "import"
        names = [a for a, _ in self.ACTIONS]
        weights = [w for _, w in self.ACTIONS]
        return self.rng.choices(names, weights)[0]

    def warmup_s(self):
        minutes = self.args.minutes
        # A short run's heap still grows in its first minutes (Qt's caches fill as each dialog
        # is first used): its growth is judged over the last quarter only.
        return 300 if minutes >= 10 else minutes * 60 * 3 / 4

    def sample_rss(self):
        m = self.p.memory_kib()
        t = self.elapsed()
        self.rss.append((t, m["VmRSS"]))
        self.parts.append((t, m))
        log(f"RSS at {t / 60:.1f} min: {m['VmRSS'] / 1024:.1f} MiB (anonymous "
            f"{m.get('RssAnon', 0) / 1024:.1f}, file {m.get('RssFile', 0) / 1024:.1f}, shared "
            f"{m.get('RssShmem', 0) / 1024:.1f})")

    def run(self):
        total = self.args.minutes * 60
        self.initial_state()
        self.sample_rss()
        next_rss = 60
        check_every = 180 if self.args.minutes >= 10 else max(30, total / 4)
        next_check = check_every
        warm_sample = None
        n = 0
        while self.elapsed() < total:
            if not self.p.alive():
                break
            if self.elapsed() >= next_check:
                self.guard(self.act_check, "check")
                next_check += check_every
                continue
            if warm_sample is None and self.elapsed() >= self.warmup_s():
                self.sample_rss()
                warm_sample = self.rss[-1]
                if self.elapsed() >= next_rss:
                    next_rss += 60
            if self.elapsed() >= next_rss:
                self.sample_rss()
                next_rss += 60
            kind = self.pick()
            n += 1
            self.guard(getattr(self, "act_" + kind), kind)
            if len(self.failures) > 20:
                log("too many failures, stopping")
                break
        if self.p.alive():
            self.guard(self.act_check, "final check")
        if self.p.alive():
            self.sample_rss()
        if warm_sample is None and self.rss:
            warm_sample = self.rss[0]
        return warm_sample

    def guard(self, action, kind):
        try:
            action()
        except (DriverError, Mismatch, gi.repository.GLib.Error, OSError, KeyError,
                ValueError) as e:
            if not self.p.alive():
                return
            bucket = self.mismatches if isinstance(e, Mismatch) else self.failures
            bucket.append(f"{kind}: {e}")
            log(f"{kind} failed: {e}")
            self.recover()

    def recover(self):
        """Closes whatever dialog or studio an interrupted action left open, so the next one
        starts from the control window."""
        for _ in range(5):
            opened = [t for t in top_levels(self.p.app)
                      if name(t) not in (CONTROL, OVERLAY) and showing(t)]
            if not opened:
                break
            for t in opened:
                w = self.desk.window_titled(name(t))
                if w is not None:
                    self.desk.close_window(w)
                else:
                    self.desk.key("Escape")
            time.sleep(0.5)
        # Resynchronise the model of the current profile's rows with the screen.
        try:
            shown_current, shown_names = self.p.menu_names()
            if shown_current in self.model:
                self.current = shown_current
            prof = self.prof()
            rows = self.p.shown_rows()
            prof.slots = [s for s, _ in rows]
            for s, cap in rows:
                if cap == "[NONE]":
                    prof.binds[s] = None
                elif cap.startswith("[") and (prof.binds.get(s) or "").upper() != cap[1:-1]:
                    prof.binds[s] = cap[1:-1].lower()
            prof.images &= set(prof.slots)
            self.model[self.current] = prof
            if "MOVE CROSSHAIR: ON" in [name(a) for a in find_all(
                    self.p.control, lambda a: role(a) == "push button")]:
                self.focus_and_stop_moving()
        except Exception as e:  # noqa: BLE001 - the next action reports what is still wrong
            log(f"recovery incomplete: {e}")


def file_stamp(path):
    try:
        st = os.stat(path)
        return (st.st_ino, st.st_mtime_ns, st.st_size)
    except FileNotFoundError:
        return None


def write_png(path):
    """A small RGBA photo for the studio, written without any imaging library."""
    import struct
    import zlib
    w = h = 32
    raw = b"".join(b"\x00" + b"".join(
        bytes((255 if (x + y) % 8 < 4 else 40, 128, 255 - 8 * x, 255)) for x in range(w))
        for y in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + \
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def wait_bus():
    bus = wait_accessibility_bus()
    reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                          None, Gio.DBusCallFlags.NONE, 10000, None)
    if not reply.unpack()[0]:
        raise DriverError("the AT-SPI bus has no address")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--minutes", type=float, required=True)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--asan", action="store_true")
    args = ap.parse_args()
    if args.seed is None:
        args.seed = int.from_bytes(os.urandom(4), "little")
    log(f"seed {args.seed}, {args.minutes} minutes, {'ASan build' if args.asan else 'build'} "
        f"{args.exe}")

    # A stop from outside still ends the program and the bus launcher below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    soak = None
    status = 1
    try:
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            raise DriverError("no D-Bus session bus")
        wait_bus()
        soak = Soak(args)
        warm = soak.run()
        status = report(soak, warm)
    except DriverError as e:
        log(f"FAILED to start: {e}")
        status = 1
    finally:
        if soak is not None and soak.p.alive():
            soak.p.proc.kill()
            soak.p.proc.wait()
        launcher.terminate()
        launcher.wait()
    sys.exit(status)


def report(soak, warm):
    p = soak.p
    crashed = not p.alive()
    exit_code = None
    leaks = []
    sanitizer = []
    if not crashed:
        # Ending as a player does, by closing the control window, so that exit-time leak
        # checking runs.
        exit_code = p.close(300 if soak.args.asan else 60)
        if exit_code is None:
            soak.failures.append("the program did not end after its window was closed")
    else:
        exit_code = p.proc.returncode
    p.log_file.close()
    with open(p.log_path, encoding="utf-8", errors="replace") as f:
        out = f.read()
    for line in out.splitlines():
        if "ERROR: LeakSanitizer" in line or re.search(r"(Direct|Indirect) leak of", line):
            leaks.append(line.strip())
        elif "ERROR: AddressSanitizer" in line or "runtime error:" in line:
            sanitizer.append(line.strip())
    end = soak.rss[-1] if soak.rss else None
    growth = (end[1] - warm[1]) / 1024 if end and warm else None
    print("\n===== soak result =====")
    print(f"seed: {soak.args.seed}")
    print(f"minutes: {soak.args.minutes} (played {soak.elapsed() / 60:.1f})")
    print("actions:")
    for k in sorted(soak.counts):
        print(f"  {k}: {soak.counts[k]}")
    print(f"  total: {sum(soak.counts.values())}")
    print(f"crashes: {1 if crashed else 0}" +
          (f" (exit status {p.proc.returncode})" if crashed else ""))
    print(f"exit status after closing the window: {exit_code}")
    print(f"data mismatches: {len(soak.mismatches)}")
    for m in soak.mismatches[:20]:
        print(f"  {m}")
    print(f"action failures: {len(soak.failures)}")
    for m in soak.failures[:20]:
        print(f"  {m}")
    print("RSS samples (min, MiB): " +
          ", ".join(f"{t / 60:.1f}:{k / 1024:.1f}" for t, k in soak.rss))
    if warm:
        print(f"RSS at warm-up end ({warm[0] / 60:.1f} min): {warm[1] / 1024:.1f} MiB")
    if end:
        print(f"RSS at the end ({end[0] / 60:.1f} min): {end[1] / 1024:.1f} MiB")
    if growth is not None:
        print(f"RSS growth after warm-up: {growth:+.1f} MiB" +
              (" (not judged under ASan: its quarantine holds freed memory)"
               if soak.args.asan else ""))
    warm_parts = next((m for t, m in soak.parts if warm and t == warm[0]), None)
    if warm_parts and soak.parts:
        end_parts = soak.parts[-1][1]
        print("  of which: " + ", ".join(
            f"{label} {(end_parts.get(k, 0) - warm_parts.get(k, 0)) / 1024:+.1f} MiB"
            for k, label in (("RssAnon", "anonymous"), ("RssFile", "file-backed"),
                             ("RssShmem", "shared"))))
    if soak.args.asan:
        print(f"sanitizer errors: {len(sanitizer)}")
        for line in sanitizer[:10]:
            print(f"  {line}")
        print(f"leak reports: {len(leaks)}")
        for line in leaks[:20]:
            print(f"  {line}")
        if leaks or sanitizer:
            print(f"(full output in {p.log_path})")
            tail = out[-6000:]
            print(tail)
    ok = not crashed and not soak.mismatches and not soak.failures and exit_code == 0
    if not soak.args.asan and growth is not None and growth > 5:
        ok = False
    if soak.args.asan and (leaks or sanitizer):
        ok = False
    print(f"result: {'PASS' if ok else 'FAIL'}")
    return 0 if ok else 1


if __name__ == "__main__":
    main()
