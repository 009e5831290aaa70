/*
 * These tests drive the control window and its dialogs through AppHarness, covering the order and
 * sizes of its widgets, the visibility switch, the colour button, the help window, the files
 * folder shown in "Settings" and every path of "Save all profiles". The dialogs are fakes that
 * take answers from queues (colour_answers, yes_no_answers) filled before each click, and record
 * each request (colour_requests, colour_initials, questions, errors) for checking afterwards. A
 * queued answer must be in place before the click that opens the dialog. The save tests then
 * compare the file bytes on disk, the backup files and the in-memory profile table with what each
 * answer should leave behind.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/help_window.h"
#include "app_harness.h"
#include "settings/folder_section.h"
#include "settings/settings_window.h"
#include "test_profiles.h"
#include "ui/switch_button.h"

namespace trelvo::test {
namespace {

/// Captions of the control window's own labels and buttons (not the slot rows'), top first.
QStringList captions_top_down(QWidget& root, QWidget* list) {
    // Each caption is paired with its y in root coordinates. stable_sort keeps the findChildren
    // order for widgets at the same height, such as the settings button beside the title.
    std::vector<std::pair<int, QString>> found;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        // Slot rows are skipped so the number of slots never changes the captions compared.
        if (list->isAncestorOf(w)) continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        // Widgets without text, such as containers and the switch, add nothing.
        if (!text.isEmpty()) found.emplace_back(w->mapTo(&root, QPoint(0, 0)).y(), text);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& [y, text] : found) out << text;
    return out;
}

TEST(ControlWindow, StacksItsWidgetsInOrder) {
    AppHarness h;
    const QStringList captions = captions_top_down(h.root, h.app->control_window().slot_list());
    // The settings button sits beside the title, at the window's top right.
    const QStringList expected{"⚙",
                               "TRELVO CROSSHAIR",
                               "Active Profile:",
                               "+ ADD SLOT (6/15)",
                               "📥 IMPORT .TRV",
                               "📤 EXPORT PROFILE",
                               "Change Global Color",
                               "CROSSHAIR VISIBILITY",
                               "MOVE CROSSHAIR: OFF",
                               "💾 SAVE ALL PROFILES",
                               "ℹ️ How Keybinds Work"};
    EXPECT_GT(h.app->control_window().settings_button()->x(), 480 - 50);
    // One caption more than expected is needed at the least: the credit line that closes the list.
    ASSERT_GE(captions.size(), expected.size() + 1);
    EXPECT_EQ(captions.mid(0, expected.size()), expected);
    // The credit line closes the window at its bottom edge.
    auto* credit = h.root.findChildren<QLabel*>().back();
    EXPECT_EQ(captions.back(), credit->text());
    EXPECT_GT(credit->mapTo(&h.root, QPoint(0, 0)).y(), 880 - 60);
    EXPECT_EQ(h.app->control_window().slot_list()->size(), QSize(420, 280));
    EXPECT_EQ(h.app->control_window().add_slot_button()->size(), QSize(400, 35));
    EXPECT_EQ(h.app->control_window().move_button()->size(), QSize(400, 45));
    EXPECT_EQ(h.app->control_window().profile_menu()->currentText(), "Default");
}

TEST(ControlWindow, TheVisibilitySwitchStartsOnWithAGreenTrack) {
    AppHarness h;
    EXPECT_TRUE(h.app->control_window().visibility_switch()->isChecked());
    // Checked means a green track; one click unchecks it, and the track must then show another
    // colour.
    EXPECT_EQ(h.app->control_window().visibility_switch()->track_colour(), QColor("#00aa00"));
    h.app->control_window().visibility_switch()->click();
    EXPECT_NE(h.app->control_window().visibility_switch()->track_colour(), QColor("#00aa00"));
}

TEST(ChooseColor, APickedColourIsStoredAsTheDialogGivesItAndRedraws) {
    AppHarness h(config_of({{"Default", live_with({1, 6}, {6})}}));
    // The answer is queued before the click, because the fake dialog answers from the queue the
    // moment the button opens it.
    h.dialogs->colour_answers.push_back(QColor(255, 0, 0));
    h.app->control_window().colour_button()->click();
    ASSERT_EQ(h.dialogs->colour_requests.size(), 1u);
    EXPECT_EQ(h.dialogs->colour_requests[0].title, "Choose Global Color");
    EXPECT_EQ(h.app->session().live().color, "#ff0000");
    EXPECT_EQ(h.overlay_centre(), qRgb(255, 0, 0));
    // Focus goes back to the control window after the dialog, so arrow keys reach it again.
    EXPECT_EQ(h.root.focusWidget(), &h.root);
    // Custom images keep the colours they were composed with.
    h.app->change_skin(6);
    // With red chosen, the custom image of skin 6 still shows white at its centre.
    EXPECT_EQ(h.overlay_centre(), qRgb(255, 255, 255));
}

TEST(ChooseColor, OpensAtTheCurrentColourSoThatOkAtOnceChangesNothing) {
    AppHarness h;
    // OK at once gives back the colour the dialog opened at, in its own form.
    h.dialogs->colour_answers.push_back(QColor("#00FF00"));
    h.app->control_window().colour_button()->click();
    ASSERT_EQ(h.dialogs->colour_initials.size(), 1u);
    EXPECT_EQ(h.dialogs->colour_initials[0], QColor("#00FF00"));
    EXPECT_EQ(h.app->session().live().color, "#00FF00");
    EXPECT_EQ(h.overlay_centre(), QColor("#00FF00").rgb());

    // Three openings in all: red is picked, then the third opening is cancelled.
    // colour_initials[2] shows that this third dialog opened at the red chosen just before.
    h.dialogs->colour_answers.push_back(QColor(255, 0, 0));
    h.app->control_window().colour_button()->click();
    h.dialogs->colour_answers.push_back(std::nullopt);
    h.app->control_window().colour_button()->click();
    EXPECT_EQ(h.dialogs->colour_initials[2], QColor(255, 0, 0));
}

TEST(ChooseColor, CancellingKeepsTheColourAndTheArrowKeys) {
    AppHarness h;
    // Move mode goes on first, so the arrow keys move the crosshair; the cancelled dialog must
    // leave that working.
    h.app->control_window().move_button()->click();
    h.dialogs->colour_answers.push_back(std::nullopt);
    h.app->control_window().colour_button()->click();
    EXPECT_EQ(h.app->session().live().color, "#00FF00");
    EXPECT_EQ(h.overlay_centre(), QColor("#00FF00").rgb());
    EXPECT_EQ(h.root.focusWidget(), &h.root);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // One Down press moves one pixel: from the default top of 515 to 516.
    EXPECT_EQ(h.app->crosshair().y(), 516);
}

TEST(HelpWindow, ShowsTheTextAndBlocksTheControlWindowUntilClosed) {
    AppHarness h;
    h.app->control_window().help_button()->click();
    QWidget* help = h.app->help_window();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), "Help");
    EXPECT_EQ(help->size(), QSize(400, 260));
    EXPECT_EQ(help->minimumSize(), help->maximumSize());
    EXPECT_TRUE(help->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QStringList lines = help->findChild<QLabel*>("help_text")->text().split('\n');
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "The Trelvo Crosshair uses a Smart Bind system:");
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(lines[5].isEmpty());
    EXPECT_EQ(lines[9], "This ensures you never have conflicting hotkeys mid-game.");
    // The title, the text and the button, and nothing cut at the window's edges.
    EXPECT_EQ(help->findChildren<QLabel*>().size(), 2);
    for (const QWidget* w : help->findChildren<QWidget*>()) {
        EXPECT_TRUE(help->rect().contains(w->geometry())) << w->objectName().toStdString();
        // No child may be shorter than its preferred height, so no text is clipped at the bottom.
        EXPECT_GE(w->height(), w->sizeHint().height()) << w->objectName().toStdString();
    }

    // A click that the window system delivers to the control window is held back.
    const QPoint add = h.app->control_window().add_slot_button()->mapTo(
        &h.root, h.app->control_window().add_slot_button()->rect().center());
    // The click is sent to the control window's native window handle so it passes through the
    // window system as a real click would; while help is open it must not add a slot, and the
    // count stays at 6.
    QTest::mouseClick(h.root.windowHandle(), Qt::LeftButton, {}, add);
    EXPECT_EQ(h.app->session().live().active_slots.size(), 6u);

    auto* ok = help->findChild<QPushButton*>();
    ASSERT_EQ(ok->text(), "Got it!");
    ok->click();
    // Deferred deletions are run here, so a help window whose deletion was posted is gone before
    // help_window is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(h.app->help_window(), nullptr);
    QTest::mouseClick(h.root.windowHandle(), Qt::LeftButton, {}, add);
    // Once help is closed, the same click adds a seventh slot.
    EXPECT_EQ(h.app->session().live().active_slots.size(), 7u);
}

// The folder of the files, named in the "Settings" window, whole for screen readers.
TEST(FilesFolder, TheSettingsWindowNamesIt) {
    AppHarness h;
    SettingsWindow* window = h.open_settings();
    ASSERT_NE(window, nullptr);
    const auto* folder = window->findChild<QLabel*>("files_folder");
    ASSERT_NE(folder, nullptr);
    // The shown path uses the platform's separators, backslashes on Windows.
    const QString shown = QDir::toNativeSeparators(h.dir.path());
    // The text puts the caption and the path on two lines; the accessible name joins them with a
    // space so a screen reader reads one phrase.
    EXPECT_EQ(folder->text(), files_folder_caption() + '\n' + shown);
    EXPECT_EQ(folder->accessibleName(), files_folder_caption() + ' ' + shown);
    // The note label exists only when the folder cannot be used; here it must be absent.
    EXPECT_EQ(window->findChild<QLabel*>("files_note"), nullptr) << "the files are where due";
    EXPECT_TRUE(folder->isVisible());
    EXPECT_TRUE(window->rect().contains(folder->mapTo(window, folder->rect().bottomRight())));
    window->close();
}

TEST(FilesFolder, ALongFolderLosesItsMiddleAndTheTooltipKeepsItWhole) {
    // A 200-character user folder makes the path wider than the label, so its middle is elided
    // while both ends stay readable.
    const QString home = QStringLiteral("/home/") + QString(200, QLatin1Char('a'));
    const QString long_folder = home + QStringLiteral("/.config/trelvo");
    std::unique_ptr<QWidget> section(make_folder_section(long_folder));
    const auto* folder = section->findChild<QLabel*>("files_folder");
    ASSERT_NE(folder, nullptr);
    const QStringList lines = folder->text().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], files_folder_caption());
    EXPECT_TRUE(lines[1].startsWith("/home/aaa")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("/.config/trelvo")) << lines[1].toStdString();
    EXPECT_LT(lines[1].size(), long_folder.size());
    // Within the narrowest the "Settings" window's column is.
    EXPECT_LE(folder->fontMetrics().horizontalAdvance(lines[1]), 380);
    EXPECT_EQ(folder->toolTip(), long_folder);
    EXPECT_TRUE(folder->accessibleName().endsWith(long_folder));
}

TEST(SaveAllProfiles, AFirstSaveWritesTheDefaultFileWithoutAsking) {
    AppHarness h;
    h.app->control_window().save_button()->click();
    EXPECT_TRUE(h.dialogs->questions.empty());
    EXPECT_TRUE(h.dialogs->errors.empty());
    // The expected bytes: six slots bound to keys "1" to "6", colour "#00FF00" and no images,
    // written with the writer's own spacing.
    EXPECT_EQ(
        h.config_bytes(),
        R"({"current_profile": "Default", "profiles": {"Default": {"active_slots": [1, 2, 3, 4, 5, 6], "keybinds": {"1": "1", "2": "2", "3": "3", "4": "4", "5": "5", "6": "6"}, "color": "#00FF00", "images": {}}}})");
    EXPECT_EQ(h.app->control_window().save_button()->text(), "✅ ALL SAVED TO FOLDER!");
    EXPECT_TRUE(h.app->control_window().save_button()->styleSheet().contains("#00aa00"));
    // The confirmation goes back after 2000 ms, not before.
    QTest::qWait(1500);
    EXPECT_EQ(h.app->control_window().save_button()->text(), "✅ ALL SAVED TO FOLDER!");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return h.app->control_window().save_button()->text() == "💾 SAVE ALL PROFILES"; }));
    EXPECT_TRUE(h.app->control_window().save_button()->styleSheet().contains("#006600"));
}

// A file that cannot be opened reads as empty bytes, so a missing backup never equals the unread
// text.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file the start could not read (here: not JSON) is kept under a name the question shows,
// once; the file the save wrote is its own and needs none.
TEST(SaveAllProfiles, AFileThatWasNotReadIsKeptBesideTheNewOne) {
    // The JSON stops mid-object, so the start cannot parse it.
    const QByteArray unread = R"({"current_profile": "Pro", "profiles": {"Pro": )";
    AppHarness h(unread);
    // One "yes" for each of the two saves below.
    h.dialogs->yes_no_answers = {true, true};
    h.app->control_window().save_button()->click();
    ASSERT_EQ(h.dialogs->questions.size(), 1u);
    // A file that is kept is not deleted: the question never says both.
    EXPECT_TRUE(h.dialogs->questions[0].text.endsWith(
        "\n\nIt could not be read in full, so it will not be deleted: it will be kept as "
        "trelvo_config.json.bak.\n\nDo you want to save over it?"))
        << h.dialogs->questions[0].text.toStdString();
    EXPECT_FALSE(h.dialogs->questions[0].text.contains("delete the old"));
    EXPECT_TRUE(h.dialogs->errors.empty());
    // The backup holds the unread bytes exactly as they were.
    EXPECT_EQ(file_bytes(h.dir.filePath("trelvo_config.json.bak")), unread);
    EXPECT_TRUE(h.config_bytes().startsWith(R"({"current_profile": "Default")"));
    // The second save finds the app's own file, so the question is the plain overwrite one, and no
    // second backup (".bak2") is made.
    h.app->control_window().save_button()->click();
    ASSERT_EQ(h.dialogs->questions.size(), 2u);
    EXPECT_FALSE(h.dialogs->questions[1].text.contains("kept as"));
    EXPECT_TRUE(h.dialogs->questions[1].text.endsWith(
        "\n\nDo you want to override and delete the old save file?"));
    EXPECT_FALSE(QFile::exists(h.dir.filePath("trelvo_config.json.bak2")));
}

TEST(SaveAllProfiles, AsksBeforeOverwritingAndNoLeavesFileAndTableAlone) {
    // Two slots on disk; the click adds a third to the live state only, so file and profile record
    // both still hold two.
    AppHarness h(config_of({{"Default", live_with({1, 2})}}));
    const QByteArray before = h.config_bytes();
    const Profile record_before = *h.app->session().profiles().find("Default");
    h.app->control_window().add_slot_button()->click();

    // A "no" must leave the file bytes, the stored profile and the save button's caption
    // unchanged.
    h.dialogs->yes_no_answers.push_back(false);
    h.app->control_window().save_button()->click();
    ASSERT_EQ(h.dialogs->questions.size(), 1u);
    EXPECT_EQ(h.dialogs->questions[0].title, "Overwrite Save?");
    EXPECT_EQ(h.dialogs->questions[0].text,
              "A save file already exists in this directory:\n" + h.dir.path() +
                  "\n\nDo you want to override and delete the old save file?");
    EXPECT_EQ(h.config_bytes(), before);
    EXPECT_EQ(*h.app->session().profiles().find("Default"), record_before);
    EXPECT_EQ(h.app->control_window().save_button()->text(), "💾 SAVE ALL PROFILES");

    h.dialogs->yes_no_answers.push_back(true);
    h.app->control_window().save_button()->click();
    EXPECT_NE(h.config_bytes(), before);
    // A "yes" writes the live state, now with three slots.
    EXPECT_TRUE(h.config_bytes().contains(R"("active_slots": [1, 2, 3])"));
}

TEST(SaveAllProfiles, AFailedWriteShowsTheErrorAndKeepsTheLiveStateWrittenBack) {
    AppHarness h;
    // A folder where the file should be: the write cannot replace it.
    ASSERT_TRUE(QDir(h.dir.path()).mkdir("trelvo_config.json"));
    h.app->control_window().add_slot_button()->click();
    h.dialogs->yes_no_answers.push_back(true);
    h.app->control_window().save_button()->click();
    ASSERT_EQ(h.dialogs->errors.size(), 1u);
    EXPECT_EQ(h.dialogs->errors[0].title, "Save Error");
    EXPECT_TRUE(h.dialogs->errors[0].text.startsWith("Failed to save configuration.\nError: "));
    EXPECT_GT(h.dialogs->errors[0].text.size(),
              QString("Failed to save configuration.\nError: ").size());
    EXPECT_EQ(h.app->control_window().save_button()->text(), "💾 SAVE ALL PROFILES");
    // Even after the failed write the live state, with its seventh slot, is written back into the
    // in-memory profile.
    EXPECT_EQ(h.app->session().profiles().find("Default")->json()["active_slots"].size(), 7u);
}

// A link in the configuration file's place: the question names it and its target, the save
// replaces the link with a file of its own, and the target is neither written nor copied.
struct LinkedConfigCase {
    const char* name;
    QByteArray target_text;  // empty: the link dangles
    bool kept_as_backup;     // the start could not read through it
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const LinkedConfigCase& c, std::ostream* os) { *os << c.name; }

class LinkedConfig : public testing::TestWithParam<LinkedConfigCase> {};

TEST_P(LinkedConfig, IsNamedInTheQuestionAndReplacedWithoutTouchingItsTarget) {
    const LinkedConfigCase& c = GetParam();
    QTemporaryDir elsewhere;
    // The target lives in a separate temporary folder, so a write through the link would show as
    // changed bytes there.
    const QString target = elsewhere.filePath("players_file");
    bool planted = false;
    AppHarness h({}, source_resources(), {}, {},
                 plant_link(target, c.target_text, "trelvo_config.json", &planted));
    // The test needs the link to be made; without it nothing below would check a link.
    ASSERT_TRUE(planted);
    const QString path = h.dir.filePath("trelvo_config.json");
    h.dialogs->yes_no_answers = {true};
    h.app->control_window().save_button()->click();

    ASSERT_EQ(h.dialogs->questions.size(), 1u);
    const QString question = h.dialogs->questions[0].text;
    EXPECT_TRUE(question.contains("is a link to:\n" + target)) << question.toStdString();
    EXPECT_TRUE(question.contains("the file it links to is not changed")) << question.toStdString();
    EXPECT_EQ(question.contains("The link is kept as trelvo_config.json.bak."), c.kept_as_backup)
        << question.toStdString();
    EXPECT_FALSE(question.contains("delete the old"));
    EXPECT_TRUE(h.dialogs->errors.empty());
    // After the save the path is a regular file, no longer a link.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(h.config_bytes().startsWith(R"({"current_profile": )"));
    // The target's bytes are unchanged; for the dangling link no file exists, and file_bytes gives
    // the empty bytes that match the empty target_text.
    EXPECT_EQ(file_bytes(target), c.target_text);
    const QFileInfo backup(h.dir.filePath("trelvo_config.json.bak"));
    // The link itself is kept as ".bak" only when the start could not read through it, and it
    // still points at the same target.
    EXPECT_EQ(backup.isSymLink(), c.kept_as_backup);
    if (c.kept_as_backup) {
        EXPECT_EQ(backup.symLinkTarget(), target);
    }
}

// Three cases: a link to a readable configuration, with no backup; a link to a file that is not
// JSON, kept as backup; a dangling link, with nothing to keep. The lambda names each instance
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkedConfig,
    testing::Values(LinkedConfigCase{"to_a_configuration_of_the_players",
                                     R"({"current_profile": "Default", "profiles": {}})", false},
                    LinkedConfigCase{"to_another_file_of_the_players",
                                     "root:x:0:0:root:/root:/bin/sh\n", true},
                    LinkedConfigCase{"dangling", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder the start found unsafe: nothing is written there, each save says why, and the
// "Settings" window says it beside the folder.
TEST(SaveAllProfiles, AFolderOthersMayWriteInIsNeverWrittenTo) {
    const QString why =
        "Every user of this computer may write in the folder /x, so your "
        "profiles and settings are not saved in it.";
    // The reason handed to the harness must come back word for word in the save error, the
    // settings status and the note beside the folder.
    AppHarness h({}, source_resources(), {}, why);
    h.app->control_window().save_button()->click();
    ASSERT_EQ(h.dialogs->errors.size(), 1u);
    EXPECT_EQ(h.dialogs->errors[0].text, "Failed to save configuration.\nError: " + why);
    // An unusable folder gives an error straight away, with no overwrite question first.
    EXPECT_TRUE(h.dialogs->questions.empty());
    h.app->control_window().settings_button()->click();
    ASSERT_NE(h.app->settings_window().data(), nullptr);
    // A change made in "Settings", here the outline control, must also report the reason in its
    // status line.
    h.app->settings_window()->outline()->click();
    EXPECT_TRUE(h.app->settings_window()->status()->text().contains(why))
        << h.app->settings_window()->status()->text().toStdString();
    // Neither the profile save nor the settings change wrote anything: the folder is still empty.
    EXPECT_TRUE(QDir(h.dir.path()).isEmpty());
    const auto* note = h.app->settings_window()->findChild<QLabel*>("files_note");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), why);
    EXPECT_TRUE(note->isVisible());
    h.app->settings_window()->close();
}

}  // namespace
}  // namespace trelvo::test
