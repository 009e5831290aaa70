// The foreground window followed through WinEvents: its client area at once, after it moves
// and resizes, when another window takes the foreground, and none for the program's own; and
// the executable behind another process's window.
#include <gtest/gtest.h>

#include <cwctype>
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
    ForegroundWindow::Kind kind = ForegroundWindow::none;
    int reports = 0;
    ForegroundTracker tracker([&](HWND w) { return w == own.hwnd(); },
                              [&](const ForegroundWindow& window) {
                                  seen = window.client_area;
                                  kind = window.kind;
                                  ++reports;
                              });
    ASSERT_TRUE(tracker.active());
    EXPECT_EQ(reports, 1) << "the window of now was not reported at once";
    EXPECT_EQ(text(seen), text(RECT{100, 100, 500, 400}));
    EXPECT_EQ(kind, ForegroundWindow::other);

    struct Step {
        const char* what;
        bool move_game;  // first, to 300, 150 at 421 × 331
        HWND foreground;
        std::optional<RECT> expected;
        ForegroundWindow::Kind kind;
    };
    // Wine 8 reports no EVENT_OBJECT_LOCATIONCHANGE, so a move of the foreground window itself
    // is not seen here; a window moved in the background is seen where it is once it comes
    // forward.
    const Step steps[] = {
        {"another game", false, other.hwnd(), RECT{600, 200, 1000, 500}, ForegroundWindow::other},
        {"the program's own window", true, own.hwnd(), std::nullopt, ForegroundWindow::ignored},
        {"the first game, moved meanwhile", false, game.hwnd(), RECT{300, 150, 721, 481},
         ForegroundWindow::other},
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
        EXPECT_TRUE(pump_until([&] { return same(seen, s.expected) && kind == s.kind; }))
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
        ForegroundTracker tracker(nullptr, [&](const ForegroundWindow&) { ++reports; });
        ASSERT_EQ(reports, 1);
    }
    ASSERT_TRUE(bring_to_foreground(other.hwnd()));
    SetWindowPos(other.hwnd(), nullptr, 0, 0, 300, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    pump_for(100);
    EXPECT_EQ(reports, 1);
}

// Two of Wine's own programs, each a process of its own: the tracker names the executable
// behind whichever has the foreground, as QueryFullProcessImageNameW gives it, without its
// folder; and the test's own windows by the test's executable.
TEST(ForegroundTracker, NamesTheExecutableOfTheForegroundWindowsProcess) {
    OtherProcess notepad(L"notepad.exe");
    // Wine 8 tells of another process's foreground window only through the focus event of
    // the window it focuses, which notepad and regedit make and winemine does not.
    OtherProcess regedit(L"regedit.exe");
    ASSERT_TRUE(notepad.window && regedit.window) << "Wine's notepad or regedit did not start";
    TestWindow mine(L"test window", game_style, 0, nullptr, {100, 100, 400, 300});
    pump_for(300);

    wchar_t own_path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own_path, MAX_PATH);
    std::wstring own_name = own_path;
    own_name = own_name.substr(own_name.find_last_of(L"\\/") + 1);

    ForegroundWindow seen;
    ForegroundTracker tracker(nullptr, [&](const ForegroundWindow& w) { seen = w; });
    const auto lower = [](std::wstring s) {
        for (wchar_t& c : s) c = wchar_t(towlower(c));
        return s;
    };
    struct Step {
        HWND window;
        std::wstring executable;
    };
    const Step steps[] = {{notepad.window, L"notepad.exe"},
                          {regedit.window, L"regedit.exe"},
                          {mine.hwnd(), own_name},
                          {notepad.window, L"notepad.exe"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.executable.begin(), s.executable.end()));
        // The keyboard focus of another process's window is its thread's, not this one's:
        // the foreground alone is asked for.
        ShowWindow(s.window, SW_SHOW);
        SetForegroundWindow(s.window);
        if (s.window == mine.hwnd()) SetFocus(s.window);
        ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == s.window; }));
        EXPECT_TRUE(pump_until([&] {
            return seen.kind == ForegroundWindow::other &&
                   lower(seen.executable) == lower(s.executable);
        })) << "seen "
            << std::string(seen.executable.begin(), seen.executable.end());
        EXPECT_EQ(executable_name_of(s.window).find(L'\\'), std::wstring::npos);
    }
    EXPECT_EQ(title_of(mine.hwnd()), L"test window");
    EXPECT_TRUE(executable_name_of(nullptr).empty());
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
