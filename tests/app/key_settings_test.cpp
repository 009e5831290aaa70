// Keys taken for the "Settings" window and for slots: a capture started while another waits
// takes over, and the visibility key flips the switch wherever it is pressed. Presses come from
// the fake hook's own thread, as a real hook delivers them.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "app_harness.h"
#include "settings/settings_file.h"
#include "settings/settings_window.h"
#include "slots/bind_table.h"
#include "slots/play_rules.h"
#include "slots/slot_row.h"
#include "ui/switch_button.h"

namespace trelvo::test {
namespace {

SwitchButton* visibility_switch(AppHarness& h) {
    for (auto* s : h.root.findChildren<SwitchButton*>())
        if (s->text() == QStringLiteral("CROSSHAIR VISIBILITY")) return s;
    return nullptr;
}

/// Past the posts of the hook's thread and the 50 ms re-registration after a capture.
void settle() { QTest::qWait(120); }

// What each capture button shows after some clicks and one key; the one that took over last
// gets the key, and every other keeps what it held.
struct TakeOverCase {
    const char* name;
    std::vector<const char*> clicks;  // "bind N", "pause", "visibility"
    const char* waiting;              // the button that shows "..." before the key
    std::map<std::string, QString> after;
};

void PrintTo(const TakeOverCase& c, std::ostream* os) { *os << c.name; }

class CaptureTakeOver : public testing::TestWithParam<TakeOverCase> {};

TEST_P(CaptureTakeOver, TheLastCaptureStartedTakesTheKeyAndTheOthersKeepTheirs) {
    const TakeOverCase& c = GetParam();
    AppHarness h({}, source_resources(), R"({"pause_key": "t"})");
    SettingsWindow* window = h.open_settings();
    ASSERT_NE(window, nullptr);
    const auto button = [&](const std::string& name) -> QPushButton* {
        if (name == "pause") return window->pause_key();
        if (name == "visibility") return window->visibility_key();
        return h.app->control_window().bind_buttons().at(std::stoi(name.substr(5)));
    };
    for (const char* click : c.clicks) button(click)->click();
    for (const char* name : {"bind 2", "bind 5", "pause", "visibility"}) {
        const bool waits = std::string(name) == c.waiting;
        EXPECT_EQ(button(name)->text() == QStringLiteral("..."), waits) << name;
        // Waiting in the bind button's listening colours, at rest in its resting ones.
        const QString look = button(name)->styleSheet();
        EXPECT_EQ(look.contains("#aa0000") && look.contains("#ff0000"), waits) << name;
        EXPECT_EQ(look.contains("#0044cc"), !waits) << name;
    }
    h.hook->press("k");
    EXPECT_TRUE(wait_for([&] { return !h.app->bind_table().capturing(); }));
    settle();
    for (const auto& [name, text] : c.after) EXPECT_EQ(button(name)->text(), text) << name;
}

const TakeOverCase take_over_cases[] = {
    {"a bind over the pause key",
     {"pause", "bind 5"},
     "bind 5",
     {{"pause", "[T]"}, {"bind 5", "[K]"}, {"bind 2", "[2]"}}},
    {"the pause key over a bind",
     {"bind 2", "pause"},
     "pause",
     {{"pause", "[K]"}, {"bind 2", "[2]"}}},
    {"the visibility key over the pause key",
     {"pause", "visibility"},
     "visibility",
     {{"pause", "[T]"}, {"visibility", "[K]"}}},
    {"a bind over a bind over the visibility key",
     {"visibility", "bind 2", "bind 5"},
     "bind 5",
     {{"visibility", "[NONE]"}, {"bind 2", "[2]"}, {"bind 5", "[K]"}}},
};

INSTANTIATE_TEST_SUITE_P(Table, CaptureTakeOver, testing::ValuesIn(take_over_cases),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(VisibilityKey, IsCapturedInTheSettingsWindowAndFlipsTheSwitchFromTheHooksThread) {
    AppHarness h;
    SettingsWindow* window = h.open_settings();
    ASSERT_NE(window, nullptr);
    SwitchButton* visible = visibility_switch(h);
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(window->visibility_key()->text(), QStringLiteral("[NONE]"));
    EXPECT_EQ(window->visibility_key()->accessibleName(), QStringLiteral("Visibility key"));
    window->visibility_key()->click();
    h.hook->press("f9");
    EXPECT_TRUE(
        wait_for([&] { return window->visibility_key()->text() == QStringLiteral("[F9]"); }));
    EXPECT_EQ(h.settings_on_disk()["visibility_key"].toString(), "f9");
    settle();
    EXPECT_TRUE(visible->isChecked()) << "the key that was captured flips nothing";

    // Off and on again, as a click does: the overlay follows, bound keys wait while it is off.
    h.hook->press("f9");
    EXPECT_TRUE(wait_for([&] { return !visible->isChecked(); }));
    EXPECT_FALSE(h.app->crosshair().window().isVisible());
    h.hook->press("3");
    settle();
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    h.hook->press("f9");
    EXPECT_TRUE(wait_for([&] { return visible->isChecked(); }));
    EXPECT_TRUE(h.app->crosshair().window().isVisible());
    h.hook->press("3");
    EXPECT_TRUE(wait_for([&] { return h.app->crosshair().current_slot() == 3; }));

    // A slot bound to it no longer switches on it.
    h.app->control_window().bind_buttons().at(2)->click();
    h.hook->press("f9");
    EXPECT_TRUE(
        wait_for([&] { return h.app->control_window().bind_buttons().at(2)->text() == "[F9]"; }));
    EXPECT_TRUE(visible->isChecked()) << "a capture's key flips nothing";
    settle();
    h.hook->press("f9");
    EXPECT_TRUE(wait_for([&] { return !visible->isChecked(); }));
    h.hook->press("f9");
    EXPECT_TRUE(wait_for([&] { return visible->isChecked(); }));
    EXPECT_EQ(h.app->crosshair().current_slot(), 3);

    // Held back with the bound keys while the player types into the game's chat.
    ASSERT_EQ(h.app->settings().set_pause_key(QStringLiteral("t")), std::nullopt);
    h.app->play_gate().set_in_game(true);
    h.hook->press("t");
    h.hook->press("f9");
    settle();
    EXPECT_TRUE(visible->isChecked());
    h.hook->press("enter");
    h.hook->press("f9");
    EXPECT_TRUE(wait_for([&] { return !visible->isChecked(); }));

    // Esc clears it.
    window->visibility_key()->click();
    h.hook->press("esc");
    EXPECT_TRUE(
        wait_for([&] { return window->visibility_key()->text() == QStringLiteral("[NONE]"); }));
    EXPECT_TRUE(h.settings_on_disk()["visibility_key"].isNull());
    settle();
    h.hook->press("f9");
    settle();
    EXPECT_FALSE(visible->isChecked());
}

TEST(VisibilityKey, FromTheFileItActsAtTheStartWithoutTheWindow) {
    AppHarness h({}, source_resources(), R"({"visibility_key": "num *"})");
    SwitchButton* visible = visibility_switch(h);
    ASSERT_NE(visible, nullptr);
    h.hook->press("num *");
    EXPECT_TRUE(wait_for([&] { return !visible->isChecked(); }));
    EXPECT_FALSE(h.app->crosshair().switched_on());
    EXPECT_FALSE(h.app->crosshair().window().isVisible());
    EXPECT_TRUE(h.app->settings_window().isNull());
}

}  // namespace
}  // namespace trelvo::test
