/*
 * Checks the colour key used for the overlay: a pixel whose RGB is exactly zero is dropped, and
 * every other pixel is kept whatever its alpha. keyed_out yields an image in which the kept pixels
 * are opaque, and colour_key_region yields the region the window shows. The tests require the two
 * to agree pixel for pixel.
 */
#include "overlay/colour_key.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace trelvo {
namespace {

// RGB32 black, so every pixel's RGB is zero and the frame starts fully keyed out.
QImage black_frame(int side) {
    QImage frame(side, side, QImage::Format_RGB32);
    frame.fill(Qt::black);
    return frame;
}

// What the overlay shows of a frame: exactly the pixels the colour key keeps, opaque.
TEST(KeyedOut, ExactBlackBecomesTransparentAndEveryOtherPixelOpaque) {
    // An alpha-carrying input: pixel 2 is black with alpha 0 and is dropped, while pixel 3 has
    // alpha 128 and comes out with alpha 255.
    QImage frame(5, 1, QImage::Format_ARGB32);
    const QRgb pixels[] = {qRgba(0, 0, 0, 255), qRgba(1, 1, 1, 255), qRgba(0, 0, 0, 0),
                           qRgba(200, 10, 0, 128), qRgba(0, 0, 1, 255)};
    for (int x = 0; x < 5; ++x) frame.setPixel(x, 0, pixels[x]);
    const QImage out = keyed_out(frame);
    ASSERT_EQ(out.size(), frame.size());
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
    EXPECT_EQ(out.pixel(1, 0), qRgba(1, 1, 1, 255));
    EXPECT_EQ(qAlpha(out.pixel(2, 0)), 0);
    EXPECT_EQ(out.pixel(3, 0), qRgba(200, 10, 0, 255));
    EXPECT_EQ(out.pixel(4, 0), qRgba(0, 0, 1, 255));
    // The same pixels as the region the window shows.
    const QRegion shown = colour_key_region(frame);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(qAlpha(out.pixel(x, 0)) == 255, shown.contains(QPoint(x, 0)));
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
    // A fixed seed keeps the scattered pixels, and so any failure, the same on every run.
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
    // Fully transparent but green, the pixel is still shown, because input alpha is ignored.
    frame.setPixel(2, 0, qRgba(0, 255, 0, 0));
    const QRegion region = colour_key_region(frame);
    EXPECT_EQ(region, QRegion(2, 0, 1, 1));
}

}  // namespace
}  // namespace trelvo
