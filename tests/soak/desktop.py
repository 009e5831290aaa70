"""The soak driver's hands and eyes: XTest input, pixels read back from the X server, and the
program's widgets found through AT-SPI. Every lookup waits for its condition instead of
sleeping a fixed time, since the machine may be loaded."""

import hashlib
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402
from Xlib import X, XK, Xatom, display, protocol  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

DEFAULT_TIMEOUT = 20.0


class DriverError(Exception):
    """The program did not reach the state an action waits for."""


def wait_for(condition, timeout=DEFAULT_TIMEOUT, interval=0.05, what="condition"):
    """Polls condition until it returns something true; AT-SPI errors count as not yet."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except gi.repository.GLib.Error as e:  # the object went away or the bus was slow
            last_error = e
        if time.monotonic() > deadline:
            raise DriverError(f"timed out waiting for {what}" +
                              (f" (last error: {last_error})" if last_error else ""))
        time.sleep(interval)


# ---- AT-SPI ---------------------------------------------------------------------------------

def wait_accessibility_bus(timeout=30):
    """The accessibility bus must be up before the program starts, or Qt exposes nothing.
    Returns the session bus."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def owned():
        reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "NameHasOwner",
                              GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                              Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack()[0]
    wait_for(owned, timeout, 0.1, "the AT-SPI bus launcher (org.a11y.Bus)")
    return bus


def children(acc):
    n = acc.get_child_count()
    out = []
    for i in range(n):
        c = acc.get_child_at_index(i)
        if c is not None:
            out.append(c)
    return out


def walk(acc, depth=0, max_depth=30):
    yield acc
    if depth >= max_depth:
        return
    for c in children(acc):
        yield from walk(c, depth + 1, max_depth)


def role(acc):
    return acc.get_role_name()


def name(acc):
    return acc.get_name() or ""


def states(acc):
    return acc.get_state_set()


def showing(acc):
    st = states(acc)
    return st.contains(Atspi.StateType.SHOWING) and st.contains(Atspi.StateType.VISIBLE)


def enabled(acc):
    return states(acc).contains(Atspi.StateType.ENABLED)


def extents(acc):
    e = acc.get_extents(Atspi.CoordType.SCREEN)
    return e.x, e.y, e.width, e.height


def find_app(app_name, timeout=DEFAULT_TIMEOUT):
    def look():
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            if name(app) == app_name:
                # Qt's tree changes under us all the time: no stale cache.
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        return None
    return wait_for(look, timeout, 0.2, f"the application {app_name!r} on the AT-SPI bus")


def find(root, pred, what, timeout=DEFAULT_TIMEOUT, visible=True):
    """The first descendant for which pred holds (and which shows, unless visible is False)."""
    def look():
        for a in walk(root):
            try:
                if pred(a) and (not visible or showing(a)):
                    return a
            except gi.repository.GLib.Error:
                continue
        return None
    return wait_for(look, timeout, 0.1, what)


def find_all(root, pred):
    out = []
    for a in walk(root):
        try:
            if pred(a):
                out.append(a)
        except gi.repository.GLib.Error:
            continue
    return out


def top_levels(app):
    return children(app)


def text_of(acc):
    t = acc.get_text_iface()
    if t is None:
        return None
    return t.get_text(0, t.get_character_count())


# ---- X ---------------------------------------------------------------------------------------

