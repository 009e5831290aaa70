/*
 * Checks the arithmetic that places a square overlay. centred_origin puts the top-left corner at
 * half the screen minus half the side, with each half rounded down by floor_half.
 * resized_keeping_centre changes the side while keeping that centre and never clamps to the
 * screen.
 */
#include "overlay/placement.h"

#include <gtest/gtest.h>

namespace trelvo {
namespace {

struct CentreCase {
    int screen_w, screen_h, size;
    Origin expected;
};

class CentredOrigin : public testing::TestWithParam<CentreCase> {};

TEST_P(CentredOrigin, PutsTheSquareOnTheScreenCentre) {
    const CentreCase& c = GetParam();
    EXPECT_EQ(centred_origin(c.screen_w, c.screen_h, c.size), c.expected);
}

// Worked case: 1920 / 2 - 50 / 2 = 960 - 25 = 935, and 540 - 25 = 515. With an odd side of 51 the
// half is still 25, so 1366 x 768 gives 683 - 25 and 384 - 25.
INSTANTIATE_TEST_SUITE_P(Screens, CentredOrigin,
                         testing::Values(CentreCase{1920, 1080, 50, {935, 515}},
                                         CentreCase{1366, 768, 50, {658, 359}},
                                         CentreCase{1920, 1080, 200, {860, 440}},
                                         // Odd sides: each half is rounded down first.
                                         CentreCase{1365, 767, 50, {657, 358}},
                                         CentreCase{1366, 768, 51, {658, 359}}));

struct ResizeCase {
    Origin from;
    int old_size, new_size;
    Origin expected;
};

class ResizedKeepingCentre : public testing::TestWithParam<ResizeCase> {};

TEST_P(ResizedKeepingCentre, KeepsTheCentreAndComesBackToTheSameCorner) {
    const ResizeCase& c = GetParam();
    const Origin resized = resized_keeping_centre(c.from, c.old_size, c.new_size);
    EXPECT_EQ(resized, c.expected);
    // Resizing back from the new size must restore the starting corner, so every row also checks
    // the round trip.
    EXPECT_EQ(resized_keeping_centre(resized, c.new_size, c.old_size), c.from);
}

// 935 + 25 gives the centre 960, and 960 - 100 gives 860. Negative corners follow the same sums.
INSTANTIATE_TEST_SUITE_P(Sizes, ResizedKeepingCentre,
                         testing::Values(ResizeCase{{935, 515}, 50, 200, {860, 440}},
                                         ResizeCase{{658, 359}, 50, 200, {583, 284}},
                                         // Past the left and top edges: never clamped.
                                         ResizeCase{{-3, -7}, 50, 200, {-78, -82}},
                                         ResizeCase{{-100, 20}, 200, 50, {-25, 95}}));

TEST(FloorHalf, RoundsTowardsMinusInfinity) {
    EXPECT_EQ(floor_half(51), 25);
    EXPECT_EQ(floor_half(-3), -2);
    EXPECT_EQ(floor_half(-4), -2);
    EXPECT_EQ(floor_half(0), 0);
}

TEST(ResizedKeepingCentre, OddSidesUseTheRoundedDownHalf) {
    EXPECT_EQ(resized_keeping_centre({10, 10}, 51, 50), (Origin{10, 10}));
    // floor_half(201) is 100, so the centre 10 + 25 = 35 gives 35 - 100 = -65.
    EXPECT_EQ(resized_keeping_centre({10, 10}, 50, 201), (Origin{-65, -65}));
}

}  // namespace
}  // namespace trelvo
