// Bound keys typed into another program on a real X server switch the crosshair: the overlay
// window on the server changes size and picture, and the program keeps its key.
#include <gtest/gtest.h>

#include <QApplication>
#include <atomic>
#include <memory>
#include <thread>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "app_harness.h"
#include "focused_window.h"
#include "game_client.h"
#include "overlay/crosshair.h"
#include "overlay/overlay_window.h"
#include "platform/window_effects.h"
#include "profiles/profile_session.h"
#include "scripted_dialogs.h"
#include "source_tree.h"
#include "studio/studio_window.h"
#include "test_profiles.h"
#include "ui/switch_button.h"
#include "ui/window_focus.h"
#include "x11_client.h"

namespace trelvo::test {
namespace {

constexpr QRgb green = 0x00FF00;
constexpr QRgb white = 0xFFFFFF;

class HotkeysOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.connected()) << "no X server with XTest at $DISPLAY";
        // Slot 6 holds a picture (a white ring round a white centre), bound to "6".
        harness = std::make_unique<AppHarness>(HarnessStart{
            .config_text = config_of({{"Default", live_with({1, 2, 3, 4, 5, 6}, {6})}}),
            .system_platform = true,
            .place = QPoint(0, 0)});
        ASSERT_TRUE(harness->dir.isValid());
        app = harness->app.get();
        ASSERT_TRUE(wait_until([&] { return shows(50, green); })) << "no crosshair at start";
        game = std::make_unique<FocusedWindow>();
        ASSERT_TRUE(game->ready());
        ASSERT_TRUE(wait_until([&] { return game->has_focus(); }));
    }

    XWindow overlay_id() const { return app->crosshair().window().winId(); }

    bool shows(int side, QRgb colour) const {
        return client.shows_centred(overlay_id(), side, colour);
    }

    /// Whether the server shows the overlay as rect with colour just off its centre.
    bool shows_at(const QRect& rect, QRgb colour) const {
        return client.is_viewable(overlay_id()) && client.geometry(overlay_id()) == rect &&
               client.pixel(rect.center() + QPoint(1, 1)) == colour;
    }

    X11Client client;
    std::unique_ptr<AppHarness> harness;
    CrosshairApp* app = nullptr;
    std::unique_ptr<FocusedWindow> game;
};

TEST_F(HotkeysOnX11, ABoundKeyInAnotherProgramSwitchesTheSlotAndReachesThatProgram) {
    for (const bool grabbed : {false, true}) {
        SCOPED_TRACE(grabbed ? "keyboard grabbed" : "no grab");
        if (grabbed) {
            ASSERT_TRUE(game->grab_keyboard());
        }
        game->tap("6");
        EXPECT_TRUE(wait_until([&] { return shows(200, white); })) << "no switch to slot 6";
        EXPECT_TRUE(game->received("6"));
        game->tap("1");
        EXPECT_TRUE(wait_until([&] { return shows(50, green); })) << "no switch back to slot 1";
        EXPECT_TRUE(game->received("1"));
        EXPECT_TRUE(game->has_focus());
        if (grabbed) game->ungrab_keyboard();
    }
}

TEST_F(HotkeysOnX11, NothingChangesWhileTheSwitchIsOff) {
    app->control_window().visibility_switch()->click();
    ASSERT_TRUE(wait_until([&] { return !client.is_viewable(overlay_id()); }));
    game->tap("6");
    EXPECT_TRUE(game->received("6"));
    // Long enough for a posted switch to have run.
    wait_until([] { return false; }, 300);
    EXPECT_EQ(app->crosshair().current_slot(), 1);
    EXPECT_EQ(client.geometry(overlay_id()).value_or(QRect()).width(), 50);

    app->control_window().visibility_switch()->click();
    game->tap("6");
    EXPECT_TRUE(wait_until([&] { return shows(200, white); })) << "the keys did not come back";
}

TEST_F(HotkeysOnX11, ABoundKeyShowsItsSlotBeforeTheProgramRunsAgain) {
    const int errors = X11Client::program_errors();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        game->tap("6");
        // The hook's thread puts the slot on the screen; this thread takes no event meanwhile.
        EXPECT_TRUE(wait_without_events([&] { return shows(200, white); }))
            << "slot 6 did not show without the UI thread";
        EXPECT_EQ(app->crosshair().current_slot(), 1) << "the program's state moved early";
        // The post then brings the program to the slot on the screen.
        EXPECT_TRUE(wait_until([&] { return app->crosshair().current_slot() == 6; }));
        EXPECT_TRUE(shows(200, white));
        game->tap("1");
        EXPECT_TRUE(wait_without_events([&] { return shows(50, green); }))
            << "slot 1 did not show without the UI thread";
        EXPECT_TRUE(wait_until([&] { return app->crosshair().current_slot() == 1; }));
        EXPECT_TRUE(shows(50, green));
    }
    EXPECT_EQ(X11Client::program_errors(), errors) << "failing X requests";
}

