#!/usr/bin/python3
"""Checks the Debian package itself, before it is run:
- its file list (dpkg-deb -c) is exactly the program, its resources, the desktop entry and
  the theme icons, owned by root, with the modes a package gives them; every folder in it
  leads to one of those files;
- Depends names only packages that a Debian archive known to apt provides, and holds the
  libraries dpkg-shlibdeps finds in the executable (Qt's among them);
- the unpacked desktop entry passes desktop-file-validate, the icons are PNGs of their
  folder's size, the program is stripped, and logo.ico is the source tree's.

  check_package.py DEB UNPACKED_ROOT SOURCE_TOP"""

import os
import re
import struct
import subprocess
import sys

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
PROGRAM = "./usr/bin/trelvo-crosshair"
EXPECTED = {
    PROGRAM: "-rwxr-xr-x",
    "./usr/share/trelvo-crosshair/logo.ico": "-rw-r--r--",
    "./usr/share/applications/trelvo-crosshair.desktop": "-rw-r--r--",
    **{f"./usr/share/icons/hicolor/{s}x{s}/apps/trelvo-crosshair.png": "-rw-r--r--"
       for s in ICON_SIZES},
}
# Libraries the program links directly; their absence means dpkg-shlibdeps did not run.
LINKED = ("libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libx11-6",
          "libxext6", "libxi6")

failures = []


def check(condition, what):
    print(("ok: " if condition else "FAILED: ") + what, flush=True)
    if not condition:
        failures.append(what)


def run(*cmd):
    return subprocess.run(cmd, check=True, capture_output=True, text=True).stdout


def file_list(deb):
    entries = {}
    for line in run("dpkg-deb", "-c", deb).splitlines():
        mode, owner, _size, _date, _time, path, *rest = line.split()
        entries[path.rstrip("/") if mode.startswith("d") else path] = (mode, owner, rest)
    return entries


def check_contents(deb):
    entries = file_list(deb)
    files = {p: e for p, e in entries.items() if not e[0].startswith("d")}
    folders = {p for p, e in entries.items() if e[0].startswith("d")}
    check(set(files) == set(EXPECTED),
          "the package holds exactly the expected files" +
          "".join(f"\n  unexpected {p}" for p in sorted(set(files) - set(EXPECTED))) +
          "".join(f"\n  missing {p}" for p in sorted(set(EXPECTED) - set(files))))
    for path, (mode, owner, rest) in sorted(files.items()):
        if path in EXPECTED:
            check(mode == EXPECTED[path] and owner == "root/root" and not rest,
                  f"{path} is a plain file {EXPECTED[path]} root/root (is {mode} {owner})")
    ancestors = {"."} | {os.path.dirname(p) for p in EXPECTED}
    for p in list(ancestors):
        while p not in (".", ""):
            ancestors.add(p)
            p = os.path.dirname(p)
    stray = sorted(folders - ancestors)
    check(not stray, "every folder leads to a file of the program" +
          "".join(f"\n  stray folder {p}" for p in stray))
    odd = sorted(p for p in folders if entries[p][:2] != ("drwxr-xr-x", "root/root"))
    check(not odd, "folders are drwxr-xr-x root/root" +
          "".join(f"\n  {p} {entries[p][:2]}" for p in odd))


def debian_sources():
    """The package lists (as apt-cache madison names them) whose release says o=Debian."""
    sources, last = set(), None
    for line in run("apt-cache", "policy").splitlines():
        m = re.match(r"\s*-?\d+ (\S+ \S+ \S+ Packages)$", line)
        if m:
            last = m.group(1)
        elif last and line.strip().startswith("release ") and "o=Debian" in line:
            sources.add(last)
    return sources


def check_depends(deb):
    depends = run("dpkg-deb", "-f", deb, "Depends").strip()
    print(f"Depends: {depends}")
    print(f"Recommends: {run('dpkg-deb', '-f', deb, 'Recommends').strip()}")
    names = [re.split(r"[\s(:]", alt.strip())[0] for group in depends.split(",")
             for alt in group.split("|") if alt.strip()]
    missing = [n for n in LINKED if n not in names]
    check(not missing, "Depends holds the linked libraries (dpkg-shlibdeps ran)" +
          (f"; missing {missing}" if missing else ""))
    debian = debian_sources()
    check(bool(debian), "apt knows Debian's archives (apt-get update has run)")
    for n in names:
        listed = [line.split("|")[2].strip() for line in
                  subprocess.run(["apt-cache", "madison", n], capture_output=True,
                                 text=True).stdout.splitlines() if line.count("|") >= 2]
        check(any(s in debian for s in listed), f"{n} comes from a Debian archive" +
              ("" if listed else " (apt knows no such package)"))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check_unpacked(root, top):
    desktop = os.path.join(root, "usr/share/applications/trelvo-crosshair.desktop")
    result = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
    clean = result.returncode == 0 and not result.stdout.strip()
    check(clean, "desktop-file-validate accepts the desktop entry" +
          ("" if clean else f":\n{result.stdout}{result.stderr}"))
    with open(desktop, encoding="utf-8") as f:
        entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    check(entry.get("Exec", "").split()[0:1] == ["trelvo-crosshair"] and
          entry.get("Icon") == "trelvo-crosshair",
          "the entry starts trelvo-crosshair with its theme icon")
    for s in ICON_SIZES:
        got = png_size(os.path.join(root, f"usr/share/icons/hicolor/{s}x{s}/apps",
                                    "trelvo-crosshair.png"))
        check(got == (s, s), f"the {s}x{s} icon is a PNG of {s} x {s} pixels (is {got})")
    sections = run("readelf", "-S", "-W", os.path.join(root, PROGRAM))
    check(".symtab" not in sections, "the program is stripped")
    with open(os.path.join(root, "usr/share/trelvo-crosshair/logo.ico"), "rb") as a, \
            open(os.path.join(top, "resources/logo.ico"), "rb") as b:
        check(a.read() == b.read(), "the installed logo.ico is resources/logo.ico")


def main():
    deb, root, top = sys.argv[1:4]
    check_contents(deb)
    check_depends(deb)
    check_unpacked(root, top)
    if failures:
        print(f"{len(failures)} package check(s) failed", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
