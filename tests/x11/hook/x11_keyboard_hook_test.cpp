// The X11 hook on a real server: keys and mouse buttons sent to another program that has the
// focus, also while it grabs the keyboard, with modifiers, held down, under a left-handed
// pointer mapping and on other keyboard layouts switched while the hook runs; and a stop.
//
// Every wait is bounded. An event that must not arrive is checked by sending a marker key after
// it: the server delivers in order, so once the marker has arrived, anything sent before it has.
// Only the pointer may lag behind: a window manager's click-to-focus grab freezes it until the
// manager lets the click through, so the marker waits until the server shows every button up.
#include "platform/x11/x11_keyboard_hook.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// After gtest, which Xlib's None macro breaks.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace trelvo::test {
namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;

// Generous: the machine running the tests may be busy with builds.
constexpr auto arrival_timeout = 10s;

// Where the marker key sits on every layout, and its name.
constexpr const char* marker_place = "FK12";
constexpr const char* marker_name = "f12";

/// Runs a program to its end, within timeout; empty on success, otherwise what went wrong.
std::string run_program(const std::vector<std::string>& args,
                        std::chrono::milliseconds timeout = 30s) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int err = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ))
        return args[0] + " could not start: " + std::strerror(err);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0
                       ? std::string()
                       : args[0] + " failed with status " + std::to_string(status);
        if (done < 0) return args[0] + ": waitpid failed";
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return args[0] + " did not finish in time";
        }
        std::this_thread::sleep_for(10ms);
    }
}

