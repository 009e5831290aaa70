// Ending the program with profiles that differ from the file: the question, its three answers,
// and the ends that ask nothing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

#include "app_harness.h"
#include "test_profiles.h"

namespace trelvo::test {
namespace {

// A has slots 1, 2 and 6, with 6 custom; B has slots 1 and 2.
QByteArray two_profiles() {
    return config_of({{"A", live_with({1, 2, 6}, {6})}, {"B", live_with({1, 2})}});
}

/// A slot added with the add button: a change the file does not have.
void change_something(AppHarness& h) {
    // The added slot is 7, the next one after 6. The file check for [1, 2, 6, 7] and the deletion
    // of row 7 both rely on this.
    h.app->control_window().add_slot_button()->click();
    ASSERT_EQ(h.app->session().live().active_slots.size(), 4u);
}

// Each case gives the answers to queue and the outcome to expect: whether the program ends,
// whether the file changes, and how many errors are shown.
struct QuitCase {
    const char* name;
    SaveAnswer answer;
    std::deque<bool> overwrite_answers;  // the save button's own question
    bool folder_refused;                 // the folder cannot be saved in
    bool ends;
    bool written;
    std::size_t errors;
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class QuitQuestion : public testing::TestWithParam<QuitCase> {};

TEST_P(QuitQuestion, EndsOnlyWhenTheWorkIsSavedOrLetGo) {
    const QuitCase& c = GetParam();
    // A non-empty fourth argument makes saving in the folder fail, with that text as the reason.
    AppHarness h(two_profiles(), source_resources(), {},
                 c.folder_refused ? QStringLiteral("the folder is not safe") : QString());
    const QByteArray on_disk = h.config_bytes();
    change_something(h);
    QSignalSpy closed(&h.root, &ControlWindow::closed);
    // The answers are queued before close. all_answers_used then checks that each one was
    // consumed, so the "save" case must also have been asked the overwrite question.
    h.dialogs->unsaved_answers.push_back(c.answer);
    h.dialogs->yes_no_answers = c.overwrite_answers;

    // Closing with a changed slot list must raise the question exactly once.
    h.root.close();
    ASSERT_EQ(h.dialogs->unsaved_questions.size(), 1u);
    const SaveQuestion& asked = h.dialogs->unsaved_questions[0];
    EXPECT_EQ(asked.title, "Unsaved Changes");
    EXPECT_EQ(asked.text, "Your profiles have changes that are not saved.");
    EXPECT_EQ(asked.save, "Save");
    EXPECT_EQ(asked.discard, "Quit Without Saving");
    EXPECT_EQ(asked.cancel, "Cancel");
    EXPECT_TRUE(h.dialogs->all_answers_used());
    EXPECT_EQ(closed.size(), c.ends ? 1 : 0);
    EXPECT_EQ(h.root.isVisible(), !c.ends);
    EXPECT_EQ(h.dialogs->errors.size(), c.errors);
    if (c.written) {
        EXPECT_NE(h.config_bytes(), on_disk);
        EXPECT_TRUE(h.config_bytes().contains(R"("active_slots": [1, 2, 6, 7])"));
    } else {
        EXPECT_EQ(h.config_bytes(), on_disk);
    }
    // The program stays open when a save is refused, fails (one error, no overwrite question) or
    // is cancelled. In those cases the live state still has four slots and a press of "2" still
    // equips slot 2.
    if (!c.ends) {
        // Still running: the live state is as it was, and the crosshair still answers keys.
        EXPECT_EQ(h.app->session().live().active_slots.size(), 4u);
        h.hook->press("2");
        EXPECT_TRUE(wait_for([&] { return h.app->crosshair().current_slot() == 2; }));
    }
}

// Only two cases end the program: a save accepted at the overwrite question, and quitting without
// saving. Only the first writes the file.
INSTANTIATE_TEST_SUITE_P(
    Answers, QuitQuestion,
    testing::Values(QuitCase{"save", SaveAnswer::save, {true}, false, true, true, 0},
                    QuitCase{"save_refused_at_the_overwrite_question",
                             SaveAnswer::save,
                             {false},
                             false,
                             false,
                             false,
                             0},
                    QuitCase{"save_that_fails", SaveAnswer::save, {}, true, false, false, 1},
                    QuitCase{"quit_without_saving", SaveAnswer::discard, {}, false, true, false, 0},
                    QuitCase{"cancel", SaveAnswer::cancel, {}, false, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct QuietCase {
    const char* name;
    // Run on the harness before close. It leaves the profiles equal to the file, so no question
    // should be asked.
    std::function<void(AppHarness&)> done;
};

void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class NoQuestion : public testing::TestWithParam<QuietCase> {};

TEST_P(NoQuestion, ClosingEndsAtOnce) {
    AppHarness h(two_profiles());
    GetParam().done(h);
    QSignalSpy closed(&h.root, &ControlWindow::closed);
    h.root.close();
    EXPECT_TRUE(h.dialogs->unsaved_questions.empty());
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(h.root.isVisible());
}

// Asked to end by the system (a logout) or by the player's own restart: nothing is asked.
TEST(QuitQuestion, AnEndFromOutsideAsksNothing) {
    AppHarness h(two_profiles());
    const QByteArray on_disk = h.config_bytes();
    change_something(h);
    QSignalSpy closed(&h.root, &ControlWindow::closed);
    // end() closes at once even with unsaved changes, asks nothing and leaves the file untouched.
    h.root.end();
    EXPECT_EQ(h.config_bytes(), on_disk);
    EXPECT_TRUE(h.dialogs->unsaved_questions.empty());
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(h.root.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, NoQuestion,
                         testing::Values(QuietCase{"nothing_done", [](AppHarness&) {}},
                                         QuietCase{"a_slot_added_and_deleted_again",
                                                   [](AppHarness& h) {
                                                       change_something(h);
                                                       // Deleting the slot just added returns the live
                                                       // state to what the file holds.
                                                       h.row_button(7, "🗑️")->click();
                                                   }},
                                         QuietCase{
                                             "saved_after_the_change",
                                             [](AppHarness& h) {
                                                 change_something(h);
                                                 h.dialogs->yes_no_answers.push_back(true);
                                                 // After a save, the file matches the live state
                                                 // again.
                                                 h.app->control_window().save_button()->click();
                                             }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A logout while the question is open: the question goes, and the program ends.
TEST(QuitQuestionOnScreen, AnEndFromOutsideWhileItIsOpenEndsTheProgram) {
    // Uses the real Qt dialogs, so a true message box appears.
    AppHarness h(HarnessStart{.config_text = two_profiles(), .qt_dialogs = true});
    change_something(h);
    QSignalSpy closed(&h.root, &ControlWindow::closed);
    QString asked;
    QStringList captions;
    // close() blocks inside the question's event loop, so this callback runs there. It waits for
    // the box, records its title, text and captions, and then calls end() while the box is still
    // open.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(wait_for([] { return QApplication::activeModalWidget() != nullptr; }));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = box->windowTitle() + ": " + box->text();
        for (QAbstractButton* b : box->buttons()) captions << b->text();
        h.root.end();
    });
    h.root.close();
    EXPECT_EQ(asked, "Unsaved Changes: Your profiles have changes that are not saved.");
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"Cancel", "Quit Without Saving", "Save"}));
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(h.root.isVisible());
    // No modal widget is left once the program has ended.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace trelvo::test
