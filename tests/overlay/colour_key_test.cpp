#include "overlay/colour_key.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace trelvo {
namespace {

QImage black_frame(int side) {
    QImage frame(side, side, QImage::Format_RGB32);
    frame.fill(Qt::black);
    return frame;
}

TEST(ColourKeyRegion, AnAllBlackFrameShowsNothing) {
    EXPECT_TRUE(colour_key_region(black_frame(50)).isEmpty());
}

TEST(ColourKeyRegion, OnlyExactBlackIsTransparent) {
    QImage frame = black_frame(4);
    frame.setPixel(1, 0, qRgb(1, 0, 0));  // darkest red is still a colour
    frame.setPixel(3, 3, qRgb(0, 0, 1));
    const QRegion region = colour_key_region(frame);
    EXPECT_TRUE(region.contains(QPoint(1, 0)));
    EXPECT_TRUE(region.contains(QPoint(3, 3)));
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(2, 0)));
}

TEST(ColourKeyRegion, MatchesTheNonBlackPixelsOfAScatteredFrame) {
    QImage frame = black_frame(200);
    QRandomGenerator rng(7);
    for (int i = 0; i < 3000; ++i)
        frame.setPixel(rng.bounded(200), rng.bounded(200), qRgb(0, rng.bounded(1, 256), 0));
    const QRegion region = colour_key_region(frame);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(region.contains(QPoint(x, y)), (frame.pixel(x, y) & 0xFFFFFF) != 0)
                << x << "," << y;
}

TEST(ColourKeyRegion, IgnoresAlphaOfOtherFormats) {
    QImage frame(3, 1, QImage::Format_ARGB32);
    frame.fill(qRgba(0, 0, 0, 255));
    frame.setPixel(2, 0, qRgba(0, 255, 0, 0));
    const QRegion region = colour_key_region(frame);
    EXPECT_EQ(region, QRegion(2, 0, 1, 1));
}

}  // namespace
}  // namespace trelvo
