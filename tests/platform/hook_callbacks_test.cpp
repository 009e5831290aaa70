// The registrations every keyboard hook keeps, and the fake hook's thread.
#include "platform/hook_callbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/fake/fake_keyboard_hook.h"

namespace trelvo {
namespace {

TEST(HookCallbacks, NamesOutsideTheTableAreRefusedAsInvalid) {
    HookCallbacks c;
    for (const char* bad : {"", "Esc", "mouse 4", "num  1", "f25"})
        EXPECT_EQ(c.add_hotkey(bad, [] {}), HookStatus::invalid_value) << bad;
    for (const char* good : {"esc", "1", "num 1", "f24", "alt gr", "\\"})
        EXPECT_EQ(c.add_hotkey(good, [] {}), HookStatus::ok) << good;
    EXPECT_EQ(c.registered().hotkeys.size(), 6u);
}

TEST(HookCallbacks, DeliversToTheKeysCallbacksAndEveryPressCallbackInOrder) {
    HookCallbacks c;
    std::vector<std::string> calls;
    (void)c.add_hotkey("2", [&] { calls.push_back("two"); });
    c.on_press_any([&](const KeyEvent& e) { calls.push_back("any " + e.name); });
    (void)c.add_hotkey("3", [&] { calls.push_back("three"); });
    (void)c.add_hotkey("2", [&] { calls.push_back("two again"); });
    c.deliver("2");
    c.deliver("9");
    EXPECT_EQ(calls, (std::vector<std::string>{"two", "any 2", "two again", "any 9"}));
}

TEST(HookCallbacks, RemovingAllFromACallbackSkipsTheRestOfThatPress) {
    HookCallbacks c;
    std::vector<std::string> calls;
    c.on_press_any([&](const KeyEvent&) {
        calls.push_back("first");
        c.remove_all();
        (void)c.add_hotkey("1", [&] { calls.push_back("added"); });
    });
    (void)c.add_hotkey("1", [&] { calls.push_back("removed"); });
    c.deliver("1");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    c.deliver("1");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(FakeKeyboardHook, DeliversOnItsOwnThread) {
    FakeKeyboardHook hook;
    std::thread::id seen;
    hook.on_press_any([&](const KeyEvent&) { seen = std::this_thread::get_id(); });
    hook.press("a");
    EXPECT_EQ(seen, hook.thread_id());
    EXPECT_NE(seen, std::this_thread::get_id());
}

}  // namespace
}  // namespace trelvo
