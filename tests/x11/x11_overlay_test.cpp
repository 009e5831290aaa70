// The overlay on a real X server with a window manager, watched by another program: where it
// sits, what it shows, where clicks on it go, what it stays above and how the arrow keys move it.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "app_harness.h"
#include "overlay/crosshair.h"
#include "overlay/overlay_window.h"
#include "platform/window_effects.h"
#include "profiles/profile_session.h"
#include "scripted_dialogs.h"
#include "source_tree.h"
#include "ui/switch_button.h"
#include "x11_client.h"

// Only the shape kinds; the rest of Xlib stays out of this file.
#include <X11/extensions/shapeconst.h>

// Google Test finds these by argument-dependent lookup, and Qt's types live in the global
// namespace, so the overloads must sit here for failures to print points, rectangles and regions
// readably.
void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }
void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.width() << "x" << r.height() << " at (" << r.x() << ", " << r.y() << ")";
}
// A region prints as its rectangle count and bounding box, not as each rectangle.
void PrintTo(const QRegion& r, std::ostream* os) {
    *os << "region of " << r.rectCount() << " rectangles in ";
    PrintTo(r.boundingRect(), os);
}

namespace trelvo::test {
namespace {

constexpr QRgb green = 0x00FF00;
constexpr QRgb blue = 0x0000FF;
constexpr QRgb red = 0xFF0000;

// Expected placements per screen size: the corner is the screen's centre less half the side, so
// 1920 × 1080 gives (960 − 25, 540 − 25) = (935, 515) at 50 pixels and (960 − 100, 540 − 100) =
// (860, 440) at 200.
struct ScreenCase {
    QSize screen;
    QPoint corner;         // at the starting 50 pixels
    QPoint corner_at_200;  // the same centre at the custom size
};

const ScreenCase screen_cases[] = {
    {{1920, 1080}, {935, 515}, {860, 440}},
    {{1366, 768}, {658, 359}, {583, 284}},
};

// A screen size with no entry gives null, which stops SetUp with that size in the message.
const ScreenCase* case_for(QSize screen) {
    for (const ScreenCase& c : screen_cases)
        if (c.screen == screen) return &c;
    return nullptr;
}

using Kind = X11Client::Kind;

// Comparing names rather than QRgb values makes a failure print both colours as hex text; an
// unreadable pixel prints as a word instead.
std::string colour_name(std::optional<QRgb> rgb) {
    return rgb ? QColor(*rgb).name().toStdString() : "unreadable";
}

/// The frame as the screen must show it: its black pixels replaced by what lies beneath.
QImage keyed_over(const QImage& frame, QRgb beneath) {
    // Converted to RGB32 so that each pixel reads as opaque; only the low 24 bits decide what
    // counts as black, whatever the alpha.
    QImage expected = frame.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if ((expected.pixel(x, y) & 0xFFFFFFu) == 0) expected.setPixel(x, y, beneath);
    return expected;
}

std::vector<QPoint> differing_pixels(const QImage& shown, const QImage& expected) {
    // A size mismatch returns one impossible point, so the list is never empty when the grab and
    // the frame cannot be compared.
    if (shown.size() != expected.size()) return {QPoint(-1, -1)};
    std::vector<QPoint> differ;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if ((shown.pixel(x, y) ^ expected.pixel(x, y)) & 0xFFFFFFu) differ.emplace_back(x, y);
    return differ;
}

// Every test starts with the overlay on screen showing green at its centre, and ends by checking
// that no X request failed and no error box appeared in the meantime.
class OverlayOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.connected()) << "no X server with XTest and shapes at $DISPLAY";
        const ScreenCase* c = case_for(client.screen_size());
        ASSERT_NE(c, nullptr) << "no expected corner for a screen of "
                              << client.screen_size().width() << "x"
                              << client.screen_size().height();
        screen = *c;
        // Out of the way of the overlay's square, so that only the other program's windows
        // lie beneath it.
        harness = std::make_unique<AppHarness>(
            HarnessStart{.system_platform = true, .place = QPoint(0, 0)});
        ASSERT_TRUE(harness->dir.isValid());
        app = harness->app.get();
        dialogs = harness->dialogs;
        ASSERT_TRUE(wait_until([&] { return client.is_viewable(root_id()) && shows_crosshair(); }))
            << "the overlay never showed its crosshair";
        // Taken after start-up, so TearDown counts only the requests that failed during the test
        // body.
        errors_at_start = X11Client::program_errors();
    }

    void TearDown() override {
        // SetUp stopped before the app existed, so there is nothing to check.
        if (!app) return;
        EXPECT_EQ(X11Client::program_errors(), errors_at_start) << "failing X requests";
        EXPECT_TRUE(dialogs->errors.empty()) << "an error box was shown";
        harness.reset();
    }

    XWindow overlay_id() const { return app->crosshair().window().winId(); }
    XWindow root_id() const { return harness->root.winId(); }
    // Valid only at the starting 50-pixel size, of which 25 is half the side.
    QPoint centre() const { return screen.corner + QPoint(25, 25); }
    QRect square() const { return {screen.corner, QSize(50, 50)}; }

    bool shows_crosshair() const {
        return client.is_viewable(overlay_id()) && client.pixel(centre()) == green;
    }

    /// Another program's window of colour over rect, mapped after the overlay. Returns once it
    /// is on screen, without letting this process react to it.
    XWindow open_window(Kind kind, const QRect& rect, QRgb colour) {
        const XWindow w = client.create_window(kind, rect, colour);
        client.map(w);
        wait_without_events([&] {
            return client.is_viewable(w) && client.geometry(w).value_or(QRect()).contains(square());
        });
        // The wait above can time out silently; this check turns that into a failure.
        EXPECT_TRUE(client.geometry(w).value_or(QRect()).contains(square()))
            << "the other window does not cover the overlay's square";
        return w;
    }

    XWindow open_window_under_overlay(QRgb colour, Kind kind = Kind::managed) {
        // A 240-pixel square centred on the overlay's centre, reaching 95 pixels past each side of
        // the 50-pixel square.
        return open_window(kind, {centre() - QPoint(120, 120), QSize(240, 240)}, colour);
    }

    /// Waits until the overlay's square shows the current frame keyed over beneath.
    void expect_square_shows(QRgb beneath) {
        const QImage expected = keyed_over(app->crosshair().window().frame(), beneath);
        ASSERT_EQ(expected.size(), square().size());
        // The result is dropped: the wait only lets the picture settle, and the checks below
        // report what is still wrong.
        wait_until([&] { return differing_pixels(client.grab(square()), expected).empty(); });
        EXPECT_EQ(colour_name(client.pixel(centre())), colour_name(green)) << "centre pixel";
        EXPECT_EQ(colour_name(client.pixel(screen.corner)), colour_name(beneath))
            << "top-left pixel, black in the frame";
        const std::vector<QPoint> differ = differing_pixels(client.grab(square()), expected);
        // The streamed message is built only on failure, so front() is read only when the list has
        // an element.
        EXPECT_TRUE(differ.empty()) << differ.size() << " pixels of the square differ, first at "
                                    << ::testing::PrintToString(differ.front());
    }

    void expect_above(XWindow other) {
        wait_until([&] { return client.is_above(overlay_id(), other); });
        EXPECT_TRUE(client.is_above(overlay_id(), other)) << "the overlay is beneath";
    }

    void switch_visibility(bool expect_visible) {
        app->control_window().visibility_switch()->click();
        // The app's own state is checked at once; the server's mapping follows later and is waited
        // for.
        EXPECT_EQ(app->crosshair().switched_on(), expect_visible);
        wait_until([&] { return client.is_viewable(overlay_id()) == expect_visible; });
        EXPECT_EQ(client.is_viewable(overlay_id()), expect_visible);
    }

    X11Client client;
    ScreenCase screen;
    std::unique_ptr<AppHarness> harness;
    CrosshairApp* app = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    int errors_at_start = 0;
};

