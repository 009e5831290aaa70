// The tray icon on a real X server, embedded in a tray host (trayer), and its menu: the
// control window, the visibility switch, the profiles and their actions, each agreeing with the
// control window whichever is used; and "Quit" asking about profiles not saved.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <memory>
#include <string_view>
#include <vector>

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

// An item as assistive tools read it over AT-SPI.
struct ReadItem {
    QString role;
    QString name;
    bool checked = false;
    bool operator==(const ReadItem&) const = default;
};

void PrintTo(const ReadItem& item, std::ostream* out) {
    *out << "{" << item.role.toStdString() << " \"" << item.name.toStdString() << "\""
         << (item.checked ? " checked" : "") << "}";
}

/// What assistive tools read of this process now: its application's tree, each node with its
/// role, name, states and children, read by another process over the AT-SPI bus.
QJsonObject accessibility_tree() {
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {source_dir() + QStringLiteral("/tests/x11/atspi_tree.py"),
                  QCoreApplication::applicationName()});
    // This process answers the reader's questions, so its events go on meanwhile.
    const bool ended = wait_until([&] { return reader.state() == QProcess::NotRunning; }, 30000);
    EXPECT_TRUE(ended && reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0)
        << reader.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

bool has_state(const QJsonObject& node, const char* state) {
    return node[QStringLiteral("states")].toArray().contains(QLatin1String(state));
}

QJsonArray children_of(const QJsonObject& node) {
    return node[QStringLiteral("children")].toArray();
}

/// The menus on the screen among the application's children, where a tool finds its windows.
std::vector<QJsonObject> open_menus(const QJsonObject& application) {
    std::vector<QJsonObject> menus;
    for (const QJsonValue& child : children_of(application)) {
        const QJsonObject window = child.toObject();
        const QString role = window[QStringLiteral("role")].toString();
        if (role.contains(QLatin1String("menu")) && has_state(window, "showing"))
            menus.push_back(window);
    }
    return menus;
}

std::vector<ReadItem> read_items(const QJsonObject& menu) {
    std::vector<ReadItem> items;
    for (const QJsonValue& child : children_of(menu)) {
        const QJsonObject item = child.toObject();
        items.push_back({item[QStringLiteral("role")].toString(),
                         item[QStringLiteral("name")].toString(), has_state(item, "checked")});
    }
    return items;
}

/// The items of menu as the program holds them, in the roles AT-SPI gives them.
std::vector<ReadItem> held_items(const QMenu& menu) {
    std::vector<ReadItem> items;
    for (QAction* a : menu.actions())
        items.push_back(a->isSeparator()
                            ? ReadItem{QStringLiteral("separator"), QString(), false}
                            : ReadItem{QStringLiteral("menu item"), a->text(), a->isChecked()});
    return items;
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

    /// Where the host shows the icon. Qt's own geometry() does not know of the host's window,
    /// into which the icon's window is embedded, so the server is asked.
    QRect icon_on_screen() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("QSystemTrayIconSys"))
                return client.geometry(w->winId()).value_or(QRect());
        return {};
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

