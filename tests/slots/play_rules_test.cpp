// Aiming and the typing pause, as rules and as the filter of a hook whose presses come from
// its own thread.
#include "slots/play_rules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/fake/fake_keyboard_hook.h"

namespace trelvo {
namespace {

// A step: the right button pressed (+) or released (-), in the game or in the program, and
// whether the crosshair is hidden after it.
struct AimStep {
    // Compared with '+' alone, so any other character counts as a release.
    char button;
    bool in_game;
    bool hidden_after;
};

struct AimCase {
    const char* name;
    HideWhileAiming mode;
    std::vector<AimStep> steps;
};

TEST(AimRule, HidesAsItsModeSays) {
    const std::vector<AimCase> cases{
        {"off never hides", HideWhileAiming::off, {{'+', true, false}, {'-', true, false}}},
        {"hold hides from press to release",
         HideWhileAiming::hold,
         {{'+', true, true}, {'+', true, true}, {'-', true, false}, {'-', true, false}}},
        {"hold: a press in the program does not hide",
         HideWhileAiming::hold,
         {{'+', false, false}, {'-', false, false}}},
        {"hold: a release outside the game still shows",
         HideWhileAiming::hold,
         {{'+', true, true}, {'-', false, false}}},
        {"toggle flips on each press in the game",
         HideWhileAiming::toggle,
         {{'+', true, true}, {'-', true, true}, {'+', true, false}, {'-', true, false}}},
        {"toggle: presses in the program change nothing",
         HideWhileAiming::toggle,
         {{'+', true, true}, {'+', false, true}, {'-', false, true}, {'+', true, false}}},
    };
    // A fresh rule for each case, so that no hidden state carries over from the case before.
    for (const AimCase& c : cases) {
        AimRule rule;
        rule.set_mode(c.mode);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const AimStep& s = c.steps[i];
            // on_button returns the hidden state after the step, and hidden() must agree with it:
            // in toggle mode a press in the game hides, its release keeps it hidden, and the next
            // press shows.
            EXPECT_EQ(rule.on_button(s.button == '+', s.in_game), s.hidden_after)
                << c.name << ", step " << i;
            EXPECT_EQ(rule.hidden(), s.hidden_after) << c.name << ", step " << i;
        }
    }
}

// Each of the three modes, including toggle itself, must clear a crosshair that toggle had hidden.
TEST(AimRule, ANewModeShowsTheCrosshairAgain) {
    for (HideWhileAiming next :
         {HideWhileAiming::off, HideWhileAiming::hold, HideWhileAiming::toggle}) {
        AimRule rule;
        rule.set_mode(HideWhileAiming::toggle);
        // Asserted so that the check below starts from a hidden crosshair.
        ASSERT_TRUE(rule.on_button(true, true));
        rule.set_mode(next);
        EXPECT_FALSE(rule.hidden());
    }
}

// A press (in the game unless marked "@" for the program) and whether its hotkeys act.
struct PauseStep {
    const char* key;
    bool acts;
    // Defaults to true, so two-element steps are presses in the game.
    bool in_game = true;
};

struct PauseCase {
    const char* name;
    std::optional<std::string> pause_key;
    std::vector<PauseStep> steps;
};

// For "t pauses until enter": "1" acts, "t" starts the pause and does not act itself, every press
// up to and including the ending "enter" is held back, a second "t" included, and then "1" acts
// again.
TEST(PauseRule, HoldsBackHotkeysFromThePauseKeyToEnterOrEsc) {
    const std::vector<PauseCase> cases{
        {"no pause key: everything acts",
         std::nullopt,
         {{"t", true}, {"1", true}, {"enter", true}, {"mouse4", true}}},
        {"t pauses until enter",
         "t",
         {{"1", true},
          {"t", false},
          {"1", false},
          {"mouse4", false},
          {"t", false},
          {"enter", false},
          {"1", true}}},
        {"esc and the keypad's enter end it too",
         "y",
         {{"y", false},
          {"2", false},
          {"esc", false},
          {"2", true},
          {"y", false},
          {"num enter", false},
          {"2", true}}},
        {"enter as the pause key: the next enter ends it",
         "enter",
         {{"enter", false}, {"1", false}, {"enter", false}, {"1", true}}},
        {"the pause key pressed in the program does not pause",
         "t",
         {{"t", true, false}, {"1", true}}},
        {"a pause started in the game ends by enter in the program",
         "t",
         {{"t", false}, {"1", false, false}, {"enter", false, false}, {"1", true}}},
    };
    for (const PauseCase& c : cases) {
        PauseRule rule;
        rule.set_key(c.pause_key);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const PauseStep& s = c.steps[i];
            EXPECT_EQ(rule.on_press(s.key, s.in_game), s.acts) << c.name << ", step " << i;
        }
    }
}

