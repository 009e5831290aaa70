// "Centre on" through the "Settings" window, on two offscreen screens side by side: DP-1
// (1920 × 1080, primary) and HDMI-1 (1280 × 1024) to its right; the active window comes from
// the fake source.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

#include "app_harness.h"
#include "settings/settings_file.h"
#include "settings/settings_window.h"
#include "test_profiles.h"

namespace trelvo::test {
namespace {

// DP-1 starts at the origin, so its centre is half of 1920 × 1080.
constexpr QPoint dp_centre{960, 540};
// HDMI-1 starts where DP-1 ends, so x is 1920 plus half of 1280, and y is half of 1024.
constexpr QPoint hdmi_centre{1920 + 640, 512};

// Reads the saved "centre_on" value from the settings file on disk, so each step checks what was
// written and not only what the menu shows.
QString centre_on_disk(const AppHarness& h) { return h.settings_on_disk()["centre_on"].toString(); }

// Opens the "Settings" window first; returns null if no window came up, which every caller asserts
// against.
QComboBox* centre_menu(AppHarness& h) {
    h.app->open_settings();
    return h.app->settings_window() ? h.app->settings_window()->centre_on() : nullptr;
}

QStringList items_of(const QComboBox& menu) {
    QStringList items;
    for (int i = 0; i < menu.count(); ++i) items << menu.itemText(i);
    return items;
}

/// Picks the item as a click in the open menu does.
void choose(QComboBox& menu, const QString& text) {
    const int index = menu.findText(text);
    ASSERT_GE(index, 0) << qPrintable(text);
    // Qt emits activated only on user interaction and setCurrentIndex does not emit it, so the
    // signal is raised by hand after the index is set.
    menu.setCurrentIndex(index);
    Q_EMIT menu.activated(index);
}

/// The crosshair's centre in the screens' pixels.
QPoint overlay_centre_point(const AppHarness& h) {
    const QRect g = h.app->crosshair().window().device_geometry();
    // Integer halves of the device geometry: the default 50 × 50 square at (935, 515) gives (935 +
    // 25, 515 + 25) = (960, 540), which is dp_centre.
    return g.topLeft() + QPoint(g.width() / 2, g.height() / 2);
}

TEST(CentreOn, TheScreensAreThoseOfTheRun) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    EXPECT_EQ(QGuiApplication::primaryScreen()->name(), QStringLiteral("DP-1"));
}

TEST(CentreOn, TheMenuListsEveryScreenAndEachChoiceMovesTheCrosshair) {
    AppHarness h;
    QComboBox* menu = centre_menu(h);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("Center on"));
    EXPECT_EQ(items_of(*menu), (QStringList{"Primary screen", "DP-1", "HDMI-1", "Active window"}));
    EXPECT_EQ(menu->currentText(), QStringLiteral("Primary screen"));
    // A 50 × 50 square centred on DP-1: 960 − 25 = 935 and 540 − 25 = 515.
    EXPECT_EQ(h.app->crosshair().window().device_geometry(), QRect(935, 515, 50, 50))
        << "as it always was";
    EXPECT_EQ(h.active_window->starts, 0) << "followed the active window without being asked";

    struct Step {
        const char* choice;
        const char* on_disk;
        QPoint centre;
        bool following;
    };
    // The steps run in order on one menu, so each starts from the previous choice; following must
    // begin only with "Active window" and stop at the next choice, and each choice is saved in its
    // on-disk form.
    const Step steps[] = {
        {"HDMI-1", "HDMI-1", hdmi_centre, false},
        {"DP-1", "DP-1", dp_centre, false},
        // No game window seen yet: the primary screen.
        {"Active window", "active_window", dp_centre, true},
        {"HDMI-1", "HDMI-1", hdmi_centre, false},
        {"Primary screen", "primary", dp_centre, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.choice);
        choose(*menu, QString::fromUtf8(s.choice));
        EXPECT_EQ(centre_on_disk(h), QString::fromUtf8(s.on_disk));
        EXPECT_EQ(overlay_centre_point(h), s.centre);
        EXPECT_EQ(h.active_window->started(), s.following);
        EXPECT_EQ(menu->currentText(), QString::fromUtf8(s.choice));
    }
}

