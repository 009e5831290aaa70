// The foreground window followed through WinEvents: its client area at once, after it moves
// and resizes, when another window takes the foreground, and none for the program's own.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/win32/win32_active_window.h"
#include "test_windows.h"

namespace trelvo::win32::test {
namespace {

std::string text(const std::optional<RECT>& r) {
    if (!r) return "none";
    return "(" + std::to_string(r->left) + ", " + std::to_string(r->top) + ") - (" +
           std::to_string(r->right) + ", " + std::to_string(r->bottom) + ")";
}

bool same(const std::optional<RECT>& a, const std::optional<RECT>& b) { return text(a) == text(b); }

// Frameless, so that the client area is the place the window is given.
constexpr DWORD game_style = WS_POPUP | WS_VISIBLE;

TEST(ForegroundTracker, FollowsTheForegroundWindowAndReportsNoneForIgnoredOnes) {
    TestWindow game(L"game", game_style, 0, nullptr, {100, 100, 500, 400});
    TestWindow other(L"other game", game_style, 0, nullptr, {600, 200, 1000, 500});
    TestWindow own(L"control window", game_style, 0, nullptr, {50, 600, 350, 800});
    // The window manager hands the focus to new windows a moment after they show.
    pump_for(300);
    ASSERT_TRUE(bring_to_foreground(game.hwnd()));

    std::optional<RECT> seen;
    int reports = 0;
    ForegroundTracker tracker([&](HWND w) { return w == own.hwnd(); },
                              [&](const std::optional<RECT>& area) {
                                  seen = area;
                                  ++reports;
                              });
    ASSERT_TRUE(tracker.active());
    EXPECT_EQ(reports, 1) << "the window of now was not reported at once";
    EXPECT_EQ(text(seen), text(RECT{100, 100, 500, 400}));

    struct Step {
        const char* what;
        bool move_game;  // first, to 300, 150 at 421 × 331
        HWND foreground;
        std::optional<RECT> expected;
    };
    // Wine 8 reports no EVENT_OBJECT_LOCATIONCHANGE, so a move of the foreground window itself
    // is not seen here; a window moved in the background is seen where it is once it comes
    // forward.
    const Step steps[] = {
        {"another game", false, other.hwnd(), RECT{600, 200, 1000, 500}},
        {"the program's own window", true, own.hwnd(), std::nullopt},
        {"the first game, moved meanwhile", false, game.hwnd(), RECT{300, 150, 721, 481}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.move_game) {
            SetWindowPos(game.hwnd(), nullptr, 300, 150, 421, 331, SWP_NOZORDER | SWP_NOACTIVATE);
            // Under Wine the X server and the window manager answer the move a moment later,
            // and a window activated before that is briefly reported at its old place; the
            // window is only "moved meanwhile" once the answers are in and Windows says so.
            pump_for(500);
            RECT r{};
            ASSERT_TRUE(GetWindowRect(game.hwnd(), &r) && same(r, RECT{300, 150, 721, 481}))
                << "the game window is at " << text(r);
        }
        ASSERT_TRUE(bring_to_foreground(s.foreground));
        RECT now{};
        EXPECT_TRUE(pump_until([&] { return same(seen, s.expected); }))
            << "seen " << text(seen) << ", expected " << text(s.expected) << ", the window is at "
            << (GetWindowRect(s.foreground, &now) ? text(now) : std::string("unknown"));
    }

    // A window that is not the foreground one moves unseen.
    const int before = reports;
    SetWindowPos(other.hwnd(), nullptr, 700, 300, 200, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    pump_for(100);
    EXPECT_EQ(reports, before);
}

TEST(ForegroundTracker, NothingIsReportedOnceItIsGone) {
    TestWindow game(L"game", game_style, 0, nullptr, {100, 100, 500, 400});
    TestWindow other(L"other game", game_style, 0, nullptr, {600, 200, 1000, 500});
    ASSERT_TRUE(bring_to_foreground(game.hwnd()));
    int reports = 0;
    {
        ForegroundTracker tracker(nullptr, [&](const std::optional<RECT>&) { ++reports; });
        ASSERT_EQ(reports, 1);
    }
    ASSERT_TRUE(bring_to_foreground(other.hwnd()));
    SetWindowPos(other.hwnd(), nullptr, 0, 0, 300, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    pump_for(100);
    EXPECT_EQ(reports, 1);
}

TEST(ClientArea, IsInScreenPixelsAndNoneForAMinimisedWindow) {
    TestWindow framed(L"framed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr,
                      {200, 200, 600, 500});
    const std::optional<RECT> area = client_area_on_screen(framed.hwnd());
    ASSERT_TRUE(area.has_value());
    RECT window{};
    ASSERT_TRUE(GetWindowRect(framed.hwnd(), &window));
    // Inside the frame, below the title bar.
    EXPECT_GE(area->left, window.left);
    EXPECT_GT(area->top, window.top);
    EXPECT_LE(area->right, window.right);
    EXPECT_LE(area->bottom, window.bottom);
    ShowWindow(framed.hwnd(), SW_MINIMIZE);
    pump_for(50);
    EXPECT_FALSE(client_area_on_screen(framed.hwnd()).has_value());
    EXPECT_FALSE(client_area_on_screen(nullptr).has_value());
}

}  // namespace
}  // namespace trelvo::win32::test
