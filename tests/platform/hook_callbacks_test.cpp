// The registrations every keyboard hook keeps, and the fake hook's thread.
#include "platform/hook_callbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/fake/fake_keyboard_hook.h"
#include "platform/latency_trace.h"

namespace trelvo {
namespace {

// Names are checked against a fixed table and matched exactly. Case matters (Esc is refused, esc
// is accepted), a doubled space is refused, and f24 is accepted while f25 is not.
TEST(HookCallbacks, NamesOutsideTheTableAreRefusedAsInvalid) {
    HookCallbacks c;
    for (const char* bad : {"", "Esc", "mouse 4", "num  1", "f25"})
        EXPECT_EQ(c.add_hotkey(bad, [] {}), HookStatus::invalid_value) << bad;
    for (const char* good : {"esc", "1", "num 1", "f24", "alt gr", "\\"})
        EXPECT_EQ(c.add_hotkey(good, [] {}), HookStatus::ok) << good;
    // Only the six accepted names are recorded, because a refused add leaves the registrations
    // unchanged.
    EXPECT_EQ(c.registered().hotkeys.size(), 6u);
}

// A press runs each matching registration in the order it was added, with hotkeys and press-any
// callbacks interleaved. A key with no hotkey, such as 9, reaches only the press-any callbacks.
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

// remove_all inside a callback stops the hotkey registered before it from running for that same
// press. The hotkey added in its place runs only from the next press on.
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

// Only mouse3 to mouse5 can be bound, and only in lower case.
TEST(HookCallbacks, ButtonsAreBoundLikeKeysButTheLeftAndRightButtonsAreNot) {
    HookCallbacks c;
    for (const char* good : {"mouse3", "mouse4", "mouse5"})
        EXPECT_EQ(c.add_hotkey(good, [] {}), HookStatus::ok) << good;
    for (const char* bad : {"mouse1", "mouse2", "mouse6", "MOUSE4"})
        EXPECT_EQ(c.add_hotkey(bad, [] {}), HookStatus::invalid_value) << bad;
}

// The filter runs before anything else, for presses and releases alike. Returning false for 2
// holds back its hotkey, yet the press-any callback still sees the press. Releases and mouse2
// reach only the filter.
TEST(HookCallbacks, TheFilterSeesEveryPressAndReleaseFirstAndHoldsBackOnlyHotkeys) {
    HookCallbacks c;
    std::vector<std::string> calls;
    c.set_input_filter([&](const InputEvent& e) {
        calls.push_back("filter " + e.name + (e.pressed ? " down" : " up"));
        return e.name != "2";
    });
    (void)c.add_hotkey("2", [&] { calls.push_back("two"); });
    (void)c.add_hotkey("mouse4", [&] { calls.push_back("mouse4"); });
    c.on_press_any([&](const KeyEvent& e) { calls.push_back("any " + e.name); });
    c.deliver("2");
    c.deliver("mouse4");
    c.deliver("mouse4", false);
    c.deliver("mouse2");
    c.deliver("mouse2", false);
    EXPECT_EQ(calls, (std::vector<std::string>{"filter 2 down", "any 2",                      //
                                               "filter mouse4 down", "mouse4", "any mouse4",  //
                                               "filter mouse4 up", "filter mouse2 down",
                                               "filter mouse2 up"}));

    // remove_all() keeps the filter; an empty one lets everything through.
    calls.clear();
    c.remove_all();
    (void)c.add_hotkey("2", [&] { calls.push_back("two"); });
    c.deliver("2");
    EXPECT_EQ(calls, (std::vector<std::string>{"filter 2 down"}));
    c.set_input_filter(nullptr);
    c.deliver("2");
    EXPECT_EQ(calls, (std::vector<std::string>{"filter 2 down", "two"}));
}

// A hook that records what is registered each time it is told of a change, and whether the
// registration lock was held then.
class RecordingHook final : public KeyboardHookBase {
public:
    struct Seen {
        int any_presses;
        std::vector<std::string> hotkeys;
        bool locked;
    };
    std::vector<Seen> seen;
    void deliver(const std::string& name) { callbacks().deliver(name); }

private:
    void registrations_changed() override {
        // A try_lock that succeeds means the registration lock was free, so it is released at
        // once. A failure means the lock was held while the hook was told of the change.
        const bool free = registration_lock().try_lock();
        if (free) registration_lock().unlock();
        const HookCallbacks::Registered now = callbacks().registered();
        seen.push_back({now.any_presses, now.hotkeys, !free});
    }
};

TEST(KeyboardHookBase, ForwardsToItsRegistrationsAndTellsOfEachChangeUnderTheLock) {
    RecordingHook hook;
    std::vector<std::string> calls;
    EXPECT_EQ(hook.add_hotkey("2", [&] { calls.push_back("two"); }), HookStatus::ok);
    EXPECT_EQ(hook.add_hotkey("Esc", [] {}), HookStatus::invalid_value);
    hook.on_press_any([&](const KeyEvent& e) { calls.push_back("any " + e.name); });
    hook.set_input_filter([&](const InputEvent& e) { return e.name != "3"; });
    hook.deliver("2");
    hook.deliver("3");
    hook.remove_all();
    hook.deliver("2");
    // The filter holds back 3, which still reaches the press-any callback. After remove_all the
    // press of 2 reaches nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"two", "any 2", "any 3"}));
    // The refused hotkey is a change asked for too; the filter is not a registration.
    const std::vector<std::pair<int, std::vector<std::string>>> expected = {
        {0, {"2"}}, {0, {"2"}}, {1, {"2"}}, {0, {}}};
    ASSERT_EQ(hook.seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hook.seen[i].any_presses, expected[i].first);
        EXPECT_EQ(hook.seen[i].hotkeys, expected[i].second);
        EXPECT_TRUE(hook.seen[i].locked);
    }
}

TEST(FakeKeyboardHook, DeliversOnItsOwnThread) {
    FakeKeyboardHook hook;
    std::thread::id seen;
    hook.on_press_any([&](const KeyEvent&) { seen = std::this_thread::get_id(); });
    // The check right after press relies on press returning only once the callback has run on the
    // hook's thread.
    hook.press("a");
    EXPECT_EQ(seen, hook.thread_id());
    EXPECT_NE(seen, std::this_thread::get_id());
}

// The trace the latency benchmarks read: a press is marked as it is delivered, marks from
// several threads all come back up to the capacity and none past it, and nothing is kept
// while it is off.
TEST(LatencyTrace, KeepsEveryThreadsMarksUpToItsCapacityAndNothingWhileOff) {
    HookCallbacks c;
    // A press delivered before start leaves no mark.
    c.deliver("2");
    // Capacity 3: the hook_event mark from the next press and two of the other thread's three
    // marks fill it, so the third mark, a paint_end, is dropped.
    trace::start(3);
    c.deliver("2");
    std::thread other([] {
        trace::mark(trace::Point::ui_arrival);
        trace::mark(trace::Point::paint_end);
        trace::mark(trace::Point::paint_end);
    });
    other.join();
    std::vector<trace::Mark> marks = trace::stop();
    // Delivered after stop, so it is not in marks.
    c.deliver("2");
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].point, trace::Point::hook_event);
    EXPECT_EQ(marks[1].point, trace::Point::ui_arrival);
    EXPECT_EQ(marks[2].point, trace::Point::paint_end);
    EXPECT_LE(marks[0].ns, marks[1].ns);
    EXPECT_LE(marks[1].ns, trace::now_ns());

    trace::start(8);
    EXPECT_TRUE(trace::stop().empty()) << "a new start kept the marks of the last one";
}

}  // namespace
}  // namespace trelvo
