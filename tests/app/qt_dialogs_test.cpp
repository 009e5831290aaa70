// The toolkit's save dialog and the question about unsaved work as the program asks them,
// answered by a timer that plays the player.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <deque>
#include <functional>

#include "ui/dialogs.h"

namespace trelvo::test {
namespace {

/// Answers the modal dialogs as they come up, one step each, in order.
class Player {
public:
    using Step = std::function<bool(QWidget*)>;  // true once it has answered

    // The timer fires every 10 ms, and it keeps firing inside a modal dialog's own event loop.
    // Each tick hands the active modal widget to the front step, and the step is removed only when
    // it returns true. A step waiting for a file dialog therefore ignores a message box and is
    // tried again on the next tick.
    explicit Player(std::deque<Step> steps) : steps_(std::move(steps)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && !steps_.empty() && steps_.front()(modal)) steps_.pop_front();
        });
        timer_.start();
    }
    // True once every step has answered, which shows that the dialogs appeared in the expected
    // order.
    bool done() const { return steps_.empty(); }

private:
    std::deque<Step> steps_;
    // Declared after the steps, so it is destroyed first and stops firing before the steps go.
    QTimer timer_;
};

// The name is typed into the widget dialog's "fileNameEdit" line edit, and the dialog is then
// accepted as if Save were pressed.
Player::Step type_file_name(const QString& name) {
    return [name](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) return false;
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
        // Through QDialog, where accept() is public; the file dialog's own runs.
        static_cast<QDialog*>(dialog)->accept();
        return true;
    };
}

Player::Step cancel_file_dialog() {
    return [](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) return false;
        dialog->reject();
        return true;
    };
}

// Records the message box text into the string that asked points to, then clicks the given button.
// That string must outlive the step.
Player::Step answer_replace(QMessageBox::StandardButton answer, QString* asked) {
    return [answer, asked](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return false;
        *asked = box->text();
        box->button(answer)->click();
        return true;
    };
}

// The only name filter passed to save_file in these tests. The second test checks that the dialog
// offers exactly this filter.
const QString filter = QStringLiteral("Trelvo Crosshair Profile (*.trv)");