TEST_F(OverlayOnX11, StartsCentredOnThePrimaryScreen) {
    // The app's idea of the screen must match the server's, or every expected corner is wrong.
    EXPECT_EQ(
        QSize(app->crosshair().screen_size().width(), app->crosshair().screen_size().height()),
        screen.screen);
    EXPECT_EQ(QPoint(app->crosshair().x(), app->crosshair().y()), screen.corner);
    EXPECT_EQ(client.geometry(overlay_id()), square()) << "the real window";
}

TEST_F(OverlayOnX11, ShowsOnlyItsNonBlackPixels) {
    const XWindow beneath = open_window_under_overlay(blue);
    expect_above(beneath);
    expect_square_shows(blue);
    // The symmetric difference is empty only when the window's bounding shape is exactly the
    // frame's visible region.
    const QRegion bounding = client.shape(overlay_id(), ShapeBounding);
    EXPECT_TRUE((bounding ^ app->crosshair().window().visible_region()).isEmpty())
        << ::testing::PrintToString(bounding);
}

TEST_F(OverlayOnX11, ClicksOnTheCrosshairReachTheWindowBeneath) {
    const XWindow beneath = open_window_under_overlay(blue);
    // Offsets inside the 50-pixel frame: the centre and points 7 pixels above and 7 to the right
    // of it, each checked below to be drawn.
    const QPoint drawn[] = {{25, 25}, {25, 18}, {32, 25}};
    struct Round {
        const char* what;
        bool hide_and_show_first;
    };
    // The second round checks that clicks still pass through after the overlay is unmapped and
    // mapped again.
    for (const Round& round : {Round{"as started", false}, Round{"hidden and shown", true}}) {
        SCOPED_TRACE(round.what);
        if (round.hide_and_show_first) {
            switch_visibility(false);
            wait_until([&] { return client.pixel(centre()) == blue; });
            EXPECT_EQ(colour_name(client.pixel(centre())), colour_name(blue)) << "while hidden";
            switch_visibility(true);
        }
        expect_above(beneath);
        expect_square_shows(blue);
        // An empty input shape is what lets a click on a drawn pixel reach the window beneath.
        EXPECT_TRUE(client.shape(overlay_id(), ShapeInput).isEmpty()) << "input shape";
        for (QPoint offset : drawn) {
            ASSERT_NE(app->crosshair().window().frame().pixel(offset) & 0xFFFFFFu, 0u)
                << "not drawn";
            client.click(screen.corner + offset);
            EXPECT_TRUE(wait_until([&] { return client.take_button_press(beneath); }))
                << "no press beneath " << ::testing::PrintToString(offset);
        }
    }
}

