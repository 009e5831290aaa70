/*
 * Tests the overlay's window effects against the real window manager. It covers the click-through
 * and colour-key styles, the activation and topmost helpers, placement, the covered check, the
 * capture-hiding rule, and TopmostKeeper, which raises the overlay again after other windows
 * restack above it. Each test builds TestWindows with the overlay's styles, calls the function
 * under test and reads the outcome back from Windows (extended style, layered attributes, z-order
 * through is_above, foreground window). Keeper tests wait with pump_until, which dispatches this
 * thread's messages, and most have a control case without the keeper showing that the situation
 * would otherwise last. A window of another process comes from this same executable, started again
 * to run one disabled test and configured through environment variables.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>

#include "platform/win32/win32_window.h"
#include "test_windows.h"

// After <windows.h>, which it needs.
#include <wtsapi32.h>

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
    // The starting style must lack both bits, or the test could not tell whether
    // make_click_through set them.
    ASSERT_EQ(before & (WS_EX_LAYERED | WS_EX_TRANSPARENT), 0);

    EXPECT_TRUE(make_click_through(overlay.hwnd()));
    const LONG after = ex_style(overlay.hwnd());
    EXPECT_EQ(after & WS_EX_LAYERED, WS_EX_LAYERED);
    EXPECT_EQ(after & WS_EX_TRANSPARENT, WS_EX_TRANSPARENT);
    // Masking out the two new bits must give back the old style exactly, so no other bit was added
    // or cleared.
    EXPECT_EQ(after & ~(WS_EX_LAYERED | WS_EX_TRANSPARENT), before);
    // The same check on the raw word: the old style plus exactly these two numeric bits and
    // nothing else.
    EXPECT_EQ(after, before | 0x80000 | 0x20);
}

TEST(ClickThrough, AppliedAgainChangesNothing) {
    TestWindow overlay(L"overlay", overlay_style, overlay_ex_style);
    ASSERT_TRUE(make_click_through(overlay.hwnd()));
    const LONG once = ex_style(overlay.hwnd());
    // Hiding and showing without activation stands for the overlay being toggled, after which a
    // second call must leave the style word identical to the first call's.
    ShowWindow(overlay.hwnd(), SW_HIDE);
    ShowWindow(overlay.hwnd(), SW_SHOWNOACTIVATE);
    EXPECT_TRUE(make_click_through(overlay.hwnd()));
    EXPECT_EQ(ex_style(overlay.hwnd()), once);
}

TEST(ClickThrough, GoesOnTheTopLevelWindowAndNotOnItsOwner) {
    // The control window owns the overlay; GetParent of an owned top-level returns the owner.
    TestWindow control(L"control", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    TestWindow overlay(L"overlay", overlay_style, overlay_ex_style, control.hwnd());
    // A parent given to a popup without WS_CHILD makes it owned, not a child; this assertion
    // confirms the premise stated above.
    ASSERT_EQ(GetParent(overlay.hwnd()), control.hwnd());
    const LONG control_before = ex_style(control.hwnd());

    EXPECT_TRUE(make_click_through(overlay.hwnd()));
    EXPECT_EQ(ex_style(overlay.hwnd()) & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
              WS_EX_LAYERED | WS_EX_TRANSPARENT);
    // The owner's style word is untouched, so the bits went on the overlay itself and not on what
    // GetParent returns for it.
    EXPECT_EQ(ex_style(control.hwnd()), control_before);
}

TEST(ClickThrough, FromAChildWindowGoesOnItsTopLevel) {
    TestWindow overlay(L"overlay", overlay_style, overlay_ex_style);
    TestWindow content(L"content", WS_CHILD | WS_VISIBLE, 0, overlay.hwnd(), {0, 0, 50, 50});
    const LONG child_before = ex_style(content.hwnd());
    // From the child, top_level_of must climb to the popup, which is where the following checks
    // expect the bits.
    EXPECT_EQ(top_level_of(content.hwnd()), overlay.hwnd());

    EXPECT_TRUE(make_click_through(content.hwnd()));
    EXPECT_EQ(ex_style(overlay.hwnd()) & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
              WS_EX_LAYERED | WS_EX_TRANSPARENT);
    // The child keeps its own style; only its top-level window gains the bits.
    EXPECT_EQ(ex_style(content.hwnd()), child_before);
}

TEST(ClickThrough, AnInvalidWindowIsRefused) {
    EXPECT_FALSE(make_click_through(nullptr));
    TestWindow gone(L"gone", overlay_style, 0);
    HWND stale = gone.hwnd();
    // The window is destroyed behind TestWindow's back, leaving a stale handle that
    // make_click_through must refuse with false.
    DestroyWindow(stale);
    EXPECT_FALSE(make_click_through(stale));
}

TEST(ColourKey, ReadsBackAsBlack) {
    TestWindow overlay(L"overlay", overlay_style, overlay_ex_style);
    ASSERT_TRUE(make_click_through(overlay.hwnd()));
    EXPECT_TRUE(apply_black_colour_key(overlay.hwnd()));

    // Filled with values that cannot pass the checks, so a read that wrote nothing still fails.
    COLORREF key = 0xFFFFFFFF;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(overlay.hwnd(), &key, &alpha, &flags));
    EXPECT_EQ(key, RGB(0, 0, 0));
    // LWA_COLORKEY alone, without LWA_ALPHA: only pixels of the key colour turn transparent, and
    // the rest keep full opacity.
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
    // The key leaves the click-through bits alone.
    EXPECT_EQ(ex_style(overlay.hwnd()) & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
              WS_EX_LAYERED | WS_EX_TRANSPARENT);
}

TEST(ColourKey, MakesAPlainWindowLayeredFirst) {
    // No extended style at all, so apply_black_colour_key has to add WS_EX_LAYERED itself before
    // the attributes can be read back.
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
        // HWND_TOPMOST with no move or size puts the game at the top of the topmost band, above
        // the overlay, before it takes the foreground.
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
    // A short pump lets the overlay's setup messages be handled before the game appears.
    pump_for(50);

    Game game(L"game");
    game.take_the_top();
    // The keeper has to bring the overlay back above the game within pump_until's default 3000 ms.
    EXPECT_TRUE(pump_until([&] { return is_above(overlay.hwnd(), game.window.hwnd()); }))
        << "the game stayed above the overlay";
    EXPECT_GE(keeper.reasserted(), 1u);
    // Reasserting only restacks the overlay: the game must stay the foreground window.
    EXPECT_EQ(GetForegroundWindow(), game.window.hwnd()) << "the overlay took the foreground";
    EXPECT_EQ(ex_style(overlay.hwnd()) & WS_EX_TOPMOST, WS_EX_TOPMOST);

    // An ordinary window taking the foreground sits below the topmost band anyway, and the
    // overlay, already on top, is left where it is.
    const unsigned moves = keeper.reasserted();
    TestWindow browser(L"browser", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    ASSERT_TRUE(bring_to_foreground(browser.hwnd()));
    pump_for(100);
    EXPECT_TRUE(is_above(overlay.hwnd(), browser.hwnd()));
    // An ordinary window lies below every topmost window, so nothing rose above the overlay, and
    // the keeper must not have moved it: the count is unchanged.
    EXPECT_EQ(keeper.reasserted(), moves);
}

TEST(Topmost, WithoutTheKeeperTheGameWouldStayOnTop) {
    // The control case: it shows that the test above can see a game above the overlay.
    TestWindow overlay(L"overlay", overlay_style, overlay_ex_style, nullptr, {375, 275, 425, 325});
    ASSERT_TRUE(make_topmost(overlay.hwnd()));
    Game game(L"game");
    game.take_the_top();
    pump_for(100);
    // Without the keeper, the game raised after the overlay stays above it.
    EXPECT_TRUE(is_above(game.window.hwnd(), overlay.hwnd()));
}

// A window opened while a full-screen game has the foreground (the studio from a key in the
// game): with WS_EX_NOACTIVATE before it is shown, showing it leaves the game the foreground
// (Wine 8 activates a window shown with SW_SHOWNOACTIVATE alone); put at the top of the
// topmost band it lies above the topmost game. Without the bit it takes the foreground as the
// player's click asks; taken out of the band it goes back below the game.
TEST(Topmost, AWindowShownWithoutActivationGoesAboveAFullScreenGameThatKeepsTheForeground) {
    // Covers the whole primary screen, as a full-screen game does.
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    TestWindow game(L"full-screen game", WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, nullptr, screen);
    SetWindowPos(game.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(bring_to_foreground(game.hwnd()));
    // Created without WS_VISIBLE, so WS_EX_NOACTIVATE can be set before it is first shown.
    TestWindow studio(L"studio", WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW, nullptr,
                      {100, 100, 580, 920});
    const LONG before = ex_style(studio.hwnd());
    ASSERT_EQ(before & WS_EX_NOACTIVATE, 0);
    ASSERT_TRUE(set_no_activate(studio.hwnd(), true));
    EXPECT_EQ(ex_style(studio.hwnd()), before | WS_EX_NOACTIVATE) << "other bits changed";
    ShowWindow(studio.hwnd(), SW_SHOWNOACTIVATE);
    pump_for(100);
    ASSERT_TRUE(IsWindowVisible(studio.hwnd()));
    EXPECT_EQ(GetForegroundWindow(), game.hwnd()) << "showing it took the foreground";
    ASSERT_TRUE(is_above(game.hwnd(), studio.hwnd())) << "shown alone it is above already";

    // make_topmost moves the studio to the top of the topmost band, above the game; the checks
    // after it show that the game keeps the foreground.
    ASSERT_TRUE(make_topmost(studio.hwnd()));
    pump_for(100);
    EXPECT_TRUE(is_above(studio.hwnd(), game.hwnd())) << "the game stayed above the window";
    EXPECT_EQ(ex_style(studio.hwnd()) & WS_EX_TOPMOST, WS_EX_TOPMOST);
    EXPECT_EQ(GetForegroundWindow(), game.hwnd()) << "raising it took the foreground";

    // The click: the bit goes, and the window may take the foreground.
    ASSERT_TRUE(set_no_activate(studio.hwnd(), false));
    EXPECT_EQ(ex_style(studio.hwnd()) & WS_EX_NOACTIVATE, 0);
    // Clearing a bit that is already clear still reports success.
    EXPECT_TRUE(set_no_activate(studio.hwnd(), false)) << "a second call changes nothing";
    EXPECT_TRUE(bring_to_foreground(studio.hwnd()));
    EXPECT_TRUE(is_above(studio.hwnd(), game.hwnd()));

    // The game takes the foreground back first, so the restacking that follows is seen against a
    // foreground topmost game.
    ASSERT_TRUE(bring_to_foreground(game.hwnd()));
    ASSERT_TRUE(end_topmost(studio.hwnd()));
    pump_for(100);
    EXPECT_EQ(ex_style(studio.hwnd()) & WS_EX_TOPMOST, 0);
    // Out of the topmost band, the studio falls back below the topmost game.
    EXPECT_TRUE(is_above(game.hwnd(), studio.hwnd()));
    for (const bool on : {true, false}) {
        // A null handle is refused both when setting the bit and when clearing it.
        EXPECT_FALSE(set_no_activate(nullptr, on));
    }
    EXPECT_FALSE(end_topmost(nullptr));
}

TEST(Topmost, TheKeeperStopsWithItsLifetime) {
    TestWindow overlay(L"overlay", overlay_style, overlay_ex_style, nullptr, {375, 275, 425, 325});
    { TopmostKeeper keeper(overlay.hwnd()); }
    Game game(L"game");
    game.take_the_top();
    pump_for(100);
    EXPECT_TRUE(is_above(game.window.hwnd(), overlay.hwnd()));
}

// The extended style Qt gives the overlay (Qt::Tool with WindowStaysOnTopHint): a topmost tool
// window, without WS_EX_NOACTIVATE.
constexpr DWORD qt_overlay_ex_style = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

TEST(OverlayStyle, QtsWindowGetsEveryBitAndKeepsItsOwn) {
    // WS_EX_NOPARENTNOTIFY stands for a bit of Qt's own that the effects must keep.
    TestWindow overlay(L"overlay", overlay_style, qt_overlay_ex_style | WS_EX_NOPARENTNOTIFY);
    const LONG before = ex_style(overlay.hwnd());
    ASSERT_EQ(before & WS_EX_NOACTIVATE, 0);

    ASSERT_TRUE(make_click_through(overlay.hwnd()));
    // make_never_active supplies WS_EX_NOACTIVATE, which Qt's style lacks, and make_click_through
    // supplies the layered and transparent bits.
    ASSERT_TRUE(make_never_active(overlay.hwnd()));
    const LONG after = ex_style(overlay.hwnd());
    // All of overlay_ex_bits must be present after the two calls.
    EXPECT_EQ(after & overlay_ex_bits, overlay_ex_bits);
    // WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
    // and the bit Qt had set besides.
    EXPECT_EQ(after, 0x8 | 0x20 | 0x80000 | 0x80 | 0x08000000 | WS_EX_NOPARENTNOTIFY);
    // A second call must return true and leave the style word exactly as it was.
    EXPECT_TRUE(make_never_active(overlay.hwnd())) << "a second time";
    EXPECT_EQ(ex_style(overlay.hwnd()), after);
    EXPECT_FALSE(make_never_active(nullptr));
}

TEST(PlaceWindow, PutsTheWindowOnExactlyThosePixels) {
    TestWindow overlay(L"overlay", overlay_style, qt_overlay_ex_style);
    // A centred 50x50 square, one far to the right and down, one partly past the left edge with a
    // negative x, and a single pixel; each must read back exactly as asked.
    const RECT places[] = {{935, 515, 985, 565}, {3815, 1055, 3865, 1105}, {-65, 7, 135, 207},
                           {1, 1, 2, 2}};
    for (const RECT& want : places) {
        ASSERT_TRUE(place_window(overlay.hwnd(), want));
        RECT got{};
        ASSERT_TRUE(GetWindowRect(overlay.hwnd(), &got));
        EXPECT_TRUE(EqualRect(&got, &want))
            << got.left << "," << got.top << " " << got.right << "," << got.bottom;
        // Placing the window where it already is must still report success.
        EXPECT_TRUE(place_window(overlay.hwnd(), want)) << "where it is already";
    }
    EXPECT_FALSE(place_window(nullptr, places[0]));
}

TEST(Covered, OnlyAVisibleWindowAboveAndOverTheOverlayCounts) {
    TestWindow overlay(L"overlay", overlay_style, qt_overlay_ex_style, nullptr,
                       {375, 275, 425, 325});
    ASSERT_TRUE(make_topmost(overlay.hwnd()));
    struct Case {
        const char* what;
        DWORD style;
        RECT place;
        bool above;
        bool covers;
    };
    // The corner case overlaps the overlay at x 420..425 and y 320..325. The beside case starts at
    // x 500, past the overlay's right edge at 425, so the two never meet.
    const Case cases[] = {
        {"visible, over it", WS_POPUP | WS_VISIBLE, {300, 200, 500, 400}, true, true},
        {"visible, over one corner", WS_POPUP | WS_VISIBLE, {420, 320, 500, 400}, true, true},
        {"hidden, over it", WS_POPUP, {300, 200, 500, 400}, true, false},
        {"visible, beside it", WS_POPUP | WS_VISIBLE, {500, 200, 700, 400}, true, false},
        {"visible, over it but below", WS_POPUP | WS_VISIBLE, {300, 200, 500, 400}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each other window is created topmost and without activation, then restacked as its case
        // asks.
        TestWindow other(L"other", c.style, WS_EX_TOPMOST | WS_EX_NOACTIVATE, nullptr, c.place);
        SetWindowPos(other.hwnd(), c.above ? HWND_TOPMOST : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // In the below case the overlay is raised again, so that it lies above the other window,
        // as the assertion that follows checks.
        if (!c.above) make_topmost(overlay.hwnd());
        ASSERT_EQ(is_above(other.hwnd(), overlay.hwnd()), c.above);
        // A window counts as covering only if it is visible, above the overlay and overlapping its
        // rectangle.
        EXPECT_EQ(covered(overlay.hwnd()), c.covers);
    }
    // A null handle is never covered.
    EXPECT_FALSE(covered(nullptr));
}

// Another program's topmost window, made and shown without taking the focus, as a second
// overlay or a game's own topmost window is: this test program started again to run the
// helper below alone. Wine 8 reports such a window to an out-of-context hook as its creation
// alone; a window of the keeper's own process is reported while it is still hidden.
class OtherProgramWindow {
public:
    OtherProgramWindow(RECT place, bool shown) {
        // The title carries this process's id and a running count, so FindWindowW finds exactly
        // this helper's window even when several exist or another test run is going on.
        title_ = L"trelvo other program " + std::to_wstring(GetCurrentProcessId()) + L" " +
                 std::to_wstring(++made_);
        shown_wanted_ = shown;
        wchar_t exe[MAX_PATH]{};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        // The child runs only the helper test, and --gtest_also_run_disabled_tests is needed
        // because its DISABLED_ prefix otherwise keeps it out of every run.
        std::wstring command = L"\"" + std::wstring(exe) +
                               L"\" --gtest_brief=1 --gtest_also_run_disabled_tests "
                               L"--gtest_filter=OtherProgram.DISABLED_ShowsATopmostWindow";
        // Written as left top right bottom shown, for example 300 200 500 400 1, in the order the
        // helper's swscanf reads.
        const std::wstring place_text =
            std::to_wstring(place.left) + L" " + std::to_wstring(place.top) + L" " +
            std::to_wstring(place.right) + L" " + std::to_wstring(place.bottom) + L" " +
            (shown ? L"1" : L"0");
        // A null environment block in CreateProcessW gives the child a copy of this process's
        // variables, so they are set just around the call and cleared after it, leaving later
        // children without them.
        SetEnvironmentVariableW(L"TRELVO_OTHER_WINDOW", place_text.c_str());
        SetEnvironmentVariableW(L"TRELVO_OTHER_TITLE", title_.c_str());
        STARTUPINFOW start{};
        start.cb = sizeof(start);
        started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &start, &process_);
        SetEnvironmentVariableW(L"TRELVO_OTHER_WINDOW", nullptr);
        SetEnvironmentVariableW(L"TRELVO_OTHER_TITLE", nullptr);
        if (!started_) return;
        // Waits up to 20 s for the window to exist, and also to be visible when that was asked; a
        // hidden one is accepted as soon as it is found.
        pump_until(
            [this] {
                hwnd_ = FindWindowW(nullptr, title_.c_str());
                return hwnd_ != nullptr && (IsWindowVisible(hwnd_) || !shown_wanted_);
            },
            20000);
    }
    ~OtherProgramWindow() {
        if (!started_) return;
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, 5000);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
        // Lets this thread handle the messages caused by the other window going away before the
        // next step.
        pump_for(20);
    }
    HWND hwnd() const { return hwnd_; }

private:
    // One counter shared by every instance in this process.
    static inline int made_ = 0;
    std::wstring title_;
    bool shown_wanted_ = true;
    BOOL started_ = FALSE;
    PROCESS_INFORMATION process_{};
    HWND hwnd_ = nullptr;
};

// Run only by OtherProgramWindow, in a process of its own.
TEST(OtherProgram, DISABLED_ShowsATopmostWindow) {
    wchar_t place_text[128]{}, title[128]{};
    ASSERT_TRUE(GetEnvironmentVariableW(L"TRELVO_OTHER_WINDOW", place_text, 128));
    ASSERT_TRUE(GetEnvironmentVariableW(L"TRELVO_OTHER_TITLE", title, 128));
    RECT place{};
    int shown = 0;
    // All five fields must parse, or the helper fails at once.
    ASSERT_EQ(swscanf(place_text, L"%ld %ld %ld %ld %d", &place.left, &place.top, &place.right,
                      &place.bottom, &shown),
              5);
    // Created hidden with WS_EX_NOACTIVATE and shown with SW_SHOWNOACTIVATE only when asked, so it
    // appears without taking the focus.
    TestWindow window(title, WS_POPUP, WS_EX_TOPMOST | WS_EX_NOACTIVATE, nullptr, place);
    if (shown) ShowWindow(window.hwnd(), SW_SHOWNOACTIVATE);
    // Keeps the window alive and its messages handled; the starting test's destructor ends this
    // process with TerminateProcess.
    pump_for(60000);  // until the test that started it ends it
}

TEST(Topmost, AWindowThatAppearsOverTheOverlayWithoutTheFocusIsCoveredAgain) {
    TestWindow game(L"game", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {0, 0, 800, 600});
    // An ordinary window holds the foreground, so any focus taken by the other program's window
    // would show in the last check.
    ASSERT_TRUE(bring_to_foreground(game.hwnd()));
    TestWindow overlay(L"overlay", overlay_style, qt_overlay_ex_style, nullptr,
                       {375, 275, 425, 325});
    ASSERT_TRUE(make_click_through(overlay.hwnd()));
    ASSERT_TRUE(make_never_active(overlay.hwnd()));
    TopmostKeeper keeper(overlay.hwnd());
    ASSERT_TRUE(keeper.active());
    pump_for(50);
    const unsigned before = keeper.reasserted();

    // The other window spans 300..500 by 200..400, so it covers the whole overlay at 375..425 by
    // 275..325.
    OtherProgramWindow other({300, 200, 500, 400}, true);
    ASSERT_TRUE(other.hwnd());
    EXPECT_TRUE(pump_until([&] { return is_above(overlay.hwnd(), other.hwnd()); }))
        << "the other topmost window stayed above the overlay";
    // The keeper must have raised the overlay at least once since the helper's window appeared.
    EXPECT_GT(keeper.reasserted(), before);
    EXPECT_EQ(GetForegroundWindow(), game.hwnd()) << "the focus moved";
}

TEST(Topmost, WithoutTheKeeperAnotherProgramsTopmostWindowStaysAbove) {
    // The control case of the test above.
    TestWindow overlay(L"overlay", overlay_style, qt_overlay_ex_style, nullptr,
                       {375, 275, 425, 325});
    ASSERT_TRUE(make_topmost(overlay.hwnd()));
    OtherProgramWindow other({300, 200, 500, 400}, true);
    ASSERT_TRUE(other.hwnd());
    pump_for(300);
    // Without the keeper, the newer topmost window stays above the overlay.
    EXPECT_TRUE(is_above(other.hwnd(), overlay.hwnd()));
}

TEST(Topmost, AHiddenWindowOverTheOverlayMovesNothing) {
    TestWindow overlay(L"overlay", overlay_style, qt_overlay_ex_style, nullptr,
                       {375, 275, 425, 325});
    ASSERT_TRUE(make_click_through(overlay.hwnd()));
    TopmostKeeper keeper(overlay.hwnd());
    ASSERT_TRUE(keeper.active());
    pump_for(50);
    const unsigned before = keeper.reasserted();

    OtherProgramWindow hidden({300, 200, 500, 400}, false);
    ASSERT_TRUE(hidden.hwnd());
    pump_for(300);
    // The hidden window is topmost and newer, so it lies above the overlay; the case is only
    // meaningful if that holds.
    EXPECT_TRUE(is_above(hidden.hwnd(), overlay.hwnd())) << "the case is not what it claims";
    // An invisible window covers nothing, so the keeper must leave the overlay where it is and the
    // count does not move.
    EXPECT_EQ(keeper.reasserted(), before) << "SetWindowPos for a window nobody sees";
}

TEST(RaiseBudget, TenRaisesASecondForRestackingsThenNoneUntilTheNextSecond) {
    // A budget of 10 raises within one second: 10 of 10 at 5000, none at 5100 or 5999, then 10 of
    // 12 at 6000. At 9000 and 9500, 3 + 7 uses up the ten, so 9600 gets none.
    RaiseBudget budget(10);
    const struct {
        unsigned long long at_ms;
        int raises_asked;
        int raises_given;
    } steps[] = {
        {5000, 10, 10}, {5100, 5, 0}, {5999, 1, 0},  // a storm within one second
        {6000, 12, 10},                               // the next second
        {9000, 3, 3},   {9500, 7, 7}, {9600, 1, 0},   // quiet, then the budget used up
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at_ms);
        int given = 0;
        // take returns whether a raise is allowed, counted here as 0 or 1.
        for (int i = 0; i < s.raises_asked; ++i) given += budget.take(s.at_ms);
        EXPECT_EQ(given, s.raises_given);
    }
}

TEST(Topmost, AfterAResumeADisplayChangeOrAnUnlockTheOverlayIsRaisedAndPlacedAgain) {
    TestWindow overlay(L"overlay", overlay_style, qt_overlay_ex_style, nullptr,
                       {375, 275, 425, 325});
    unsigned placed = 0;
    // The callback counts how often the keeper asks for the overlay to be placed again.
    TopmostKeeper keeper(overlay.hwnd(), [&] { ++placed; });
    ASSERT_TRUE(keeper.active());
    ASSERT_TRUE(keeper.listener());
    pump_for(50);

    struct Case {
        const char* what;
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
        bool broadcast;  // as Windows sends it: to every top-level window, or to the listener
        bool restores;
    };
    // Only display change, resume (either kind) and unlock restore the overlay; suspend and lock
    // must leave all three counts alone.
    const Case cases[] = {
        {"display change", WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024), true, true},
        {"resume", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, true, true},
        {"resume by the user", WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0, true, true},
        {"suspend", WM_POWERBROADCAST, PBT_APMSUSPEND, 0, true, false},
        {"unlock", WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1, false, true},
        {"lock", WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned restored = keeper.restored();
        const unsigned raised = keeper.reasserted();
        const unsigned placed_before = placed;
        DWORD_PTR result = 0;
        // SMTO_ABORTIFHUNG with a 2000 ms limit keeps a broadcast from stalling on a window that
        // does not answer.
        SendMessageTimeoutW(c.broadcast ? HWND_BROADCAST : keeper.listener(), c.message,
                            c.wparam, c.lparam, SMTO_ABORTIFHUNG, 2000, &result);
        pump_for(20);
        // A restoring event must add exactly one restore, one raise and one placement callback;
        // for example, restored goes from n to n + 1.
        const unsigned times = c.restores ? 1 : 0;
        EXPECT_EQ(keeper.restored(), restored + times);
        EXPECT_EQ(keeper.reasserted(), raised + times);
        EXPECT_EQ(placed, placed_before + times);
    }
}

TEST(CaptureHiding, OnlyFromBuild19041OnWhereOlderBuildsWouldShowABlackBox) {
    const struct {
        std::optional<DWORD> build;
        bool available;
    } cases[] = {{std::nullopt, false}, {10240, false}, {18363, false}, {19040, false},
                 {19041, true},         {19045, true},  {22631, true}};
    // An unknown build and every build below 19041 get a reason, while 19041 and later get none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.build ? std::to_string(*c.build) : std::string("unknown"));
        const std::optional<std::wstring> why = capture_hiding_unavailable(c.build);
        EXPECT_EQ(!why.has_value(), c.available);
        if (why && c.build) {
            // The reason names both the needed build and the one given.
            EXPECT_NE(why->find(L"19041"), std::wstring::npos);
            EXPECT_NE(why->find(std::to_wstring(*c.build)), std::wstring::npos);
        }
    }
}

DWORD affinity_of(HWND hwnd) {
    DWORD affinity = 0xFFFF;
    // 0xFFFF marks a failed read, since a successful one overwrites it with the affinity.
    return GetWindowDisplayAffinity(hwnd, &affinity) ? affinity : 0xFFFF;
}

TEST(CaptureHiding, AnOlderBuildSetsNothing) {
    TestWindow overlay(L"overlay", overlay_style, qt_overlay_ex_style);
    const DWORD before = affinity_of(overlay.hwnd());
    // 18363 is below 19041, so a reason must come back without the affinity being touched.
    const std::optional<std::wstring> why = set_hidden_from_capture(overlay.hwnd(), true, 18363);
    ASSERT_TRUE(why);
    EXPECT_EQ(affinity_of(overlay.hwnd()), before);
}

TEST(CaptureHiding, WhereWindowsRefusesTheReasonComesBackAndNothingIsSet) {
    // windows_build reads the running system's build; the printf below dereferences it.
    ASSERT_TRUE(windows_build()) << "the build number is not read";
    TestWindow overlay(L"overlay", overlay_style, qt_overlay_ex_style);
    const DWORD before = affinity_of(overlay.hwnd());
    // A build that passes the rule, whatever this one is, so that the call itself is made.
    const std::optional<std::wstring> why = set_hidden_from_capture(overlay.hwnd(), true, 19045);
    if (why) {
        // Wine 8: SetWindowDisplayAffinity fails.
        EXPECT_NE(why->find(L"refused"), std::wstring::npos);
        EXPECT_EQ(affinity_of(overlay.hwnd()), before);
    } else {
        // Where the call succeeds, the affinity reads back as exclude_from_capture_affinity, and
        // clearing it returns to WDA_NONE with no reason.
        EXPECT_EQ(affinity_of(overlay.hwnd()), exclude_from_capture_affinity);
        EXPECT_EQ(set_hidden_from_capture(overlay.hwnd(), false, 19045), std::nullopt);
        EXPECT_EQ(affinity_of(overlay.hwnd()), static_cast<DWORD>(WDA_NONE));
    }
    // Records in the log which branch ran and on what build.
    std::printf("SetWindowDisplayAffinity here: %s; Windows build %lu\n",
                why ? "refused" : "done", static_cast<unsigned long>(*windows_build()));
    // With no window, a reason comes back.
    EXPECT_TRUE(set_hidden_from_capture(nullptr, true, 19045)) << "no window";
}

}  // namespace
}  // namespace trelvo::win32::test
