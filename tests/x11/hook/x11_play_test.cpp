// Binds as players use them, on a real X server with the real hook, while another program has
// the focus: a side-button bind, hiding the crosshair while aiming, the typing pause, and key
// names that follow the keyboard layout.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <memory>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "app_harness.h"
#include "platform/fake/fake_autostart.h"
#include "focused_window.h"
#include "overlay/crosshair.h"
#include "overlay/overlay_window.h"
#include "platform/window_effects.h"
#include "profiles/profile_session.h"
#include "scripted_dialogs.h"
#include "settings/settings_file.h"
#include "settings/settings_window.h"
#include "source_tree.h"
#include "test_profiles.h"
#include "ui/switch_button.h"
#include "x11_client.h"

namespace trelvo::test {
namespace {

constexpr QRgb green = 0x00FF00;
constexpr QRgb white = 0xFFFFFF;
// Keys by place on the evdev keycodes Xvfb uses: the digit row's first key and the home row's.
constexpr unsigned char key_ae01 = 10, key_ac01 = 38;

bool set_layout(const char* layout) {
    return QProcess::execute(QStringLiteral("setxkbmap"),
                             {QStringLiteral("-layout"), QString::fromUtf8(layout)}) == 0;
}

class PlayOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.connected()) << "no X server with XTest at $DISPLAY";
        // Slot 6 holds a picture and answers to the back button; slot 2 answers to "q".
        LiveState live = live_with({1, 2, 3, 4, 5, 6}, {6});
        live.keybinds.set(6, QStringLiteral("mouse4"));
        live.keybinds.set(2, QStringLiteral("q"));
        harness =
            std::make_unique<AppHarness>(HarnessStart{.config_text = config_of({{"Default", live}}),
                                                      .system_platform = true,
                                                      .place = QPoint(0, 0)});
        app = harness->app.get();
        ASSERT_TRUE(wait_until([&] { return shows(50, green); })) << "no crosshair at start";
        game = std::make_unique<FocusedWindow>();
        ASSERT_TRUE(game->ready());
        ASSERT_TRUE(wait_until([&] { return game->has_focus(); }));
        // The program learns that it lost the focus a moment later; openbox may also hand the
        // focus back to the control window briefly after a new window maps, which a player's
        // alt-tab does not. So the game must have held it for half a second.
        QElapsedTimer held;
        ASSERT_TRUE(wait_until(
            [&] {
                if (QGuiApplication::applicationState() == Qt::ApplicationActive ||
                    !game->has_focus())
                    held.invalidate();
                else if (!held.isValid())
                    held.start();
                return held.isValid() && held.elapsed() >= 500;
            },
            10000))
            << "the program never saw the game keep the focus";
        game->point_at();
    }

    void TearDown() override { set_layout("us"); }

    XWindow overlay_id() const { return app->crosshair().window().winId(); }

    bool shows(int side, QRgb colour) const {
        return client.shows_centred(overlay_id(), side, colour);
    }

    bool hidden() const { return !client.is_viewable(overlay_id()); }

    void click(unsigned number) {
        game->button(number, true);
        game->button(number, false);
    }

    X11Client client;
    std::unique_ptr<AppHarness> harness;
    CrosshairApp* app = nullptr;
    std::unique_ptr<FocusedWindow> game;
};

TEST_F(PlayOnX11, HideFromScreenCaptureIsShownUnavailableWithTheReasonAndNothingIsSaved) {
    app->open_settings();
    SettingsWindow* window = app->settings_window();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->hide_from_capture()->isEnabled());
    EXPECT_FALSE(window->hide_from_capture()->isChecked());
    EXPECT_FALSE(window->capture_note()->isHidden());
    EXPECT_TRUE(window->capture_note()->text().contains(
        QStringLiteral("X11 offers no way to keep a window out of a capture")));
    window->hide_from_capture()->click();  // greyed out: nothing happens
    EXPECT_FALSE(window->hide_from_capture()->isChecked());
    EXPECT_FALSE(app->settings().settings().hide_from_capture);
}

TEST_F(PlayOnX11, ASideButtonBindSwitchesTheSlotAndTheGameStillGetsTheClick) {
    click(8);
    EXPECT_TRUE(wait_until([&] { return shows(200, white); })) << "no switch to slot 6";
    EXPECT_TRUE(game->received_button(8));
    // The forward button is bound to nothing; the middle button neither.
    game->tap("1");
    ASSERT_TRUE(wait_until([&] { return shows(50, green); }));
    click(9);
    click(2);
    EXPECT_TRUE(game->received_button(2));
    wait_until([] { return false; }, 300);
    EXPECT_EQ(app->crosshair().current_slot(), 1);
}

