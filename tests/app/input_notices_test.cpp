// What the input layer tells the player under the control window's title, and the restart as
// administrator it offers; notices come from the fake hook's own thread, as a real hook's do.
#include <gtest/gtest.h>

#include <QLabel>

#include "app_harness.h"
#include "desktop/input_notice_bar.h"
#include "settings/settings_window.h"

namespace trelvo::test {
namespace {

InputNoticeBar* bar(AppHarness& h) { return h.root.findChild<InputNoticeBar*>(); }

InputNotice elevated(const char* title) {
    return InputNotice{InputNotice::Kind::elevated_game, title};
}

TEST(InputNotices, NothingShowsUntilTheHookTellsAndTheLineSaysWhatItTold) {
    AppHarness h;
    InputNoticeBar* notices = bar(h);
    ASSERT_NE(notices, nullptr);
    EXPECT_FALSE(notices->isVisible());
    // Nothing of it in the window before a notice.
    EXPECT_TRUE(notices->findChildren<QWidget*>().isEmpty());

    // A deaf notice carries no title; it creates and shows only the deaf line, while the game line
    // stays hidden.
    h.hook->tell({InputNotice::Kind::deaf, {}});
    // deaf_line() is checked for null first, because before its first notice the bar holds no
    // child widgets at all.
    ASSERT_TRUE(
        wait_for([&] { return notices->deaf_line() && notices->deaf_line()->isVisible(); }));
    EXPECT_TRUE(notices->deaf_line()->text().contains(QStringLiteral("binds")));
    EXPECT_FALSE(notices->game_line()->isVisible());

    h.hook->tell(elevated("Arena Game — Ranked"));
    ASSERT_TRUE(wait_for([&] { return notices->game_line()->isVisible(); }));
    EXPECT_TRUE(notices->game_line()->text().contains(QStringLiteral("“Arena Game — Ranked”")));
    EXPECT_TRUE(notices->game_line()->text().contains(QStringLiteral("administrator")));
    EXPECT_EQ(notices->restart_button()->text(), QStringLiteral("Restart as administrator"));

    // Hearing again hides only the deaf line; the bar stays up because the elevated-game line
    // still shows.
    h.hook->tell({InputNotice::Kind::hearing, {}});
    ASSERT_TRUE(wait_for([&] { return !notices->deaf_line()->isVisible(); }));
    EXPECT_TRUE(notices->isVisible());
    // Dismissing hides the whole bar without a question, as the empty questions list confirms.
    notices->dismiss_button()->click();
    EXPECT_FALSE(notices->isVisible());
    EXPECT_TRUE(h.dialogs->questions.empty());
}

TEST(InputNotices, TheLineTakesRoomUnderTheTitleOnlyWhileItShows) {
    AppHarness h;
    QPushButton* add = h.app->control_window().add_slot_button();
    // Positions are taken in the root's coordinates, so the add-slot button's y shows whether the
    // bar pushes the layout down.
    const int before = add->mapTo(&h.root, QPoint()).y();
    h.hook->tell(elevated("Game"));
    ASSERT_TRUE(wait_for([&] { return bar(h)->isVisible(); }));
    // Lets the layout apply the bar's new geometry before positions are measured.
    QApplication::processEvents();
    EXPECT_GT(add->mapTo(&h.root, QPoint()).y(), before);
    EXPECT_LT(bar(h)->mapTo(&h.root, QPoint()).y(),
              h.app->control_window().profile_menu()->mapTo(&h.root, QPoint()).y());
    bar(h)->dismiss_button()->click();
    QApplication::processEvents();
    EXPECT_EQ(add->mapTo(&h.root, QPoint()).y(), before);
}

TEST(InputNotices, RestartSavesOnlyWhenThePlayerAgreesAndEndsOnlyOnceTheCopyStarted) {
    const struct Row {
        const char* what;
        bool save;                       // the answer to "save first?"
        // The answer to "save first?" is given in the row itself; the runs below check whether the
        // config file exists, so a refused save leaves no file in the fresh directory.
        std::optional<std::string> why;  // why the copy did not start; none when it did
        bool saved, started, ended;
    } rows[]{
        {"saved, started", true, std::nullopt, true, true, true},
        {"not saved, started", false, std::nullopt, false, true, true},
        {"saved, refused by the player in Windows' prompt", true, "not allowed", true, false,
         false},
    };
    for (const Row& row : rows) {
        AppHarness h;
        h.hook->start_answer = row.why;
        h.hook->tell(elevated("Game"));
        // Notices are posted from the fake hook's thread, so each check waits for the bar to
        // appear rather than testing at once.
        ASSERT_TRUE(wait_for([&] { return bar(h)->isVisible(); })) << row.what;
        h.dialogs->yes_no_answers = {row.save};
        bar(h)->restart_button()->click();
        EXPECT_EQ(QFile::exists(h.dir.filePath(QStringLiteral("trelvo_config.json"))), row.saved)
            << row.what;
        EXPECT_EQ(h.hook->copies_started, row.started ? 1 : 0) << row.what;
        // The window closes only when the copy of the program actually started; a refused start
        // keeps it open and shows the reason in the game line.
        EXPECT_EQ(h.root.isVisible(), !row.ended) << row.what;
        if (row.why) {
            EXPECT_TRUE(bar(h)->game_line()->text().contains(QString::fromStdString(*row.why)))
                << row.what;
        }
        // Each row's single yes/no answer must be consumed, so restart asks exactly one question
        // before saving or not.
        EXPECT_TRUE(h.dialogs->all_answers_used()) << row.what;
    }
}

TEST(InputNotices, ASaveThatDidNotHappenKeepsTheProgramRunning) {
    AppHarness h;
    // A config already on disk makes the save ask to overwrite; declining that means nothing was
    // saved, so no copy starts and the window stays.
    h.write_config(R"({"current_profile": "Default", "profiles": {}})");
    h.hook->tell(elevated("Game"));
    ASSERT_TRUE(wait_for([&] { return bar(h)->isVisible(); }));
    // Yes to saving first, then no to overwriting the existing file.
    h.dialogs->yes_no_answers = {true, false};
    bar(h)->restart_button()->click();
    EXPECT_EQ(h.hook->copies_started, 0);
    EXPECT_TRUE(h.root.isVisible());
    // Two questions: save first, then overwrite.
    EXPECT_EQ(h.dialogs->questions.size(), 2u);
}

TEST(InputNotices, TheAimButtonIsAskedForExactlyWhileHidingWhileAimingIsOn) {
    AppHarness h;
    EXPECT_FALSE(h.hook->aim_button_wanted());
    h.app->open_settings();
    SettingsWindow* window = h.app->settings_window().data();
    ASSERT_NE(window, nullptr);
    // Choice 0 means off; 1 and 2 both need the aim button, so switching back to 0 between them
    // checks that the request is dropped each time.
    for (int choice : {1, 0, 2, 0}) {
        window->hide_while_aiming()->setCurrentIndex(choice);
        Q_EMIT window->hide_while_aiming()->activated(choice);
        EXPECT_EQ(h.hook->aim_button_wanted(), choice != 0) << choice;
    }
    // Read back from the settings file at start.
    AppHarness again({}, source_resources(), R"({"hide_while_aiming": "hold"})");
    EXPECT_TRUE(again.hook->aim_button_wanted());
}

}  // namespace
}  // namespace trelvo::test