TEST_F(OverlayOnX11, StaysAboveWindowsMappedAndRaisedLater) {
    struct Case {
        const char* what;
        Kind kind;
        QRgb colour;
    };
    // Each case destroys its window at the end, so the next case starts with only the overlay over
    // the square.
    for (const Case& c : {Case{"override-redirect", Kind::override_redirect, blue},
                          Case{"managed", Kind::managed, red}}) {
        SCOPED_TRACE(c.what);
        const XWindow other = open_window_under_overlay(c.colour, c.kind);
        // The window manager stacks its windows below its own top window, which lies below the
        // overlay; only a window it does not manage covers the overlay until the watcher acts.
        const bool covers = c.kind == Kind::override_redirect;
        if (covers) {
            EXPECT_TRUE(client.is_above(other, overlay_id())) << "mapped";
        }
        expect_above(other);
        // Raising puts the other window on top for a moment; the overlay must then restack itself
        // above it.
        client.raise(other);
        if (covers) {
            // Waiting without events keeps the overlay from reacting, so the raise is seen before
            // it is undone.
            EXPECT_TRUE(wait_without_events([&] { return client.is_above(other, overlay_id()); }))
                << "raised";
        }
        expect_above(other);
        expect_square_shows(c.colour);
        client.destroy(other);
    }
}

TEST_F(OverlayOnX11, StaysAboveFullscreenWindows) {
    const QRect whole_screen(QPoint(0, 0), screen.screen);
    {
        SCOPED_TRACE("override-redirect over the whole screen");
        const XWindow game = open_window(Kind::override_redirect, whole_screen, blue);
        EXPECT_TRUE(client.is_above(game, overlay_id())) << "mapped";
        expect_above(game);
        expect_square_shows(blue);
        client.destroy(game);
    }
    {
        SCOPED_TRACE("made fullscreen by the window manager");
        const XWindow game = open_window_under_overlay(red);
        // Here the window manager resizes and restacks the window itself, so the geometry must
        // reach the whole screen before the stacking is judged.
        client.request_fullscreen(game);
        wait_without_events(
            [&] { return client.is_fullscreen(game) && client.geometry(game) == whole_screen; });
        ASSERT_EQ(client.geometry(game), whole_screen) << "the window did not go fullscreen";
        expect_above(game);
        expect_square_shows(red);
    }
}

