/*
 * Tests the conversions between device pixels and Qt's logical coordinates at fractional scales.
 * logical_from_device picks the logical value whose device image under device_from_logical lies
 * nearest the wanted pixel. logical_geometry and device_geometry do the same for rectangles,
 * either with a bare ratio or with a ScreenScale that keeps the screen's corner and scales only
 * offsets from it. logical_length_covering picks a logical side whose device size is never shorter
 * than asked.
 */
#include "overlay/device_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace trelvo {
namespace {

// The desktop scales Windows offers, and 300 %.
constexpr qreal scales[] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0};

TEST(DevicePixels, AtOneToOneNothingChanges) {
    for (int d : {-1000, -65, -1, 0, 1, 515, 935, 1919}) EXPECT_EQ(logical_from_device(d, 1.0), d);
    EXPECT_EQ(logical_geometry({935, 515, 50, 50}, 1.0), QRect(935, 515, 50, 50));
    EXPECT_EQ(logical_geometry({-65, 515, 200, 200}, 1.0), QRect(-65, 515, 200, 200));
}

TEST(DevicePixels, EveryPlaceIsTheNearestThatQtCanReach) {
    for (qreal dpr : scales)
        for (int d = -400; d <= 4000; ++d) {
            const int l = logical_from_device(d, dpr);
            const int miss = std::abs(device_from_logical(l, dpr) - d);
            // The chosen value must do at least as well as its two neighbours on each side.
            for (int other : {l - 2, l - 1, l + 1, l + 2})
                ASSERT_LE(miss, std::abs(device_from_logical(other, dpr) - d))
                    << d << " at " << dpr;
            // The miss is bounded by half a logical step rounded up: 1 pixel at 1.5 (ceil of 0.75)
            // and 2 pixels at 3.0 (ceil of 1.5).
            ASSERT_LE(miss, static_cast<int>(std::ceil(dpr / 2))) << d << " at " << dpr;
        }
}

TEST(DevicePixels, TheCentredPlacesOfA1080pScreenAt150PercentAreExact) {
    for (const QRect& device : {QRect(935, 515, 50, 50), QRect(860, 440, 200, 200)})
        EXPECT_EQ(device_geometry(logical_geometry(device, 1.5), 1.5), device);
}

TEST(DevicePixels, TheSidesAreExactWhereQtAllowsAndNeverShort) {
    for (qreal dpr : scales)
        for (int side : {50, 200}) {
            // The covered side must lie between side and side + ceil(dpr) - 1, so at 3.0 a side of
            // 50 covers 50 to 52.
            const int covered = device_from_logical(logical_length_covering(side, dpr), dpr);
            EXPECT_GE(covered, side) << side << " at " << dpr;
            EXPECT_LE(covered, side + static_cast<int>(std::ceil(dpr)) - 1)
                << side << " at " << dpr;
        }
    // 1.75 and 3.0 are left out of this loop; only the bound above is required there.
    for (qreal dpr : {1.0, 1.25, 1.5, 2.0, 2.25, 2.5})
        for (int side : {50, 200})
            EXPECT_EQ(device_from_logical(logical_length_covering(side, dpr), dpr), side)
                << side << " at " << dpr;
}

TEST(DevicePixels, AScreensCornerIsKeptAndOnlyTheRestScaled) {
    // Qt puts L at corner + (L - corner) * ratio; a screen at 150 % right of a 1920-wide one.
    const ScreenScale right{{1920, 0}, 1.5};
    const struct {
        ScreenScale screen;
        QRect device;
        QRect logical;
    } cases[] = {
        {right, {3815, 1055, 50, 50}, {3183, 703, 33, 33}},
        {right, {3740, 980, 200, 200}, {3133, 653, 133, 133}},
        {right, {1920, 0, 50, 50}, {1920, 0, 33, 33}},
        {{{0, 0}, 1.0}, {935, 515, 50, 50}, {935, 515, 50, 50}},
        // A screen left of the primary one, at 200 %.
        {{{-3840, 0}, 2.0}, {-1946, 1054, 50, 50}, {-2893, 527, 25, 25}},
        // And one above it at 125 %.
        {{{0, -1440}, 1.25}, {1255, -745, 50, 50}, {1004, -884, 40, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.x());
        EXPECT_EQ(logical_geometry(c.device, c.screen), c.logical);
        EXPECT_EQ(device_geometry(c.logical, c.screen), c.device);
    }
}

// The corner at -2561, 37 has odd, non-zero values. y must come back exactly, because the want
// rectangle sits on the corner's row.
TEST(DevicePixels, OnEveryScreenAPlaceMissesByLessThanOneStepOfQts) {
    for (const QPoint corner : {QPoint(0, 0), QPoint(1920, 0), QPoint(-2561, 37)})
        for (qreal dpr : scales)
            for (int d = corner.x() - 300; d <= corner.x() + 900; ++d) {
                const ScreenScale screen{corner, dpr};
                const QRect want(d, corner.y(), 50, 50);
                const QRect got = device_geometry(logical_geometry(want, screen), screen);
                ASSERT_LE(std::abs(got.x() - want.x()), static_cast<int>(std::ceil(dpr / 2)))
                    << d << " at " << dpr << " from " << corner.x();
                ASSERT_EQ(got.y(), want.y());
            }
}

}  // namespace
}  // namespace trelvo