/// "Another program": a window of its own connection that holds the keyboard focus, sees the
/// keys and buttons that reach it, and sends input through XTest.
class Game {
public:
    Game() {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) {
            problem_ = "no X server at $DISPLAY";
            return;
        }
        int event, error, major, minor;
        if (!XTestQueryExtension(dpy_, &event, &error, &major, &minor)) {
            problem_ = "no XTest";
            return;
        }
        int xi_opcode, xi_major = 2, xi_minor = 0;
        if (!XQueryExtension(dpy_, "XInputExtension", &xi_opcode, &event, &error) ||
            XIQueryVersion(dpy_, &xi_major, &xi_minor) != Success) {
            problem_ = "no XInput 2";
            return;
        }
        int devices = 0;
        if (XIDeviceInfo* info = XIQueryDevice(dpy_, XIAllMasterDevices, &devices)) {
            for (int i = 0; i < devices && !pointer_; ++i)
                if (info[i].use == XIMasterPointer) pointer_ = info[i].deviceid;
            XIFreeDeviceInfo(info);
        }
        if (!pointer_) {
            problem_ = "no master pointer";
            return;
        }
        const int screen = DefaultScreen(dpy_);
        window_ = XCreateSimpleWindow(dpy_, RootWindow(dpy_, screen), 0, 0, 300, 200, 0,
                                      BlackPixel(dpy_, screen), WhitePixel(dpy_, screen));
        XSelectInput(dpy_, window_, KeyPressMask | ButtonPressMask | StructureNotifyMask);
        XStoreName(dpy_, window_, "the game");
        if (!map_window()) {
            problem_ = "the window was never mapped";
            return;
        }
        if (!take_focus()) problem_ = "the window did not get the focus";
    }
    ~Game() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    /// Empty once the window is mapped and focused.
    const std::string& problem() const { return problem_; }
    Display* display() const { return dpy_; }

    bool has_focus() const {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy_, &focus, &revert);
        return focus == window_;
    }

    bool grab_keyboard() {
        const int status =
            XGrabKeyboard(dpy_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        XSync(dpy_, False);
        return status == GrabSuccess;
    }
    void ungrab_keyboard() {
        XUngrabKeyboard(dpy_, CurrentTime);
        XSync(dpy_, False);
    }

    /// The keycode of a keysym ("2", "Shift_L") in the layout the connection was opened with.
    int keycode(const char* keysym) const {
        return XKeysymToKeycode(dpy_, XStringToKeysym(keysym));
    }

    /// The keycode of the key at an XKB place ("AC01"), whatever the layout; 0 when none is.
    int keycode_at(const char* place) const {
        XkbDescPtr xkb = XkbGetMap(dpy_, 0, XkbUseCoreKbd);
        if (!xkb) return 0;
        int found = 0;
        if (XkbGetNames(dpy_, XkbKeyNamesMask, xkb) == Success)
            for (int kc = xkb->min_key_code; kc <= xkb->max_key_code && !found; ++kc)
                if (std::strncmp(xkb->names->keys[kc].name, place, XkbKeyNameLength) == 0)
                    found = kc;
        XkbFreeKeyboard(xkb, 0, True);
        return found;
    }

    void key(int keycode, bool down) {
        XTestFakeKeyEvent(dpy_, static_cast<unsigned>(keycode), down, CurrentTime);
        XSync(dpy_, False);
    }
    void tap(int keycode) {
        key(keycode, true);
        key(keycode, false);
    }
    void key_down(const char* keysym) { key(keycode(keysym), true); }
    void key_up(const char* keysym) { key(keycode(keysym), false); }
    void tap(const char* keysym) { tap(keycode(keysym)); }
    void tap_at(const char* place) { tap(keycode_at(place)); }

    void button(int number, bool down) {
        XTestFakeButtonEvent(dpy_, static_cast<unsigned>(number), down, CurrentTime);
        XSync(dpy_, False);
    }
    void click(int number) {
        button(number, true);
        button(number, false);
    }

    /// Puts the pointer over the window, so that its buttons go to it.
    void point_at(int dx = 0, int dy = 0) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(dpy_, window_, DefaultRootWindow(dpy_), 150 + dx, 100 + dy, &x, &y,
                              &child);
        XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
        XSync(dpy_, False);
    }

    /// Waits until the server has processed every button event sent: no button is down.
    bool buttons_up() {
        const auto deadline = std::chrono::steady_clock::now() + arrival_timeout;
        for (;;) {
            Window root = 0, child = 0;
            double rx, ry, wx, wy;
            XIButtonState buttons{};
            XIModifierState mods{};
            XIGroupState group{};
            bool up = true;
            if (XIQueryPointer(dpy_, pointer_, window_, &root, &child, &rx, &ry, &wx, &wy, &buttons,
                               &mods, &group)) {
                for (int i = 0; i < buttons.mask_len; ++i) up = up && buttons.mask[i] == 0;
                XFree(buttons.mask);
            }
            if (up) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
    }

    /// Waits for a key press of keycode or a button press of a button to reach the window.
    bool received_key(int keycode) { return received(KeyPress, keycode); }
    bool received_button(int number) { return received(ButtonPress, number); }

    void lock_group(int group) {
        XkbLockGroup(dpy_, XkbUseCoreKbd, static_cast<unsigned>(group));
        XSync(dpy_, False);
    }
    int locked_group() const {
        XkbStateRec state{};
        XkbGetState(dpy_, XkbUseCoreKbd, &state);
        return state.locked_group;
    }

private:
    bool wait_for_event(std::chrono::steady_clock::time_point deadline) {
        if (XPending(dpy_)) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        return poll(&p, 1, static_cast<int>(left.count())) > 0 && XPending(dpy_);
    }

    bool received(int type, int detail) {
        const auto deadline = std::chrono::steady_clock::now() + arrival_timeout;
        while (wait_for_event(deadline)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type == type && type == KeyPress && static_cast<int>(ev.xkey.keycode) == detail)
                return true;
            if (ev.type == type && type == ButtonPress &&
                static_cast<int>(ev.xbutton.button) == detail)
                return true;
        }
        return false;
    }

    // A window manager that is still starting (openbox right after it announced itself) may
    // drop a map request; the window then waits unmapped forever. Asking again gets it mapped.
    bool map_window() {
        const auto deadline = std::chrono::steady_clock::now() + arrival_timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            XMapRaised(dpy_, window_);
            XFlush(dpy_);
            const auto retry = std::min(deadline, std::chrono::steady_clock::now() + 250ms);
            while (wait_for_event(retry)) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                if (ev.type == MapNotify && ev.xmap.window == window_) return true;
            }
        }
        return false;
    }

    bool take_focus() {
        const auto deadline = std::chrono::steady_clock::now() + arrival_timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            XSetInputFocus(dpy_, window_, RevertToParent, CurrentTime);
            XSync(dpy_, False);
            if (has_focus()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    Display* dpy_ = nullptr;
    Window window_ = 0;
    int pointer_ = 0;
    std::string problem_;
};

/// What the hook reported, from its thread: every press and release its input filter saw
/// ("+mouse3", "-mouse3") and every press its catch-all saw ("mouse3").
class Recorder {
public:
    struct Log {
        bool complete = false;  // the marker arrived
        Names inputs;
        Names presses;
    };

    void attach(KeyboardHook& hook) {
        hook.set_input_filter([this](const InputEvent& e) {
            std::unique_lock lock(mutex_);
            inputs_.push_back((e.pressed ? "+" : "-") + e.name);
            if (e.pressed && e.name == gate_) {
                at_gate_ = true;
                changed_.notify_all();
                changed_.wait_for(lock, arrival_timeout, [&] { return gate_.empty(); });
                at_gate_ = false;
            }
            return !(e.pressed && e.name == blocked_);
        });
        hook.on_press_any([this](const KeyEvent& e) {
            std::lock_guard lock(mutex_);
            presses_.push_back(e.name);
            changed_.notify_all();
        });
    }

    /// The filter answers false for presses of name from now on; "" for none.
    void block_presses_of(std::string name) {
        std::lock_guard lock(mutex_);
        blocked_ = std::move(name);
    }

    /// The hook's thread waits in the filter at the next press of name until open_gate(), so
    /// that what is sent meanwhile queues up behind that press.
    void close_gate_at(std::string name) {
        std::lock_guard lock(mutex_);
        gate_ = std::move(name);
    }
    bool wait_at_gate() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, arrival_timeout, [&] { return at_gate_; });
    }
    void open_gate() {
        std::lock_guard lock(mutex_);
        gate_.clear();
        changed_.notify_all();
    }

    /// Waits for the marker's press, then hands over what came before it and forgets it.
    Log take_until_marker() {
        std::unique_lock lock(mutex_);
        Log log;
        log.complete = changed_.wait_for(lock, arrival_timeout, [&] {
            return std::find(presses_.begin(), presses_.end(), marker_name) != presses_.end();
        });
        log.inputs = std::exchange(inputs_, {});
        log.presses = std::exchange(presses_, {});
        std::erase(log.inputs, std::string("+") + marker_name);
        std::erase(log.presses, marker_name);
        return log;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Names inputs_;
    Names presses_;
    std::string blocked_;
    std::string gate_;
    bool at_gate_ = false;
};