TEST_F(OverlayOnX11, ResizingAndBackReturnsToTheSameCorner) {
    const XWindow beneath = open_window_under_overlay(blue);
    struct Step {
        int size;
        QPoint corner;
    };
    // Going to 200 and back to 50 must land exactly on the original corner, so no rounding drift
    // builds up; on 1920 × 1080 that is (860, 440) and then (935, 515).
    for (const Step& step : {Step{200, screen.corner_at_200}, Step{50, screen.corner}}) {
        SCOPED_TRACE(step.size);
        app->set_overlay_size(step.size);
        EXPECT_EQ(QPoint(app->crosshair().x(), app->crosshair().y()), step.corner);
        const QRect wanted(step.corner, QSize(step.size, step.size));
        wait_until([&] { return client.geometry(overlay_id()) == wanted; });
        EXPECT_EQ(client.geometry(overlay_id()), wanted) << "the real window";
    }
    expect_above(beneath);
    expect_square_shows(blue);
}

TEST_F(OverlayOnX11, ArrowKeysInMoveModeMoveTheRealWindow) {
    app->toggle_move();
    // The presses go through the server to whichever window has the focus, so the control window
    // must hold it before any key is sent.
    ASSERT_TRUE(wait_until([&] { return client.focus() == root_id(); }))
        << "the control window has no keyboard focus";
    struct Press {
        const char* key;
        bool shift;
        QPoint step;
    };
    // A plain arrow moves one pixel and Shift five; on 1920 × 1080 the four plain steps return to
    // (935, 515), then Shift+Left and Shift+Up end at (930, 510).
    const Press presses[] = {{"Left", false, {-1, 0}}, {"Right", false, {1, 0}},
                             {"Up", false, {0, -1}},   {"Down", false, {0, 1}},
                             {"Left", true, {-5, 0}},  {"Up", true, {0, -5}}};
    QPoint corner = screen.corner;
    for (const Press& press : presses) {
        SCOPED_TRACE(std::string(press.shift ? "Shift+" : "") + press.key);
        corner += press.step;
        client.press_key(press.key, press.shift);
        const QRect wanted(corner, QSize(50, 50));
        wait_until([&] { return client.geometry(overlay_id()) == wanted; });
        EXPECT_EQ(QPoint(app->crosshair().x(), app->crosshair().y()), corner);
        EXPECT_EQ(client.geometry(overlay_id()), wanted) << "the real window";
    }
}

TEST_F(OverlayOnX11, MovesPastTheScreenEdgesAlsoWhileHidden) {
    app->toggle_move();
    struct Move {
        const char* what;
        QPoint to;
        bool while_hidden;
    };
    // Both targets lie partly off the screen: x = −20 leaves 20 columns past the left edge, and
    // the second target's top sits 10 pixels above the bottom edge, so 40 of its 50 rows are off
    // the screen.
    const Move moves[] = {
        {"past the left edge", {-20, screen.corner.y()}, false},
        {"past the bottom edge, hidden", {-20, screen.screen.height() - 10}, true},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        // The second move happens while the overlay is unmapped, and the real window must still
        // end at the target once it is shown again.
        if (move.while_hidden) switch_visibility(false);
        // handle_arrow takes a step, so the target becomes the difference from where the crosshair
        // is now; from (935, 515) on 1920 × 1080 the first step is (−955, 0).
        app->handle_arrow(move.to.x() - app->crosshair().x(), move.to.y() - app->crosshair().y());
        if (move.while_hidden) switch_visibility(true);
        const QRect wanted(move.to, QSize(50, 50));
        wait_until([&] { return client.geometry(overlay_id()) == wanted; });
        EXPECT_EQ(client.geometry(overlay_id()), wanted) << "the real window";
    }
}

TEST_F(OverlayOnX11, MinimisingTheControlWindowLeavesTheOverlayOnScreen) {
    const XWindow beneath = open_window_under_overlay(blue);
    // Minimising goes through the window manager, which must not take the overlay along with the
    // control window.
    harness->root.showMinimized();
    ASSERT_TRUE(wait_until([&] { return client.is_iconic(root_id()); }))
        << "the window manager did not minimise the control window";
    EXPECT_TRUE(client.is_viewable(overlay_id()));
    expect_above(beneath);
    expect_square_shows(blue);
}

}  // namespace
}  // namespace trelvo::test
