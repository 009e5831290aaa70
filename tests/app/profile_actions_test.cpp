// The profile actions of the profile menu's context menu: the names they ask for and keep
// unique, the last-profile rule, the game rules following a rename, and each one an unsaved
// change until saved.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QJsonArray>
#include <QMenu>
#include <QSignalSpy>

#include "app_harness.h"
#include "test_profiles.h"

namespace trelvo::test {
namespace {

QStringList menu_names(const AppHarness& h) {
    QStringList out;
    for (int i = 0; i < h.app->control_window().profile_menu()->count(); ++i)
        out << h.app->control_window().profile_menu()->itemText(i);
    return out;
}

QAction* action(const AppHarness& h, const char* name) {
    return h.root.findChild<QAction*>(QLatin1String(name));
}

QByteArray a_and_b() {
    return config_of({{"A", live_with({1, 2, 6}, {6})}, {"B", live_with({1, 2})}});
}

const QByteArray rules = R"({"games": [{"match": "apex.exe", "profile": "A"}, )"
                         R"({"match": "cs2", "profile": "B"}]})";

QStringList rule_profiles(const AppHarness& h) {
    QStringList out;
    for (const QJsonValue& rule : h.settings_on_disk()["games"].toArray())
        out << rule.toObject()["profile"].toString();
    return out;
}

TEST(ProfileActions, TheProfileMenusContextMenuHoldsThemAndTheListStaysClosed) {
    AppHarness h(a_and_b());
    OptionMenu* menu = h.app->control_window().profile_menu();
    QMenu* actions = h.app->control_window().profile_actions_menu();
    ASSERT_NE(actions, nullptr);
    QStringList texts;
    for (QAction* a : actions->actions()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"New Profile…", "Duplicate Profile…", "Rename Profile…",
                                  "Delete Profile"}));
    // Through the window, as the system delivers a click: the window makes the context menu's
    // event of it.
    const QPoint on_menu = menu->mapTo(&h.root, menu->rect().center());
    QTest::mouseClick(h.root.windowHandle(), Qt::RightButton, {}, on_menu);
    EXPECT_TRUE(wait_for([&] { return actions->isVisible(); }));
    EXPECT_FALSE(menu->view()->isVisible()) << "the right button opened the list";
    actions->hide();
    // The left button still opens the list.
    QTest::mouseClick(h.root.windowHandle(), Qt::LeftButton, {}, on_menu);
    EXPECT_TRUE(wait_for([&] { return menu->view()->isVisible(); }));
    menu->hidePopup();
}

struct ActionCase {
    const char* name;
    const char* action;
    std::optional<QString> typed;  // the prompt's answer; nothing: cancelled, or no prompt
    std::deque<bool> confirm;      // the delete's question
    // The prompt as asked: its title, label and initial text; empty title: no prompt.
    QString title, label, initial;
    QString current_after;
    QStringList names_after;
    std::size_t slots_after;
    QStringList rules_after;
    bool changed;
};

class Action : public testing::TestWithParam<ActionCase> {};

TEST_P(Action, NamesUniquelyAndIsAChangeUntilSaved) {
    const ActionCase& c = GetParam();
    AppHarness h(a_and_b(), source_resources(), rules);
    h.app->change_skin(6);
    if (!c.title.isEmpty()) h.dialogs->text_answers.push_back(c.typed);
    h.dialogs->yes_no_answers = c.confirm;
    action(h, c.action)->trigger();
    EXPECT_TRUE(h.dialogs->all_answers_used());
    EXPECT_TRUE(h.dialogs->errors.empty());
    if (!c.title.isEmpty()) {
        ASSERT_EQ(h.dialogs->text_requests.size(), 1u);
        EXPECT_EQ(h.dialogs->text_requests[0].title, c.title);
        EXPECT_EQ(h.dialogs->text_requests[0].label, c.label);
        EXPECT_EQ(h.dialogs->text_requests[0].initial, c.initial);
    }
    EXPECT_EQ(h.app->session().current_name(), c.current_after);
    EXPECT_EQ(menu_names(h), c.names_after);
    EXPECT_EQ(h.app->control_window().profile_menu()->shown_name(), c.current_after);
    EXPECT_EQ(h.app->control_window().rows().size(), c.slots_after);
    EXPECT_EQ(rule_profiles(h), c.rules_after);
    EXPECT_EQ(h.root.focusWidget(), &h.root);

    // Closing asks while the change is not saved; after a save it ends at once.
    h.dialogs->unsaved_answers.push_back(SaveAnswer::cancel);
    h.root.close();
    EXPECT_EQ(h.dialogs->unsaved_questions.size(), c.changed ? 1u : 0u);
    if (!c.changed) return;
    ASSERT_TRUE(h.root.isVisible());
    h.dialogs->unsaved_answers.clear();
    h.dialogs->yes_no_answers.push_back(true);
    h.app->control_window().save_button()->click();
    const StartState saved = start_state_from_text(h.config_bytes().toStdString());
    QStringList saved_names;
    for (const auto& [name, record] : saved.profiles) saved_names << name;
    EXPECT_EQ(saved_names, c.names_after);
    EXPECT_EQ(saved.current_profile_name, c.current_after);
    QSignalSpy closed(&h.root, &ControlWindow::closed);
    h.root.close();
    EXPECT_EQ(h.dialogs->unsaved_questions.size(), 1u);
    EXPECT_EQ(closed.size(), 1);
}

const QStringList a_b{"A", "B"};

