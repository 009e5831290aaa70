// The X11 hook on a real server: keys typed into another program that has the focus, also
// while it grabs the keyboard, with modifiers and held down; and a prompt stop.
#include "platform/x11/x11_keyboard_hook.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "focused_window.h"

namespace trelvo::test {
namespace {

using namespace std::chrono_literals;

/// The names the hook reported, from its thread.
class Seen {
public:
    explicit Seen(KeyboardHook& hook) {
        hook.on_press_any([this](const KeyEvent& e) {
            std::lock_guard lock(mutex_);
            names_.push_back(e.name);
            changed_.notify_all();
        });
    }
    /// The names once count have arrived, or what came within the timeout.
    std::vector<std::string> wait_for(size_t count, std::chrono::milliseconds timeout = 2s) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return names_.size() >= count; });
        return names_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> names_;
};

class X11Hook : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.ready()) << "no X server with XTest at $DISPLAY";
        ASSERT_TRUE(hook.running()) << "the hook did not start (no XInput 2.2?)";
        ASSERT_TRUE(game.has_focus());
    }
    FocusedWindow game;
    X11KeyboardHook hook;
};

TEST_F(X11Hook, SeesAKeyThatTheFocusedProgramAlsoReceivesEvenUnderAGrab) {
    for (const bool grabbed : {false, true}) {
        SCOPED_TRACE(grabbed ? "keyboard grabbed" : "no grab");
        if (grabbed) {
            ASSERT_TRUE(game.grab_keyboard());
        }
        // Registered first, so that it has run once the catch-all has seen the press.
        bool fired = false;
        ASSERT_EQ(hook.add_hotkey("6", [&] { fired = true; }), HookStatus::ok);
        Seen seen(hook);
        game.tap("6");
        EXPECT_EQ(seen.wait_for(1), std::vector<std::string>{"6"});
        EXPECT_TRUE(fired);
        EXPECT_TRUE(game.received("6")) << "the key was taken from the focused program";
        hook.remove_all();
        if (grabbed) game.ungrab_keyboard();
    }
}

TEST_F(X11Hook, ModifiersHeldDoNotChangeTheName) {
    Seen seen(hook);
    for (const char* modifier : {"Shift_L", "Control_L", "Alt_L"}) {
        game.key_down(modifier);
        game.tap("2");
        game.key_up(modifier);
    }
    game.tap("KP_Home");
    EXPECT_EQ(seen.wait_for(7),
              (std::vector<std::string>{"shift", "2", "ctrl", "2", "alt", "2", "num 7"}));
}

TEST_F(X11Hook, AHeldKeyFiresOnce) {
    Seen seen(hook);
    game.key_down("a");
    // Long enough for the server's auto-repeat, and a second press of the held key.
    std::this_thread::sleep_for(700ms);
    game.key_down("a");
    game.key_up("a");
    game.tap("b");
    EXPECT_EQ(seen.wait_for(2), (std::vector<std::string>{"a", "b"}));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(seen.wait_for(3, 0ms), (std::vector<std::string>{"a", "b"}));
}

TEST(X11HookLife, StopsPromptlyWhenDestroyed) {
    auto hook = std::make_unique<X11KeyboardHook>();
    ASSERT_TRUE(hook->running());
    // Long enough for the thread to sit in select().
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    hook.reset();
    // A hook that polled would take its polling interval; the wake pipe ends select() at once.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
}

}  // namespace
}  // namespace trelvo::test