TEST_F(HotkeysOnX11, AnExposureAfterAShowFromTheHookPutsBackWhatTheHookShowed) {
    const auto solid = [](QRgb colour) {
        return [colour] {
            QImage img(50, 50, QImage::Format_RGB32);
            img.fill(colour);
            return img;
        };
    };
    constexpr QRgb red = 0xFF0000, blue = 0x0000FF;
    OverlayWindow& overlay = app->crosshair().window();
    overlay.show_frame_of({.size = 50, .slot = 1001, .colour = red}, solid(red));
    overlay.set_quick_slots({{.slot = 1002,
                              .key = {.size = 50, .slot = 1002, .colour = blue},
                              .draw = solid(blue),
                              .device = client.geometry(overlay_id()).value_or(QRect())}});
    ASSERT_TRUE(wait_until([&] { return shows(50, red); }));
    std::thread([&] { EXPECT_TRUE(app->effects().frames().show_quick_frame(1002)); }).join();
    EXPECT_TRUE(wait_without_events([&] { return shows(50, blue); }));
    // The program still holds the red frame when another window that covered the overlay
    // goes and the server asks for the overlay's pixels again.
    const QRect square = client.geometry(overlay_id()).value_or(QRect());
    const XWindow cover = client.create_window(X11Client::Kind::override_redirect,
                                               square.adjusted(-10, -10, 10, 10), 0x808080);
    client.map(cover);
    client.raise(cover);
    ASSERT_TRUE(wait_without_events([&] { return client.pixel(square.center()) == 0x808080; }));
    client.destroy(cover);
    wait_until([] { return false; }, 300);
    EXPECT_TRUE(shows(50, blue)) << "the exposure brought back the program's older frame";
}

TEST_F(HotkeysOnX11, AMovedCrosshairIsWhereABoundKeyShowsItsSlot) {
    const QSize screen = client.screen_size();
    const QPoint centre(screen.width() / 2 + 7, screen.height() / 2 - 3);
    app->nudge_centre(7, -3);
    ASSERT_TRUE(wait_until([&] {
        return shows_at({centre - QPoint(25, 25), QSize(50, 50)}, green);
    }));
    game->tap("6");
    EXPECT_TRUE(wait_without_events([&] {
        return shows_at({centre - QPoint(100, 100), QSize(200, 200)}, white);
    })) << "slot 6 is not round the moved centre";
    EXPECT_TRUE(wait_until([&] { return app->crosshair().current_slot() == 6; }));
    game->tap("1");
    EXPECT_TRUE(wait_without_events([&] {
        return shows_at({centre - QPoint(25, 25), QSize(50, 50)}, green);
    }));
    EXPECT_TRUE(wait_until([&] { return app->crosshair().current_slot() == 1; }));
    EXPECT_EQ(client.geometry(overlay_id()), QRect(centre - QPoint(25, 25), QSize(50, 50)));
}

TEST_F(HotkeysOnX11, FramesShownSinceDoNotTakeTheBoundSlotsFromTheServer) {
    const int errors = X11Client::program_errors();
    // More frames than the server keeps copies of, none of them a bound slot's.
    for (int i = 0; i < 20; ++i) {
        const QRgb colour = qRgb(10 + i, 200, 30);
        app->crosshair().window().show_frame_of({.size = 50, .slot = 1000 + i, .colour = colour},
                                                [&] {
                                                    QImage img(50, 50, QImage::Format_RGB32);
                                                    img.fill(colour);
                                                    return img;
                                                });
    }
    game->tap("6");
    EXPECT_TRUE(wait_without_events([&] { return shows(200, white); }));
    EXPECT_TRUE(wait_until([&] { return app->crosshair().current_slot() == 6; }));
    EXPECT_EQ(X11Client::program_errors(), errors) << "a freed pixmap was copied from";
}