class X11Hook : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(game.problem(), "");
        ASSERT_TRUE(hook.running()) << "the hook did not start (no XInput 2.2 or XKB?)";
        seen.attach(hook);
    }

    /// Sends the marker key and returns what the hook reported before it.
    Recorder::Log settle() {
        EXPECT_TRUE(game.buttons_up()) << "the server still holds a button down";
        game.tap_at(marker_place);
        Recorder::Log log = seen.take_until_marker();
        EXPECT_TRUE(log.complete) << "the marker key did not reach the hook in time";
        return log;
    }

    // Declared in this order so that the hook's thread stops before what its callbacks touch.
    Game game;
    Recorder seen;
    std::atomic<int> fired = 0;  // by the tests' hotkeys
    X11KeyboardHook hook;
};

TEST_F(X11Hook, SeesAKeyThatTheFocusedProgramAlsoReceivesEvenUnderAGrab) {
    for (const bool grabbed : {false, true}) {
        SCOPED_TRACE(grabbed ? "keyboard grabbed" : "no grab");
        if (grabbed) {
            ASSERT_TRUE(game.grab_keyboard());
        }
        fired = 0;
        ASSERT_EQ(hook.add_hotkey("6", [&] { ++fired; }), HookStatus::ok);
        game.tap("6");
        EXPECT_EQ(settle().presses, Names{"6"});
        EXPECT_EQ(fired, 1);
        EXPECT_TRUE(game.received_key(game.keycode("6")))
            << "the key was taken from the focused program";
        hook.remove_all();
        seen.attach(hook);
        if (grabbed) game.ungrab_keyboard();
    }
}