TEST_F(PlayOnX11, HoldAndToggleHideTheCrosshairAndChangeNothingElse) {
    ASSERT_EQ(app->settings().set_hide_while_aiming(HideWhileAiming::hold), std::nullopt);
    const auto geometry = client.geometry(overlay_id());
    game->button(3, true);
    EXPECT_TRUE(wait_until([&] { return hidden(); })) << "hold: not hidden while held";
    EXPECT_TRUE(game->received_button(3));
    // A slot switch while aiming shows when the aim ends.
    click(8);
    wait_until([&] { return app->crosshair().current_slot() == 6; });
    EXPECT_TRUE(hidden());
    game->button(3, false);
    EXPECT_TRUE(wait_until([&] { return shows(200, white); })) << "hold: not back on release";
    EXPECT_TRUE(app->control_window().visibility_switch()->isChecked());

    ASSERT_EQ(app->settings().set_hide_while_aiming(HideWhileAiming::toggle), std::nullopt);
    game->tap("1");
    ASSERT_TRUE(wait_until([&] { return shows(50, green); }));
    click(3);
    EXPECT_TRUE(wait_until([&] { return hidden(); })) << "toggle: the first click did not hide";
    wait_until([] { return false; }, 200);
    EXPECT_TRUE(hidden()) << "toggle: the release showed it";
    click(3);
    EXPECT_TRUE(wait_until([&] { return shows(50, green); })) << "toggle: the second click";
    EXPECT_EQ(client.geometry(overlay_id()), geometry);
    EXPECT_TRUE(app->control_window().visibility_switch()->isChecked());
    EXPECT_TRUE(app->crosshair().switched_on());
}

TEST_F(PlayOnX11, ThePauseKeyStopsTheBindsAndEnterBringsThemBack) {
    ASSERT_EQ(app->settings().set_pause_key(QStringLiteral("t")), std::nullopt);
    game->tap("t");
    EXPECT_TRUE(game->received("t"));
    click(8);
    game->tap("3");
    EXPECT_TRUE(game->received("3"));
    wait_until([] { return false; }, 300);
    EXPECT_TRUE(shows(50, green)) << "a bind acted during the pause";
    EXPECT_EQ(app->crosshair().current_slot(), 1);
    game->tap("Return");
    EXPECT_TRUE(game->received("Return"));
    click(8);
    EXPECT_TRUE(wait_until([&] { return shows(200, white); })) << "the binds did not come back";
}

TEST_F(PlayOnX11, TheVisibilityKeyInTheGameFlipsTheSwitchAndReachesTheGame) {
    ASSERT_EQ(app->settings().set_visibility_key(QStringLiteral("f9")), std::nullopt);
    SwitchButton* visible = nullptr;
    for (auto* s : harness->root.findChildren<SwitchButton*>())
        if (s->text() == QStringLiteral("CROSSHAIR VISIBILITY")) visible = s;
    ASSERT_NE(visible, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        game->tap("F9");
        EXPECT_TRUE(game->received("F9"));
        EXPECT_TRUE(wait_until([&] { return hidden(); })) << "F9 did not hide the crosshair";
        EXPECT_FALSE(visible->isChecked());
        // Bound keys wait while it is switched off, as with the switch clicked.
        click(8);
        wait_until([] { return false; }, 300);
        EXPECT_TRUE(hidden());
        game->tap("F9");
        EXPECT_TRUE(game->received("F9"));
        EXPECT_TRUE(wait_until([&] { return client.is_viewable(overlay_id()); }))
            << "F9 did not show the crosshair again";
        EXPECT_TRUE(visible->isChecked());
        EXPECT_TRUE(game->has_focus());
    }
    EXPECT_TRUE(wait_until([&] { return shows(50, green); }));
    click(8);
    EXPECT_TRUE(wait_until([&] { return shows(200, white); })) << "the binds did not come back";
}

TEST_F(PlayOnX11, KeysFollowTheLayoutChangedWhileTheProgramRuns) {
    click(8);
    ASSERT_TRUE(wait_until([&] { return shows(200, white); }));
    ASSERT_TRUE(set_layout("fr")) << "setxkbmap fr failed";
    // On AZERTY the key of "&" types "1" with Shift: it is the "1" key.
    game->tap_keycode(key_ae01);
    EXPECT_TRUE(wait_until([&] { return shows(50, green); })) << "\"&\" did not switch to slot 1";
    // The bind on "q" follows the key that types q, which AZERTY has on the home row.
    game->tap_keycode(key_ac01);
    EXPECT_TRUE(wait_until([&] { return app->crosshair().current_slot() == 2; }))
        << "AC01 is not \"q\" on fr";
    ASSERT_TRUE(set_layout("us"));
    click(8);
    ASSERT_TRUE(wait_until([&] { return app->crosshair().current_slot() == 6; }));
    game->tap_keycode(key_ac01);  // "a" on us
    wait_until([] { return false; }, 300);
    EXPECT_EQ(app->crosshair().current_slot(), 6);
}

}  // namespace
}  // namespace trelvo::test