TEST_F(HotkeysOnX11, ShowsFromAnotherThreadWhileTheProgramRedrawsLeaveTheLastSlotShown) {
    const int errors = X11Client::program_errors();
    std::atomic<bool> stop{false};
    std::atomic<int> shown{0};
    std::thread hook_like([&] {
        for (int i = 0; !stop; ++i)
            if (app->effects().frames().show_quick_frame(i % 2 ? 6 : 1)) ++shown;
    });
    // Each redraw makes the bound slots ready again, in a new colour, and frees old copies.
    for (int i = 0; i < 40; ++i) {
        app->session().set_colour(QColor(0, 255 - i, 0).name());
        app->draw_skin();
        wait_until([] { return false; }, 5);
    }
    stop = true;
    hook_like.join();
    EXPECT_GT(shown.load(), 0) << "no show ran beside the redraws";
    // As the posts of those presses would, the program takes a slot; the screen follows it.
    app->session().set_colour(QStringLiteral("#00ff00"));
    app->change_skin(6);
    app->change_skin(1);
    EXPECT_TRUE(wait_until([&] { return shows(50, green); }));
    EXPECT_EQ(X11Client::program_errors(), errors) << "failing X requests";
}

// Slot 6 is an empty custom slot: its key, pressed in a full-screen game, opens the studio,
// which must show above the game while the game keeps the keyboard.
class StudioOverAFullScreenGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.connected()) << "no X server with XTest at $DISPLAY";
        harness = std::make_unique<AppHarness>(
            HarnessStart{.config_text = config_of({{"Default", live_with({1, 2, 3, 4, 5, 6})}}),
                         .system_platform = true,
                         .place = QPoint(0, 0)});
        app = harness->app.get();
        game = std::make_unique<FocusedWindow>();
        ASSERT_TRUE(game->ready());
        client.request_fullscreen(game->window());
        const QRect whole_screen(QPoint(0, 0), client.screen_size());
        ASSERT_TRUE(wait_until([&] {
            return client.is_fullscreen(game->window()) &&
                   client.geometry(game->window()) == whole_screen;
        })) << "the game did not go full screen";
        ASSERT_TRUE(wait_until([&] {
            return game->has_focus() && client.active_window() == game->window() &&
                   QApplication::activeWindow() == nullptr;
        })) << "the game does not hold the focus";
    }

    StudioWindow* open_studio() const {
        for (auto* s : harness->root.findChildren<StudioWindow*>())
            if (s->isVisible()) return s;
        return nullptr;
    }

    /// The studio's own pixel just inside its left edge, where only its background shows.
    std::optional<QRgb> studio_pixel(const StudioWindow& studio) const {
        const std::optional<QRect> area = client.geometry(studio.winId());
        if (!area) return std::nullopt;
        return client.pixel(QPoint(area->left() + 2, area->center().y()));
    }

    /// Types the studio's key into the game: the studio must show above it, placed beside the
    /// crosshair, while the game keeps the focus and its keys. The studio; null when none opened.
    StudioWindow* open_from_the_game() {
        game->tap("6");
        EXPECT_TRUE(game->received("6"));
        if (!wait_until([&] { return open_studio() != nullptr; })) {
            ADD_FAILURE() << "no studio opened";
            return nullptr;
        }
        StudioWindow* studio = open_studio();
        const XWindow id = studio->winId();
        EXPECT_TRUE(wait_until([&] {
            return client.is_viewable(id) && client.is_above(id, game->window()) &&
                   studio_pixel(*studio) == 0x050505;
        })) << "the studio is not seen above the game";
        // Placed as the program places it, beside the crosshair's 200 px, not where the window
        // manager would put a window of the game's.
        const QSize screen = client.screen_size();
        const QRect crosshair(screen.width() / 2 - 100, screen.height() / 2 - 100, 200, 200);
        EXPECT_FALSE(client.frame_geometry(id).value_or(crosshair).intersects(crosshair))
            << "the studio lies under the crosshair";
        // Nothing of it moved the focus, by the server's account or the window manager's.
        wait_until([] { return false; }, 300);
        EXPECT_TRUE(client.is_above(id, game->window())) << "the studio sank below the game again";
        EXPECT_EQ(client.focus(), game->window());
        EXPECT_EQ(client.active_window(), game->window());
        EXPECT_TRUE(client.is_fullscreen(game->window()));
        game->tap("a");
        EXPECT_TRUE(game->received("a")) << "the game lost its keys to the studio";
        return studio;
    }

    X11Client client;
    std::unique_ptr<AppHarness> harness;
    CrosshairApp* app = nullptr;
    std::unique_ptr<FocusedWindow> game;
};

