// Bound keys typed into another program on a real X server switch the crosshair: the overlay
// window on the server changes size and picture, and the program keeps its key.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "source_tree.h"
#include "focused_window.h"
#include "overlay/overlay_window.h"
#include "platform/window_effects.h"
#include "scripted_dialogs.h"
#include "test_profiles.h"
#include "ui/switch_button.h"
#include "x11_client.h"

namespace trelvo::test {
namespace {

constexpr QRgb green = 0x00FF00;
constexpr QRgb white = 0xFFFFFF;

// Each test starts from a written profile, a shown control window with its crosshair, and a
// separate focused window standing in for the game, set up in that order.
class HotkeysOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.connected()) << "no X server with XTest at $DISPLAY";
        ASSERT_TRUE(app_dir.isValid());
        // Slot 6 holds a picture (a white ring round a white centre), bound to "6".
        QFile config(app_dir.filePath(QStringLiteral("trelvo_config.json")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(config_of({{"Default", live_with({1, 2, 3, 4, 5, 6}, {6})}}));
        // Closed before the app exists, so the whole profile is on disk in the folder the app is
        // given.
        config.close();
        app = std::make_unique<CrosshairApp>(
            root, AppServices{.effects = make_window_effects(),
                              .dialogs = std::make_unique<ScriptedDialogs>(),
                              .app_dir = app_dir.path(),
                              .resource_dir = trelvo::test::source_dir() + "/resources"});
        // The crosshair must be up, a 50-pixel green centre, before the other window opens, so
        // that the other window ends up with the focus.
        root.move(0, 0);
        root.show();
        ASSERT_TRUE(wait_until([&] { return shows(50, green); })) << "no crosshair at start";
        game = std::make_unique<FocusedWindow>();
        ASSERT_TRUE(game->ready());
        ASSERT_TRUE(wait_until([&] { return game->has_focus(); }));
    }

    XWindow overlay_id() const { return app->overlay->winId(); }

    bool shows(int side, QRgb colour) const {
        return client.shows_centred(overlay_id(), side, colour);
    }

    // Members are destroyed in reverse order: game first, then app before the root it was built
    // on, and the X connection last.
    X11Client client;
    QTemporaryDir app_dir;
    ControlWindow root;
    std::unique_ptr<CrosshairApp> app;
    std::unique_ptr<FocusedWindow> game;
};

TEST_F(HotkeysOnX11, ABoundKeyInAnotherProgramSwitchesTheSlotAndReachesThatProgram) {
    // Each pass ends back on slot 1, so the grabbed pass starts from the same state as the first.
    for (const bool grabbed : {false, true}) {
        SCOPED_TRACE(grabbed ? "keyboard grabbed" : "no grab");
        if (grabbed) {
            ASSERT_TRUE(game->grab_keyboard());
        }
        game->tap("6");
        EXPECT_TRUE(wait_until([&] { return shows(200, white); })) << "no switch to slot 6";
        // This proves the hotkey did not take the key away from the other program.
        EXPECT_TRUE(game->received("6"));
        game->tap("1");
        EXPECT_TRUE(wait_until([&] { return shows(50, green); })) << "no switch back to slot 1";
        EXPECT_TRUE(game->received("1"));
        EXPECT_TRUE(game->has_focus());
        if (grabbed) game->ungrab_keyboard();
    }
}

TEST_F(HotkeysOnX11, NothingChangesWhileTheSwitchIsOff) {
    app->visibility_switch->click();
    ASSERT_TRUE(wait_until([&] { return !client.is_viewable(overlay_id()); }));
    game->tap("6");
    EXPECT_TRUE(game->received("6"));
    // Long enough for a posted switch to have run.
    wait_until([] { return false; }, 300);
    // The app's slot and the real window's width must both still match slot 1.
    EXPECT_EQ(app->current_skin, 1);
    EXPECT_EQ(client.geometry(overlay_id()).value_or(QRect()).width(), 50);

    // Switching on again must bring the hotkeys back.
    app->visibility_switch->click();
    game->tap("6");
    EXPECT_TRUE(wait_until([&] { return shows(200, white); })) << "the keys did not come back";
}

}  // namespace
}  // namespace trelvo::test