// "mine" comes back as "mine.trv". "v1.2" becomes "v1.2.trv", because only a missing ".trv" ending
// is appended, not any dot. Once mine.trv exists, typing "mine" again raises the replace question.
// "No" returns to the dialog, which is then cancelled, giving nullopt. "Yes" returns the path.
TEST(SaveFileDialog, AppendsTheExtensionAndAsksBeforeReplacingThatFile) {
    QTemporaryDir dir;
    const std::unique_ptr<Dialogs> dialogs = make_qt_dialogs();
    {
        Player player({type_file_name(dir.filePath("mine"))});
        EXPECT_EQ(dialogs->save_file(nullptr, "Default.trv", filter, "trv"),
                  dir.filePath("mine.trv"));
        EXPECT_TRUE(player.done());
    }
    {
        // A name with a dot of its own still gets the extension.
        Player player({type_file_name(dir.filePath("v1.2"))});
        EXPECT_EQ(dialogs->save_file(nullptr, "v1.2.trv", filter, "trv"), dir.filePath("v1.2.trv"));
    }
    // An empty file is enough to make the extended name collide.
    QFile existing(dir.filePath("mine.trv"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    QString asked;
    {
        // "No" goes back to the dialog, which the player then cancels.
        Player player({type_file_name(dir.filePath("mine")),
                       answer_replace(QMessageBox::No, &asked), cancel_file_dialog()});
        EXPECT_EQ(dialogs->save_file(nullptr, "Default.trv", filter, "trv"), std::nullopt);
        EXPECT_TRUE(player.done());
        EXPECT_EQ(asked, "mine.trv already exists.\nDo you want to replace it?");
    }
    {
        Player player(
            {type_file_name(dir.filePath("mine.trv")), answer_replace(QMessageBox::Yes, &asked)});
        EXPECT_EQ(dialogs->save_file(nullptr, "Default.trv", filter, "trv"),
                  dir.filePath("mine.trv"));
        EXPECT_TRUE(player.done());
    }
}

// The step reads the offered filters and the proposed name, then rejects the dialog, so save_file
// returns nullopt.
TEST(SaveFileDialog, OffersOnlyTheGivenTypeAndProposesTheGivenName) {
    const std::unique_ptr<Dialogs> dialogs = make_qt_dialogs();
    QStringList filters;
    QString proposed;
    Player player({[&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) return false;
        filters = dialog->nameFilters();
        proposed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        dialog->reject();
        return true;
    }});
    EXPECT_EQ(dialogs->save_file(nullptr, "Default.trv", filter, "trv"), std::nullopt);
    EXPECT_EQ(filters, QStringList{filter});
    EXPECT_EQ(proposed, "Default.trv");
}

// Qt 6.4's tree view interface registers a new interface for every child it is asked for and
// never frees it; with a screen reader on, each selection change in a file dialog asks its
// detail view for one. The program's dialogs must hand out the same child each time.
TEST(FileDialogAccessibility, DetailViewAskedTwiceForAChildGivesTheSameOne) {
    // The Dialogs object is created here but never called in this test.
    const std::unique_ptr<Dialogs> dialogs = make_qt_dialogs();
    // One file in the folder gives the detail view at least one child to ask for.
    QTemporaryDir dir;
    QFile file(dir.filePath("one.trv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFileDialog dialog(nullptr, QString(), dir.path(), filter);
    // Set before the view is looked up; the widget dialog is what has a QTreeView child.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* detail = dialog.findChild<QTreeView*>();
    ASSERT_NE(detail, nullptr);
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(detail);
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->childCount(), 0);
    for (int i = 0; i < view->childCount(); ++i) {
        // Each child is asked for twice, and the second answer must be the same pointer as the
        // first.
        QAccessibleInterface* first = view->child(i);
        EXPECT_EQ(view->child(i), first) << "child " << i;
    }
}

struct SaveAnswerCase {
    const char* name;
    QString pressed;  // the button's caption; empty: Esc
    SaveAnswer answer;
};

// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const SaveAnswerCase& c, std::ostream* os) { *os << c.name; }

class UnsavedQuestion : public testing::TestWithParam<SaveAnswerCase> {};

TEST_P(UnsavedQuestion, EachButtonGivesItsAnswerAndEscCancels) {
    const SaveAnswerCase& c = GetParam();
    const std::unique_ptr<Dialogs> dialogs = make_qt_dialogs();
    QStringList captions;
    QString shown;
    QString default_caption;
    // The step records the title, text, captions and default button before answering, so the
    // checks below also cover the cases that press Esc.
    Player player({[&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return false;
        shown = box->windowTitle() + ": " + box->text();
        for (QAbstractButton* b : box->buttons()) captions << b->text();
        default_caption = box->defaultButton() ? box->defaultButton()->text() : QString();
        if (c.pressed.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return true;
        }
        // Clicks the button whose caption matches. Exactly one caption does, so only one answer is
        // given.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == c.pressed) b->click();
        return true;
    }});
    const SaveAnswer answer =
        dialogs->ask_save(nullptr, {.title = "Unsaved Changes",
                                    .text = "Your profiles have changes that are not saved.",
                                    .save = "Save",
                                    .discard = "Quit Without Saving",
                                    .cancel = "Cancel"});
    EXPECT_TRUE(player.done());
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(shown, "Unsaved Changes: Your profiles have changes that are not saved.");
    // Qt lays out message box buttons in a platform-dependent order, so the captions are sorted
    // before they are compared.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"Cancel", "Quit Without Saving", "Save"}));
    EXPECT_EQ(default_caption, "Save");
}

// Four cases: each of the three buttons, plus Esc, which must give cancel. Each case's name
// becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(Buttons, UnsavedQuestion,
                         testing::Values(SaveAnswerCase{"save", "Save", SaveAnswer::save},
                                         SaveAnswerCase{"quit_without_saving",
                                                        "Quit Without Saving", SaveAnswer::discard},
                                         SaveAnswerCase{"cancel", "Cancel", SaveAnswer::cancel},
                                         SaveAnswerCase{"esc", {}, SaveAnswer::cancel}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo::test
