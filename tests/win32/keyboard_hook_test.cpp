// The program's keyboard hook on Windows, through its system-neutral interface.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32_keyboard_hook.h"
#include "test_windows.h"

namespace trelvo::win32::test {
namespace {

// Callbacks run on the hook's thread while the test thread reads, so each entry is added under the
// lock, and the calling thread is recorded with it so tests can check where each callback ran.
struct Log {
    void add(std::string entry) {
        std::lock_guard guard(lock);
        entries.push_back(std::move(entry));
        threads.push_back(std::this_thread::get_id());
    }
    // Returns a copy, so the caller can compare it without holding the lock.
    std::vector<std::string> snapshot() {
        std::lock_guard guard(lock);
        return entries;
    }
    std::mutex lock;
    std::vector<std::string> entries;
    std::vector<std::thread::id> threads;
};

// Members are built in declaration order, so the window exists before the hook. They are destroyed
// in reverse, so the hook goes before the log its callbacks write to. SetUp puts the window in
// front and the cursor over it, so injected keys and clicks land on it.
struct KeyboardHookOnWindows : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(bring_to_foreground(focused.hwnd()));
        ASSERT_TRUE(place_cursor_over(focused.hwnd()));
        ASSERT_TRUE(hook.installed());
    }
    // The mouse is registered a moment after a registration that wants it.
    void expect_mouse(bool observed) {
        EXPECT_TRUE(pump_until([&] { return hook.observes_mouse() == observed; }))
            << "the mouse " << (observed ? "not" : "still") << " registered";
    }
    // Presses vk, and waits until the focused window has it: by then the hook saw it too and
    // its callbacks are queued, so a short pump lets them run.
    void press(unsigned vk, bool extended = false) {
        // Counting key downs, rather than looking at the last key, lets the same key be pressed
        // twice in a row, as '2' is in the first test.
        const size_t before = focused.keys_down.size();
        send_key({vk, 0, extended});
        ASSERT_TRUE(pump_until([&] { return focused.keys_down.size() > before; }));
    }
    // Presses and releases a mouse button (MOUSEEVENTF_* down and up, with the X button), and
    // waits until the window under the cursor has both.
    void click(DWORD down, DWORD up, DWORD xbutton = 0) {
        const size_t before = focused.buttons.size();
        send_mouse(down, xbutton);
        send_mouse(up, xbutton);
        // The wait is for two more buttons, the down and the up.
        ASSERT_TRUE(pump_until([&] { return focused.buttons.size() >= before + 2; }));
    }
    // Waits for n entries, then a little longer for any that should not come.
    void settle(size_t n = 0) {
        // With n at 0 this passes at once, so a bare settle() only pumps for 100 ms to catch
        // callbacks that should not come.
        EXPECT_TRUE(pump_until([&] { return log.snapshot().size() >= n; }));
        pump_for(100);
    }

    TestWindow focused{L"focused", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0};
    Win32KeyboardHook hook;
    Log log;
};

// Enter without the extended flag must not fire "num enter", and '1' is not bound, so five presses
// give three entries.
TEST_F(KeyboardHookOnWindows, AHotkeyFiresForItsKeyOnlyOnTheHooksThread) {
    ASSERT_EQ(hook.add_hotkey("2", [&] { log.add("slot 2"); }), HookStatus::ok);
    ASSERT_EQ(hook.add_hotkey("num enter", [&] { log.add("slot 7"); }), HookStatus::ok);
    press('1');
    press('2');
    press(VK_RETURN);  // the main enter key, not the keypad's
    press(VK_RETURN, true);
    press('2');
    settle(3);
    EXPECT_EQ(log.snapshot(), (std::vector<std::string>{"slot 2", "slot 7", "slot 2"}));
    for (std::thread::id t : log.threads) EXPECT_NE(t, std::this_thread::get_id());
}

// "numpad 1" is not the table's spelling ("num 1"), so it is refused and leaves no callback
// behind; the press then logs nothing.
TEST_F(KeyboardHookOnWindows, ANameOutsideTheTableIsRefused) {
    EXPECT_EQ(hook.add_hotkey("numpad 1", [&] { log.add("never"); }), HookStatus::invalid_value);
    EXPECT_EQ(hook.add_hotkey("", [&] { log.add("never"); }), HookStatus::invalid_value);
    press(VK_NUMPAD1);
    settle();
    EXPECT_TRUE(log.snapshot().empty());
}

// The first remove_all drops slot 3 before the capture starts. The capture's own remove_all,
// called from inside its callback, ends it after one key, so the '3' that follows reaches nothing.
TEST_F(KeyboardHookOnWindows, ACaptureTakesOneKeyAndRemovesEveryCallbackFromInside) {
    ASSERT_EQ(hook.add_hotkey("3", [&] { log.add("slot 3"); }), HookStatus::ok);
    hook.remove_all();
    hook.on_press_any([&](const KeyEvent& e) {
        log.add("captured " + e.name);
        hook.remove_all();
    });
    press(VK_F7);
    press('3');
    settle(1);
    EXPECT_EQ(log.snapshot(), (std::vector<std::string>{"captured f7"}));
}

