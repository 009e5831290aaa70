// The program's own windows on a real X server with a window manager: none of them opens
// under the crosshair, which stays above every window, and the studio that a hotkey opens in
// the game leaves the game its keyboard until the player clicks it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "app_harness.h"
#include "focused_window.h"
#include "overlay/crosshair.h"
#include "overlay/overlay_window.h"
#include "platform/window_effects.h"
#include "profiles/profile_session.h"
#include "source_tree.h"
#include "studio/studio_window.h"
#include "test_profiles.h"
#include "ui/dialogs.h"
#include "x11_client.h"

namespace trelvo::test {
namespace {

class PlacementOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.connected()) << "no X server with XTest at $DISPLAY";
        // Slot 6 holds a picture and is bound to "6"; slot 7 is empty and bound to "7".
        LiveState live = live_with({1, 2, 3, 4, 5, 6, 7}, {6});
        harness =
            std::make_unique<AppHarness>(HarnessStart{.config_text = config_of({{"Default", live}}),
                                                      .system_platform = true,
                                                      .qt_dialogs = true});
        app = harness->app.get();
        ASSERT_TRUE(wait_until([&] { return client.is_viewable(harness->root.winId()); }));
    }

    std::optional<QRect> overlay() const {
        return client.geometry(app->crosshair().window().winId());
    }

    // The window's frame as the server holds it, with the window manager's decorations.
    std::optional<QRect> frame_of(const QWidget& w) const {
        return client.frame_geometry(w.winId());
    }

    void equip_custom_slot() {
        app->change_skin(6);
        ASSERT_TRUE(wait_until([&] { return overlay() && overlay()->width() == 200; }));
    }

    X11Client client;
    std::unique_ptr<AppHarness> harness;
    CrosshairApp* app = nullptr;
};

TEST_F(PlacementOnX11, TheControlWindowAndTheStudioOpenBesideTheCrosshair) {
    equip_custom_slot();
    const auto control = frame_of(harness->root);
    ASSERT_TRUE(control && overlay());
    EXPECT_FALSE(control->intersects(*overlay())) << "the crosshair covers the control window";

    app->open_crosshair_studio(6);
    ASSERT_TRUE(app->studio_window());
    ASSERT_TRUE(wait_until([&] { return client.is_viewable(app->studio_window()->winId()); }));
    const auto studio = frame_of(*app->studio_window());
    ASSERT_TRUE(studio);
    EXPECT_FALSE(studio->intersects(*overlay())) << "the crosshair covers the studio";
    // Every control of the studio, as the server places it.
    for (QWidget* w : app->studio_window()->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        const QRect on_screen(w->mapToGlobal(QPoint(0, 0)), w->size());
        EXPECT_FALSE(on_screen.intersects(*overlay())) << w->metaObject()->className();
    }
    app->studio_window()->close();
}

