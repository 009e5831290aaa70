// "Centre on: Active window" with the real platform layer on a real X server with openbox: the
// crosshair on the focused window's client area while that window moves, resizes, loses the
// focus or goes, as the server reports the overlay's place.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>
#include <ostream>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "app_harness.h"
#include "platform/fake/fake_autostart.h"
#include "game_client.h"
#include "overlay/crosshair.h"
#include "overlay/overlay_window.h"
#include "platform/window_effects.h"
#include "profiles/profile_session.h"
#include "scripted_dialogs.h"
#include "settings/settings_file.h"
#include "source_tree.h"
#include "x11_client.h"

void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }

namespace trelvo::test {
namespace {

QPoint centre_of(const QRect& r) { return r.topLeft() + QPoint(r.width() / 2, r.height() / 2); }

class CentreOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.connected()) << "no X server with XTest at $DISPLAY";
        ASSERT_TRUE(games.connected());
        harness = std::make_unique<AppHarness>(
            HarnessStart{.settings_text = R"({"centre_on": "active_window"})",
                         .system_platform = true,
                         .place = QPoint(0, 0)});
        app = harness->app.get();
        ASSERT_TRUE(wait_until([&] { return client.is_viewable(overlay_id()); }));
        errors_at_start = X11Client::program_errors();
    }

    void TearDown() override {
        EXPECT_EQ(X11Client::program_errors(), errors_at_start) << "failing X requests";
        harness.reset();
    }

    XWindow overlay_id() const { return app->crosshair().window().winId(); }

    /// The overlay's centre as the server has it.
    std::optional<QPoint> overlay_centre() const {
        const std::optional<QRect> g = client.geometry(overlay_id());
        return g ? std::optional<QPoint>(centre_of(*g)) : std::nullopt;
    }

    /// Waits until w's client area, read from the server, has the given size (any size when
    /// empty) and the overlay sits on its centre.
    bool centred_on(XWindow w, QSize size = {}) const {
        // Long enough for a window manager on a loaded machine; a pass returns at once.
        return wait_until(
            [&] {
                const std::optional<QRect> area = client.geometry(w);
                return area && (size.isEmpty() || area->size() == size) &&
                       overlay_centre() == centre_of(*area);
            },
            15000);
    }

    std::string where(XWindow w) const {
        const std::optional<QRect> area = client.geometry(w);
        const std::optional<QPoint> at = overlay_centre();
        auto text = [](QPoint p) { return std::to_string(p.x()) + ", " + std::to_string(p.y()); };
        return "window centre " + (area ? text(centre_of(*area)) : "unreadable") +
               ", overlay centre " + (at ? text(*at) : "unreadable");
    }

    X11Client client;
    GameClient games;
    std::unique_ptr<AppHarness> harness;
    CrosshairApp* app = nullptr;
    int errors_at_start = 0;
};

TEST_F(CentreOnX11, TheCrosshairFollowsTheFocusedWindowAndStaysWhenTheProgramIsFocused) {
    const XWindow first = games.open({300, 250, 640, 480});
    ASSERT_NE(first, 0u) << "the window manager did not map the game";
    games.activate(first);
    EXPECT_TRUE(centred_on(first)) << "on focus: " << where(first);

    // The game moves and resizes itself; the window manager moves its frame.
    games.move_resize(first, {700, 300, 501, 361});
    EXPECT_TRUE(centred_on(first, {501, 361})) << "after a move and resize: " << where(first);
    const std::optional<QRect> before = client.geometry(first);
    games.move_resize(first, {150, 500, 501, 361});
    EXPECT_TRUE(wait_until([&] { return client.geometry(first) != before; }));
    EXPECT_TRUE(centred_on(first)) << "after a move alone: " << where(first);

    const XWindow second = games.open({1100, 120, 600, 300});
    ASSERT_NE(second, 0u);
    games.activate(second);
    EXPECT_TRUE(centred_on(second)) << "the second game took the focus: " << where(second);

    // The program's own window: the crosshair stays where the game had it.
    const std::optional<QPoint> on_second = overlay_centre();
    games.activate(harness->root.winId());
    ASSERT_TRUE(wait_until([&] { return games.active() == harness->root.winId(); }, 15000))
        << "the control window did not become active";
    wait_until([] { return false; }, 300);
    EXPECT_EQ(overlay_centre(), on_second) << "moved to the program's own window";

    // Nor does it follow a game that moves while it is not the active window.
    games.move_resize(second, {900, 600, 600, 300});
    wait_until([] { return false; }, 300);
    EXPECT_EQ(overlay_centre(), on_second) << "followed a window that is not active";

    // A followed window that goes takes no request of the program down with it.
    games.activate(second);
    ASSERT_TRUE(centred_on(second)) << "the moved game took the focus back: " << where(second);
    games.destroy(second);
    wait_until([] { return false; }, 300);
    games.activate(first);
    EXPECT_TRUE(centred_on(first)) << "back on the first game: " << where(first);

    ASSERT_EQ(app->settings().set_centre_on({}), std::nullopt);
    const QSize screen = client.screen_size();
    EXPECT_TRUE(wait_until([&] {
        return overlay_centre() == QPoint(screen.width() / 2, screen.height() / 2);
    })) << "not back on the primary screen";
    games.move_resize(first, {400, 100, 300, 300});
    wait_until([] { return false; }, 300);
    EXPECT_EQ(overlay_centre(), QPoint(screen.width() / 2, screen.height() / 2))
        << "still followed the window";
}

}  // namespace
}  // namespace trelvo::test
