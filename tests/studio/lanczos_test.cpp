#include "studio/lanczos.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

#include "studio/halved.h"

namespace trelvo {
namespace {

// The reference works in doubles straight from the kernel's definition: each output sample is
// the kernel-weighted mean of every source sample, the kernel centred at (i + 0.5) · in / out
// and stretched by in / out when reducing; colours are weighted by alpha.
double kernel(double x) {
    if (x == 0) return 1;
    if (std::abs(x) >= 3) return 0;
    const double px = std::numbers::pi * x;
    return std::sin(px) * std::sin(px / 3) / (px * px / 3);
}

std::vector<double> reference_axis(const std::vector<double>& in, int out) {
    const int n = int(in.size());
    const double scale = double(n) / out, stretch = std::max(1.0, scale);
    std::vector<double> result(out);
    for (int i = 0; i < out; ++i) {
        double sum = 0, weights = 0;
        // The kernel is zero further out; the bounds only save time.
        const double centre = (i + 0.5) * scale;
        const int from = std::max(0, int(centre - 3 * stretch) - 2);
        const int to = std::min(n, int(centre + 3 * stretch) + 2);
        for (int j = from; j < to; ++j) {
            const double w = kernel(((j + 0.5) - (i + 0.5) * scale) / stretch);
            sum += w * in[j];
            weights += w;
        }
        result[i] = sum / weights;
    }
    return result;
}

/// Premultiplied channels in [0, 255] as doubles: plane[c][y][x].
using Plane = std::vector<std::vector<std::vector<double>>>;

Plane reference_resize(const QImage& img, int w, int h) {
    const QImage src = img.convertToFormat(QImage::Format_RGBA8888);
    Plane in(4, std::vector<std::vector<double>>(src.height(), std::vector<double>(src.width())));
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const uchar* p = src.constScanLine(y) + 4 * x;
            for (int c = 0; c < 3; ++c) in[c][y][x] = p[c] * p[3] / 255.0;
            in[3][y][x] = p[3];
        }
    Plane out(4, std::vector<std::vector<double>>(h, std::vector<double>(w)));
    for (int c = 0; c < 4; ++c) {
        std::vector<std::vector<double>> rows;  // horizontal first
        for (const auto& row : in[c]) rows.push_back(reference_axis(row, w));
        for (int x = 0; x < w; ++x) {
            std::vector<double> column;
            for (const auto& row : rows) column.push_back(row[x]);
            const std::vector<double> resized = reference_axis(column, h);
            for (int y = 0; y < h; ++y) out[c][y][x] = std::clamp(resized[y], 0.0, 255.0);
        }
    }
    return out;
}

/// Compares alpha and the premultiplied colours: a colour of a nearly transparent pixel is
/// only known to within 255 / alpha of a step. The passes store whole numbers, the first one's
/// rounding carried through the second kernel, whose weights sum to 1 but not their sizes.
void expect_matches_reference(const QImage& source, int w, int h, double tolerance = 1.5) {
    const QImage got = lanczos3_resize(source, w, h);
    ASSERT_EQ(got.size(), QSize(w, h));
    ASSERT_EQ(got.format(), QImage::Format_RGBA8888);
    const Plane want = reference_resize(source, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uchar* p = got.constScanLine(y) + 4 * x;
            ASSERT_NEAR(p[3], want[3][y][x], tolerance) << "alpha at " << x << "," << y;
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(p[c] * p[3] / 255.0, want[c][y][x], tolerance + 0.5)
                    << "channel " << c << " at " << x << "," << y;
        }
}

/// Varied but bounded away from 0 and 255, so that the kernel's overshoot stays in range and
/// no stored pass has to clip.
QImage pattern(int w, int h, bool with_alpha) {
    QImage img(w, h, QImage::Format_RGBA8888);
    auto wave = [](double mid, double amp, double t) {
        return int(std::lround(mid + amp * std::sin(t)));
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = with_alpha ? wave(150, 80, x * 0.9 + y * 1.7) : 255;
            img.setPixelColor(
                x, y,
                QColor(wave(128, 90, x * 1.3 + y * 0.4), wave(128, 90, x * 0.5 - y * 1.1),
                       wave(128, 90, (x * x + y) * 0.21), a));
        }
    return img;
}

struct ResizeCase {
    const char* what;
    int src_w, src_h, w, h;
    bool alpha;
};

class AgainstTheDefinition : public testing::TestWithParam<ResizeCase> {};

TEST_P(AgainstTheDefinition, EveryPixelAgrees) {
    const ResizeCase& c = GetParam();
    expect_matches_reference(pattern(c.src_w, c.src_h, c.alpha), c.w, c.h);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AgainstTheDefinition,
    testing::Values(ResizeCase{"reduction by 3", 12, 9, 4, 3, false},
                    ResizeCase{"reduction by 7.5, widened kernel", 45, 30, 6, 4, false},
                    ResizeCase{"uneven reduction", 37, 23, 10, 9, true},
                    ResizeCase{"enlargement", 4, 3, 11, 7, false},
                    ResizeCase{"enlargement with alpha", 5, 5, 17, 13, true},
                    ResizeCase{"stretch one way, squeeze the other", 30, 6, 10, 20, true},
                    ResizeCase{"one axis unchanged", 20, 8, 20, 3, true},
                    ResizeCase{"large reduction, rows on two threads", 2000, 600, 100, 30, true},
                    ResizeCase{"large enlargement, rows on two threads", 300, 200, 400, 390,
                               false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Left half transparent blue, right half opaque red. Weighting colours by alpha keeps the blue
// of invisible pixels out of the edge, in both directions.
TEST(Lanczos3, TransparentPixelsLendNoColourToAnEdge) {
    QImage img(12, 12, QImage::Format_RGBA8888);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            img.setPixelColor(x, y, x < 6 ? QColor(0, 0, 255, 0) : QColor(255, 0, 0, 255));
    for (QSize size : {QSize(5, 5), QSize(31, 31)}) {
        expect_matches_reference(img, size.width(), size.height());
        const QImage out = lanczos3_resize(img, size.width(), size.height());
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QColor px = out.pixelColor(x, y);
                if (px.alpha() == 0) continue;
                EXPECT_EQ(px.blue(), 0) << x << "," << y;
                EXPECT_EQ(px.green(), 0) << x << "," << y;
                if (px.alpha() >= 16) {
                    EXPECT_GE(px.red(), 250) << x << "," << y;
                }
            }
    }
}

TEST(Lanczos3, TheRequestedSizeGivesThePictureBackUnchanged) {
    const QImage img = pattern(9, 7, true);
    EXPECT_EQ(lanczos3_resize(img, 9, 7), img);
}

// A part is made from its own rows and columns only; it must still be, pixel for pixel, that
// part of the whole, for reductions and enlargements, at the edges and past them.
TEST(Lanczos3, ARegionOfTheResultIsThatRegionOfTheWhole) {
    struct Case {
        QSize from, to;
        QRect part;
    };
    const Case cases[] = {
        {{400, 300}, {200, 200}, QRect(50, 50, 100, 100)},    // inside, reducing
        {{400, 300}, {399, 401}, QRect(0, 0, 200, 200)},      // top-left corner
        {{400, 300}, {399, 401}, QRect(199, 201, 200, 200)},  // bottom-right corner
        {{400, 300}, {150, 150}, QRect(-20, 100, 400, 80)},   // past the edges: clipped
        {{31, 17}, {200, 200}, QRect(37, 11, 1, 1)},          // one pixel of an enlargement
        {{120, 90}, {120, 45}, QRect(10, 10, 60, 20)},        // width kept
        {{120, 90}, {60, 90}, QRect(10, 10, 20, 60)},         // height kept
    };
    for (const bool alpha : {false, true}) {
        const QImage img = pattern(400, 300, alpha);
        for (const Case& c : cases) {
            const QImage src = img.copy(QRect(QPoint(), c.from));
            const QImage whole = lanczos3_resize(src, c.to.width(), c.to.height());
            const QRect clipped = c.part & whole.rect();
            const QImage part = lanczos3_resample(src, {.size = c.to, .part = c.part});
            EXPECT_EQ(part.size(), clipped.size());
            EXPECT_EQ(part, whole.copy(clipped))
                << c.from.width() << "x" << c.from.height() << " -> " << c.to.width() << "x"
                << c.to.height() << " part at " << c.part.x() << "," << c.part.y();
        }
        EXPECT_TRUE(lanczos3_resample(img, {.size = {50, 50}, .part = QRect(60, 0, 5, 5)}).isNull())
            << "a part outside the result";
    }
}

// Premultiplied results are what the straight ones are made from, and a premultiplied picture
// is read as it is: taking it back to straight alpha gives the straight result exactly.
TEST(Lanczos3, PremultipliedInAndOut) {
    const auto premultiplied = QImage::Format_RGBA8888_Premultiplied;
    const QImage img = pattern(90, 70, true);
    for (const QSize size : {QSize(30, 20), QSize(90, 35), QSize(131, 47)}) {
        const QImage pm = lanczos3_resample(img, {.size = size, .format = premultiplied});
        ASSERT_EQ(pm.format(), premultiplied);
        for (int y = 0; y < pm.height(); ++y)
            for (int x = 0; x < pm.width(); ++x) {
                const uchar* p = pm.constScanLine(y) + 4 * x;
                ASSERT_LE(std::max({p[0], p[1], p[2]}), p[3]) << "colour above alpha";
            }
        const QImage back = lanczos3_resample(pm, {.size = size});
        EXPECT_EQ(back.format(), QImage::Format_RGBA8888);
        EXPECT_EQ(back, lanczos3_resize(img, size.width(), size.height()))
            << size.width() << "x" << size.height();
    }
}

// A stop that answers true ends the work with a null result; one that never does changes
// nothing. Large work is split between two threads, and both must heed it.
TEST(Lanczos3, AStopEndsTheWork) {
    const QImage img = pattern(1000, 800, false);  // enough work for two threads
    const QImage whole = lanczos3_resize(img, 50, 300);
    struct Case {
        const char* what;
        int answers_false;  // calls before it answers true
        bool null;
    };
    for (const Case c :
         {Case{"never", 1 << 30, false}, Case{"at once", 0, true}, Case{"half way", 20, true}}) {
        std::atomic<int> calls{0};
        const QImage out = lanczos3_resample(
            img, {.size = {50, 300}, .stop = [&] { return calls++ >= c.answers_false; }});
        EXPECT_EQ(out.isNull(), c.null) << c.what;
        if (!c.null) {
            EXPECT_EQ(out, whole) << c.what;
        }
        EXPECT_GT(calls.load(), 0) << c.what;
    }
}

// A first look starts from halved copies: every pixel the rounded mean of its 2 × 2 block,
// colours weighted by alpha, the last odd row and column left out; several pixels are made
// at a time, so widths around that matter.
TEST(Halved, EachPixelIsTheRoundedMeanOfItsBlock) {
    for (const QSize size : {QSize(2, 2), QSize(3, 3), QSize(9, 5), QSize(17, 4)}) {
        const QImage img = pattern(size.width(), size.height(), true);
        const QImage half = halved(img);
        ASSERT_EQ(half.size(), QSize(size.width() / 2, size.height() / 2));
        ASSERT_EQ(half.format(), QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < half.height(); ++y)
            for (int x = 0; x < half.width(); ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 2;
                    for (int k = 0; k < 4; ++k) {
                        const uchar* p = img.constScanLine(2 * y + k / 2) + 4 * (2 * x + k % 2);
                        sum += c == 3 ? p[3] : (p[c] * p[3] + 127) / 255;
                    }
                    ASSERT_EQ(half.constScanLine(y)[4 * x + c], sum / 4)
                        << "channel " << c << " at " << x << "," << y << " of " << size.width()
                        << "x" << size.height();
                }
    }
    EXPECT_TRUE(halved(pattern(1, 9, false)).isNull()) << "no column left";
}

TEST(Lanczos3, WeightsAreNormalisedAndWidenedOnReduction) {
    struct Case {
        int in, out, widest;
    };
    // Support 3 · max(in / out, 1) on either side of the centre.
    for (const Case c : {Case{4000, 400, 61}, Case{200, 100, 13}, Case{10, 40, 7}}) {
        const AxisWeights aw = lanczos3_weights(c.in, c.out);
        int widest = 0;
        for (int i = 0; i < c.out; ++i) {
            std::int64_t sum = 0;
            for (int k = 0; k < aw.count[i]; ++k) sum += aw.weights[i * aw.max_taps + k];
            EXPECT_NEAR(double(sum), double(1 << AxisWeights::weight_bits), aw.count[i]);
            EXPECT_GE(aw.first[i], 0);
            EXPECT_LE(aw.first[i] + aw.count[i], c.in);
            widest = std::max(widest, aw.count[i]);
        }
        EXPECT_LE(widest, c.widest) << c.in << " -> " << c.out;
        EXPECT_GE(widest, c.widest - 2) << c.in << " -> " << c.out;
    }
}

}  // namespace
}  // namespace trelvo
