#!/usr/bin/python3
"""What assistive tools see of a running program: its AT-SPI tree as JSON on stdout.

    atspi_tree.py --wait-bus       waits for the session's accessibility bus (org.a11y.Bus)
    atspi_tree.py APP_NAME         the tree of the application of that name, each node
                                   {"role", "name", "states", "children"}
    atspi_tree.py --children-changed APP_NAME
                                   prints "listening", then a line {"type", "child"} for each
                                   change of that application's own children (the event's
                                   type, the child's role) until it is ended

Fails (exit 1, with the reason on stderr) when the bus or the application is not found in
10 s; a node that goes away while it is read is left out.
"""
import json
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "soak"))
from desktop import wait_accessibility_bus  # noqa: E402

TIMEOUT_S = 10
MAX_DEPTH = 12


def wait_for(look, what):
    deadline = time.monotonic() + TIMEOUT_S
    while time.monotonic() < deadline:
        try:
            found = look()
        except GLib.Error:
            found = None
        if found:
            return found
        time.sleep(0.1)
    sys.exit(f"atspi_tree.py: {what} not found in {TIMEOUT_S} s")




def node(acc, depth):
    states = acc.get_state_set()
    out = {
        "role": acc.get_role_name(),
        "name": acc.get_name() or "",
        "states": sorted(Atspi.StateType(s).value_nick for s in states.get_states()),
        "children": [],
    }
    if depth < MAX_DEPTH:
        for i in range(acc.get_child_count()):
            try:
                child = acc.get_child_at_index(i)
                if child is not None:
                    out["children"].append(node(child, depth + 1))
            except GLib.Error:
                continue
    return out


def listen(wanted):
    """A tool that keeps the application's children: it learns of changes from these events."""
    def on_event(event):
        try:
            source = event.source
            if not event.type.startswith("object:children-changed"):
                return
            if source.get_role() != Atspi.Role.APPLICATION or source.get_name() != wanted:
                return
            child = event.any_data
            role = child.get_role_name() if isinstance(child, Atspi.Accessible) else ""
            print(json.dumps({"type": event.type, "child": role}), flush=True)
        except GLib.Error:
            pass
    listener = Atspi.EventListener.new(on_event)
    listener.register("object:children-changed")
    # Qt 6.4 tells a child's removal only to tools that hear state changes as well, as screen
    # readers do; the state changes themselves are not printed.
    listener.register("object:state-changed")
    print("listening", flush=True)
    Atspi.event_main()


def main():
    if sys.argv[1:] == ["--wait-bus"]:
        wait_accessibility_bus()
        return
    if len(sys.argv) == 3 and sys.argv[1] == "--children-changed":
        listen(sys.argv[2])
        return
    if len(sys.argv) != 2:
        sys.exit("usage: atspi_tree.py --wait-bus | APP_NAME")
    wanted = sys.argv[1]

    def app():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            a = desktop.get_child_at_index(i)
            if a is not None and a.get_name() == wanted:
                # The program's tree is read as it is now, never from a cache.
                a.set_cache_mask(Atspi.Cache.NONE)
                return a
        return None
    json.dump(node(wait_for(app, f"the application {wanted!r}"), 0), sys.stdout)


if __name__ == "__main__":
    main()