TEST(PauseRule, ANewKeyEndsAPause) {
    PauseRule rule;
    rule.set_key("t");
    ASSERT_FALSE(rule.on_press("t", true));
    ASSERT_TRUE(rule.paused());
    rule.set_key(std::nullopt);
    EXPECT_FALSE(rule.paused());
    EXPECT_TRUE(rule.on_press("1", true));
}

/// A gate filtering a fake hook's presses, with hotkeys on "1" and "mouse5".
struct GateFixture {
    GateFixture() {
        hook.set_input_filter([this](const InputEvent& e) { return gate.filter(e); });
        (void)hook.add_hotkey("1", [this] { ++ones; });
        (void)hook.add_hotkey("mouse5", [this] { ++fives; });
        gate.set_in_game(true);
    }
    // Atomic because the hotkeys and the gate's callback run on the hook's thread.
    std::atomic<int> aim_posts{0}, ones{0}, fives{0};
    PlayGate gate{[this] { ++aim_posts; }};
    // Declared last, so destroyed first, before the gate and the counters its callbacks use.
    FakeKeyboardHook hook;
};

TEST(PlayGate, OnTheHooksThreadTheRightButtonHidesAndThePauseHoldsBackBindsAndButtons) {
    GateFixture f;
    f.gate.set_hide_while_aiming(HideWhileAiming::hold);
    f.gate.set_pause_key("t");

    f.hook.press("mouse2");
    EXPECT_TRUE(f.gate.aim_hidden());
    // A slot switch while aiming still happens; the overlay stays hidden until the release.
    f.hook.press("1");
    EXPECT_EQ(f.ones, 1);
    f.hook.release("mouse2");
    EXPECT_FALSE(f.gate.aim_hidden());
    // Only changes are posted: the press and the release.
    EXPECT_EQ(f.aim_posts, 2);

    // Both the bind "1" and the button "mouse5" are held back once "t" starts the pause.
    f.hook.press("t");
    f.hook.press("1");
    f.hook.press("mouse5");
    EXPECT_TRUE(f.gate.paused());
    EXPECT_EQ(f.ones, 1);
    EXPECT_EQ(f.fives, 0);
    // Aiming still hides during the pause.
    f.hook.press("mouse2");
    EXPECT_TRUE(f.gate.aim_hidden());
    f.hook.release("mouse2");
    // Enter ends the pause, so the next "1" and "mouse5" act: ones goes from 1 to 2 and fives from
    // 0 to 1.
    f.hook.press("enter");
    f.hook.press("1");
    f.hook.press("mouse5");
    EXPECT_EQ(f.ones, 2);
    EXPECT_EQ(f.fives, 1);
}

TEST(PlayGate, ACaptureStillReceivesPressesThatThePauseHoldsBack) {
    GateFixture f;
    f.gate.set_pause_key("t");
    // The pause starts before the capture is registered, so the capture only sees the presses
    // after it.
    f.hook.press("t");
    std::vector<std::string> captured;
    f.hook.on_press_any([&](const KeyEvent& e) { captured.push_back(e.name); });
    f.hook.press("1");
    f.hook.press("mouse2");
    f.hook.press("mouse4");
    // "mouse2" never reaches the capture, while "mouse4" does even though the pause holds back its
    // hotkey.
    EXPECT_EQ(captured, (std::vector<std::string>{"1", "mouse4"}));
    EXPECT_EQ(f.ones, 0);
}

// Only checks that the gate holds up under the threads and ends usable; the counts during the loop
// depend on how the threads meet and are not checked.
TEST(PlayGate, ModesChangedOnOneThreadWhilePressesArriveOnTheHooks) {
    GateFixture f;
    std::atomic<bool> done{false};
    std::thread ui([&] {
        for (int i = 0; !done; ++i) {
            f.gate.set_hide_while_aiming(i % 2 ? HideWhileAiming::toggle : HideWhileAiming::hold);
            f.gate.set_pause_key(i % 3 ? std::optional<std::string>("t") : std::nullopt);
            f.gate.set_in_game(i % 5 != 0);
            (void)f.gate.aim_hidden();
            (void)f.gate.paused();
        }
    });
    for (int i = 0; i < 300; ++i) {
        f.hook.press("mouse2");
        // Every fourth round presses "t", which starts a pause only if the UI thread has set that
        // key at that moment; the "enter" below ends any pause.
        f.hook.press(i % 4 ? "1" : "t");
        f.hook.release("mouse2");
        f.hook.press("enter");
    }
    done = true;
    ui.join();
    // With aiming off and no pause key, neither rule holds back the next press, whatever the loop
    // left in_game as.
    f.gate.set_hide_while_aiming(HideWhileAiming::off);
    f.gate.set_pause_key(std::nullopt);
    EXPECT_FALSE(f.gate.aim_hidden());
    const int before = f.ones;
    f.hook.press("1");
    EXPECT_EQ(f.ones, before + 1);
}

}  // namespace
}  // namespace trelvo
