// The overlay on a scaled desktop: its sides and places are the screen's own pixels. These
// tests run on the 1:1 screen with the other widget tests, and again on a 1920 × 1080 screen
// at 150 % (TRELVO_TEST_DPR says which they should find).
#include <gtest/gtest.h>

#include <QPainter>
#include <QRegularExpression>
#include <QScreen>

#include "app_harness.h"
#include "overlay/colour_key.h"
#include "slots/equip_button.h"
#include "test_profiles.h"

namespace trelvo::test {
namespace {

qreal expected_dpr() {
    const QByteArray v = qgetenv("TRELVO_TEST_DPR");
    return v.isEmpty() ? 1.0 : v.toDouble();
}

// The overlay as its window shows it, painted at the window's own ratio into device pixels.
QImage shown(OverlayWindow& overlay) {
    const QRect device = overlay.device_geometry();
    QImage out(device.size(), QImage::Format_RGB32);
    out.setDevicePixelRatio(overlay.devicePixelRatioF());
    out.fill(Qt::blue);
    overlay.render(&out);
    out.setDevicePixelRatio(1);
    return out;
}

// Whether the top-left corner of image holds frame, pixel for pixel, and black beyond it.
void expect_drawn_one_to_one(const QImage& image, const QImage& frame) {
    ASSERT_GE(image.width(), frame.width());
    ASSERT_GE(image.height(), frame.height());
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb want = frame.rect().contains(x, y) ? frame.pixel(x, y) : qRgb(0, 0, 0);
            wrong += (image.pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF);
        }
    EXPECT_EQ(wrong, 0);
}

TEST(ScaledDesktop, TheScreenIsScaledAsTheRunSays) {
    EXPECT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), expected_dpr());
}

// An equip button's tooltip shows the slot in as many of the screen's pixels as the overlay
// takes: its picture's side, in the toolkit's units, is the side over the screen's ratio.
TEST(ScaledDesktop, TheEquipTooltipShowsTheSlotAtTheOverlaysSizeInDevicePixels) {
    AppHarness h(config_of({{"Default", live_with({1, 6}, {6})}}));
    static const QRegularExpression size(
        R"re(base64,[A-Za-z0-9+/=]+" width="([0-9.]+)" height="([0-9.]+)")re");
    for (const auto& [slot, side] : {std::pair{1, 50}, std::pair{6, 200}}) {
        SCOPED_TRACE(slot);
        const QRegularExpressionMatch m =
            size.match(h.app->control_window().equip_buttons().at(slot)->picture_tooltip());
        ASSERT_TRUE(m.hasMatch());
        EXPECT_NEAR(m.captured(1).toDouble() * expected_dpr(), side, 0.01);
        EXPECT_NEAR(m.captured(2).toDouble() * expected_dpr(), side, 0.01);
    }
}

TEST(ScaledDesktop, TheOverlayIsCentredAndSizedInTheScreensPixels) {
    AppHarness h(config_of({{"Default", live_with({1, 6}, {6})}}));
    EXPECT_EQ(h.app->crosshair().screen_size().width(), 1920);
    EXPECT_EQ(h.app->crosshair().screen_size().height(), 1080);
    EXPECT_EQ(h.app->crosshair().window().device_geometry(), QRect(935, 515, 50, 50));

    h.app->change_skin(6);
    EXPECT_EQ(h.app->crosshair().window().device_geometry(), QRect(860, 440, 200, 200));
    h.app->change_skin(1);
    EXPECT_EQ(h.app->crosshair().window().device_geometry(), QRect(935, 515, 50, 50));
}

TEST(ScaledDesktop, SkinsAreDrawnPixelForPixelNeverStretched) {
    AppHarness h(config_of({{"Default", live_with({1, 2, 6}, {6})}}));
    for (SlotNumber slot : {1, 2, 6}) {
        h.app->change_skin(slot);
        const QImage& frame = h.app->crosshair().window().frame();
        const int side = slot == 6 ? 200 : 50;
        EXPECT_EQ(frame.size(), QSize(side, side)) << slot;
        expect_drawn_one_to_one(shown(h.app->crosshair().window()), frame);
    }
}

TEST(ScaledDesktop, TheColourKeyRegionIsInTheScreensPixels) {
    AppHarness h(config_of({{"Default", live_with({1, 6}, {6})}}));
    h.app->change_skin(6);
    EXPECT_EQ(h.effects->last_colour_key, colour_key_region(shown(h.app->crosshair().window())));
}

}  // namespace
}  // namespace trelvo::test
