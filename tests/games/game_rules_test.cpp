// Which game a window is: the rules against the executable's name and both halves of WM_CLASS,
// without regard to case, for native and Wine windows, and windows that are no game's.
#include "games/game_rules.h"

#include <gtest/gtest.h>

namespace trelvo {
namespace {

// Builds a window that differs only in the three names and its kind. The title is always "a
// title", so no table case can match by title. The default kind is other, the one kind the table
// shows can name a game.
ActiveWindow window(const char* executable, const char* instance, const char* class_name,
                    ActiveWindow::Kind kind = ActiveWindow::other) {
    ActiveWindow w;
    w.kind = kind;
    w.executable = QString::fromUtf8(executable);
    w.instance = QString::fromUtf8(instance);
    w.class_name = QString::fromUtf8(class_name);
    w.title = QStringLiteral("a title");
    return w;
}

// Order matters: rule_for takes the first rule that names the window. "ÉCRAN.exe" checks that case
// is ignored beyond ASCII, against the executable "écran.EXE".
const std::vector<GameRule> rules{
    {.match = QStringLiteral("r5apex.exe"), .profile = QStringLiteral("Apex")},
    {.match = QStringLiteral("csgo_linux64"), .profile = QStringLiteral("CS")},
    {.match = QStringLiteral("Steam_App_730"), .profile = QStringLiteral("CS class")},
    {.match = QStringLiteral("ÉCRAN.exe"), .profile = QStringLiteral("Accented")},
    // Listed after a rule that names the same game: never reached.
    {.match = QStringLiteral("R5APEX.EXE"), .profile = QStringLiteral("Second")},
};

struct MatchCase {
    const char* name;
    ActiveWindow window;
    // A null profile makes the test expect rule_for to return null.
    const char* profile;  // the rule that counts; nullptr for none
};

// gtest prints a failing parameter by its case name, not by the struct's bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class Match : public testing::TestWithParam<MatchCase> {};

TEST_P(Match, TheFirstRuleThatNamesTheWindowCounts) {
    const MatchCase& c = GetParam();
    // The pointer found is either into the rules vector or null.
    const GameRule* rule = rule_for(rules, c.window);
    if (!c.profile) {
        // On an unexpected match, the message shows which profile was wrongly found.
        EXPECT_EQ(rule, nullptr) << (rule ? rule->profile.toStdString() : "");
        return;
    }
    // ASSERT stops the test here, so a null rule is never dereferenced below.
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->profile, QString::fromUtf8(c.profile));
}

// The lambda names each instance after its case, so every name must be unique and use only
// letters, digits and underscores. In "a_part_is_no_match", "r5apex", the suffix "apex.exe" and
// "r5apex.exe.old" each differ from "r5apex.exe" as whole names, so none counts. The own, shell
// and none kinds find no rule even with names a rule matches.
INSTANTIATE_TEST_SUITE_P(
    Table, Match,
    testing::Values(
        MatchCase{"executable_on_windows", window("r5apex.exe", "", ""), "Apex"},
        MatchCase{"executable_in_another_case", window("R5Apex.EXE", "", ""), "Apex"},
        MatchCase{"executable_behind_the_pid", window("csgo_linux64", "", ""), "CS"},
        MatchCase{"wm_class_instance", window("", "csgo_linux64", "Something"), "CS"},
        MatchCase{"wm_class_class", window("", "steam_app_730", "steam_app_730"), "CS class"},
        MatchCase{"wm_class_class_alone", window("", "", "STEAM_APP_730"), "CS class"},
        // Wine and Proton: the process is Wine's loader, WM_CLASS carries the game's exe.
        MatchCase{"wine_names", window("wine64-preloader", "r5apex.exe", "r5apex.exe"), "Apex"},
        MatchCase{"wine_names_in_upper_case", window("wine64-preloader", "R5APEX.EXE", ""), "Apex"},
        MatchCase{"a_missing_pid_leaves_wm_class", window("", "r5apex.exe", "r5apex.exe"), "Apex"},
        MatchCase{"non_ascii_case", window("écran.EXE", "", ""), "Accented"},
        MatchCase{"nothing_known", window("", "", ""), nullptr},
        MatchCase{"a_browser", window("firefox-esr", "Navigator", "firefox-esr"), nullptr},
        MatchCase{"a_part_is_no_match", window("r5apex", "apex.exe", "r5apex.exe.old"), nullptr},
        MatchCase{"the_title_is_never_matched", window("", "", ""), nullptr},
        MatchCase{"the_programs_own_window",
                  window("r5apex.exe", "r5apex.exe", "", ActiveWindow::own), nullptr},
        MatchCase{"the_desktop", window("r5apex.exe", "", "", ActiveWindow::shell), nullptr},
        MatchCase{"no_window", window("", "", "", ActiveWindow::none), nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty match names no window, not even one whose names are all empty.
TEST(Match, AnEmptyMatchNamesNothing) {
    const GameRule empty{.match = QString(), .profile = QStringLiteral("P")};
    EXPECT_FALSE(names_window(empty, window("", "", "")));
    EXPECT_FALSE(names_window(empty, window("a.exe", "", "")));
}

// The title alone is set to a name that a rule matches, and still no rule is found.
TEST(Match, TheTitleIsNotAName) {
    ActiveWindow w = window("", "", "");
    w.title = QStringLiteral("r5apex.exe");
    EXPECT_EQ(rule_for(rules, w), nullptr);
}

struct SuggestionCase {
    const char* name;
    ActiveWindow window;
    const char* expected;
};

void PrintTo(const SuggestionCase& c, std::ostream* os) { *os << c.name; }

class Suggestion : public testing::TestWithParam<SuggestionCase> {};

// In the wine case the instance "r5apex.exe" wins over the executable "wine64-preloader" and over
// the class "R5apex.exe". When every name is empty, the suggestion is empty.
TEST_P(Suggestion, PrefersTheInstanceThenTheExecutableThenTheClass) {
    const SuggestionCase& c = GetParam();
    EXPECT_EQ(suggested_match(c.window), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Suggestion,
    testing::Values(SuggestionCase{"wine", window("wine64-preloader", "r5apex.exe", "R5apex.exe"),
                                   "r5apex.exe"},
                    SuggestionCase{"windows", window("r5apex.exe", "", ""), "r5apex.exe"},
                    SuggestionCase{"class_only", window("", "", "Game"), "Game"},
                    SuggestionCase{"nothing", window("", "", ""), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rename, EveryRuleOfTheProfileFollowsAndNothingElseChanges) {
    // Each rule is given in order as match, profile and kept members. The kept members must come
    // through the rename unchanged.
    const std::vector<GameRule> rules{{"apex.exe", "Main", R"("note": 1)"},
                                      {"cs2", "Sniper", {}},
                                      {"dota2", "Main", {}},
                                      {"main", "main", {}}};
    const std::vector<GameRule> renamed = with_profile_renamed(rules, "Main", "Rifle");
    const std::vector<GameRule> expected{{"apex.exe", "Rifle", R"("note": 1)"},
                                         {"cs2", "Sniper", {}},
                                         {"dota2", "Rifle", {}},
                                         // Profile names are compared exactly, case and all.
                                         {"main", "main", {}}};
    EXPECT_EQ(renamed, expected);
    // Renaming a profile that no rule names gives back a vector equal to the input.
    EXPECT_EQ(with_profile_renamed(rules, "Nobody", "X"), rules);
}

}  // namespace
}  // namespace trelvo