// Opened on the icon, the menu is one of the program's windows for assistive tools, its items
// read with their names, roles and checked states as they stand; closed, it is gone again.
TEST_F(TrayOnX11, TheOpenMenuIsReadByAssistiveToolsWithItsItems) {
    Tray& tray = *app->tray();
    ASSERT_TRUE(wait_until([&] { return tray.icon()->geometry().isValid(); }))
        << "the icon was never embedded";
    ASSERT_TRUE(wait_until([&] { return icon_on_screen().top() > 0; }))
        << "the icon is not in the host's window";
    struct Case {
        bool visible;
        const char* profile;
    };
    for (const Case c : {Case{true, "Default"}, Case{false, "Sniper"}}) {
        SCOPED_TRACE(c.profile);
        if (app->crosshair().switched_on() != c.visible)
            app->control_window().visibility_switch()->click();
        tray.refresh();
        item(*item(*tray.menu(), QStringLiteral("Profile"))->menu(), QLatin1String(c.profile))
            ->trigger();
        ASSERT_EQ(app->session().current_name(), QLatin1String(c.profile));

        // The pointer comes to rest on the icon first, as a player's does: a press that comes
        // with the pointer's arrival may reach the icon's window before Qt knows it is there.
        client.point_at(icon_on_screen().center());
        wait_until([] { return false; }, 200);
        client.click(icon_on_screen().center(), 3);
        ASSERT_TRUE(wait_until([&] { return tray.menu()->isVisible(); })) << "no menu opened";
        const std::vector<QJsonObject> menus = open_menus(accessibility_tree());
        ASSERT_EQ(menus.size(), 1u) << "the open menu is in no window of the program";
        const std::vector<ReadItem> items = read_items(menus.front());
        EXPECT_EQ(items, held_items(*tray.menu()));
        const auto visible = std::find_if(items.begin(), items.end(), [](const ReadItem& i) {
            return i.name == QLatin1String("Crosshair Visible");
        });
        ASSERT_NE(visible, items.end());
        EXPECT_EQ(visible->checked, c.visible);

        // The profiles' menu hangs from its item, each profile checked as it is current.
        const QJsonArray read = children_of(menus.front());
        const auto profile = std::find_if(read.begin(), read.end(), [](const QJsonValue& v) {
            return v.toObject()[QStringLiteral("name")] == QLatin1String("Profile");
        });
        ASSERT_NE(profile, read.end());
        const QJsonArray below = children_of(profile->toObject());
        ASSERT_EQ(below.size(), 1) << "the Profile item holds no menu";
        QMenu* profiles = item(*tray.menu(), QStringLiteral("Profile"))->menu();
        EXPECT_EQ(read_items(below.first().toObject()), held_items(*profiles));
        const auto profile_item = [&](const char* name) {
            return ReadItem{QStringLiteral("menu item"), QLatin1String(name),
                            std::string_view(c.profile) == name};
        };
        EXPECT_EQ(held_items(*profiles),
                  (std::vector<ReadItem>{profile_item("Default"), profile_item("Sniper")}));

        client.press_key("Escape", false);
        ASSERT_TRUE(wait_until([&] { return !tray.menu()->isVisible(); }));
        EXPECT_TRUE(open_menus(accessibility_tree()).empty()) << "the closed menu is still read";
    }
}

// A tool that keeps the application's children learns of the menu's coming and going from
// the application's children-changed events.
TEST_F(TrayOnX11, ATreeKeptByAToolHearsTheMenuOpenAndClose) {
    Tray& tray = *app->tray();
    ASSERT_TRUE(wait_until([&] { return icon_on_screen().top() > 0; }))
        << "the icon is not in the host's window";
    QProcess listener;
    listener.start(QStringLiteral("/usr/bin/python3"),
                   {source_dir() + QStringLiteral("/tests/x11/atspi_tree.py"),
                    QStringLiteral("--children-changed"), QCoreApplication::applicationName()});
    QByteArray heard;
    const auto hears = [&](const char* type) {
        return wait_until([&] {
            heard += listener.readAllStandardOutput();
            for (const QByteArray& line : heard.split('\n')) {
                const QJsonObject event = QJsonDocument::fromJson(line).object();
                if (event[QStringLiteral("type")] == QLatin1String(type) &&
                    event[QStringLiteral("child")] == QLatin1String("popup menu"))
                    return true;
            }
            return false;
        }, 10000);
    };
    ASSERT_TRUE(wait_until([&] {
        heard += listener.readAllStandardOutput();
        return heard.startsWith("listening\n");
    }, 15000)) << "the listener did not start: " << listener.readAllStandardError().toStdString();
    heard.clear();
    // The program learns of the new listener over the bus, a moment later.
    wait_until([] { return false; }, 500);

    client.point_at(icon_on_screen().center());
    wait_until([] { return false; }, 200);
    client.click(icon_on_screen().center(), 3);
    ASSERT_TRUE(wait_until([&] { return tray.menu()->isVisible(); })) << "no menu opened";
    EXPECT_TRUE(hears("object:children-changed:add")) << "heard: " << heard.toStdString();
    heard.clear();
    client.press_key("Escape", false);
    ASSERT_TRUE(wait_until([&] { return !tray.menu()->isVisible(); }));
    EXPECT_TRUE(hears("object:children-changed:remove")) << "heard: " << heard.toStdString();
    listener.terminate();
    listener.waitForFinished(5000);
}

}  // namespace
}  // namespace trelvo::test