// Adding the same name again adds a second callback rather than replacing the first.
TEST_F(KeyboardHookOnWindows, OneKeyBoundTwiceCallsBothInTheOrderOfRegistration) {
    ASSERT_EQ(hook.add_hotkey("q", [&] { log.add("slot 2"); }), HookStatus::ok);
    ASSERT_EQ(hook.add_hotkey("q", [&] { log.add("slot 6"); }), HookStatus::ok);
    press('Q');
    settle(2);
    EXPECT_EQ(log.snapshot(), (std::vector<std::string>{"slot 2", "slot 6"}));
}

// Only XBUTTON1 is mouse4; XBUTTON2, the middle button and the '4' key don't fire it. A click
// fires once, not on both down and up, so two clicks give two entries.
TEST_F(KeyboardHookOnWindows, AHotkeyOnASideButtonRunsOncePerClickOfThatButtonOnly) {
    ASSERT_EQ(hook.add_hotkey("mouse4", [&] { log.add("slot 4"); }), HookStatus::ok);
    expect_mouse(true);
    click(MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1);
    click(MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON2);
    click(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
    press('4');
    click(MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1);
    settle(2);
    EXPECT_EQ(log.snapshot(), (std::vector<std::string>{"slot 4", "slot 4"}));
    for (std::thread::id t : log.threads) EXPECT_NE(t, std::this_thread::get_id());
}

// The expected log shows the filter sees every down and up, while on_press_any sees only presses,
// each after the filter's down. The right button reaches the filter but never the any-press
// callback.
TEST_F(KeyboardHookOnWindows, TheFilterSeesEveryPressAndReleaseAndTheRightButtonReachesItAlone) {
    hook.set_input_filter([&](const InputEvent& e) {
        log.add("filter " + e.name + (e.pressed ? " down" : " up"));
        return true;
    });
    hook.on_press_any([&](const KeyEvent& e) { log.add("any " + e.name); });
    expect_mouse(true);
    click(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    click(MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON2);
    press('K');
    settle(7);
    EXPECT_EQ(log.snapshot(), (std::vector<std::string>{
                                  "filter mouse2 down", "filter mouse2 up", "filter mouse5 down",
                                  "any mouse5", "filter mouse5 up", "filter k down", "any k"}));
}

// Key binds alone never need the mouse. Side or middle buttons, a waiting capture, or the aim
// button do, and the aim keeps it after remove_all.
TEST_F(KeyboardHookOnWindows, TheMouseIsObservedOnlyWhileABoundButtonACaptureOrTheAimWantIt) {
    struct Step {
        const char* what;
        std::function<void()> change;
        bool observed;
    };
    const std::vector<Step> steps{
        {"nothing registered", [] {}, false},
        {"a key bound", [&] { (void)hook.add_hotkey("2", [] {}); }, false},
        {"a side button bound", [&] { (void)hook.add_hotkey("mouse5", [] {}); }, true},
        {"every bind removed", [&] { hook.remove_all(); }, false},
        {"a capture waiting", [&] { hook.on_press_any([](const KeyEvent&) {}); }, true},
        {"the capture ended", [&] { hook.remove_all(); }, false},
        {"hiding while aiming on", [&] { hook.set_aim_button_wanted(true); }, true},
        {"a key bound beside it", [&] { (void)hook.add_hotkey("3", [] {}); }, true},
        {"binds removed, aiming still on", [&] { hook.remove_all(); }, true},
        {"hiding while aiming off", [&] { hook.set_aim_button_wanted(false); }, false},
        {"the middle button bound", [&] { (void)hook.add_hotkey("mouse3", [] {}); }, true},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_TRUE(pump_until([&] { return hook.observes_mouse() == step.observed; }))
            << step.what;
        // The state is read again 30 ms later, so a state that is reached and then flips back
        // still fails.
        pump_for(30);
        EXPECT_EQ(hook.observes_mouse(), step.observed) << step.what;
    }
}

// A capture that ends from inside its callback on a mouse button must also stop observing the
// mouse.
TEST_F(KeyboardHookOnWindows, ACaptureEndedOnASideButtonFromInsideLetsTheMouseGo) {
    hook.on_press_any([&](const KeyEvent& e) {
        log.add("captured " + e.name);
        hook.remove_all();
    });
    expect_mouse(true);
    click(MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1);
    settle(1);
    expect_mouse(false);
    EXPECT_EQ(log.snapshot(), (std::vector<std::string>{"captured mouse4"}));
}

}  // namespace
}  // namespace trelvo::win32::test
