#!/usr/bin/python3
"""The program unpacked from its Debian package, started as an installed program is: its
executable in <root>/usr/bin, its resources in <root>/usr/share/trelvo-crosshair, HOME a
scratch folder and XDG_CONFIG_HOME unset. Its widgets are found through AT-SPI and clicked
through XTest (tests/soak/desktop.py).

Two starts:
- a fresh home: the program makes ~/.config/trelvo (mode 0700) at start, "SAVE ALL PROFILES"
  writes trelvo_config.json there, the "Settings" window names that folder, and the window
  icon comes from the share folder (the working directory holds none);
- a home whose ~/.config is a file: the program says on stderr that the folder cannot be
  made, still starts, and a save reports its failure.

Run by scripts/test_deb.sh inside Xvfb + openbox and a private D-Bus session."""

import argparse
import json
import os
import stat
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "soak"))
from desktop import (DriverError, XDesk, extents, find, find_app, name, role,  # noqa: E402
                     showing, top_levels, wait_accessibility_bus, wait_for)

CONTROL = "Trelvo Crosshair"
SAVE = "💾 SAVE ALL PROFILES"
SETTINGS = "⚙ Settings"
FOLDER_CAPTION = "Your profiles and settings are kept in:"


class Failed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failed(what)
    print(f"ok: {what}", flush=True)




class Program:
    def __init__(self, exe, home, cwd, desk):
        self.desk = desk
        env = dict(os.environ, HOME=home, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.pop("XDG_CONFIG_HOME", None)
        self.log_path = os.path.join(os.path.dirname(home), os.path.basename(home) + ".log")
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen([exe], cwd=cwd, env=env, stdout=self.log,
                                     stderr=subprocess.STDOUT)
        self.app = find_app(os.path.basename(exe), 60)
        self.control = find(self.app, lambda a: role(a) == "filler" and name(a) == CONTROL,
                            "the control window", 60)

    def click(self, acc):
        x, y, w, h = extents(acc)
        if w <= 0 or h <= 0:
            raise DriverError(f"{role(acc)} {name(acc)!r} has no extents")
        self.desk.click_at(x + w // 2, y + h // 2)

    def button(self, caption, root=None):
        return find(root or self.app, lambda a: role(a) == "push button" and name(a) == caption,
                    f"the button {caption!r}")

    def window(self, title):
        """The shown top-level window of that title, or None after a wait."""
        try:
            return wait_for(lambda: next((t for t in top_levels(self.app)
                                          if name(t) == title and showing(t)), None),
                            20, 0.1, f"the window {title!r}")
        except DriverError:
            return None

    def output(self):
        self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def close(self):
        self.desk.close_window(wait_for(lambda: self.desk.window_titled(CONTROL), 10, 0.1,
                                        "the control window on the X server"))
        try:
            return self.proc.wait(30)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def fresh_home(exe, home, cwd, desk):
    folder = os.path.join(home, ".config", "trelvo")
    p = Program(exe, home, cwd, desk)
    try:
        check(os.path.isdir(folder), f"the program made {folder} at start")
        check(stat.S_IMODE(os.stat(folder).st_mode) == 0o700,
              f"{folder} is for its owner alone (mode {stat.S_IMODE(os.stat(folder).st_mode):o})")

        config = os.path.join(folder, "trelvo_config.json")
        p.click(p.button(SAVE, p.control))
        wait_for(lambda: os.path.isfile(config), 20, 0.05, f"{config} to be written")
        with open(config, encoding="utf-8") as f:
            data = json.load(f)
        check(data.get("current_profile") in data.get("profiles", {}),
              "the save wrote the profiles to ~/.config/trelvo/trelvo_config.json")

        p.click(p.button(SETTINGS, p.control))
        settings = p.window("Settings")
        check(settings is not None, "the Settings window opened")
        label = find(settings, lambda a: role(a) == "label" and
                     name(a).startswith(FOLDER_CAPTION), "the Settings window's folder line")
        check(name(label) == f"{FOLDER_CAPTION} {folder}",
              f"the Settings window names the folder in use: {name(label)!r}")
        p.desk.close_window(wait_for(lambda: p.desk.window_titled("Settings"), 10, 0.1,
                                     "the Settings window on the X server"))
        wait_for(lambda: not any(name(t) == "Settings" and showing(t)
                                 for t in top_levels(p.app)),
                 20, 0.1, "the Settings window to close")

        window = desk.window_titled(CONTROL)
        icon = window.get_full_property(desk.atom("_NET_WM_ICON"), 0) if window else None
        check(icon is not None and len(icon.value) > 2 and icon.value[0] > 0,
              "the control window has the icon from /usr/share/trelvo-crosshair")

        check(p.close() == 0, "the program ended cleanly from its close button")
        check("trelvo-crosshair:" not in p.output(),
              "the program reported no trouble with its folder")
    finally:
        p.kill()


def blocked_home(exe, home, cwd, desk):
    # A file where ~/.config should be: the folder cannot be made.
    os.makedirs(home, exist_ok=True)
    with open(os.path.join(home, ".config"), "w") as f:
        f.write("not a folder\n")
    folder = os.path.join(home, ".config", "trelvo")
    p = Program(exe, home, cwd, desk)
    try:
        said = wait_for(lambda: "cannot create the folder" in p.output() and p.output(), 20, 0.1,
                        "the program to say that its folder cannot be made")
        check(folder in said and "cannot be saved" in said,
              f"stderr names the folder and the consequence: {said.strip()!r}")
        p.click(p.button(SAVE, p.control))
        check(p.window("Save Error") is not None,
              "a save reports its failure in the \"Save Error\" window")
        check(os.path.isfile(os.path.join(home, ".config")), "the file in the way is untouched")
    finally:
        p.kill()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--scratch", required=True, help="holds the homes and the working folder")
    args = ap.parse_args()

    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    status = 1
    try:
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            raise DriverError("no D-Bus session bus")
        wait_accessibility_bus()
        desk = XDesk()
        cwd = os.path.join(args.scratch, "cwd")
        os.makedirs(cwd, exist_ok=True)
        home = os.path.join(args.scratch, "home")
        os.makedirs(home, exist_ok=True)
        fresh_home(args.exe, home, cwd, desk)
        blocked_home(args.exe, os.path.join(args.scratch, "blocked-home"), cwd, desk)
        status = 0
    except (Failed, DriverError) as e:
        print(f"FAILED: {e}", file=sys.stderr, flush=True)
        for log in sorted(os.listdir(args.scratch)):
            if log.endswith(".log"):
                with open(os.path.join(args.scratch, log), "rb") as f:
                    print(f"--- {log}\n{f.read().decode('utf-8', 'replace')}", file=sys.stderr)
    finally:
        launcher.terminate()
        launcher.wait()
    sys.exit(status)


if __name__ == "__main__":
    main()
