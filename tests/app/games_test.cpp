// The game rules in the program: the active game's profile made current as the profile menu
// makes it, "Show only in games" hiding the crosshair where no game is, the "Games" list of
// the "Settings" window, and the active-window source left stopped while nothing needs it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include "app_harness.h"
#include "games/games_list.h"
#include "settings/settings_window.h"
#include "test_profiles.h"
#include "ui/switch_button.h"

namespace trelvo::test {
namespace {

LiveState coloured(const char* colour) {
    LiveState live = live_with({1, 2});
    live.color = QString::fromLatin1(colour);
    return live;
}

QByteArray two_profiles() {
    return config_of({{QStringLiteral("Default"), coloured("#ffffff")},
                      {QStringLiteral("Apex"), coloured("#ff0000")},
                      {QStringLiteral("CS"), coloured("#00ff00")}});
}

const QByteArray rules_file = R"({"games": [
    {"match": "r5apex.exe", "profile": "Apex"},
    {"match": "csgo_linux64", "profile": "CS"},
    {"match": "ghost.exe", "profile": "Nowhere"}], "show_only_in_games": true})";

ActiveWindow window_of(const char* instance, ActiveWindow::Kind kind = ActiveWindow::other) {
    ActiveWindow w;
    w.kind = kind;
    w.instance = QString::fromUtf8(instance);
    w.class_name = w.instance;
    w.title = QStringLiteral("The window of ") + w.instance;
    w.client_area = QRect(100, 100, 800, 600);
    return w;
}

// The control window's profile menu: the one in the control window itself.
OptionMenu* profile_menu(AppHarness& h) {
    for (OptionMenu* menu : h.root.findChildren<OptionMenu*>())
        if (menu->window() == &h.root) return menu;
    return nullptr;
}

GamesList* open_games(AppHarness& h) {
    h.app->open_settings();
    return h.app->settings_window() ? h.app->settings_window()->findChild<GamesList*>() : nullptr;
}

TEST(Games, NothingFollowsTheActiveWindowWithoutRules) {
    AppHarness h(two_profiles());
    EXPECT_FALSE(h.active_window->started());
    // A rule made in the list starts it; removing the last one stops it again.
    GamesList* list = open_games(h);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(h.active_window->started()) << "followed while the program has the focus";
    // The player goes to the game with the list open, and comes back.
    h.active_window->set_active(window_of("r5apex.exe"));
    list->set_away(true);
    EXPECT_TRUE(h.active_window->started()) << "the open list wants the last active window";
    list->set_away(false);
    EXPECT_FALSE(h.active_window->started());
    EXPECT_TRUE(list->last_game()->text().contains(QStringLiteral("(r5apex.exe)")));
    list->add_last_game()->click();
    h.app->settings_window()->close();
    QTest::qWait(1);
    EXPECT_TRUE(h.active_window->started());
    GamesList* again = open_games(h);
    ASSERT_EQ(again->remove_buttons().size(), 1u);
    again->remove_buttons().front()->click();
    h.app->settings_window()->close();
    QTest::qWait(1);
    EXPECT_FALSE(h.active_window->started());
}

struct Step {
    const char* what;
    ActiveWindow window;
    const char* profile;  // current afterwards
    QRgb centre;          // the overlay's centre pixel
    bool shown;
};