TEST_F(StudioOverAFullScreenGame, ItsKeyShowsTheStudioAboveTheGameWhichKeepsTheKeyboard) {
    StudioWindow* studio = open_from_the_game();
    ASSERT_NE(studio, nullptr);
    const XWindow id = studio->winId();

    // Playing on: a click into the game leaves the game its keys and the studio in front.
    client.click(QPoint(client.screen_size().width() - 40, 40));
    EXPECT_TRUE(game->received_button(1));
    wait_until([] { return false; }, 300);
    EXPECT_EQ(client.focus(), game->window());
    EXPECT_EQ(client.active_window(), game->window());
    EXPECT_TRUE(waits_for_click(*studio));
    EXPECT_TRUE(client.is_above(id, game->window())) << "a click into the game hid the studio";
    game->tap("b");
    EXPECT_TRUE(game->received("b"));

    // While it waits it is no modal window for the window manager, which would send it the
    // focus meant for the game.
    EXPECT_FALSE(client.has_state(id, "_NET_WM_STATE_MODAL"));

    // The player's click brings the keyboard to the studio. Its tie to the game ends as the
    // click asks for the focus, before the game loses it, so the studio may lie below the game
    // for the moment the focus takes to move; it is in front again once it has the focus.
    const QRect area = client.geometry(id).value_or(QRect());
    client.click(QPoint(area.left() + 2, area.center().y()));
    EXPECT_TRUE(wait_until([&] {
        return QApplication::activeWindow() == studio && client.focus() == id;
    })) << "the click gave the studio no focus";
    EXPECT_TRUE(wait_until([&] { return client.has_state(id, "_NET_WM_STATE_MODAL"); }))
        << "the studio did not become modal again";
    EXPECT_EQ(client.transient_for(id), 0u) << "the studio is still tied to the game";
    EXPECT_TRUE(wait_until([&] { return client.is_above(id, game->window()); }));
    wait_until([] { return false; }, 300);
    EXPECT_TRUE(client.is_above(id, game->window())) << "the focused studio sank below the game";
}

// Many full-screen games minimise themselves when they lose the focus: the studio clicked into
// stays on the screen, no longer tied to the game.
TEST_F(StudioOverAFullScreenGame, AGameThatMinimisesOnLosingTheFocusLeavesTheClickedStudio) {
    StudioWindow* studio = open_from_the_game();
    ASSERT_NE(studio, nullptr);
    const XWindow id = studio->winId();
    const QRect area = client.geometry(id).value_or(QRect());
    client.click(QPoint(area.left() + 2, area.center().y()));
    // The program takes the click meanwhile, so its events go on.
    ASSERT_TRUE(wait_until([&] { return game->lost_focus(0); }))
        << "the click left the game the focus";
    game->iconify();
    EXPECT_TRUE(wait_until([&] { return client.is_iconic(game->window()); }));
    wait_until([] { return false; }, 300);
    EXPECT_TRUE(client.is_viewable(id)) << "the studio went with the game";
    EXPECT_FALSE(client.is_iconic(id));
    EXPECT_TRUE(wait_until([&] { return QApplication::activeWindow() == studio; }));
}

// A full-screen game often holds the keyboard grabbed: the key still opens the studio above
// it, and the game keeps the keyboard.
TEST_F(StudioOverAFullScreenGame, ItsKeyShowsTheStudioAboveAGameThatGrabsTheKeyboard) {
    ASSERT_TRUE(game->grab_keyboard());
    EXPECT_NE(open_from_the_game(), nullptr);
    game->ungrab_keyboard();
}

// The player goes to another program and back while the studio waits: the game gets the
// focus and its keys again, the studio still in front of it.
TEST_F(StudioOverAFullScreenGame, BackFromAnotherProgramTheGameHasTheKeyboardAgain) {
    StudioWindow* studio = open_from_the_game();
    ASSERT_NE(studio, nullptr);
    GameClient other;
    const unsigned long browser = other.open(QRect(100, 100, 300, 200));
    ASSERT_NE(browser, 0u);
    other.activate(browser);
    ASSERT_TRUE(wait_until([&] { return other.active() == browser; }));
    other.activate(game->window());
    EXPECT_TRUE(wait_until([&] { return game->has_focus(); }))
        << "the game did not get the focus back";
    EXPECT_TRUE(wait_until([&] { return other.active() == game->window(); }));
    game->tap("a");
    EXPECT_TRUE(game->received("a"));
    EXPECT_TRUE(client.is_above(studio->winId(), game->window()));
    EXPECT_TRUE(waits_for_click(*studio));
}

}  // namespace
}  // namespace trelvo::test
