// The "Settings" window and what its settings do while a game has the focus: the right button
// hiding the crosshair, the typing pause, and binds to mouse buttons. Presses come from the
// fake hook's own thread, as a real hook delivers them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>

#include "app_harness.h"
#include "overlay/skins.h"
#include "settings/settings_file.h"
#include "settings/settings_window.h"
#include "slots/bind_table.h"
#include "slots/play_rules.h"
#include "test_profiles.h"
#include "ui/switch_button.h"

namespace trelvo::test {
namespace {

// Searches every push button under the root for the settings button by its accessible name;
// returns null when none matches, which callers check with ASSERT_NE.
QPushButton* settings_button(QWidget& root) {
    for (auto* b : root.findChildren<QPushButton*>())
        if (b->accessibleName() == QStringLiteral("⚙ Settings")) return b;
    return nullptr;
}

/// Waits for the posts of the hook's thread and the 50 ms re-registration after a capture.
void settle() { QTest::qWait(120); }

TEST(SettingsWindow, OpenedByItsButtonWhichMovesNoControlAndHoldsLabelledControls) {
    AppHarness h;
    QPushButton* button = settings_button(h.root);
    ASSERT_NE(button, nullptr);
    // Outside the column's layout: it overlaps no other visible control.
    const QRect place(button->mapTo(&h.root, QPoint()), button->size());
    // Only leaves, push buttons and labels are compared, since a visible container would cover the
    // button trivially; the button itself, hidden widgets and the widget directly holding it are
    // skipped.
    for (QWidget* w : h.root.findChildren<QWidget*>()) {
        if (w == button || !w->isVisible() || w->children().contains(button)) continue;
        if (w->findChildren<QWidget*>().isEmpty() || qobject_cast<QPushButton*>(w) ||
            qobject_cast<QLabel*>(w)) {
            const QRect other(w->mapTo(&h.root, QPoint()), w->size());
            EXPECT_FALSE(place.intersects(other))
                << w->metaObject()->className() << " " << qPrintable(w->objectName());
        }
    }
    SettingsWindow* window = h.open_settings();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Settings"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->hide_while_aiming()->accessibleName(), QStringLiteral("Hide while aiming"));
    QStringList items;
    for (int i = 0; i < window->hide_while_aiming()->count(); ++i)
        items << window->hide_while_aiming()->itemText(i);
    EXPECT_EQ(items,
              (QStringList{"Off", "Hold right mouse button", "Toggle with right mouse button"}));
    EXPECT_EQ(window->hide_while_aiming()->currentText(), QStringLiteral("Off"));
    EXPECT_EQ(window->pause_key()->accessibleName(), QStringLiteral("Pause key"));
    EXPECT_EQ(window->pause_key()->text(), QStringLiteral("[NONE]"));
    // Nothing is written until a setting changes.
    EXPECT_FALSE(QFile::exists(h.dir.filePath(QStringLiteral("trelvo_settings.json"))));
    // A second click brings the same window forward.
    settings_button(h.root)->click();
    // settings_window() offers data() and isNull(), so this compares the held window with the one
    // first opened; a second window would differ.
    EXPECT_EQ(h.app->settings_window().data(), window);
}

// Per mode of the menu, whether the crosshair window should be hidden after pressing the right
// button, after releasing it and after pressing it again.
struct AimCase {
    const char* name;
    int choice;  // in the menu
    bool hidden_after_press, hidden_after_release, hidden_after_second_click;
};

TEST(SettingsWindow, TheRightButtonHidesTheCrosshairAsChosenAndChangesNothingElse) {
    // With hold: press hides, release shows, second press hides; with toggle: first press hides,
    // release keeps it hidden, second press shows.
    const AimCase cases[] = {
        {"off", 0, false, false, false},
        {"hold", 1, true, false, true},
        {"toggle", 2, true, true, false},
    };
    for (const AimCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        SettingsWindow* window = h.open_settings();
        ASSERT_NE(window, nullptr);
        window->hide_while_aiming()->setCurrentIndex(c.choice);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the test emits it to run the window's handler as a click would.
        Q_EMIT window->hide_while_aiming()->activated(c.choice);
        const char* names[] = {"off", "hold", "toggle"};
        // Off is the starting value and is not checked on disk here; hold and toggle must be
        // stored under the lower-case names of the array above, picked by index.
        if (c.choice != 0) {
            EXPECT_EQ(h.settings_on_disk()["hide_while_aiming"].toString(), names[c.choice]);
        }
        // Aiming acts only while a game has the focus, as the next test shows for a press outside
        // one.
        h.app->play_gate().set_in_game(true);
        const QRect where = h.app->crosshair().window().geometry();

        h.hook->press("mouse2");
        // A slot switch while the right button is down keeps the crosshair as aiming left it.
        h.hook->press("2");
        // The hook posts its presses from its own thread, so the result is waited for rather than
        // read at once.
        EXPECT_TRUE(wait_for([&] { return h.app->crosshair().current_slot() == 2; }));
        EXPECT_EQ(!h.app->crosshair().window().isVisible(), c.hidden_after_press);
        h.hook->release("mouse2");
        // settle() gives the posted release time to arrive before visibility is read.
        settle();
        EXPECT_EQ(!h.app->crosshair().window().isVisible(), c.hidden_after_release);
        h.hook->press("mouse2");
        settle();
        EXPECT_EQ(!h.app->crosshair().window().isVisible(), c.hidden_after_second_click);
        // The switch, the slot and the place are the player's, not the aim's.
        EXPECT_TRUE(h.app->control_window().visibility_switch()->isChecked());
        EXPECT_TRUE(h.app->crosshair().switched_on());
        EXPECT_EQ(h.app->crosshair().current_slot(), 2);
        // Comparing centres keeps the check valid whatever size the slot 2 skin has.
        EXPECT_EQ(h.app->crosshair().window().geometry().center(), where.center());
        h.hook->release("mouse2");
        settle();
    }
}

TEST(SettingsWindow, AimingAndTheSwitchTogetherAndAModeChangeShowsTheCrosshair) {
    AppHarness h;
    SettingsWindow* window = h.open_settings();
    ASSERT_NE(window, nullptr);
    // Toggle mode leaves the crosshair hidden after a single press, so the switch clicks below can
    // be judged on their own.
    window->hide_while_aiming()->setCurrentIndex(2);
    Q_EMIT window->hide_while_aiming()->activated(2);
    h.app->play_gate().set_in_game(true);
    h.hook->press("mouse2");
    ASSERT_TRUE(wait_for([&] { return !h.app->crosshair().window().isVisible(); }));
    // Switched off and on while hidden for aiming: still hidden until the next right click.
    h.app->control_window().visibility_switch()->click();
    h.app->control_window().visibility_switch()->click();
    EXPECT_FALSE(h.app->crosshair().window().isVisible());
    // A press in the program's own window does not toggle.
    h.app->play_gate().set_in_game(false);
    h.hook->press("mouse2");
    settle();
    EXPECT_FALSE(h.app->crosshair().window().isVisible());
    // Choosing Off while the crosshair is hidden for aiming shows it at once, without another
    // right click.
    window->hide_while_aiming()->setCurrentIndex(0);
    Q_EMIT window->hide_while_aiming()->activated(0);
    EXPECT_TRUE(h.app->crosshair().window().isVisible());
    EXPECT_EQ(h.settings_on_disk()["hide_while_aiming"].toString(), "off");
}

TEST(SettingsWindow, ThePauseKeyIsCapturedLikeABindAndHoldsBackBindsUntilEnter) {
    AppHarness h;
    SettingsWindow* window = h.open_settings();
    ASSERT_NE(window, nullptr);
    window->pause_key()->click();
    EXPECT_EQ(window->pause_key()->text(), QStringLiteral("..."));
    // No hotkey acts while it waits, and a mouse button does not end it.
    h.hook->press("mouse4");
    h.hook->press("3");
    // mouse4 did not end the capture, so the key 3 is what is taken, shown in brackets as a bind
    // button shows it.
    EXPECT_TRUE(wait_for([&] { return window->pause_key()->text() == QStringLiteral("[3]"); }));
    settle();
    // settle() lets any stray slot switch land; slot 1 stays because the press of 3 went to the
    // capture.
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    // A key of another slot's bind is fine: a pause key binds nothing.
    EXPECT_EQ(h.app->control_window().bind_buttons().at(3)->text(), QStringLiteral("[3]"));
    EXPECT_EQ(h.settings_on_disk()["pause_key"].toString(), "3");

    window->pause_key()->click();
    h.hook->press("t");
    EXPECT_TRUE(wait_for([&] { return window->pause_key()->text() == QStringLiteral("[T]"); }));
    EXPECT_EQ(window->pause_key()->accessibleDescription(), QStringLiteral("[T]"));
    settle();
    // Keys show upper-case in brackets but are stored by their lower-case name: [T] on the button,
    // "t" on disk.
    EXPECT_EQ(h.settings_on_disk()["pause_key"].toString(), "t");

    h.app->play_gate().set_in_game(true);
    // In a game, t pauses the binds: neither 2 nor h changes the slot, and Enter ends the pause,
    // so the next 2 switches to slot 2.
    h.hook->press("t");
    h.hook->press("2");
    h.hook->press("h");
    settle();
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    h.hook->press("enter");
    h.hook->press("2");
    EXPECT_TRUE(wait_for([&] { return h.app->crosshair().current_slot() == 2; }));

    // Esc clears it; a second click gives up a capture and keeps the key.
    window->pause_key()->click();
    window->pause_key()->click();
    EXPECT_EQ(window->pause_key()->text(), QStringLiteral("[T]"));
    // Capturing holds back every hotkey, as the start of this test shows, so giving up must clear
    // the bind table's flag too.
    EXPECT_FALSE(h.app->bind_table().capturing());
    // Waits out the re-registration that follows a capture before the next one starts.
    settle();
    window->pause_key()->click();
    h.hook->press("esc");
    EXPECT_TRUE(wait_for([&] { return window->pause_key()->text() == QStringLiteral("[NONE]"); }));
    // Clearing leaves the key on disk reading as null rather than holding an old name.
    EXPECT_TRUE(h.settings_on_disk()["pause_key"].isNull());
    settle();
    h.hook->press("t");
    h.hook->press("3");
    // With no pause key, t is an ordinary press and 3 switches the slot.
    EXPECT_TRUE(wait_for([&] { return h.app->crosshair().current_slot() == 3; }));
}

TEST(SettingsWindow, ClosedWhileItCapturesItGivesTheHotkeysBack) {
    AppHarness h;
    SettingsWindow* window = h.open_settings();
    ASSERT_NE(window, nullptr);
    window->pause_key()->click();
    EXPECT_TRUE(h.app->bind_table().capturing());
    window->close();
    // The window is destroyed on close, as the null pointer shows, and the capture it had started
    // must end with it.
    EXPECT_TRUE(wait_for([&] { return h.app->settings_window().isNull(); }));
    EXPECT_FALSE(h.app->bind_table().capturing());
    h.hook->press("4");
    EXPECT_TRUE(wait_for([&] { return h.app->crosshair().current_slot() == 4; }));
    // Ending a capture without a key is not a change, so no settings file appears.
    EXPECT_FALSE(QFile::exists(h.dir.filePath(QStringLiteral("trelvo_settings.json"))));
}

TEST(SettingsWindow, SettingsFromTheFileApplyAtTheStart) {
    AppHarness h;
    {
        QFile f(h.dir.filePath(QStringLiteral("trelvo_settings.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The unknown key "future" must not stop the known settings from loading.
        f.write(R"({"hide_while_aiming": "hold", "pause_key": "y", "autostart": true,
                    "future": [1, 2]})");
    }
    // A second program in the same folder reads what the first left there.
    ControlWindow root;
    auto hook = std::make_unique<FakeKeyboardHook>();
    FakeKeyboardHook* fake = hook.get();
    auto autostart = std::make_unique<FakeAutostart>();
    FakeAutostart* entry = autostart.get();
    // Built on the harness's folder with its own fakes, so its hook and autostart entry can be
    // watched apart from the harness's app.
    CrosshairApp app(root, AppServices{std::make_unique<FakeWindowEffects>(),
                                       std::make_unique<ScriptedDialogs>(), h.dir.path(),
                                       source_resources(), std::move(hook), std::move(autostart)});
    // The entry follows this copy of the program when it is missing or names another.
    EXPECT_EQ(entry->calls, std::vector<bool>{true});
    EXPECT_EQ(app.settings().settings().hide_while_aiming, HideWhileAiming::hold);
    app.play_gate().set_in_game(true);
    fake->press("mouse2");
    EXPECT_TRUE(wait_for([&] { return !app.crosshair().window().isVisible(); }));
    fake->release("mouse2");
    EXPECT_TRUE(wait_for([&] { return app.crosshair().window().isVisible(); }));
    // y is the pause key from the file, so 2 then changes nothing and the gate reports paused.
    fake->press("y");
    fake->press("2");
    settle();
    EXPECT_EQ(app.crosshair().current_slot(), 1);
    EXPECT_TRUE(app.play_gate().paused());
}

TEST(SettingsWindow, AnEntryTurnedOffInTheSystemsListShowsOffWithTheReasonUntilTurnedOnHere) {
    AppHarness h;
    {
        QFile f(h.dir.filePath(QStringLiteral("trelvo_settings.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"autostart": true})");
    }
    ControlWindow root;
    auto autostart = std::make_unique<FakeAutostart>();
    FakeAutostart* entry = autostart.get();
    entry->on = true;
    // An entry that exists but is held off by the system, with the text the window must show as
    // the reason.
    entry->held = QStringLiteral("turned off in Task Manager");
    CrosshairApp app(root, AppServices{std::make_unique<FakeWindowEffects>(),
                                       std::make_unique<ScriptedDialogs>(), h.dir.path(),
                                       source_resources(), std::make_unique<FakeKeyboardHook>(),
                                       std::move(autostart)});
    EXPECT_TRUE(entry->calls.empty()) << "the start overrode the player's choice in the system";

    app.open_settings();
    SettingsWindow* window = app.settings_window();
    ASSERT_NE(window, nullptr);
    // The box shows the system's state, off, not the file's true.
    EXPECT_FALSE(window->autostart()->isChecked());
    EXPECT_FALSE(window->autostart_note()->isHidden());
    EXPECT_TRUE(window->autostart_note()->text().contains(
        QStringLiteral("turned off in Task Manager")));

    // Checking the box writes the entry once, which lifts the hold and hides the note.
    window->autostart()->click();
    EXPECT_EQ(entry->calls, std::vector<bool>{true});
    EXPECT_FALSE(entry->held_off());
    EXPECT_TRUE(window->autostart()->isChecked());
    EXPECT_TRUE(window->autostart_note()->isHidden());
    EXPECT_TRUE(window->status()->text().isEmpty());
}

TEST(SettingsWindow, HideFromScreenCaptureIsSetWhereTheSystemCanAndShownUnavailableWhereNot) {
    struct Case {
        const char* what;
        std::optional<QString> known_unavailable;  // before trying
        std::optional<QString> refusal;            // when tried
        bool hidden;
    };
    const Case cases[] = {
        {"the system does it", std::nullopt, std::nullopt, true},
        {"the system refuses", std::nullopt, QStringLiteral("Windows refused it (error 8)"),
         false},
        {"no way on this system", QStringLiteral("X11 offers no way to keep a window out of a "
                                                 "capture"),
         std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness h;
        // capture_unknown marks the system as unable before any try, which greys out the box;
        // capture_refusal lets the try happen and fail.
        h.effects->capture_unknown = c.known_unavailable;
        h.effects->capture_refusal = c.refusal;
        SettingsWindow* window = h.open_settings();
        ASSERT_NE(window, nullptr);
        QCheckBox* box = window->hide_from_capture();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name),
                  QStringLiteral("Hide from screen capture"));
        EXPECT_FALSE(box->isChecked()) << "on as installed";
        EXPECT_EQ(box->isEnabled(), !c.known_unavailable);
        // Clicked only where enabled, as a player could.
        if (box->isEnabled()) box->click();

        EXPECT_EQ(h.effects->hidden_from_capture, c.hidden);
        EXPECT_EQ(box->isChecked(), c.hidden);
        EXPECT_EQ(h.settings_on_disk()["hide_from_capture"].toBool(), c.hidden);
        // A reason known before trying wins over a refusal; each case sets at most one of them.
        const std::optional<QString> reason = c.known_unavailable ? c.known_unavailable : c.refusal;
        EXPECT_EQ(box->isEnabled(), !reason) << "an unavailable choice is greyed out";
        EXPECT_EQ(window->capture_note()->isHidden(), !reason);
        if (reason) {
            EXPECT_TRUE(window->capture_note()->text().contains(*reason));
        }
        // Only a successful hide is undone, checking that clearing the box reaches both the
        // effects and the file.
        if (c.hidden) {
            box->click();
            EXPECT_FALSE(h.effects->hidden_from_capture);
            EXPECT_FALSE(h.settings_on_disk()["hide_from_capture"].toBool());
        }
    }
}

TEST(SettingsWindow, HideFromScreenCaptureFromTheFileAppliesAtTheStart) {
    // The harness's third argument supplies the settings file's text; the check comes before the
    // window is opened, so the start itself applies it.
    AppHarness h({}, source_resources(), R"({"hide_from_capture": true})");
    EXPECT_TRUE(h.effects->hidden_from_capture);
    SettingsWindow* window = h.open_settings();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->hide_from_capture()->isChecked());
}

// Counts pixels exactly equal to outline_colour, alpha included as QImage::pixel returns it; zero
// means no outline was drawn, and an empty image gives zero.
int outline_pixels(const QImage& frame) {
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) n += frame.pixel(x, y) == outline_colour;
    return n;
}

TEST(SettingsWindow, TheOutlineRingsBuiltinSkinsAtOnceAndLeavesPicturesAlone) {
    AppHarness h(config_of({{"Default", live_with({1, 2, 6}, {6})}}));
    SettingsWindow* window = h.open_settings();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->outline())->text(QAccessible::Name),
              QStringLiteral("Outline"));
    EXPECT_FALSE(window->outline()->isChecked());
    EXPECT_EQ(outline_pixels(h.app->crosshair().window().frame()), 0);
    // The frame changes at once, without a slot switch to redraw it.
    window->outline()->click();
    EXPECT_TRUE(h.settings_on_disk()["outline"].toBool());
    EXPECT_GT(outline_pixels(h.app->crosshair().window().frame()), 0);
    h.app->change_skin(6);
    // Slot 6 carries no outline pixels with the setting on, while slot 2 gets them back on return.
    EXPECT_EQ(outline_pixels(h.app->crosshair().window().frame()), 0);
    h.app->change_skin(2);
    EXPECT_GT(outline_pixels(h.app->crosshair().window().frame()), 0);
    window->outline()->click();
    EXPECT_FALSE(h.settings_on_disk()["outline"].toBool());
    EXPECT_EQ(outline_pixels(h.app->crosshair().window().frame()), 0);
}

TEST(SettingsWindow, StartWhenILogInWritesTheSystemsEntryBeforeTheSettingAndSaysWhyNot) {
    AppHarness h;
    SettingsWindow* window = h.open_settings();
    ASSERT_NE(window, nullptr);
    // The offscreen platform has no tray: the window says so and cannot start hidden.
    EXPECT_FALSE(window->start_hidden()->isEnabled());
    EXPECT_FALSE(window->tray_note()->isHidden());
    EXPECT_FALSE(h.app->starts_hidden());

    window->autostart()->click();
    // One call with true reaches the system entry, and the setting is stored as well.
    EXPECT_EQ(h.autostart->calls, std::vector<bool>{true});
    EXPECT_TRUE(h.autostart->on);
    EXPECT_TRUE(h.settings_on_disk()["autostart"].toBool());

    // A refused change keeps the box, the setting and the system as they were, and says why.
    h.autostart->refuse = QStringLiteral("Could not remove the entry");
    window->autostart()->click();
    EXPECT_TRUE(window->autostart()->isChecked());
    EXPECT_TRUE(h.settings_on_disk()["autostart"].toBool());
    EXPECT_TRUE(window->status()->text().contains(QStringLiteral("Could not remove the entry")));
    h.autostart->refuse.reset();
    // With the refusal gone, the same click succeeds and clears the earlier message.
    window->autostart()->click();
    EXPECT_FALSE(h.autostart->on);
    EXPECT_FALSE(h.settings_on_disk()["autostart"].toBool());
    EXPECT_TRUE(window->status()->text().isEmpty());
}

TEST(MouseBinds, TheMiddleAndSideButtonsBindAndSwitchButTheLeftAndRightDoNot) {
    AppHarness h;
    h.app->control_window().bind_buttons().at(3)->click();
    // The right button during a capture is ignored, so the bind button keeps waiting.
    h.hook->press("mouse2");
    settle();
    EXPECT_EQ(h.app->control_window().bind_buttons().at(3)->text(), QStringLiteral("..."));
    h.hook->press("mouse4");
    EXPECT_TRUE(wait_for([&] {
        return h.app->control_window().bind_buttons().at(3)->text() == QStringLiteral("[MOUSE4]");
    }));
    settle();
    h.app->play_gate().set_in_game(true);
    // The side button now acts as slot 3's hotkey in a game, through the same hook as keys.
    h.hook->press("mouse4");
    EXPECT_TRUE(wait_for([&] { return h.app->crosshair().current_slot() == 3; }));
    // Kept in the profile like a key's name.
    h.app->save_all_profiles();
    // Stored under the lower-case name mouse4, while the button shows MOUSE4.
    EXPECT_TRUE(h.config_bytes().contains(R"("3": "mouse4")")) << h.config_bytes().constData();
}

// A link planted where the settings file goes: one checkbox in the window replaces the link
// with the program's own file, asks nothing, and leaves the file it named as it was.
struct LinkedSettingsCase {
    const char* name;
    QByteArray target_text;  // empty: the link dangles
};

// Lets gtest print a case by its name in failure messages instead of its bytes.
void PrintTo(const LinkedSettingsCase& c, std::ostream* os) { *os << c.name; }

class LinkedSettingsFile : public testing::TestWithParam<LinkedSettingsCase> {};

TEST_P(LinkedSettingsFile, ACheckboxReplacesTheLinkAndLeavesItsTargetAlone) {
    const LinkedSettingsCase& c = GetParam();
    QTemporaryDir elsewhere;
    // The target lives in a separate temporary folder, so writing through the link would change a
    // file outside the harness's folder.
    const QString target = elsewhere.filePath("players_file");
    bool planted = false;
    AppHarness h({}, source_resources(), {}, {},
                 plant_link(target, c.target_text, "trelvo_settings.json", &planted));
    // Without the link the checks below would prove nothing, so the test stops here.
    ASSERT_TRUE(planted);
    SettingsWindow* window = h.open_settings();
    ASSERT_NE(window, nullptr);
    // A setting change is what writes the file; the outline checkbox serves as one.
    window->outline()->click();

    EXPECT_TRUE(h.dialogs->questions.empty());
    const QFileInfo now(h.dir.filePath("trelvo_settings.json"));
    EXPECT_FALSE(now.isSymLink());
    EXPECT_TRUE(h.settings_on_disk()["outline"].toBool());
    QFile f(target);
    // For a dangling link the target must still not exist, so the write did not follow the link to
    // create it.
    if (c.target_text.isEmpty()) {
        EXPECT_FALSE(f.exists());
    } else {
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.target_text);
    }
}

// The name generator makes each case's name part of the test's name.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkedSettingsFile,
    testing::Values(LinkedSettingsCase{"to_settings_of_the_players", R"({"outline": false})"},
                    LinkedSettingsCase{"to_another_file_of_the_players", "secret\n"},
                    LinkedSettingsCase{"dangling", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo::test
