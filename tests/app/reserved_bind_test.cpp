// A bind to "esc" can only come from a file: it is shown and written back as read, but never
// registered, since "esc" is the name that clears a bind during a capture.
#include <gtest/gtest.h>

#include <QPushButton>
#include <string>
#include <vector>

#include "app_harness.h"
#include "profiles/exchange_file.h"
#include "slots/bind_table.h"
#include "studio/studio_window.h"
#include "test_profiles.h"

namespace trelvo::test {
namespace {

/// Slots 1 to 6 bound to their numbers, except slot 6, which is bound to "esc".
LiveState with_esc_bind() {
    LiveState live = live_with({1, 2, 3, 4, 5, 6});
    live.keybinds.set(6, QStringLiteral("esc"));
    return live;
}

struct ReservedCase {
    const char* name;
    bool imported;  // from an exchange file, else from the configuration file at start
};

const ReservedCase reserved_cases[] = {{"read_at_start", false}, {"imported", true}};

void import_esc_profile(AppHarness& h) {
    const QString path = h.dir.filePath(QStringLiteral("esc.trv"));
    ASSERT_FALSE(write_exchange_file(path, QStringLiteral("Esc"),
                                     record_from_live_state(with_esc_bind()).value()));
    h.dialogs->open_answers.push_back(path);
    h.dialogs->text_answers.push_back(QStringLiteral("Esc"));
    h.click_import();
    ASSERT_EQ(h.app->session().current_name(), "Esc");
}

void PrintTo(const ReservedCase& c, std::ostream* os) { *os << c.name; }

class ReservedBind : public testing::TestWithParam<ReservedCase> {};

TEST_P(ReservedBind, IsShownAndKeptButNeverActs) {
    const bool imported = GetParam().imported;
    AppHarness h(imported ? QByteArray() : config_of({{default_profile_name, with_esc_bind()}}));
    if (imported) import_esc_profile(h);
    if (testing::Test::HasFatalFailure()) return;
    FakeKeyboardHook* hook = h.hook;

    const std::vector<std::string> expected{"1", "2", "3", "4", "5"};
    EXPECT_EQ(hook->registered().hotkeys, expected);
    QPushButton* esc_button = h.app->control_window().bind_buttons().at(6);
    EXPECT_EQ(esc_button->text(), "[ESC]");
    // The tooltip is the caption, and under it why the bind never acts.
    EXPECT_TRUE(esc_button->toolTip().startsWith("[ESC]\n"));
    EXPECT_TRUE(esc_button->toolTip().contains("clears a bind"))
        << esc_button->toolTip().toStdString();
    EXPECT_EQ(h.app->control_window().bind_buttons().at(5)->toolTip(), "[5]");

    hook->press("esc");
    QTest::qWait(20);
    EXPECT_EQ(h.app->crosshair().current_slot(), 1) << "esc switched the crosshair";
    EXPECT_FALSE(h.app->studio_window()) << "esc opened the empty slot's studio";

    ASSERT_FALSE(h.app->save_live_state_to_dict());
    const Profile* saved = h.app->session().profiles().find(h.app->session().current_name());
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->text().find(R"("6": "esc")"), std::string::npos) << saved->text();

    // A capture on the row replaces the bind, which then acts and carries no warning.
    esc_button->click();
    hook->press("q");
    QTest::qWait(120);
    EXPECT_EQ(esc_button->text(), "[Q]");
    EXPECT_EQ(esc_button->toolTip(), "[Q]");
    EXPECT_EQ(hook->registered().hotkeys.back(), "q");
}

INSTANTIATE_TEST_SUITE_P(Files, ReservedBind, testing::ValuesIn(reserved_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo::test
