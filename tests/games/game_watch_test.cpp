// The watch over the active window: the rule's profile made current when its game becomes
// active, a hand-picked profile kept until another game comes, the crosshair hidden where no
// game is while "show only in games" is on, and the source running only while needed.
#include "games/game_watch.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/fake/fake_active_window.h"

namespace trelvo {
namespace {

ActiveWindow game(const char* instance, ActiveWindow::Kind kind = ActiveWindow::other) {
    ActiveWindow w;
    w.kind = kind;
    w.instance = QString::fromUtf8(instance);
    w.title = QStringLiteral("title of ") + w.instance;
    w.client_area = QRect(0, 0, 800, 600);
    return w;
}

struct Harness {
    explicit Harness(FakeActiveWindow* source = new FakeActiveWindow) : fake(source) {
        watch = std::make_unique<GameWatch>(
            std::unique_ptr<ActiveWindowSource>(fake),
            GameWatchHooks{
                .has_profile = [this](const QString& name) { return profiles.contains(name); },
                .current_profile = [this] { return current; },
                .switch_profile =
                    [this](const QString& name) {
                        current = name;
                        switches << name;
                    },
                .visibility_changed = [this] { ++visibility_calls; }});
    }
    void rules(std::vector<GameRule> games, bool show_only = false) {
        Settings s;
        s.games = std::move(games);
        s.show_only_in_games = show_only;
        watch->apply(s);
    }

    FakeActiveWindow* fake;
    std::unique_ptr<GameWatch> watch;
    QStringList profiles{QStringLiteral("Default"), QStringLiteral("Apex"), QStringLiteral("CS")};
    QString current = QStringLiteral("Default");
    QStringList switches;
    int visibility_calls = 0;
};

const std::vector<GameRule> two_games{
    {.match = QStringLiteral("r5apex.exe"), .profile = QStringLiteral("Apex")},
    {.match = QStringLiteral("csgo_linux64"), .profile = QStringLiteral("CS")},
    {.match = QStringLiteral("ghost.exe"), .profile = QStringLiteral("No such profile")},
};

TEST(GameWatch, NothingRunsWithoutRulesOrTheSwitch) {
    Harness h;
    h.rules({});
    EXPECT_FALSE(h.fake->started());
    EXPECT_FALSE(h.watch->running());
    h.rules(two_games);
    EXPECT_TRUE(h.fake->started());
    h.rules({}, true);
    EXPECT_TRUE(h.fake->started());
    h.rules({}, false);
    EXPECT_FALSE(h.fake->started());
    // The "Games" list wants the last window while it is open.
    h.watch->want_last_window(true);
    EXPECT_TRUE(h.fake->started());
    h.watch->want_last_window(false);
    EXPECT_FALSE(h.fake->started());
}

struct Step {
    const char* what;
    ActiveWindow window;
    const char* hand_pick;  // the player picks this profile by hand before the window comes
    const char* current;    // the profile current afterwards
    bool hidden;            // with "show only in games" on
};

TEST(GameWatch, FollowsTheGamesAndKeepsAHandPickedProfileUntilAnotherGame) {
    Harness h;
    h.rules(two_games, true);
    const Step steps[] = {
        {"a browser: no game, hidden", game("Navigator"), nullptr, "Default", true},
        {"the first game", game("r5apex.exe"), nullptr, "Apex", false},
        {"the control window changes nothing, and shows the crosshair", game("", ActiveWindow::own),
         nullptr, "Apex", false},
        {"the same game after a hand pick keeps the pick", game("R5APEX.EXE"), "CS", "CS", false},
        {"the desktop: hidden, no switch", game("xfdesktop", ActiveWindow::shell), nullptr, "CS",
         true},
        {"the first game again keeps the pick", game("r5apex.exe"), nullptr, "CS", false},
        {"another game switches", game("csgo_linux64"), nullptr, "CS", false},
        {"the first game, now another game", game("r5apex.exe"), nullptr, "Apex", false},
        {"a rule whose profile does not exist changes nothing but shows", game("ghost.exe"),
         nullptr, "Apex", false},
        {"no window at all: hidden", game("", ActiveWindow::none), nullptr, "Apex", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.hand_pick) h.current = QString::fromUtf8(s.hand_pick);
        h.fake->set_active(s.window);
        EXPECT_EQ(h.current, QString::fromUtf8(s.current));
        EXPECT_EQ(h.watch->hides_crosshair(), s.hidden);
    }
    // A switch only where the profile was not current already.
    EXPECT_EQ(h.switches, (QStringList{"Apex", "Apex"}));
}

TEST(GameWatch, ShowOnlyInGamesOffNeverHides) {
    Harness h;
    h.rules(two_games, false);
    h.fake->set_active(game("Navigator"));
    EXPECT_FALSE(h.watch->hides_crosshair());
    EXPECT_EQ(h.visibility_calls, 0);
    // Turned on with the browser active: hidden at once; off again: shown.
    h.rules(two_games, true);
    EXPECT_TRUE(h.watch->hides_crosshair());
    EXPECT_EQ(h.visibility_calls, 1);
    h.rules(two_games, false);
    EXPECT_FALSE(h.watch->hides_crosshair());
    EXPECT_EQ(h.visibility_calls, 2);
    // Stopping the source never leaves the crosshair hidden.
    h.rules({}, true);
    EXPECT_TRUE(h.watch->hides_crosshair());
    h.rules({}, false);
    EXPECT_FALSE(h.fake->started());
    EXPECT_FALSE(h.watch->hides_crosshair());
}

TEST(GameWatch, ANewRuleAppliesToTheWindowActiveNow) {
    Harness h;
    h.fake->set_active(game("csgo_linux64"));
    h.rules({}, true);
    EXPECT_TRUE(h.watch->hides_crosshair());
    EXPECT_EQ(h.current, QStringLiteral("Default"));
    h.rules(two_games, true);
    EXPECT_FALSE(h.watch->hides_crosshair());
    EXPECT_EQ(h.current, QStringLiteral("CS"));
    // The rule given another profile counts as another game once it is active again.
    std::vector<GameRule> changed = two_games;
    changed[1].profile = QStringLiteral("Apex");
    h.rules(changed, true);
    EXPECT_EQ(h.current, QStringLiteral("Apex"));
}

TEST(GameWatch, TheLastWindowIsAnotherProgramsAndTellsItsListener) {
    Harness h;
    int told = 0;
    h.watch->on_last_window([&] { ++told; });
    h.watch->want_last_window(true);
    EXPECT_FALSE(h.watch->last_window().has_value());
    h.fake->set_active(game("r5apex.exe"));
    ASSERT_TRUE(h.watch->last_window().has_value());
    EXPECT_EQ(h.watch->last_window()->instance, QStringLiteral("r5apex.exe"));
    EXPECT_EQ(told, 1);
    for (const ActiveWindow& w : {game("", ActiveWindow::own), game("panel", ActiveWindow::shell),
                                  game("", ActiveWindow::none)}) {
        h.fake->set_active(w);
        EXPECT_EQ(h.watch->last_window()->instance, QStringLiteral("r5apex.exe"));
    }
    EXPECT_EQ(told, 1);
    h.fake->set_active(game("Navigator"));
    EXPECT_EQ(h.watch->last_window()->instance, QStringLiteral("Navigator"));
    EXPECT_EQ(told, 2);
    // Nothing needs the source any longer: the window seen is forgotten with it.
    h.watch->want_last_window(false);
    EXPECT_FALSE(h.watch->last_window().has_value());
}

}  // namespace
}  // namespace trelvo
