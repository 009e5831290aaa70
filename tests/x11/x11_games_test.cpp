// The game rules with the real platform layer on a real X server with openbox: two windows of
// another connection, one named by its WM_CLASS as Wine names a game's window and one by the
// executable behind its _NET_WM_PID, and a third that no rule names. Each switches the
// profile (the overlay's colour read back from the server, the profile menu's accessible
// name); the third hides the crosshair with "show only in games" on; the control window
// changes nothing; and the saved profiles keep what was changed before the switches.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <memory>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "app_harness.h"
#include "game_client.h"
#include "games/games_list.h"
#include "overlay/crosshair.h"
#include "overlay/overlay_window.h"
#include "scripted_dialogs.h"
#include "settings/settings_file.h"
#include "settings/settings_window.h"
#include "test_profiles.h"
#include "ui/option_menu.h"
#include "x11_client.h"

namespace trelvo::test {
namespace {

constexpr QRgb red = 0xff0000, green = 0x00ff00, white = 0xffffff, blue = 0x0000ff;

LiveState coloured(const char* colour) {
    LiveState live = live_with({1, 2});
    live.color = QString::fromLatin1(colour);
    return live;
}

class GamesOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.connected()) << "no X server with XTest at $DISPLAY";
        ASSERT_TRUE(games.connected());
        harness = std::make_unique<AppHarness>(HarnessStart{
            .config_text = config_of({{QStringLiteral("Default"), coloured("#ffffff")},
                                      {QStringLiteral("Apex"), coloured("#ff0000")},
                                      {QStringLiteral("Native"), coloured("#00ff00")}}),
            .settings_text = settings_text(),
            .system_platform = true,
            .place = QPoint(0, 0)});
        app = harness->app.get();
        dialogs = harness->dialogs;
        for (OptionMenu* m : harness->root.findChildren<OptionMenu*>())
            if (m->window() == &harness->root) menu = m;
        ASSERT_NE(menu, nullptr);
        errors_at_start = X11Client::program_errors();
    }

    virtual QByteArray settings_text() const {
        return R"({"show_only_in_games": true, "games": [)"
               R"({"match": "R5Apex.exe", "profile": "Apex"},)"
               R"({"match": "x11_games_test", "profile": "Native"}]})";
    }

    void TearDown() override {
        EXPECT_EQ(X11Client::program_errors(), errors_at_start) << "failing X requests";
        harness.reset();
    }

    XWindow overlay_id() const { return app->crosshair().window().winId(); }

    /// Activates w through the window manager and waits until it is the active window.
    bool activate(XWindow w) {
        games.activate(w);
        return wait_until([&] { return games.active() == w; }, 15000);
    }

    /// The profile menu names profile and the server shows the crosshair in colour.
    bool shows(const char* profile, QRgb colour) const {
        return wait_until(
            [&] {
                return menu->accessibleName() == QLatin1String(profile) &&
                       client.shows_centred(overlay_id(), 50, colour);
            },
            15000);
    }

    X11Client client;
    GameClient games;
    std::unique_ptr<AppHarness> harness;
    CrosshairApp* app = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    OptionMenu* menu = nullptr;
    int errors_at_start = 0;
};

TEST_F(GamesOnX11, EachGameSwitchesItsProfileAndOtherWindowsHideTheCrosshair) {
    const XWindow wine_game =
        games.open({200, 200, 500, 400},
                   {.instance = "r5apex.exe", .class_name = "r5apex.exe", .title = "Apex Legends"});
    const XWindow native_game =
        games.open({800, 250, 500, 400}, {.this_process = true, .title = "Native game"});
    const XWindow browser =
        games.open({400, 500, 500, 300},
                   {.instance = "Navigator", .class_name = "firefox-esr", .title = "A browser"});
    ASSERT_TRUE(wine_game && native_game && browser) << "the window manager did not map them";

    struct Step {
        const char* what;
        XWindow window;
        const char* profile;
        std::optional<QRgb> colour;  // none: hidden
    };
    const Step steps[] = {
        {"the game named by WM_CLASS", wine_game, "Apex", red},
        {"the game named by its executable", native_game, "Native", green},
        {"a window no rule names", browser, "Native", std::nullopt},
        {"the first game again", wine_game, "Apex", red},
        {"the control window", harness->root.winId(), "Apex", red},
        {"the second game again", native_game, "Native", green},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(activate(s.window)) << "the window did not become active";
        if (s.colour) {
            EXPECT_TRUE(shows(s.profile, *s.colour))
                << "menu " << menu->accessibleName().toStdString();
        } else {
            EXPECT_TRUE(wait_until([&] { return !client.is_viewable(overlay_id()); }, 15000))
                << "the crosshair still shows";
            EXPECT_EQ(menu->accessibleName(), QLatin1String(s.profile));
        }
    }
    // Hidden for the browser without touching the visibility switch.
    EXPECT_TRUE(app->crosshair().switched_on());
}

