#include <gtest/gtest.h>

#include "platform/win32/win32_window.h"
#include "test_windows.h"

namespace trelvo::win32::test {
namespace {

// Extended styles a Qt overlay carries before the effects: a tool window that is never
// activated and stays on top.
constexpr DWORD overlay_ex_style = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
constexpr DWORD overlay_style = WS_POPUP | WS_VISIBLE;

LONG ex_style(HWND hwnd) { return GetWindowLongW(hwnd, GWL_EXSTYLE); }

TEST(ClickThrough, AddsBothBitsAndKeepsEveryOther) {
    TestWindow overlay(L"overlay", overlay_style, overlay_ex_style);
    ASSERT_TRUE(overlay.hwnd());
    const LONG before = ex_style(overlay.hwnd());
    ASSERT_EQ(before & (WS_EX_LAYERED | WS_EX_TRANSPARENT), 0);

    EXPECT_TRUE(make_click_through(overlay.hwnd()));
    const LONG after = ex_style(overlay.hwnd());
    EXPECT_EQ(after & WS_EX_LAYERED, WS_EX_LAYERED);
    EXPECT_EQ(after & WS_EX_TRANSPARENT, WS_EX_TRANSPARENT);
    EXPECT_EQ(after & ~(WS_EX_LAYERED | WS_EX_TRANSPARENT), before);
    EXPECT_EQ(after, before | 0x80000 | 0x20);
}

TEST(ClickThrough, AppliedAgainChangesNothing) {
    TestWindow overlay(L"overlay", overlay_style, overlay_ex_style);
    ASSERT_TRUE(make_click_through(overlay.hwnd()));
    const LONG once = ex_style(overlay.hwnd());
    ShowWindow(overlay.hwnd(), SW_HIDE);
    ShowWindow(overlay.hwnd(), SW_SHOWNOACTIVATE);
    EXPECT_TRUE(make_click_through(overlay.hwnd()));
    EXPECT_EQ(ex_style(overlay.hwnd()), once);
}

TEST(ClickThrough, GoesOnTheTopLevelWindowAndNotOnItsOwner) {
    // The control window owns the overlay; GetParent of an owned top-level returns the owner.
    TestWindow control(L"control", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    TestWindow overlay(L"overlay", overlay_style, overlay_ex_style, control.hwnd());
    ASSERT_EQ(GetParent(overlay.hwnd()), control.hwnd());
    const LONG control_before = ex_style(control.hwnd());

    EXPECT_TRUE(make_click_through(overlay.hwnd()));
    EXPECT_EQ(ex_style(overlay.hwnd()) & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
              WS_EX_LAYERED | WS_EX_TRANSPARENT);
    EXPECT_EQ(ex_style(control.hwnd()), control_before);
}

TEST(ClickThrough, FromAChildWindowGoesOnItsTopLevel) {
    TestWindow overlay(L"overlay", overlay_style, overlay_ex_style);
    TestWindow content(L"content", WS_CHILD | WS_VISIBLE, 0, overlay.hwnd(), {0, 0, 50, 50});
    const LONG child_before = ex_style(content.hwnd());
    EXPECT_EQ(top_level_of(content.hwnd()), overlay.hwnd());

    EXPECT_TRUE(make_click_through(content.hwnd()));
    EXPECT_EQ(ex_style(overlay.hwnd()) & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
              WS_EX_LAYERED | WS_EX_TRANSPARENT);
    EXPECT_EQ(ex_style(content.hwnd()), child_before);
}

TEST(ClickThrough, AnInvalidWindowIsRefused) {
    EXPECT_FALSE(make_click_through(nullptr));
    TestWindow gone(L"gone", overlay_style, 0);
    HWND stale = gone.hwnd();
    DestroyWindow(stale);
    EXPECT_FALSE(make_click_through(stale));
}

TEST(ColourKey, ReadsBackAsBlack) {
    TestWindow overlay(L"overlay", overlay_style, overlay_ex_style);
    ASSERT_TRUE(make_click_through(overlay.hwnd()));
    EXPECT_TRUE(apply_black_colour_key(overlay.hwnd()));

    COLORREF key = 0xFFFFFFFF;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(overlay.hwnd(), &key, &alpha, &flags));
    EXPECT_EQ(key, RGB(0, 0, 0));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
    // The key leaves the click-through bits alone.
    EXPECT_EQ(ex_style(overlay.hwnd()) & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
              WS_EX_LAYERED | WS_EX_TRANSPARENT);
}

TEST(ColourKey, MakesAPlainWindowLayeredFirst) {
    TestWindow overlay(L"overlay", overlay_style, 0);
    EXPECT_TRUE(apply_black_colour_key(overlay.hwnd()));
    EXPECT_EQ(ex_style(overlay.hwnd()) & WS_EX_LAYERED, WS_EX_LAYERED);
    COLORREF key = 0xFFFFFFFF;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(overlay.hwnd(), &key, nullptr, &flags));
    EXPECT_EQ(key, RGB(0, 0, 0));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
}

// A game that takes the top: a topmost window that becomes the foreground window.
struct Game {
    explicit Game(const wchar_t* title)
        : window(title, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, nullptr, {0, 0, 800, 600}) {}
    void take_the_top() {
        SetWindowPos(window.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ASSERT_TRUE(bring_to_foreground(window.hwnd()));
    }
    TestWindow window;
};

TEST(Topmost, AWindowRaisedAfterwardsDoesNotStayAboveTheOverlay) {
    TestWindow overlay(L"overlay", overlay_style, overlay_ex_style, nullptr, {375, 275, 425, 325});
    ASSERT_TRUE(make_click_through(overlay.hwnd()));
    TopmostKeeper keeper(overlay.hwnd());
    ASSERT_TRUE(keeper.active());
    pump_for(50);

    Game game(L"game");
    game.take_the_top();
    EXPECT_TRUE(pump_until([&] { return is_above(overlay.hwnd(), game.window.hwnd()); }))
        << "the game stayed above the overlay";
    EXPECT_GE(keeper.reasserted(), 1u);
    EXPECT_EQ(GetForegroundWindow(), game.window.hwnd()) << "the overlay took the foreground";
    EXPECT_EQ(ex_style(overlay.hwnd()) & WS_EX_TOPMOST, WS_EX_TOPMOST);

    // An ordinary window taking the foreground sits below the topmost band anyway, and the
    // overlay, already on top, is left where it is.
    const unsigned moves = keeper.reasserted();
    TestWindow browser(L"browser", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    ASSERT_TRUE(bring_to_foreground(browser.hwnd()));
    pump_for(100);
    EXPECT_TRUE(is_above(overlay.hwnd(), browser.hwnd()));
    EXPECT_EQ(keeper.reasserted(), moves);
}

TEST(Topmost, WithoutTheKeeperTheGameWouldStayOnTop) {
    // The control case: it shows that the test above can see a game above the overlay.
    TestWindow overlay(L"overlay", overlay_style, overlay_ex_style, nullptr, {375, 275, 425, 325});
    ASSERT_TRUE(make_topmost(overlay.hwnd()));
    Game game(L"game");
    game.take_the_top();
    pump_for(100);
    EXPECT_TRUE(is_above(game.window.hwnd(), overlay.hwnd()));
}

TEST(Topmost, TheKeeperStopsWithItsLifetime) {
    TestWindow overlay(L"overlay", overlay_style, overlay_ex_style, nullptr, {375, 275, 425, 325});
    { TopmostKeeper keeper(overlay.hwnd()); }
    Game game(L"game");
    game.take_the_top();
    pump_for(100);
    EXPECT_TRUE(is_above(game.window.hwnd(), overlay.hwnd()));
}

}  // namespace
}  // namespace trelvo::win32::test