INSTANTIATE_TEST_SUITE_P(
    Actions, Action,
    testing::Values(
        ActionCase{"new", "new_profile", "Fresh", {}, "New Profile", "Name the new profile:",
                   "New Profile", "Fresh", {"A", "B", "Fresh"}, 6, {"A", "B"}, true},
        ActionCase{"new_with_a_taken_name", "new_profile", "B", {}, "New Profile",
                   "Name the new profile:", "New Profile", "B (2)", {"A", "B", "B (2)"}, 6,
                   {"A", "B"}, true},
        ActionCase{"new_cancelled", "new_profile", std::nullopt, {}, "New Profile",
                   "Name the new profile:", "New Profile", "A", a_b, 3, {"A", "B"}, false},
        ActionCase{"new_with_no_name", "new_profile", "", {}, "New Profile",
                   "Name the new profile:", "New Profile", "A", a_b, 3, {"A", "B"}, false},
        ActionCase{"duplicate", "duplicate_profile", "A (Copy)", {}, "Duplicate Profile",
                   "Name the copy:", "A (Copy)", "A (Copy)", {"A", "B", "A (Copy)"}, 3,
                   {"A", "B"}, true},
        ActionCase{"duplicate_with_a_taken_name", "duplicate_profile", "B", {},
                   "Duplicate Profile", "Name the copy:", "A (Copy)", "B (Copy)",
                   {"A", "B", "B (Copy)"}, 3, {"A", "B"}, true},
        ActionCase{"rename", "rename_profile", "Main", {}, "Rename Profile",
                   "New name for \"A\":", "A", "Main", {"Main", "B"}, 3, {"Main", "B"}, true},
        ActionCase{"rename_to_a_taken_name", "rename_profile", "B", {}, "Rename Profile",
                   "New name for \"A\":", "A", "B (2)", {"B (2)", "B"}, 3, {"B (2)", "B"},
                   true},
        ActionCase{"rename_to_the_same_name", "rename_profile", "A", {}, "Rename Profile",
                   "New name for \"A\":", "A", "A", a_b, 3, {"A", "B"}, false},
        ActionCase{"delete", "delete_profile", std::nullopt, {true}, {}, {}, {}, "B", {"B"}, 2,
                   {"A", "B"}, true},
        ActionCase{"delete_declined", "delete_profile", std::nullopt, {false}, {}, {}, {}, "A",
                   a_b, 3, {"A", "B"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileActions, ASwitchingActionEquipsSlotOneOfTheNewProfile) {
    AppHarness h(a_and_b());
    h.app->change_skin(6);
    h.dialogs->text_answers.push_back(QStringLiteral("Copy"));
    action(h, "duplicate_profile")->trigger();
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    EXPECT_EQ(h.app->crosshair().size(), 50);
    // The copy has the original's image and binds; the hotkeys are the copy's.
    EXPECT_TRUE(h.app->session().live().custom_photos.contains(6));
    h.hook->press("6");
    EXPECT_TRUE(wait_for([&] { return h.app->crosshair().current_slot() == 6; }));
}

TEST(ProfileActions, TheLastProfileCannotBeDeleted) {
    AppHarness h(config_of({{"Only", live_with({1, 2})}}));
    QAction* remove = action(h, "delete_profile");
    EXPECT_FALSE(remove->isEnabled());
    remove->trigger();
    // Asked for anyway (a call from elsewhere), it says why and changes nothing.
    h.app->delete_profile();
    ASSERT_EQ(h.dialogs->errors.size(), 1u);
    EXPECT_EQ(h.dialogs->errors[0].text, "The last profile cannot be deleted.");
    EXPECT_EQ(menu_names(h), QStringList{"Only"});
    EXPECT_TRUE(h.dialogs->questions.empty());

    // With a second profile the action comes back, and goes again once it is deleted.
    h.dialogs->text_answers.push_back(QStringLiteral("Two"));
    action(h, "new_profile")->trigger();
    EXPECT_TRUE(remove->isEnabled());
    h.dialogs->yes_no_answers.push_back(true);
    remove->trigger();
    EXPECT_EQ(h.app->session().current_name(), "Only");
    EXPECT_EQ(menu_names(h), QStringList{"Only"});
    EXPECT_FALSE(remove->isEnabled());
    ASSERT_EQ(h.dialogs->questions.size(), 1u);
    EXPECT_EQ(h.dialogs->questions[0].title, "Delete Profile");
    EXPECT_TRUE(h.dialogs->questions[0].text.contains("\"Two\""));
}

// The game rules are saved at once, the profiles only on request: ended without a save, the
// rules name the profile as the configuration file still does.
TEST(ProfileActions, ARenameNotSavedIsUndoneInTheGameRulesAtTheEnd) {
    AppHarness h(a_and_b(), source_resources(), rules);
    h.dialogs->text_answers = {QStringLiteral("Main"), QStringLiteral("Rifle")};
    action(h, "rename_profile")->trigger();
    action(h, "rename_profile")->trigger();
    EXPECT_EQ(rule_profiles(h), (QStringList{"Rifle", "B"}));
    h.dialogs->unsaved_answers.push_back(SaveAnswer::discard);
    h.root.close();
    EXPECT_FALSE(h.root.isVisible());
    EXPECT_EQ(rule_profiles(h), (QStringList{"A", "B"}));
}

TEST(ProfileActions, ARenameSavedStaysInTheGameRules) {
    AppHarness h(a_and_b(), source_resources(), rules);
    h.dialogs->text_answers.push_back(QStringLiteral("Main"));
    action(h, "rename_profile")->trigger();
    h.dialogs->unsaved_answers.push_back(SaveAnswer::save);
    h.dialogs->yes_no_answers.push_back(true);
    h.root.close();
    EXPECT_FALSE(h.root.isVisible());
    EXPECT_EQ(rule_profiles(h), (QStringList{"Main", "B"}));
    EXPECT_TRUE(h.config_bytes().startsWith(R"({"current_profile": "Main", "profiles": {"Main": )"));
}

}  // namespace
}  // namespace trelvo::test
