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

/// A name prompt as asked: its title, label and initial text.
struct Prompt {
    QString title, label, initial;
};

const Prompt new_prompt{"New Profile", "Name the new profile:", "New Profile"};
const Prompt copy_prompt{"Duplicate Profile", "Name the copy:", "A (Copy)"};
const Prompt rename_prompt{"Rename Profile", "New name for \"A\":", "A"};

/// What the program holds after the action.
struct Outcome {
    QString current;
    QStringList names;
    std::size_t rows;
    QStringList rule_profiles;
    bool changed;
};

const Outcome unchanged{
    .current = "A", .names = {"A", "B"}, .rows = 3, .rule_profiles = {"A", "B"}, .changed = false};

struct ActionCase {
    const char* name;
    const char* action;
    std::optional<Prompt> prompt;  // none: the action asks yes or no instead
    std::optional<QString> typed;  // the prompt's answer; nothing: cancelled
    bool confirmed;                // the answer to the delete's question
    Outcome after;
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

ActionCase asking(const char* name, const char* action, const Prompt& prompt,
                  std::optional<QString> typed, Outcome after) {
    return {name, action, prompt, std::move(typed), false, std::move(after)};
}

ActionCase deleting(const char* name, bool confirmed, Outcome after) {
    return {name, "delete_profile", std::nullopt, std::nullopt, confirmed, std::move(after)};
}

class Action : public testing::TestWithParam<ActionCase> {};

TEST_P(Action, NamesUniquelyAndIsAChangeUntilSaved) {
    const ActionCase& c = GetParam();
    const Outcome& out = c.after;
    AppHarness h(a_and_b(), source_resources(), rules);
    h.app->change_skin(6);
    if (c.prompt) {
        h.dialogs->text_answers.push_back(c.typed);
    } else {
        h.dialogs->yes_no_answers.push_back(c.confirmed);
    }
    action(h, c.action)->trigger();
    EXPECT_TRUE(h.dialogs->all_answers_used());
    EXPECT_TRUE(h.dialogs->errors.empty());
    if (c.prompt) {
        ASSERT_EQ(h.dialogs->text_requests.size(), 1u);
        EXPECT_EQ(h.dialogs->text_requests[0].title, c.prompt->title);
        EXPECT_EQ(h.dialogs->text_requests[0].label, c.prompt->label);
        EXPECT_EQ(h.dialogs->text_requests[0].initial, c.prompt->initial);
    }
    EXPECT_EQ(h.app->session().current_name(), out.current);
    EXPECT_EQ(menu_names(h), out.names);
    EXPECT_EQ(h.app->control_window().profile_menu()->shown_name(), out.current);
    EXPECT_EQ(h.app->control_window().rows().size(), out.rows);
    EXPECT_EQ(rule_profiles(h), out.rule_profiles);
    EXPECT_EQ(h.root.focusWidget(), &h.root);

    // Closing asks while the change is not saved; after a save it ends at once.
    h.dialogs->unsaved_answers.push_back(SaveAnswer::cancel);
    h.root.close();
    EXPECT_EQ(h.dialogs->unsaved_questions.size(), out.changed ? 1u : 0u);
    if (!out.changed) return;
    ASSERT_TRUE(h.root.isVisible());
    h.dialogs->yes_no_answers.push_back(true);
    h.app->control_window().save_button()->click();
    const StartState saved = start_state_from_text(h.config_bytes().toStdString());
    QStringList saved_names;
    for (const auto& [name, record] : saved.profiles) saved_names << name;
    EXPECT_EQ(saved_names, out.names);
    EXPECT_EQ(saved.current_profile_name, out.current);
    QSignalSpy closed(&h.root, &ControlWindow::closed);
    h.root.close();
    EXPECT_EQ(h.dialogs->unsaved_questions.size(), 1u);
    EXPECT_EQ(closed.size(), 1);
}

Outcome made(const QString& name, std::size_t rows) {
    return {name, {"A", "B", name}, rows, {"A", "B"}, true};
}

Outcome renamed(const QString& name) { return {name, {name, "B"}, 3, {name, "B"}, true}; }

INSTANTIATE_TEST_SUITE_P(
    Actions, Action,
    testing::Values(
        asking("new", "new_profile", new_prompt, "Fresh", made("Fresh", 6)),
        asking("new_with_a_taken_name", "new_profile", new_prompt, "B", made("B (2)", 6)),
        asking("new_cancelled", "new_profile", new_prompt, std::nullopt, unchanged),
        asking("new_with_no_name", "new_profile", new_prompt, "", unchanged),
        asking("duplicate", "duplicate_profile", copy_prompt, "A (Copy)", made("A (Copy)", 3)),
        asking("duplicate_with_a_taken_name", "duplicate_profile", copy_prompt, "B",
               made("B (Copy)", 3)),
        asking("rename", "rename_profile", rename_prompt, "Main", renamed("Main")),
        asking("rename_to_a_taken_name", "rename_profile", rename_prompt, "B", renamed("B (2)")),
        asking("rename_to_the_same_name", "rename_profile", rename_prompt, "A", unchanged),
        deleting("delete", true, {"B", {"B"}, 2, {"A", "B"}, true}),
        deleting("delete_declined", false, unchanged)),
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
    EXPECT_TRUE(
        h.config_bytes().startsWith(R"({"current_profile": "Main", "profiles": {"Main": )"));
}

}  // namespace
}  // namespace trelvo::test