TEST(Games, TheActiveGamesProfileBecomesCurrentAndOtherWindowsHideTheCrosshair) {
    AppHarness h(two_profiles(), source_resources(), rules_file);
    ASSERT_TRUE(h.active_window->started());
    OptionMenu* menu = profile_menu(h);
    ASSERT_NE(menu, nullptr);
    const Step steps[] = {
        {"the first game", window_of("r5apex.exe"), "Apex", qRgb(255, 0, 0), true},
        {"a browser", window_of("Navigator"), "Apex", qRgb(255, 0, 0), false},
        {"the second game", window_of("csgo_linux64"), "CS", qRgb(0, 255, 0), true},
        {"the program's own window", window_of("", ActiveWindow::own), "CS", qRgb(0, 255, 0), true},
        {"the desktop", window_of("desktop", ActiveWindow::shell), "CS", qRgb(0, 255, 0), false},
        {"a game whose profile does not exist", window_of("ghost.exe"), "CS", qRgb(0, 255, 0),
         true},
        {"the first game again", window_of("R5APEX.EXE"), "Apex", qRgb(255, 0, 0), true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        h.active_window->set_active(s.window);
        EXPECT_EQ(menu->accessibleName(), QString::fromUtf8(s.profile));
        EXPECT_EQ(h.app->crosshair().window().isVisible(), s.shown);
        EXPECT_EQ(h.overlay_centre(), s.centre);
    }
    // The visibility switch is not what hides it: it stays on, and the file says nothing of it.
    EXPECT_TRUE(h.app->crosshair().switched_on());
}

TEST(Games, AHandPickedProfileStaysUntilAnotherGameAndNothingIsLost) {
    AppHarness h(two_profiles(), source_resources(), rules_file);
    OptionMenu* menu = profile_menu(h);
    h.active_window->set_active(window_of("r5apex.exe"));
    ASSERT_EQ(menu->accessibleName(), QStringLiteral("Apex"));
    // Picked by hand from the control window, then back into the same game.
    h.active_window->set_active(window_of("", ActiveWindow::own));
    menu->setCurrentIndex(menu->findText(QStringLiteral("Default")));
    Q_EMIT menu->activated(menu->currentIndex());
    h.active_window->set_active(window_of("r5apex.exe"));
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("Default"));
    // What the player changed in the hand-picked profile is written back before each switch.
    h.dialogs->colour_answers.push_back(QColor(0, 0, 255));
    h.app->choose_color();
    h.active_window->set_active(window_of("csgo_linux64"));
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("CS"));
    h.active_window->set_active(window_of("r5apex.exe"));
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("Apex"));

    h.dialogs->yes_no_answers.push_back(true);
    ASSERT_TRUE(h.app->save_all_profiles());
    const QJsonObject saved = QJsonDocument::fromJson(h.config_bytes()).object();
    const QJsonObject original = QJsonDocument::fromJson(two_profiles()).object();
    for (const char* name : {"Default", "Apex", "CS"}) {
        SCOPED_TRACE(name);
        const QJsonObject a = saved["profiles"].toObject()[QLatin1String(name)].toObject();
        const QJsonObject b = original["profiles"].toObject()[QLatin1String(name)].toObject();
        if (QLatin1String(name) == QLatin1String("Default")) {
            EXPECT_EQ(a["color"].toString(), QStringLiteral("#0000ff"));
        } else {
            EXPECT_EQ(a["color"], b["color"]);
        }
        EXPECT_EQ(a["keybinds"], b["keybinds"]);
        EXPECT_EQ(a["active_slots"], b["active_slots"]);
    }
}

// The rules make the game's profile current again at the next start: their switches are no
// change to ask about at the end, while what the player did to a profile still is.
TEST(Games, ARulesSwitchIsNoUnsavedChangeButAnEditBeforeItIs) {
    AppHarness h(two_profiles(), source_resources(), rules_file);
    h.active_window->set_active(window_of("r5apex.exe"));
    ASSERT_EQ(h.app->session().current_name(), QStringLiteral("Apex"));
    h.active_window->set_active(window_of("csgo_linux64"));
    ASSERT_EQ(h.app->session().current_name(), QStringLiteral("CS"));
    EXPECT_FALSE(h.app->session().has_unsaved_changes());
    // A colour chosen in the game's profile, then another game: the edit stays unsaved.
    h.dialogs->colour_answers.push_back(QColor(0, 0, 255));
    h.app->choose_color();
    h.active_window->set_active(window_of("r5apex.exe"));
    EXPECT_TRUE(h.app->session().has_unsaved_changes());
    h.dialogs->unsaved_answers.push_back(SaveAnswer::cancel);
    h.root.close();
    EXPECT_EQ(h.dialogs->unsaved_questions.size(), 1u);
}