TEST_F(GamesOnX11, TheSwitchesLoseNothingInTheSavedFile) {
    const XWindow wine_game =
        games.open({200, 200, 500, 400}, {.instance = "r5apex.exe", .class_name = "r5apex.exe"});
    const XWindow native_game = games.open({800, 250, 500, 400}, {.this_process = true});
    ASSERT_TRUE(wine_game && native_game);
    ASSERT_TRUE(activate(wine_game));
    ASSERT_TRUE(shows("Apex", red));
    // Changed in the game's profile, from the control window, then the other game comes.
    ASSERT_TRUE(activate(harness->root.winId()));
    dialogs->colour_answers.push_back(QColor(0, 0, 255));
    app->choose_color();
    ASSERT_TRUE(shows("Apex", blue));
    ASSERT_TRUE(activate(native_game));
    ASSERT_TRUE(shows("Native", green));
    ASSERT_TRUE(activate(wine_game));
    ASSERT_TRUE(shows("Apex", blue)) << "the colour changed before the switch was lost";

    dialogs->yes_no_answers.push_back(true);
    ASSERT_TRUE(app->save_all_profiles());
    QFile f(harness->dir.filePath(QStringLiteral("trelvo_config.json")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject profiles =
        QJsonDocument::fromJson(f.readAll()).object()["profiles"].toObject();
    EXPECT_EQ(profiles["Apex"].toObject()["color"].toString(), QStringLiteral("#0000ff"));
    EXPECT_EQ(profiles["Native"].toObject()["color"].toString(), QStringLiteral("#00ff00"));
    EXPECT_EQ(profiles["Default"].toObject()["color"].toString(), QStringLiteral("#ffffff"));
    for (const char* name : {"Default", "Apex", "Native"})
        EXPECT_EQ(profiles[QLatin1String(name)].toObject()["active_slots"].toArray().size(), 2)
            << name;
}

// No rules yet: the "Games" list learns of the game the player goes to with the "Settings"
// window open, and adds it.
class NoGamesOnX11 : public GamesOnX11 {
protected:
    QByteArray settings_text() const override { return "{}"; }
};

TEST_F(NoGamesOnX11, TheLastActiveGameIsShownByItsTitleAndMatchAndAdded) {
    app->open_settings();
    ASSERT_TRUE(app->settings_window());
    auto* list = app->settings_window()->findChild<GamesList*>();
    ASSERT_NE(list, nullptr);
    const XWindow settings = app->settings_window()->winId();
    ASSERT_TRUE(activate(settings));
    // The window's own request to be activated, as it opened, is over before the game comes.
    wait_until([] { return false; }, 500);
    ASSERT_EQ(games.active(), settings);
    EXPECT_FALSE(list->add_last_game()->isEnabled());
    const XWindow game = games.open(
        {500, 200, 500, 400},
        {.instance = "Game.x86_64", .class_name = "Game.x86_64", .title = "A native game"});
    ASSERT_NE(game, 0u);

    // The player stays in the game a moment: the program learns that it is away (Qt tells it
    // a moment after the focus left) and looks at the active window then.
    const auto names_the_game = [&] {
        return list->last_game()->text().contains(
            QStringLiteral("\"A native game\" (Game.x86_64)"));
    };
    ASSERT_TRUE(activate(game)) << "active " << games.active() << ", game " << game << ", settings "
                                << settings;
    EXPECT_TRUE(wait_until(names_the_game, 15000))
        << list->last_game()->text().toStdString() << "; application state "
        << int(QGuiApplication::applicationState()) << ", active " << games.active() << ", game "
        << game;
    ASSERT_TRUE(activate(settings));
    wait_until([] { return false; }, 300);
    EXPECT_TRUE(names_the_game()) << "the program's own window replaced the game";
    ASSERT_TRUE(list->add_last_game()->isEnabled());
    list->add_last_game()->click();
    ASSERT_EQ(app->settings().settings().games.size(), 1u);
    EXPECT_EQ(app->settings().settings().games[0].match, QStringLiteral("Game.x86_64"));
    EXPECT_EQ(app->settings().settings().games[0].profile, QStringLiteral("Default"));

    // The new rule's game switches the profile from now on.
    ASSERT_TRUE(activate(game));
    app->settings_window()->close();
    EXPECT_TRUE(shows("Default", white));
}

}  // namespace
}  // namespace trelvo::test
