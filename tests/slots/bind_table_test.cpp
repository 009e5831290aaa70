// The bind table without a display: captures finished on the fake hook's thread while the
// test's own thread works on the same table, as the UI thread does.
#include "slots/bind_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/fake/fake_keyboard_hook.h"

namespace trelvo {
namespace {

/// What the table posted, in order, as text: "ui 2 [NONE]", "later", "skin 3".
class Posts {
public:
    BindPosts sink() {
        return {
            .update_bind_ui =
                [this](SlotNumber s, const QString& t) {
                    add(QStringLiteral("ui %1 %2").arg(s).arg(t));
                },
            .setup_weapon_hotkeys_later = [this] { add(QStringLiteral("later")); },
            .safe_change_skin = [this](SlotNumber s) { add(QStringLiteral("skin %1").arg(s)); },
            .toggle_visibility = [this] { add(QStringLiteral("visible")); },
        };
    }
    QStringList take() {
        std::lock_guard lock(mutex_);
        return std::exchange(list_, {});
    }

private:
    void add(const QString& s) {
        std::lock_guard lock(mutex_);
        list_ << s;
    }
    std::mutex mutex_;
    QStringList list_;
};

Keybinds binds_of(std::initializer_list<std::pair<SlotNumber, const char*>> entries) {
    Keybinds k;
    for (const auto& [s, key] : entries)
        k.set(s, key ? std::optional<KeyName>(QString::fromUtf8(key)) : std::nullopt);
    return k;
}

struct Fixture {
    explicit Fixture(Keybinds start) : keybinds(std::move(start)) { table.setup_weapon_hotkeys(); }
    Keybinds keybinds;
    FakeKeyboardHook hook;
    Posts posts;
    BindTable table{keybinds, hook, posts.sink()};
};

TEST(BindTable, ACaptureEndedOnTheHookThreadPostsCaptionsThenTheReRegistration) {
    Fixture f(binds_of({{1, "1"}, {2, "2"}, {6, "6"}, {7, "2"}}));
    f.posts.take();
    EXPECT_EQ(f.table.listen_for_bind(6), std::nullopt);
    f.hook.press("2");
    // Both holders of "2" lose it (a file may bind a key twice); the captions come first.
    EXPECT_EQ(f.posts.take(), (QStringList{"ui 2 [NONE]", "ui 7 [NONE]", "ui 6 [2]", "later"}));
    EXPECT_EQ(f.keybinds, binds_of({{1, "1"}, {2, nullptr}, {6, "2"}, {7, nullptr}}));
    EXPECT_EQ(f.table.listening_for(), std::nullopt);
    // Nothing is registered until the re-registration runs.
    EXPECT_EQ(f.hook.registered().hotkeys.size() + f.hook.registered().any_presses, 0u);
    f.hook.press("1");
    EXPECT_TRUE(f.posts.take().isEmpty());
    f.table.setup_weapon_hotkeys();
    EXPECT_EQ(f.hook.registered().hotkeys, (std::vector<std::string>{"1", "2"}));
}

TEST(BindTable, HotkeysPostTheirSlotsInTheMapsOrderAndSkipRefusedNames) {
    Fixture f(binds_of({{3, "q"}, {1, "bogus"}, {2, "q"}, {4, nullptr}}));
    EXPECT_EQ(f.hook.registered().hotkeys, (std::vector<std::string>{"q", "q"}));
    f.hook.press("q");
    f.hook.press("w");
    EXPECT_EQ(f.posts.take(), (QStringList{"skin 3", "skin 2"}));
}

TEST(BindTable, EndingACaptureWritesNothingAndPutsTheHotkeysBack) {
    Fixture f(binds_of({{1, "1"}, {2, "2"}}));
    EXPECT_EQ(f.table.end_capture(), std::nullopt);
    EXPECT_EQ(f.table.listen_for_bind(2), std::nullopt);
    EXPECT_EQ(f.table.end_capture(), 2);
    f.hook.press("9");
    f.hook.press("1");
    EXPECT_EQ(f.posts.take(), (QStringList{"skin 1"}));
    EXPECT_EQ(f.keybinds, binds_of({{1, "1"}, {2, "2"}}));
}

// The UI thread starts, ends and re-registers captures and reads and edits the map while the
// hook's thread presses keys. Map accesses go on while each capture waits, so that they meet
// its end on the other thread. Run under ThreadSanitizer too; the invariants
// hold in every order.
TEST(BindTable, CapturesRacingTheUiThreadKeepOneSlotPerKey) {
    Fixture f(binds_of({{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}}));
    std::atomic<bool> done = false;
    std::thread presser([&] {
        const char* keys[] = {"1", "2", "3", "esc", "a"};
        for (int i = 0; !done; ++i) f.hook.press(keys[i % 5]);
    });
    size_t bound = 0;
    for (int round = 0; round < 300; ++round) {
        f.table.listen_for_bind(1 + round % 5);
        // Until the hook's thread has ended the capture, or a bound on the wait.
        for (int burst = 0; burst < 10000 && f.table.listening_for(); ++burst) {
            for (int i = 0; i < 40; ++i) {
                f.table.with_keybinds([&] {
                    f.keybinds.set(5 + i % 3, std::nullopt);
                    for (const auto& [slot, key] : f.keybinds) bound += key.has_value();
                });
            }
        }
        if (round % 3 == 0) f.table.end_capture();
        if (round % 3 == 1) f.table.setup_weapon_hotkeys();
    }
    done = true;
    presser.join();
    f.table.end_capture();
    std::set<QString> seen;
    f.table.with_keybinds([&] {
        for (const auto& [slot, key] : f.keybinds) {
            if (key) {
                EXPECT_TRUE(seen.insert(*key).second) << key->toStdString() << " twice";
            }
        }
    });
    EXPECT_GT(bound, 0u);
    EXPECT_EQ(f.table.listening_for(), std::nullopt);
    EXPECT_EQ(f.table.listen_for_bind(1), std::nullopt);
    EXPECT_EQ(f.table.listening_for(), 1) << "a click while no capture waits starts one";
}

TEST(BindTable, TheMiddleAndSideButtonsEndACaptureButTheLeftAndRightDoNot) {
    Fixture f(binds_of({{1, "mouse4"}, {2, "2"}}));
    f.table.listen_for_bind(2);
    f.posts.take();
    // The hook reports the right button to its filter alone; a capture never sees it.
    f.hook.press("mouse2");
    EXPECT_EQ(f.table.listening_for(), SlotNumber(2));
    f.hook.press("mouse4");
    EXPECT_EQ(f.posts.take(), (QStringList{"ui 1 [NONE]", "ui 2 [MOUSE4]", "later"}));
    f.table.setup_weapon_hotkeys();
    f.hook.press("mouse4");
    EXPECT_EQ(f.posts.take(), (QStringList{"skin 2"}));
}

TEST(BindTable, AKeyCaptureForASettingHandsOverTheNextKeyAndLeavesTheBindsAlone) {
    const Keybinds start = binds_of({{1, "1"}, {2, "t"}});
    Fixture f(start);
    f.posts.take();
    std::vector<std::string> got;
    std::mutex got_mutex;
    const auto done = [&](const std::string& key) {
        std::lock_guard lock(got_mutex);
        got.push_back(key);
    };
    EXPECT_EQ(f.table.listen_for_key(done), std::nullopt);
    EXPECT_TRUE(f.table.capturing());
    EXPECT_EQ(f.table.listening_for(), std::nullopt);
    // No hotkey acts while it waits; a button is passed over.
    f.hook.press("mouse5");
    f.hook.press("t");
    EXPECT_EQ(got, (std::vector<std::string>{"t"}));
    EXPECT_EQ(f.posts.take(), (QStringList{"later"}));
    EXPECT_EQ(f.keybinds, start);
    EXPECT_FALSE(f.table.capturing());
    f.table.setup_weapon_hotkeys();
    EXPECT_EQ(f.hook.registered().hotkeys, (std::vector<std::string>{"1", "t"}));

    // Esc is handed over too (it clears the setting), and an ended capture hands over nothing.
    f.table.listen_for_key(done);
    f.hook.press("esc");
    f.table.listen_for_key(done);
    EXPECT_EQ(f.table.end_capture(), std::nullopt);
    EXPECT_EQ(f.hook.registered().hotkeys, (std::vector<std::string>{"1", "t"}));
    f.hook.press("2");
    EXPECT_EQ(got, (std::vector<std::string>{"t", "esc"}));
}

// A capture started while another waits takes over: the first ends as end_capture() ends it
// (its bind as it was, a key capture told that it ended without a key), and the next press
// goes to the new one alone.
TEST(BindTable, ACaptureStartedWhileAnotherWaitsTakesOver) {
    struct Start {
        std::optional<SlotNumber> slot;  // a slot's capture, else a key capture
    };
    struct Case {
        const char* name;
        std::vector<Start> starts;
        std::vector<std::optional<SlotNumber>> taken_over;  // what each start returned
        int key_captures_ended;
        const char* press;
        QStringList posts;
        Keybinds binds;
        std::vector<std::string> keys_taken;
    };
    const Keybinds start = binds_of({{1, "1"}, {2, "2"}, {3, "3"}});
    const Case cases[] = {
        {"a slot over a slot",
         {{2}, {3}},
         {std::nullopt, 2},
         0,
         "q",
         {"ui 3 [Q]", "later"},
         binds_of({{1, "1"}, {2, "2"}, {3, "q"}}),
         {}},
        {"the same slot again listens on",
         {{2}, {2}},
         {std::nullopt, 2},
         0,
         "1",
         {"ui 1 [NONE]", "ui 2 [1]", "later"},
         binds_of({{1, nullptr}, {2, "1"}, {3, "3"}}),
         {}},
        {"a key capture over a slot",
         {{2}, {}},
         {std::nullopt, 2},
         0,
         "3",
         {"later"},
         start,
         {"3"}},
        {"a slot over a key capture",
         {{}, {1}},
         {std::nullopt, std::nullopt},
         1,
         "2",
         {"ui 2 [NONE]", "ui 1 [2]", "later"},
         binds_of({{1, "2"}, {2, nullptr}, {3, "3"}}),
         {}},
        {"a key capture over a key capture",
         {{}, {}},
         {std::nullopt, std::nullopt},
         1,
         "t",
         {"later"},
         start,
         {"t"}},
        {"three in a row",
         {{1}, {}, {3}},
         {std::nullopt, 1, std::nullopt},
         1,
         "esc",
         {"ui 3 [NONE]", "later"},
         binds_of({{1, "1"}, {2, "2"}, {3, nullptr}}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(start);
        std::vector<std::string> taken;
        int ended = 0;
        std::vector<std::optional<SlotNumber>> returned;
        for (const Start& s : c.starts) {
            if (s.slot) {
                returned.push_back(f.table.listen_for_bind(*s.slot));
            } else {
                returned.push_back(f.table.listen_for_key(
                    [&](const std::string& key) { taken.push_back(key); }, [&] { ++ended; }));
            }
        }
        EXPECT_EQ(returned, c.taken_over);
        EXPECT_EQ(ended, c.key_captures_ended);
        EXPECT_EQ(f.table.listening_for(), c.starts.back().slot);
        // Only the new capture's callback is registered.
        EXPECT_EQ(f.hook.registered().any_presses, 1);
        EXPECT_TRUE(f.hook.registered().hotkeys.empty());
        f.posts.take();
        f.hook.press(c.press);
        f.hook.press("9");
        EXPECT_EQ(f.posts.take(), c.posts);
        EXPECT_EQ(f.keybinds, c.binds);
        EXPECT_EQ(taken, c.keys_taken);
        EXPECT_FALSE(f.table.capturing());
        // A key capture that finished is not told it ended, also once it is long over.
        f.table.end_capture();
        EXPECT_EQ(ended, c.key_captures_ended);
    }
}

TEST(BindTable, EndingAKeyCaptureTellsItOnceAndAFinishedOneNever) {
    Fixture f(binds_of({{1, "1"}}));
    int ended = 0;
    f.table.listen_for_key([](const std::string&) {}, [&] { ++ended; });
    EXPECT_EQ(f.table.end_capture(), std::nullopt);
    EXPECT_EQ(f.table.end_capture(), std::nullopt);
    EXPECT_EQ(ended, 1);
    f.table.listen_for_key([](const std::string&) {}, [&] { ++ended; });
    f.hook.press("k");
    f.table.listen_for_bind(1);
    f.table.end_capture();
    EXPECT_EQ(ended, 1);
}

// The visibility key is a hotkey of its own: it takes its key from a slot bound to it, goes
// during a capture as the slots' hotkeys do, and comes back with them.
TEST(BindTable, TheVisibilityKeyFlipsTheSwitchInsteadOfTheSlotBoundToIt) {
    Fixture f(binds_of({{1, "1"}, {2, "v"}, {3, "3"}}));
    f.table.set_visibility_key(QStringLiteral("v"));
    EXPECT_EQ(f.hook.registered().hotkeys, (std::vector<std::string>{"1", "v", "3"}));
    f.table.setup_weapon_hotkeys();
    EXPECT_EQ(f.hook.registered().hotkeys, (std::vector<std::string>{"1", "3", "v"}));
    f.hook.press("v");
    f.hook.press("3");
    EXPECT_EQ(f.posts.take(), (QStringList{"visible", "skin 3"}));

    // Set while a capture waits, it waits too, and the capture's key goes to the slot.
    f.table.listen_for_bind(1);
    f.table.set_visibility_key(QStringLiteral("k"));
    f.table.setup_weapon_hotkeys();
    EXPECT_EQ(f.hook.registered().hotkeys, std::vector<std::string>{});
    f.hook.press("k");
    EXPECT_EQ(f.posts.take(), (QStringList{"ui 1 [K]", "later"}));
    f.table.setup_weapon_hotkeys();
    EXPECT_EQ(f.hook.registered().hotkeys, (std::vector<std::string>{"v", "3", "k"}));
    f.hook.press("k");
    f.hook.press("v");
    EXPECT_EQ(f.posts.take(), (QStringList{"visible", "skin 2"}));

    // A name the hook refuses is skipped like a slot's; none removes it.
    f.table.set_visibility_key(QStringLiteral("hyper"));
    f.table.setup_weapon_hotkeys();
    EXPECT_EQ(f.hook.registered().hotkeys, (std::vector<std::string>{"k", "v", "3"}));
    f.table.set_visibility_key(std::nullopt);
    f.table.setup_weapon_hotkeys();
    f.hook.press("k");
    EXPECT_EQ(f.posts.take(), (QStringList{"skin 1"}));
}

}  // namespace
}  // namespace trelvo
