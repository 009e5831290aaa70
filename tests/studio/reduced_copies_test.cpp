#include "studio/reduced_copies.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>

#include "studio/lanczos.h"
#include "studio/layer.h"
#include "photo_like.h"

namespace trelvo {
namespace {

/// The largest difference of alpha and of the colours weighted by alpha (a colour of a nearly
/// transparent pixel is only known to within 255 / alpha of a step).
int max_difference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const uchar* p = a.constScanLine(y) + 4 * x;
            const uchar* q = b.constScanLine(y) + 4 * x;
            worst = std::max(worst, std::abs(p[3] - q[3]));
            for (int c = 0; c < 3; ++c)
                worst =
                    std::max(worst, int(std::lround(std::abs(p[c] * p[3] - q[c] * q[3]) / 255.0)));
        }
    return worst;
}

// The preview shows a new scale from the copies until the exact resize comes: it must look
// like it, within 8 steps in any channel, over the slider's range, small and large.
TEST(ReducedCopies, ResizesWithinEightStepsOfTheExactResize) {
    for (const bool alpha : {false, true}) {
        const QImage photo = photo_like(1600, 1200, {.alpha_fall = alpha ? 255 : 0});
        const ReducedCopies copies(photo, min_layer_scale, max_layer_scale);
        ASSERT_FALSE(copies.empty());
        for (const int side : {10, 16, 37, 99, 150, 200, 201, 283, 317, 400}) {
            const QImage approximate = copies.resize(side, QRect(0, 0, side, side));
            ASSERT_EQ(approximate.size(), QSize(side, side));
            EXPECT_LE(max_difference(approximate, lanczos3_resize(photo, side, side)), 8)
                << "side " << side << (alpha ? " with alpha" : "");
        }
    }
}

// The preview asks only for the part of a layer that lands on the canvas.
TEST(ReducedCopies, ARegionIsThatRegionOfTheWholeResize) {
    const ReducedCopies copies(photo_like(1200, 900, {.alpha_fall = 255}), min_layer_scale, max_layer_scale);
    for (const auto& [side, part] :
         {std::pair{400, QRect(100, 100, 200, 200)}, std::pair{331, QRect(0, 131, 200, 200)},
          std::pair{120, QRect(-30, -30, 100, 300)}}) {
        const QImage whole = copies.resize(side, QRect(0, 0, side, side));
        EXPECT_EQ(copies.resize(side, part), whole.copy(part & whole.rect())) << side;
    }
}

// From 2 × 400 = 800 down, each copy about 1/√2 of the one before, to no less than 2 × 10;
// a side shorter than that is kept as it is, and a picture no larger than the first copy gets
// none.
TEST(ReducedCopies, CopiesShrinkFromTheLargestSideNeeded) {
    struct Case {
        QSize picture;
        QSize first, last;
        std::size_t count;
    };
    const Case cases[] = {
        {{1600, 1200}, {800, 800}, {25, 25}, 11},
        {{8192, 100}, {800, 100}, {25, 25}, 11},
        {{900, 500}, {800, 500}, {25, 25}, 11},
        {{800, 600}, {}, {}, 0},
        {{500, 500}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        QImage picture(c.picture, QImage::Format_RGBA8888);
        picture.fill(Qt::white);
        const ReducedCopies copies(picture, min_layer_scale, max_layer_scale);
        ASSERT_EQ(copies.levels().size(), c.count)
            << c.picture.width() << "x" << c.picture.height();
        if (c.count == 0) continue;
        EXPECT_EQ(copies.levels().front().size(), c.first);
        EXPECT_EQ(copies.levels().back().size(), c.last);
        for (std::size_t k = 1; k < copies.levels().size(); ++k) {
            const QSize bigger = copies.levels()[k - 1].size(), smaller = copies.levels()[k].size();
            EXPECT_LE(smaller.width(), bigger.width());
            EXPECT_LE(smaller.height(), bigger.height());
            EXPECT_LT(smaller.width() * smaller.height(), bigger.width() * bigger.height());
        }
        for (const QImage& level : copies.levels())
            EXPECT_EQ(level.format(), QImage::Format_RGBA8888_Premultiplied);
    }
}

}  // namespace
}  // namespace trelvo