TEST_F(X11Hook, ModifiersHeldDoNotChangeTheName) {
    for (const char* modifier : {"Shift_L", "Control_L", "Alt_L"}) {
        game.key_down(modifier);
        game.tap("2");
        game.key_up(modifier);
    }
    game.tap("KP_Home");
    EXPECT_EQ(settle().presses, (Names{"shift", "2", "ctrl", "2", "alt", "2", "num 7"}));
}

TEST_F(X11Hook, AHeldKeyFiresOnce) {
    game.key_down("a");
    // Long enough for the server's auto-repeat; then a second press of the held key.
    std::this_thread::sleep_for(700ms);
    game.key_down("a");
    game.key_up("a");
    game.tap("b");
    const Recorder::Log log = settle();
    EXPECT_EQ(log.presses, (Names{"a", "b"}));
    EXPECT_EQ(log.inputs, (Names{"+a", "+b"})) << "keys reach the filter when pressed only";
}

TEST_F(X11Hook, ReportsTheMiddleRightAndSideButtonsPressedAndReleased) {
    game.point_at();
    const struct {
        int button;
        const char* name;
    } cases[] = {{2, "mouse3"}, {3, "mouse2"}, {8, "mouse4"}, {9, "mouse5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game.click(c.button);
        const Recorder::Log log = settle();
        const std::string name = c.name;
        EXPECT_EQ(log.inputs, (Names{"+" + name, "-" + name}));
        // The right button aims: the filter sees it, but it never binds.
        EXPECT_EQ(log.presses, name == "mouse2" ? Names{} : Names{name});
        EXPECT_TRUE(game.received_button(c.button)) << "the click was taken from the game";
    }
}

TEST_F(X11Hook, AHeldButtonReportsOnePressAndButtonsHeldTogetherKeepTheirOrder) {
    game.point_at();
    game.button(8, true);
    game.button(8, true);
    game.button(9, true);
    game.button(8, false);
    game.button(9, false);
    const Recorder::Log log = settle();
    EXPECT_EQ(log.inputs, (Names{"+mouse4", "+mouse5", "-mouse4", "-mouse5"}));
    EXPECT_EQ(log.presses, (Names{"mouse4", "mouse5"}));
}

TEST_F(X11Hook, TheLeftButtonTheWheelAndMotionReachNothing) {
    game.point_at();
    for (int i = 0; i < 50; ++i) game.point_at(i - 25, 25 - i);
    for (int button : {1, 4, 5, 6, 7}) game.click(button);
    game.point_at(10, 10);
    const Recorder::Log log = settle();
    EXPECT_EQ(log.inputs, Names{});
    EXPECT_EQ(log.presses, Names{});
    EXPECT_TRUE(game.received_button(1)) << "the left click did not happen";
}

TEST_F(X11Hook, AFilterThatRefusesAPressStopsItsHotkeysButNotTheCatchAll) {
    game.point_at();
    ASSERT_EQ(hook.add_hotkey("mouse4", [&] { ++fired; }), HookStatus::ok);
    ASSERT_EQ(hook.add_hotkey("6", [&] { ++fired; }), HookStatus::ok);
    const struct {
        const char* name;
        bool refused;
    } cases[] = {{"mouse4", false}, {"mouse4", true}, {"6", false}, {"6", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.refused ? " refused" : " let through"));
        seen.block_presses_of(c.refused ? c.name : "");
        fired = 0;
        if (std::string(c.name) == "mouse4")
            game.click(8);
        else
            game.tap("6");
        const Recorder::Log log = settle();
        EXPECT_EQ(fired, c.refused ? 0 : 1);
        EXPECT_EQ(log.presses, Names{c.name});
    }
}

