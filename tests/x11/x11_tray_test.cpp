// The tray icon on a real X server, embedded in a tray host (trayer), and its menu: the
// control window, the visibility switch, the profiles and their actions, each agreeing with the
// control window whichever is used; and "Quit" asking about profiles not saved.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <memory>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "app_harness.h"
#include "desktop/tray.h"
#include "overlay/crosshair.h"
#include "overlay/overlay_window.h"
#include "platform/fake/fake_autostart.h"
#include "platform/window_effects.h"
#include "profiles/profile_session.h"
#include "scripted_dialogs.h"
#include "settings/settings_file.h"
#include "settings/settings_window.h"
#include "source_tree.h"
#include "test_profiles.h"
#include "ui/option_menu.h"
#include "ui/switch_button.h"
#include "x11_client.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace trelvo::test {
namespace {

bool tray_host_running() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    const Atom selection = XInternAtom(dpy, "_NET_SYSTEM_TRAY_S0", False);
    const bool owned = XGetSelectionOwner(dpy, selection) != None;
    XCloseDisplay(dpy);
    return owned;
}

QStringList texts(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

QAction* item(const QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
        if (a->text() == text) return a;
    return nullptr;
}

class TrayOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.connected()) << "no X server at $DISPLAY";
        host.start(QStringLiteral("trayer"),
                   {QStringLiteral("--SetDockType"), QStringLiteral("false"),
                    QStringLiteral("--height"), QStringLiteral("32")});
        ASSERT_TRUE(host.waitForStarted(5000)) << "trayer could not be started";
        ASSERT_TRUE(wait_until(tray_host_running)) << "trayer took no tray selection";
        harness = std::make_unique<AppHarness>(
            HarnessStart{.config_text = config_of({{"Default", live_with({1, 2, 3}, {})},
                                                   {"Sniper", live_with({1, 2}, {})}}),
                         .system_platform = true});
        app = harness->app.get();
        ASSERT_NE(app->tray(), nullptr) << "no tray although a tray host runs";
    }

    void TearDown() override {
        harness.reset();
        host.terminate();
        host.waitForFinished(5000);
    }

    X11Client client;
    QProcess host;
    std::unique_ptr<AppHarness> harness;
    CrosshairApp* app = nullptr;
};

TEST_F(TrayOnX11, TheIconIsEmbeddedInTheHostWithItsMenu) {
    Tray& tray = *app->tray();
    EXPECT_TRUE(tray.icon()->isVisible());
    // The host gives the icon a place on the screen once it has embedded it.
    EXPECT_TRUE(wait_until([&] { return tray.icon()->geometry().isValid(); }))
        << "the icon was never embedded";
    EXPECT_FALSE(tray.icon()->icon().isNull());
    tray.refresh();
    EXPECT_EQ(texts(*tray.menu()), (QStringList{"Hide Control Window", "Crosshair Visible",
                                                "Profile", "New Profile…", "Duplicate Profile…",
                                                "Rename Profile…", "Delete Profile", "-", "Quit"}));
    QMenu* profiles = item(*tray.menu(), QStringLiteral("Profile"))->menu();
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(texts(*profiles), (QStringList{"Default", "Sniper"}));
    EXPECT_TRUE(item(*profiles, QStringLiteral("Default"))->isChecked());
}

TEST_F(TrayOnX11, CrosshairVisibleAndTheSwitchAreOneSwitch) {
    QAction* visible = app->tray()->crosshair_visible();
    const XWindow overlay = app->crosshair().window().winId();
    ASSERT_TRUE(wait_until([&] { return client.is_viewable(overlay); }));
    EXPECT_TRUE(visible->isChecked());
    visible->trigger();
    EXPECT_FALSE(app->control_window().visibility_switch()->isChecked());
    EXPECT_FALSE(app->crosshair().switched_on());
    EXPECT_TRUE(wait_until([&] { return !client.is_viewable(overlay); }));
    app->control_window().visibility_switch()->click();
    EXPECT_TRUE(visible->isChecked());
    EXPECT_TRUE(wait_until([&] { return client.is_viewable(overlay); }));
    app->control_window().visibility_switch()->click();
    EXPECT_FALSE(visible->isChecked());
    visible->trigger();
    EXPECT_TRUE(app->control_window().visibility_switch()->isChecked());
    EXPECT_TRUE(wait_until([&] { return client.is_viewable(overlay); }));
}

// Typed into whichever window has the focus, the visibility key moves the tray's item with the
// switch, as a click on either does.
TEST_F(TrayOnX11, TheVisibilityKeyMovesTheTraysItemWithTheSwitch) {
    ASSERT_EQ(app->settings().set_visibility_key(QStringLiteral("f9")), std::nullopt);
    QAction* visible = app->tray()->crosshair_visible();
    const XWindow overlay = app->crosshair().window().winId();
    ASSERT_TRUE(wait_until([&] { return client.is_viewable(overlay); }));
    client.press_key("F9", false);
    EXPECT_TRUE(wait_until([&] { return !visible->isChecked(); }));
    EXPECT_TRUE(wait_until([&] { return !client.is_viewable(overlay); }));
    client.press_key("F9", false);
    EXPECT_TRUE(wait_until([&] { return visible->isChecked(); }));
    EXPECT_TRUE(wait_until([&] { return client.is_viewable(overlay); }));
}

