#include "platform/win32/elevated_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_windows.h"

namespace trelvo::win32::test {
namespace {

TEST(ElevatedGame, TheRuleTellsOnlyAProgramNotElevatedAboutAGameThatIsOrRefusesToSay) {
    const struct Row {
        Elevation game;
        bool self_elevated;
        bool hidden;
    } rows[]{
        {Elevation::not_elevated, false, false},  {Elevation::elevated, false, true},
        {Elevation::access_refused, false, true}, {Elevation::unknown, false, false},
        {Elevation::not_elevated, true, false},   {Elevation::elevated, true, false},
        {Elevation::access_refused, true, false}, {Elevation::unknown, true, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(keys_hidden_from_us(row.game, row.self_elevated), row.hidden)
            << "game " << static_cast<int>(row.game) << ", self elevated " << row.self_elevated;
}

TEST(ElevatedGame, WindowsAnswersForThisProcessAsForItsOwnTokenAndNotForAProcessGone) {
    const Elevation own = elevation_of(GetCurrentProcessId());
    EXPECT_EQ(own, self_elevated() ? Elevation::elevated : Elevation::not_elevated);
    // Process ids are multiples of four: this one is never a process.
    EXPECT_EQ(elevation_of(0xFFFFFFF1u), Elevation::unknown);
}

TEST(ElevatedGame, TheProgramsOwnWindowsAndNoWindowAreNeverAGame) {
    TestWindow own(L"own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    // Even were this process to count as a game's, its own windows are not told about.
    ElevatedGameWatch watch(false);
    EXPECT_FALSE(watch.on_foreground(own.hwnd()));
    EXPECT_FALSE(watch.on_foreground(nullptr));
}

TEST(ElevatedGame, AGameIsToldAboutOnceByItsTitleWhileTheProgramRuns) {
    OtherProcess game;
    ASSERT_TRUE(game.window) << "notepad did not start";
    const Elevation answer = elevation_of(game.info.dwProcessId);
    ASSERT_NE(answer, Elevation::unknown);
    wchar_t title[256];
    const int length = GetWindowTextW(game.window, title, 256);
    ASSERT_GT(length, 0);
    char expected[512];
    const int n = WideCharToMultiByte(CP_UTF8, 0, title, length, expected, 512, nullptr, nullptr);

    // As this program would see it were it run elevated: nothing is hidden from it.
    ElevatedGameWatch elevated_self(true);
    EXPECT_FALSE(elevated_self.on_foreground(game.window));

    // Not elevated: told when the game's answer hides its keys, and only the first time.
    ElevatedGameWatch watch(false);
    const bool hidden = keys_hidden_from_us(answer, false);
    std::vector<bool> told;
    for (int i = 0; i < 3; ++i) {
        std::optional<ElevatedGame> g = watch.on_foreground(game.window);
        told.push_back(g.has_value());
        if (g) {
            EXPECT_EQ(g->title, std::string(expected, static_cast<std::size_t>(n)));
        }
    }
    EXPECT_EQ(told, (std::vector<bool>{hidden, false, false}));
}

}  // namespace
}  // namespace trelvo::win32::test