class XDesk:
    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        if not self.d.has_extension("XTEST"):
            raise DriverError("the X server has no XTEST extension")
        self.shift_code = self.d.keysym_to_keycode(XK.XK_Shift_L)
        self.ctrl_code = self.d.keysym_to_keycode(XK.XK_Control_L)

    # input
    def move(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=int(x), y=int(y))
        self.d.sync()

    def click_at(self, x, y, button=1):
        self.move(x, y)
        time.sleep(0.03)
        xtest.fake_input(self.d, X.ButtonPress, button)
        self.d.sync()
        time.sleep(0.03)
        xtest.fake_input(self.d, X.ButtonRelease, button)
        self.d.sync()

    def keycode_for(self, keysym):
        """The keycode and whether Shift is needed for keysym under the server's mapping."""
        for code, index in self.d.keysym_to_keycodes(keysym):
            if index in (0, 1):
                return code, index == 1
        raise DriverError(f"no keycode for keysym {keysym:#x}")

    def key(self, keysym_name, shift=False, ctrl=False):
        ks = XK.string_to_keysym(keysym_name)
        if ks == 0:
            raise DriverError(f"unknown keysym {keysym_name!r}")
        code, need_shift = self.keycode_for(ks)
        self.tap(code, shift or need_shift, ctrl)

    def tap(self, code, shift=False, ctrl=False):
        mods = ([self.ctrl_code] if ctrl else []) + ([self.shift_code] if shift else [])
        for m in mods:
            xtest.fake_input(self.d, X.KeyPress, m)
        xtest.fake_input(self.d, X.KeyPress, code)
        self.d.sync()
        time.sleep(0.02)
        xtest.fake_input(self.d, X.KeyRelease, code)
        for m in reversed(mods):
            xtest.fake_input(self.d, X.KeyRelease, m)
        self.d.sync()
        time.sleep(0.02)

    def type_text(self, text):
        for ch in text:
            ks = XK.string_to_keysym(ch) if ch.isalnum() else 0
            if ks == 0:
                ks = ord(ch) if ord(ch) < 0x100 else 0x01000000 | ord(ch)
            code, shift = self.keycode_for(ks)
            self.tap(code, shift)

    # pixels
    def grab(self, x, y, w, h):
        img = self.root.get_image(int(x), int(y), int(w), int(h), X.ZPixmap, 0xFFFFFFFF)
        return hashlib.sha1(img.data).hexdigest()

    def grab_pixels(self, x, y, w, h):
        return self.root.get_image(int(x), int(y), int(w), int(h), X.ZPixmap, 0xFFFFFFFF).data

    # windows
    def atom(self, n):
        return self.d.intern_atom(n)

    def client_windows(self):
        """Top-level client windows with their WM_NAME (UTF-8 title when set)."""
        out = []
        net_name = self.atom("_NET_WM_NAME")
        utf8 = self.atom("UTF8_STRING")

        def visit(w):
            try:
                prop = w.get_full_property(net_name, utf8)
                title = prop.value.decode("utf-8", "replace") if prop else w.get_wm_name()
                if title is not None and w.get_wm_state() is not None:
                    out.append((w, title if isinstance(title, str) else title.decode()))
                    return
                for c in w.query_tree().children:
                    visit(c)
            except Exception:  # a window that went away meanwhile
                return
        for c in self.root.query_tree().children:
            visit(c)
        return out

    def window_titled(self, title):
        for w, t in self.client_windows():
            if t == title:
                return w
        return None

    def close_window(self, w):
        """Asks the window manager to close w as its close button would."""
        ev = protocol.event.ClientMessage(
            window=w, client_type=self.atom("_NET_CLOSE_WINDOW"),
            data=(32, [X.CurrentTime, 2, 0, 0, 0]))
        self.root.send_event(ev, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.sync()

    def activate(self, w):
        ev = protocol.event.ClientMessage(
            window=w, client_type=self.atom("_NET_ACTIVE_WINDOW"),
            data=(32, [2, X.CurrentTime, 0, 0, 0]))
        self.root.send_event(ev, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.sync()

    def focus_window(self):
        return self.d.get_input_focus().focus


class FocusWindow:
    """A small window of another X client that takes the keyboard focus and counts the key
    presses it receives, standing in for the game."""

    def __init__(self, x=1600, y=40, w=240, h=120):
        self.d = display.Display()
        s = self.d.screen()
        self.win = s.root.create_window(
            x, y, w, h, 0, s.root_depth, X.InputOutput, X.CopyFromParent,
            background_pixel=s.white_pixel,
            event_mask=X.KeyPressMask | X.StructureNotifyMask | X.FocusChangeMask)
        self.win.set_wm_name("soak focus window")
        self.win.set_wm_hints(flags=Xutil_InputHint, input=1)
        self.win.change_property(self.d.intern_atom("WM_PROTOCOLS"), Xatom.ATOM, 32,
                                 [self.d.intern_atom("WM_TAKE_FOCUS")])
        self.win.map()
        self.d.sync()
        self.presses = 0
        self.mapped = False
        wait_for(self._mapped, 20, 0.05, "the focus window to be mapped")

    def _pump(self):
        while self.d.pending_events():
            ev = self.d.next_event()
            if ev.type == X.MapNotify:
                self.mapped = True
            elif ev.type == X.KeyPress:
                self.presses += 1

    def _mapped(self):
        self._pump()
        return self.mapped

    def take_focus(self, desk):
        """Focuses this window through the window manager, as a click would."""
        def focused():
            self._pump()
            return desk.focus_window() == self.win.id or \
                getattr(desk.focus_window(), "id", None) == self.win.id
        for _ in range(3):
            desk.activate(desk.d.create_resource_object("window", self.win.id))
            try:
                return wait_for(focused, 5, 0.05, "the focus window to take the focus")
            except DriverError:
                self.win.set_input_focus(X.RevertToParent, X.CurrentTime)
                self.d.sync()
        return wait_for(focused, 10, 0.05, "the focus window to take the focus")

    def count(self):
        self._pump()
        return self.presses


Xutil_InputHint = 1