/// Sets a pointer mapping for the test and puts the old one back.
class PointerMapping {
public:
    PointerMapping(Display* dpy, const std::vector<std::pair<int, int>>& swaps) : dpy_(dpy) {
        size_ = XGetPointerMapping(dpy_, old_, sizeof old_);
        unsigned char map[256];
        std::copy(old_, old_ + size_, map);
        for (const auto& [a, b] : swaps) std::swap(map[a - 1], map[b - 1]);
        set(map);
    }
    ~PointerMapping() { set(old_); }
    bool applied() const { return applied_; }

private:
    void set(const unsigned char* map) {
        // Busy while a button is down; the tests release every button they press.
        applied_ = XSetPointerMapping(dpy_, map, size_) == MappingSuccess;
        XSync(dpy_, False);
    }
    Display* dpy_;
    unsigned char old_[256] = {};
    int size_ = 0;
    bool applied_ = false;
};

TEST_F(X11Hook, ButtonsAreNamedAsThePointerMappingMakesThem) {
    game.point_at();
    {
        // Left-handed, and the side buttons the other way round.
        PointerMapping left_handed(game.display(), {{1, 3}, {8, 9}});
        ASSERT_TRUE(left_handed.applied());
        game.click(1);
        game.click(3);
        game.click(8);
        const Recorder::Log log = settle();
        EXPECT_EQ(log.inputs, (Names{"+mouse2", "-mouse2", "+mouse5", "-mouse5"}));
        EXPECT_TRUE(game.received_button(3)) << "the game saw another button than the hook";
    }
    // Back to the usual mapping, read again when it changed.
    game.click(3);
    EXPECT_EQ(settle().inputs, (Names{"+mouse2", "-mouse2"}));
}

/// Switches the server's keyboard layout for the test and puts "us" back.
class Layout {
public:
    static std::string set(const std::string& layout, const std::string& variant = "") {
        std::vector<std::string> args{"setxkbmap", "-layout", layout};
        if (!variant.empty()) args.insert(args.end(), {"-variant", variant});
        return run_program(args);
    }
    ~Layout() { set("us"); }
};