TEST(CentreOn, AScreenThatIsNotThereIsKeptAndThePrimaryUsed) {
    // The settings file names a screen that is not among the two connected ones.
    AppHarness h({}, source_resources(), R"({"centre_on": "DP-7"})");
    EXPECT_EQ(overlay_centre_point(h), dp_centre);
    QComboBox* menu = centre_menu(h);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(items_of(*menu), (QStringList{"Primary screen", "DP-1", "HDMI-1",
                                            "DP-7 (not connected)", "Active window"}));
    EXPECT_EQ(menu->currentText(), QStringLiteral("DP-7 (not connected)"));
    // The absent screen's name stays in the settings instead of being replaced by the primary.
    EXPECT_EQ(h.app->settings().settings().centre_on, CentreOn::on_screen("DP-7"));
    choose(*menu, QStringLiteral("HDMI-1"));
    EXPECT_EQ(overlay_centre_point(h), hdmi_centre);
    // Once another choice is made, the absent screen is no longer offered.
    EXPECT_EQ(items_of(*menu), (QStringList{"Primary screen", "DP-1", "HDMI-1", "Active window"}));
}

TEST(CentreOn, TheActiveWindowIsFollowedWithThePlayersNudge) {
    AppHarness h(config_of({{"Default", live_with({1, 6}, {6})}}), source_resources(),
                 R"({"centre_on": "active_window"})");
    ASSERT_TRUE(h.active_window->started()) << "not followed from the start";
    EXPECT_EQ(overlay_centre_point(h), dp_centre);

    struct Step {
        const char* what;
        std::optional<QRect> window;
        QPoint centre;
    };
    // Centres are top-left plus integer halves: (100, 200) + (400, 300) = (500, 500); 1001 × 401
    // from (300, 250) gives 300 + 500 = 800 and 250 + 200 = 450. With no window or a zero-size
    // one, the last centre stays. The last window would centre at x 3200, past HDMI-1's last
    // column 1920 + 1280 − 1 = 3199, so the expected centre is held on that column.
    const Step steps[] = {
        {"a game window", QRect(100, 200, 800, 600), {500, 500}},
        {"moved", QRect(300, 250, 800, 600), {700, 550}},
        {"resized to odd sides", QRect(300, 250, 1001, 401), {800, 450}},
        // The program's own windows, the desktop: the crosshair stays on the game.
        {"no game window", std::nullopt, {800, 450}},
        {"an area of no size", QRect(40, 40, 0, 0), {800, 450}},
        {"another game on the second screen", QRect(2000, 100, 640, 480), {2320, 340}},
        {"half past the right edge", QRect(2900, 100, 600, 400), {3199, 300}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        h.active_window->set_window(s.window);
        EXPECT_EQ(overlay_centre_point(h), s.centre);
    }

    // Three pixels right and five up, with the arrow keys.
    h.app->control_window().move_button()->click();
    // Three Right presses give 3 pixels, and a single Shift+Up gives the 5 up that the nudge below
    // records.
    for (int i = 0; i < 3; ++i) QTest::keyClick(&h.root, Qt::Key_Right);
    QTest::keyClick(&h.root, Qt::Key_Up, Qt::ShiftModifier);
    const QPoint nudge(3, -5);
    EXPECT_EQ(overlay_centre_point(h), QPoint(3199, 300) + nudge);
    h.active_window->set_window(QRect(100, 200, 800, 600));
    EXPECT_EQ(overlay_centre_point(h), QPoint(500, 500) + nudge) << "the nudge did not follow";
    // Skin 6 is 200 × 200, so its top-left is the nudged centre less 100 on each axis; the nudge
    // survives the skin change.
    h.app->change_skin(6);
    EXPECT_EQ(h.app->crosshair().window().device_geometry(),
              QRect(QPoint(500, 500) + nudge - QPoint(100, 100), QSize(200, 200)));
    h.app->change_skin(1);

    QComboBox* menu = centre_menu(h);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->currentText(), QStringLiteral("Active window"));
    choose(*menu, QStringLiteral("Primary screen"));
    // A choice other than "Active window" must stop following; the crosshair returns to the
    // primary centre and keeps the nudge.
    EXPECT_FALSE(h.active_window->started()) << "still followed";
    EXPECT_EQ(overlay_centre_point(h), dp_centre + nudge);
    h.active_window->set_window(QRect(1000, 100, 200, 200));
    EXPECT_EQ(overlay_centre_point(h), dp_centre + nudge) << "moved while not following";

    // Chosen again, it takes the window that is active now.
    choose(*menu, QStringLiteral("Active window"));
    // Following started twice: once when the harness started and once on this choice.
    EXPECT_EQ(h.active_window->starts, 2);
    // The window set while following was off, (1000, 100) at 200 × 200, is taken up when following
    // restarts: (1000 + 100, 100 + 100), plus the nudge.
    EXPECT_EQ(overlay_centre_point(h), QPoint(1100, 200) + nudge);
}

}  // namespace
}  // namespace trelvo::test