TEST_F(TrayOnX11, HidingTheControlWindowClosesTheSettingsWindowWithIt) {
    app->open_settings();
    auto* settings = harness->root.findChild<SettingsWindow*>(QStringLiteral("settings_window"));
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(wait_until([&] { return client.is_viewable(settings->winId()); }));
    const XWindow id = settings->winId();
    Tray& tray = *app->tray();
    tray.refresh();
    item(*tray.menu(), QStringLiteral("Hide Control Window"))->trigger();
    EXPECT_TRUE(wait_until([&] { return !client.is_viewable(harness->root.winId()); }));
    EXPECT_TRUE(wait_until([&] { return !client.is_viewable(id); }))
        << "the Settings window stayed on the screen";
}

TEST_F(TrayOnX11, TheMenuHidesAndShowsTheControlWindowAndSwitchesProfiles) {
    Tray& tray = *app->tray();
    tray.refresh();
    item(*tray.menu(), QStringLiteral("Hide Control Window"))->trigger();
    EXPECT_FALSE(harness->root.isVisible());
    EXPECT_TRUE(wait_until([&] { return !client.is_viewable(harness->root.winId()); }));
    // The program goes on without its window, and the crosshair stays.
    EXPECT_TRUE(client.is_viewable(app->crosshair().window().winId()));
    tray.refresh();
    item(*tray.menu(), QStringLiteral("Show Control Window"))->trigger();
    EXPECT_TRUE(harness->root.isVisible());

    tray.refresh();
    QMenu* profiles = item(*tray.menu(), QStringLiteral("Profile"))->menu();
    item(*profiles, QStringLiteral("Sniper"))->trigger();
    EXPECT_EQ(app->session().current_name(), QStringLiteral("Sniper"));
    EXPECT_EQ(app->control_window().profile_menu()->currentText(), QStringLiteral("Sniper"));
    EXPECT_EQ(app->crosshair().current_slot(), 1);
    tray.refresh();
    EXPECT_TRUE(item(*profiles, QStringLiteral("Sniper"))->isChecked());
}

TEST_F(TrayOnX11, TheProfileActionsAreTheControlWindowsOwn) {
    Tray& tray = *app->tray();
    ScriptedDialogs& dialogs = *harness->dialogs;
    dialogs.text_answers.push_back(QStringLiteral("Sniper"));
    tray.refresh();
    item(*tray.menu(), QStringLiteral("Duplicate Profile…"))->trigger();
    EXPECT_EQ(app->session().current_name(), QStringLiteral("Sniper (Copy)"));
    EXPECT_EQ(app->control_window().profile_menu()->currentText(), QStringLiteral("Sniper (Copy)"));
    tray.refresh();
    QMenu* profiles = item(*tray.menu(), QStringLiteral("Profile"))->menu();
    EXPECT_EQ(texts(*profiles), (QStringList{"Default", "Sniper", "Sniper (Copy)"}));
    EXPECT_TRUE(item(*profiles, QStringLiteral("Sniper (Copy)"))->isChecked());

    // Deleting down to one profile takes "Delete Profile" away in both menus at once.
    dialogs.yes_no_answers = {true, true};
    item(*tray.menu(), QStringLiteral("Delete Profile"))->trigger();
    tray.refresh();
    item(*tray.menu(), QStringLiteral("Delete Profile"))->trigger();
    EXPECT_EQ(app->session().current_name(), QStringLiteral("Sniper"));
    tray.refresh();
    EXPECT_FALSE(item(*tray.menu(), QStringLiteral("Delete Profile"))->isEnabled());
    EXPECT_TRUE(dialogs.all_answers_used());
}

TEST_F(TrayOnX11, QuitAsksAboutProfilesNotSavedAndCancelKeepsTheProgram) {
    Tray& tray = *app->tray();
    ScriptedDialogs& dialogs = *harness->dialogs;
    // A slot added, and the control window hidden, as a player in a game has it.
    tray.refresh();
    item(*tray.menu(), QStringLiteral("Hide Control Window"))->trigger();
    app->control_window().add_slot_button()->click();
    dialogs.unsaved_answers.push_back(SaveAnswer::cancel);
    item(*tray.menu(), QStringLiteral("Quit"))->trigger();
    ASSERT_EQ(dialogs.unsaved_questions.size(), 1u);
    EXPECT_EQ(dialogs.unsaved_questions[0].title, QStringLiteral("Unsaved Changes"));
    // Still running: the crosshair is on the screen.
    EXPECT_TRUE(client.is_viewable(app->crosshair().window().winId()));
    EXPECT_EQ(app->session().live().active_slots.size(), 4u);

    dialogs.unsaved_answers.push_back(SaveAnswer::discard);
    QSignalSpy closed(&harness->root, &ControlWindow::closed);
    item(*tray.menu(), QStringLiteral("Quit"))->trigger();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(dialogs.unsaved_questions.size(), 2u);
}

}  // namespace
}  // namespace trelvo::test