TEST_F(X11Hook, KeysAreNamedByTheLayoutInUseAndTheDigitRowByPlace) {
    Layout restore;
    const struct {
        const char* layout;
        const char* variant;
        std::vector<std::pair<const char*, const char*>> keys;  // place, name
    } cases[] = {
        {"us",
         "",
         {{"AE01", "1"},
          {"AE10", "0"},
          {"AD01", "q"},
          {"AC01", "a"},
          {"AB01", "z"},
          {"AE11", "-"}}},
        // AZERTY: "&", "'" and "-" unshifted on 1, 4 and 6.
        {"fr",
         "",
         {{"AE01", "1"},
          {"AE04", "4"},
          {"AE06", "6"},
          {"AE10", "0"},
          {"AC01", "q"},
          {"AD01", "a"},
          {"AD02", "z"},
          {"AB01", "w"},
          {"AC10", "m"}}},
        {"de", "", {{"AE01", "1"}, {"AD06", "z"}, {"AB01", "y"}, {"AC01", "a"}, {"AE11", ""}}},
        {"us",
         "dvorak",
         {{"AE01", "1"},
          {"AD01", "'"},
          {"AD02", ","},
          {"AD04", "p"},
          {"AC01", "a"},
          {"AC02", "o"},
          {"AB02", "q"},
          {"AB10", "z"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.variant);
        ASSERT_EQ(Layout::set(c.layout, c.variant), "");
        Names expected;
        for (const auto& [place, name] : c.keys) {
            const int keycode = game.keycode_at(place);
            ASSERT_NE(keycode, 0) << "no key at " << place;
            game.tap(keycode);
            if (*name) expected.emplace_back(name);
        }
        EXPECT_EQ(settle().presses, expected);
    }
}

TEST_F(X11Hook, AHotkeyFollowsItsKeyToWhereTheNewLayoutPutsIt) {
    Layout restore;
    ASSERT_EQ(hook.add_hotkey("q", [&] { ++fired; }), HookStatus::ok);
    game.tap_at("AD01");
    settle();
    EXPECT_EQ(fired, 1) << "us: q is AD01";
    ASSERT_EQ(Layout::set("fr"), "");
    game.tap_at("AD01");
    EXPECT_EQ(settle().presses, Names{"a"});
    EXPECT_EQ(fired, 1) << "fr: AD01 types a";
    game.tap_at("AC01");
    EXPECT_EQ(settle().presses, Names{"q"});
    EXPECT_EQ(fired, 2) << "fr: q is AC01";
}

TEST_F(X11Hook, TheLockedGroupOfAMultiLayoutKeymapIsFollowed) {
    Layout restore;
    const struct {
        const char* layouts;
        int group;
        Names names;  // of AD01, AC01 and AE01
    } cases[] = {
        {"us,fr", 0, {"q", "a", "1"}},
        {"us,fr", 1, {"a", "q", "1"}},
        {"us,fr", 0, {"q", "a", "1"}},
        // Cyrillic letters have no names: the first group that has one names the key.
        {"us,ru", 1, {"q", "a", "1"}},
        {"ru,fr", 0, {"a", "q", "1"}},
        {"ru,fr", 1, {"a", "q", "1"}},
    };
    std::string loaded;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layouts) + " group " + std::to_string(c.group));
        if (loaded != c.layouts) {
            ASSERT_EQ(Layout::set(c.layouts), "");
            loaded = c.layouts;
        }
        game.lock_group(c.group);
        ASSERT_EQ(game.locked_group(), c.group);
        for (const char* place : {"AD01", "AC01", "AE01"}) game.tap_at(place);
        EXPECT_EQ(settle().presses, c.names);
    }
    game.lock_group(0);
}

TEST_F(X11Hook, AKeyIsNamedInTheGroupItWasPressedInThoughTheGroupChangedSince) {
    Layout restore;
    ASSERT_EQ(Layout::set("us,fr"), "");
    // The hook reads the two switches and the keys between them only after the second switch.
    seen.close_gate_at("f11");
    game.tap_at("FK11");
    ASSERT_TRUE(seen.wait_at_gate()) << "the gate key did not reach the hook";
    game.lock_group(1);
    game.tap_at("AD01");
    game.lock_group(0);
    game.tap_at("AD01");
    seen.open_gate();
    EXPECT_EQ(settle().presses, (Names{"f11", "a", "q"}));
}

TEST(X11HookLife, StopsWhenDestroyedWhileWaitingForEvents) {
    auto hook = std::make_shared<X11KeyboardHook>();
    ASSERT_TRUE(hook->running());
    const auto started = std::chrono::steady_clock::now();
    while (hook->thread_id() == 0 && std::chrono::steady_clock::now() - started < arrival_timeout)
        std::this_thread::sleep_for(1ms);
    ASSERT_NE(hook->thread_id(), 0) << "the hook's thread never started";
    // Long enough for the thread to sit in select().
    std::this_thread::sleep_for(50ms);
    std::promise<void> stopped;
    auto done = stopped.get_future();
    // On a thread of its own, so that a hook that never stops fails the test instead of hanging.
    std::thread([hook = std::move(hook), stopped = std::move(stopped)]() mutable {
        hook.reset();
        stopped.set_value();
    }).detach();
    EXPECT_EQ(done.wait_for(arrival_timeout), std::future_status::ready)
        << "the hook's thread did not stop";
}

}  // namespace
}  // namespace trelvo::test