TEST(Games, TheListShowsTheRulesMarksAMissingProfileAndEditsTheFile) {
    AppHarness h(two_profiles(), source_resources(), rules_file);
    GamesList* list = open_games(h);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->profile_menus().size(), 3u);
    EXPECT_EQ(list->profile_menus()[0]->accessibleName(), QStringLiteral("Apex"));
    EXPECT_EQ(list->profile_menus()[2]->accessibleName(), QStringLiteral("Nowhere"));
    EXPECT_TRUE(list->missing_marks()[2]->isVisibleTo(list));
    EXPECT_FALSE(list->missing_marks()[0]->isVisibleTo(list));
    EXPECT_TRUE(list->show_only_in_games()->isChecked());
    EXPECT_EQ(list->remove_buttons()[1]->accessibleName(), QStringLiteral("Remove csgo_linux64"));

    // Before any other program's window has been active there is nothing to add.
    EXPECT_FALSE(list->add_last_game()->isEnabled());
    // With rules the watch runs anyway: the game is seen while the list is open.
    h.active_window->set_active(window_of("Game.x86_64"));
    EXPECT_TRUE(list->add_last_game()->isEnabled());
    EXPECT_TRUE(list->last_game()->text().contains(QStringLiteral("The window of Game.x86_64")));
    EXPECT_TRUE(list->last_game()->text().contains(QStringLiteral("(Game.x86_64)")));
    // The program's own window coming back is not the last game.
    h.active_window->set_active(window_of("", ActiveWindow::own));
    // By the keyboard, as any button.
    list->add_last_game()->setFocus();
    QTest::keyClick(list->add_last_game(), Qt::Key_Space);
    QJsonArray games = h.settings_on_disk()["games"].toArray();
    ASSERT_EQ(games.size(), 4);
    EXPECT_EQ(games[3].toObject()["match"].toString(), QStringLiteral("Game.x86_64"));
    EXPECT_EQ(games[3].toObject()["profile"].toString(), QStringLiteral("Default"));
    EXPECT_FALSE(list->add_last_game()->isEnabled()) << "the same game can be added twice";

    // Another profile for the first rule, through its menu.
    OptionMenu* first = list->profile_menus()[0];
    first->setCurrentIndex(first->findText(QStringLiteral("CS")));
    Q_EMIT first->activated(first->currentIndex());
    games = h.settings_on_disk()["games"].toArray();
    EXPECT_EQ(games[0].toObject()["profile"].toString(), QStringLiteral("CS"));

    // Removed; the rest stay in their order.
    list->remove_buttons()[1]->click();
    games = h.settings_on_disk()["games"].toArray();
    ASSERT_EQ(games.size(), 3);
    QStringList matches;
    for (const auto& g : games) matches << g.toObject()["match"].toString();
    EXPECT_EQ(matches, (QStringList{"r5apex.exe", "ghost.exe", "Game.x86_64"}));
    EXPECT_EQ(list->profile_menus().size(), 3u);

    // "Show only in games" off: a browser hides nothing.
    list->show_only_in_games()->click();
    EXPECT_FALSE(h.settings_on_disk()["show_only_in_games"].toBool(true));
    h.active_window->set_active(window_of("Navigator"));
    EXPECT_TRUE(h.app->crosshair().window().isVisible());
}

TEST(Games, ADamagedProfileOfAGameIsNotMadeCurrentAndNoDialogComesOverTheGame) {
    QJsonObject config = QJsonDocument::fromJson(two_profiles()).object();
    QJsonObject profiles = config["profiles"].toObject();
    QJsonObject broken = profiles["CS"].toObject();
    broken["color"] = QStringLiteral("not a colour");
    profiles["CS"] = broken;
    config["profiles"] = profiles;
    AppHarness h(QJsonDocument(config).toJson(), source_resources(), rules_file);
    OptionMenu* menu = profile_menu(h);
    h.active_window->set_active(window_of("r5apex.exe"));
    ASSERT_EQ(menu->accessibleName(), QStringLiteral("Apex"));
    h.active_window->set_active(window_of("csgo_linux64"));
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("Apex"));
    EXPECT_EQ(h.overlay_centre(), qRgb(255, 0, 0));
    EXPECT_TRUE(h.dialogs->errors.empty());
}

TEST(Games, ShowOnlyInGamesAloneHidesOutsideTheProgramAndNothingSwitches) {
    AppHarness h(two_profiles(), source_resources(), R"({"show_only_in_games": true})");
    h.active_window->set_active(window_of("Navigator"));
    EXPECT_FALSE(h.app->crosshair().window().isVisible());
    // The visibility switch and aiming still rule when a game would show it.
    h.active_window->set_active(window_of("", ActiveWindow::own));
    EXPECT_TRUE(h.app->crosshair().window().isVisible());
    auto* visibility = h.root.findChild<SwitchButton*>();
    ASSERT_NE(visibility, nullptr);
    visibility->click();
    EXPECT_FALSE(h.app->crosshair().window().isVisible());
    h.active_window->set_active(window_of("Navigator"));
    visibility->click();
    EXPECT_FALSE(h.app->crosshair().window().isVisible()) << "the switch showed it outside a game";
    h.active_window->set_active(window_of("", ActiveWindow::own));
    EXPECT_TRUE(h.app->crosshair().window().isVisible());
    EXPECT_EQ(profile_menu(h)->accessibleName(), QStringLiteral("Default"));
}

}  // namespace
}  // namespace trelvo::test