// Nudged onto the open "Settings" window, the crosshair stays above it; once the nudge ends the
// window manager has the window, and the control window under it too, beside the crosshair.
TEST_F(PlacementOnX11, WindowsUnderTheNudgedCrosshairMoveBesideItWhenTheNudgeEnds) {
    app->open_settings();
    QWidget* settings = app->settings_window();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(wait_until([&] { return client.is_viewable(settings->winId()); }));
    // Until the program knows where the window manager put the window, as it long has by the
    // time a player nudges the crosshair.
    ASSERT_TRUE(wait_until([&] {
        return client.geometry(settings->winId()) == settings->geometry();
    })) << "the program never learnt the window's place: "
        << QDebug::toString(settings->geometry()).toStdString() << " on the server "
        << QDebug::toString(client.geometry(settings->winId()).value_or(QRect())).toStdString();
    const QPoint target = settings->geometry().center();
    const QRect area_before = app->keep_clear_area();
    ASSERT_FALSE(frame_of(*settings)->intersects(area_before)) << "opened under the crosshair";

    app->control_window().move_button()->click();
    app->handle_arrow(target.x() - area_before.center().x(), target.y() - area_before.center().y());
    const QRect area = app->keep_clear_area();
    ASSERT_TRUE(area.contains(target));
    // Not on the key itself (the keys' rest is a second away, and no event has run yet).
    EXPECT_TRUE(settings->frameGeometry().intersects(area)) << "moved before the nudge ended";

    app->control_window().move_button()->click();
    EXPECT_TRUE(wait_until([&] { return overlay() && area.contains(overlay()->center()); }))
        << "the crosshair's window did not follow the nudge";
    for (const QWidget* w :
         {static_cast<const QWidget*>(settings), static_cast<const QWidget*>(&harness->root)}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        EXPECT_TRUE(wait_until([&] {
            const auto frame = frame_of(*w);
            return frame && !frame->intersects(area);
        })) << "still under the crosshair on the server";
        const auto frame = frame_of(*w);
        ASSERT_TRUE(frame);
        // A window taller than the screen (the control window on 1366 × 768) starts at its top.
        const QRect screen(QPoint(0, 0), client.screen_size());
        EXPECT_TRUE(screen.contains(frame->topLeft())) << "off the screen";
        if (frame->height() <= screen.height()) {
            EXPECT_TRUE(screen.contains(*frame))
                << QDebug::toString(*frame).toStdString() << " area "
                << QDebug::toString(area).toStdString() << " as the program has it "
                << QDebug::toString(w->frameGeometry()).toStdString();
        }
    }
}

TEST_F(PlacementOnX11, TheOverwriteQuestionOpensClearOfTheCrosshair) {
    equip_custom_slot();
    bool checked = false;
    // The question runs its own event loop; it is looked at and answered from inside it.
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !client.is_viewable(box->winId())) return;
        const auto frame = frame_of(*box);
        if (!frame) return;
        EXPECT_FALSE(frame->intersects(*overlay())) << "the crosshair covers the question";
        for (QWidget* w : box->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            const QRect on_screen(w->mapToGlobal(QPoint(0, 0)), w->size());
            EXPECT_FALSE(on_screen.intersects(*overlay())) << w->metaObject()->className();
        }
        checked = true;
        box->button(QMessageBox::No)->click();
    });
    probe.start();
    app->control_window().save_button()->click();
    probe.stop();
    EXPECT_TRUE(checked) << "the overwrite question never showed";
}

TEST_F(PlacementOnX11, TheStudioOfAHotkeyLeavesTheGameItsKeyboardUntilClicked) {
    FocusedWindow game;
    ASSERT_TRUE(game.ready());
    ASSERT_TRUE(wait_until([&] { return game.has_focus(); }));
    // As in play: the game has had the focus for a while, and the program has seen that none
    // of its windows is active (the window manager may hand the focus around at first).
    QTest::qWait(500);
    ASSERT_TRUE(
        wait_until([&] { return game.has_focus() && QApplication::activeWindow() == nullptr; }));
    game.tap("7");
    ASSERT_TRUE(wait_until([&] {
        return app->studio_window() && client.is_viewable(app->studio_window()->winId());
    })) << "the empty slot's hotkey opened no studio";
    QTest::qWait(300);  // the window manager has had its say
    EXPECT_TRUE(game.has_focus()) << "the studio took the keyboard from the game";
    game.tap("1");
    EXPECT_TRUE(game.received("1"));
    EXPECT_TRUE(client.is_above(app->studio_window()->winId(), game.window()))
        << "the studio opened below the game";

    // The player's click lands and gives the studio the keyboard.
    QPushButton* dot = nullptr;
    for (auto* b : app->studio_window()->findChildren<QPushButton*>())
        if (b->text() == "+ Add Dot") dot = b;
    ASSERT_TRUE(dot);
    client.click(dot->mapToGlobal(dot->rect().center()));
    EXPECT_TRUE(wait_until([&] { return app->studio_window()->layers().layers().size() == 1; }))
        << "the first click did nothing";
    EXPECT_TRUE(wait_until([&] {
        return QApplication::activeWindow() == app->studio_window().data() && !game.has_focus();
    })) << "the clicked studio did not take the focus";
    app->studio_window()->close();
}

}  // namespace
}  // namespace trelvo::test
