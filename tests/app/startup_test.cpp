/*
 * Checks what the program shows right after start: the control window's fixed size, title,
 * stay-on-top flag and icon, the overlay showing skin 1 centred on the screen, and the order in
 * which platform effects prepare the overlay before it is first drawn. It also covers a start
 * without the icon file and a profile that does not list slot 1.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "app_harness.h"
#include "test_profiles.h"

namespace trelvo::test {
namespace {

TEST(Startup, ShowsTheControlWindowAndACentredSkinOne) {
    AppHarness h;
    EXPECT_EQ(h.root.windowTitle(), "Trelvo Crosshair");
    EXPECT_EQ(h.root.minimumSize(), QSize(480, 880));
    EXPECT_EQ(h.root.maximumSize(), QSize(480, 880));
    EXPECT_TRUE(h.root.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(h.root.windowIcon().isNull());
    // On the 1920 × 1080 test screen, a 50-pixel overlay is centred at (1920 − 50) / 2 = 935 and
    // (1080 − 50) / 2 = 515.
    EXPECT_EQ(h.app->crosshair().window().geometry(), QRect(935, 515, 50, 50));
    EXPECT_TRUE(h.app->crosshair().window().isVisible());
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    EXPECT_EQ(h.overlay_centre(), QColor("#00FF00").rgb());
    EXPECT_EQ(h.app->session().config_path(), QDir(h.dir.path()).filePath("trelvo_config.json"));
}

TEST(Startup, MakesTheOverlayClickThroughBeforeItIsFirstDrawn) {
    AppHarness h;
    const QStringList& calls = h.effects->calls;
    ASSERT_GE(calls.size(), 4);
    // indexOf gives −1 for a call that never happened, so a missing click-through or colour key
    // call also fails the order checks below.
    const auto at = [&](const QString& c) { return calls.indexOf(c); };
    ASSERT_NE(at("prepare"), -1);
    EXPECT_LT(at("prepare"), at("click_through:hidden"));
    EXPECT_LT(at("click_through:hidden"), at("colour_key"));
    EXPECT_TRUE(calls.contains("identity:pellumarstudios.crosshair.1.0"));
}

TEST(Startup, WithoutTheIconSkipsTheIconAndTheIdentity) {
    QTemporaryDir empty;
    // The harness gets an empty directory, so no icon file is found there.
    AppHarness h({}, empty.path());
    EXPECT_TRUE(h.root.windowIcon().isNull());
    EXPECT_TRUE(h.effects->calls.filter("identity:").isEmpty());
    EXPECT_EQ(h.overlay_centre(), QColor("#00FF00").rgb());
}

TEST(Startup, AlwaysShowsSkinOneInTheProfilesColourEvenWhenItIsNotListed) {
    LiveState live = live_with({6, 7}, {6});
    // Only the colour is changed; slot 1, which the profile does not list, is still the one
    // equipped.
    live.color = "#ff00ff";
    AppHarness h(config_of({{"Mine", live}}));
    EXPECT_EQ(h.app->session().current_name(), "Mine");
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    EXPECT_EQ(h.app->crosshair().size(), 50);
    EXPECT_EQ(h.overlay_centre(), QColor("#ff00ff").rgb());
}

}  // namespace
}  // namespace trelvo::test
