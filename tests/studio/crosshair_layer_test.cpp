#include "studio/crosshair_layer.h"

#include <gtest/gtest.h>

#include "codes/crosshair_code.h"
#include "studio/compositor.h"
#include "studio/layer_stack.h"

namespace trelvo {
namespace {

using codes::Crosshair;
using codes::CrosshairStyle;
using codes::Outline;
using Runs = std::vector<std::pair<int, int>>;  // [from, to) of drawn pixels

/// The runs of pixels with any alpha along row y (or column x when column is set).
Runs runs(const QImage& img, int at, bool column = false) {
    Runs out;
    const int n = column ? img.height() : img.width();
    int start = -1;
    for (int i = 0; i <= n; ++i) {
        const bool drawn = i < n && qAlpha(column ? img.pixel(at, i) : img.pixel(i, at)) > 0;
        if (drawn && start < 0) start = i;
        if (!drawn && start >= 0) {
            out.emplace_back(start, i);
            start = -1;
        }
    }
    return out;
}

struct Case {
    const char* what;
    Crosshair crosshair;
    int side;
    int row;  // the row and column the runs are read along
    Runs across, down;
};

constexpr codes::Rgba green{0, 255, 0, 255};

// At side 200 the centre block of thickness t starts at 100 − t / 2; lines start gap pixels
// beyond its edges.
const Case cases[] = {
    {"cross",
     {.lines = {.length = 3, .thickness = 2, .gap = 1}},
     200,
     99,
     {{95, 98}, {102, 105}},
     {{95, 98}, {102, 105}}},
    {"odd thickness sits right of and below the centre",
     {.lines = {.length = 3, .thickness = 1, .gap = 1}},
     200,
     100,
     {{96, 99}, {102, 105}},
     {{96, 99}, {102, 105}}},
    {"dot",
     {.lines = {.length = 3, .thickness = 2, .gap = 1}, .dot = true, .dot_size = 2},
     200,
     99,
     {{95, 98}, {99, 101}, {102, 105}},
     {{95, 98}, {99, 101}, {102, 105}}},
    {"T has no top line",
     {.style = CrosshairStyle::t, .lines = {.length = 3, .thickness = 2, .gap = 1}},
     200,
     99,
     {{95, 98}, {102, 105}},
     {{102, 105}}},
    {"negative gap overlaps the centre",
     {.lines = {.length = 4, .thickness = 2, .gap = -2}},
     200,
     99,
     {{97, 103}},
     {{97, 103}}},
    {"gap 0 meets the centre block",
     {.lines = {.length = 3, .thickness = 2, .gap = 0}},
     200,
     99,
     {{96, 99}, {101, 104}},
     {{96, 99}, {101, 104}}},
    {"full outline",
     {.lines = {.length = 3, .thickness = 1, .gap = 1}, .outline = Outline::full},
     200,
     100,
     {{95, 100}, {101, 106}},
     {{95, 100}, {101, 106}}},
    {"outline of 2",
     {.lines = {.length = 3, .thickness = 1, .gap = 1},
      .outline = Outline::full,
      .outline_thickness = 2},
     200,
     100,
     {{94, 107}},
     {{94, 107}}},
    {"dot only",
     {.style = CrosshairStyle::dot,
      .lines = {.length = 3, .thickness = 2, .gap = 1},
      .dot_size = 3},
     200,
     99,
     {{99, 102}},
     {{99, 102}}},
    {"circle",
     {.style = CrosshairStyle::circle, .lines = {.length = 3, .thickness = 2, .gap = 1}},
     200,
     99,
     {{95, 97}, {103, 105}},
     {{95, 97}, {103, 105}}},
    {"square",
     {.style = CrosshairStyle::square, .lines = {.length = 3, .thickness = 2, .gap = 1}},
     200,
     99,
     {{95, 97}, {103, 105}},
     {{95, 97}, {103, 105}}},
    // At twice the canvas every size doubles: thickness 4, length 6, gap 2 around 200.
    {"scale 400",
     {.lines = {.length = 3, .thickness = 2, .gap = 1}},
     400,
     198,
     {{190, 196}, {204, 210}},
     {{190, 196}, {204, 210}}},
    // At 100, thickness 1 (0.5 rounded away from zero), length 2 (1.5), gap 1 (0.5) around 50.
    {"scale 100",
     {.lines = {.length = 3, .thickness = 1, .gap = 1}},
     100,
     50,
     {{47, 49}, {52, 54}},
     {{47, 49}, {52, 54}}},
    {"scale 11, odd",
     {.lines = {.length = 100, .thickness = 2, .gap = 0}},
     11,
     5,
     {{0, 5}, {6, 11}},
     {{0, 5}, {6, 11}}},
};

class Drawing : public testing::TestWithParam<Case> {};

TEST_P(Drawing, PutsEachPartOnWholePixels) {
    const Case& k = GetParam();
    const QImage img = draw_crosshair(k.crosshair, k.side);
    ASSERT_EQ(img.size(), QSize(k.side, k.side));
    EXPECT_EQ(img.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(runs(img, k.row), k.across) << k.what;
    EXPECT_EQ(runs(img, k.row, true), k.down) << k.what;
    // Sharp: every drawn pixel is the colour of a part at its full alpha.
    for (int y = 0; y < k.side; ++y)
        for (int x = 0; x < k.side; ++x) {
            const QRgb px = img.pixel(x, y);
            if (qAlpha(px) == 0) continue;
            const bool line = px == qRgba(0, 255, 0, 255);
            const bool outline = px == qRgba(1, 1, 1, 255);
            ASSERT_TRUE(line || outline) << k.what << " at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Crosshair, Drawing, testing::ValuesIn(cases), [](const auto& info) {
    std::string name = info.param.what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(Drawing, ACircleIsRoundAndASquareHasCorners) {
    Crosshair c{.lines = {.length = 3, .thickness = 2, .gap = 1}};
    c.style = CrosshairStyle::circle;
    EXPECT_EQ(qAlpha(draw_crosshair(c, 200).pixel(95, 95)), 0);
    c.style = CrosshairStyle::square;
    EXPECT_EQ(qAlpha(draw_crosshair(c, 200).pixel(95, 95)), 255);
}

TEST(Drawing, BlackBecomesTheDarkestGreyThatStaysVisible) {
    struct Row {
        codes::Rgba colour;
        Outline outline;
        QRgb line, edge;  // on the line's first pixel and just before it
    };
    const Row rows[] = {
        {{0, 0, 0, 255}, Outline::off, qRgba(1, 1, 1, 255), 0},
        {{0, 0, 0, 60}, Outline::off, qRgba(3, 3, 3, 60), 0},  // 3 · 60 ≥ 128
        {{0, 0, 0, 128}, Outline::off, qRgba(1, 1, 1, 128), 0},
        {{255, 0, 0, 255}, Outline::full, qRgba(255, 0, 0, 255), qRgba(1, 1, 1, 255)},
        // Half: the outline at half its alpha, 128, where 1 still shows.
        {{255, 0, 0, 255}, Outline::half, qRgba(255, 0, 0, 255), qRgba(1, 1, 1, 128)},
    };
    for (const Row& r : rows) {
        const Crosshair c{.lines = {.length = 3, .thickness = 1, .gap = 1},
                          .outline = r.outline,
                          .colour = r.colour};
        const QImage img = draw_crosshair(c, 200);
        EXPECT_EQ(img.pixel(102, 100), r.line);
        EXPECT_EQ(img.pixel(101, 100), r.edge);
        // Over the overlay's black nothing drawn turns into the transparent colour.
        const QImage shown = on_black(img);
        EXPECT_NE(shown.pixel(102, 100) & 0xffffff, 0u);
    }
    for (int a = 1; a < 256; ++a) {
        const int g = darkest_visible_grey(a);
        EXPECT_GE(g * a, 128) << a;
        EXPECT_LT((g - 1) * a, 128) << a;
    }
}

TEST(Drawing, PastedCodesAtThreeScreenHeights) {
    struct Row {
        const char* code;
        int height;
        Runs across;  // along row 99, or 100 for odd thickness
        QRgb at_99_99;
    };
    const QRgb green_px = qRgba(0, 255, 0, 255), red_px = qRgba(255, 0, 0, 255);
    const QRgb outline_px = qRgba(1, 1, 1, 255);
    const Row rows[] = {
        // T, length 8, thickness 2, gap −3, outlined in black at 1080: the lines overlap the
        // centre from 94 to 105 and the outline takes a pixel at each end.
        {"CS6zisRTJCDjTtCc3EOh4KSzc6yz3iMJEt5QQcCE94E2ze", 1080, {{93, 107}}, green_px},
        // At 768: length 6, thickness 1, gap −2 (row 100): lines from 96 to 104.
        {"CS6zisRTJCDjTtCc3EOh4KSzc6yz3iMJEt5QQcCE94E2ze", 768, {{95, 106}}, outline_px},
        // At 1440: length 11, thickness 3, gap −4.
        {"CS6zisRTJCDjTtCc3EOh4KSzc6yz3iMJEt5QQcCE94E2ze", 1440, {{91, 110}}, green_px},
        // The document's example: length 5, thickness 1, gap 0 and a dot at 768 (row 100).
        {"CSvbPubOq37zTGqtsPTP5QTrp5CB4xFXiKRLfzJsm49ZRe", 768, {{95, 106}}, 0},
        {"CSvbPubOq37zTGqtsPTP5QTrp5CB4xFXiKRLfzJsm49ZRe", 1440, {{90, 110}}, red_px},
    };
    for (const Row& r : rows) {
        const Crosshair c = codes::read_crosshair_code(r.code, r.height).value().crosshair;
        const QImage img = draw_crosshair(c, 200);
        const int row = c.lines.thickness % 2 ? 100 : 99;
        EXPECT_EQ(runs(img, row), r.across) << r.code << " at " << r.height;
        EXPECT_EQ(img.pixel(99, 99), r.at_99_99) << r.code << " at " << r.height;
    }
}

TEST(CrosshairLayer, ItsCrosshairAsShownIsScaledAndFaded) {
    const Crosshair c{.lines = {.length = 5, .thickness = 1, .gap = -3, .vertical_length = 7},
                      .outer = codes::CrosshairLines{.length = 2, .thickness = 2, .gap = 10},
                      .outline_thickness = 1,
                      .outline_colour = {0, 0, 0, 200},
                      .dot_size = 3,
                      .colour = {10, 20, 30, 101}};
    struct Row {
        int scale;
        double opacity;
        codes::CrosshairLines lines, outer;
        int outline, dot, alpha, outline_alpha;
    };
    const Row rows[] = {
        {200, 1.0, {5, 1, -3, 7}, {2, 2, 10}, 1, 3, 101, 200},
        {400, 0.5, {10, 2, -6, 14}, {4, 4, 20}, 2, 6, 51, 100},  // 50.5 rounds up
        {100, 1.0, {3, 1, -2, 4}, {1, 1, 5}, 1, 2, 101, 200},    // halves away from zero
        {10, 0.1, {0, 1, 0, 0}, {0, 1, 1}, 1, 1, 10, 20},
    };
    for (const Row& r : rows) {
        const Layer layer{.scale = r.scale, .opacity = r.opacity, .crosshair = c};
        const Crosshair shown = crosshair_as_shown(layer);
        EXPECT_EQ(shown.lines, r.lines) << r.scale;
        EXPECT_EQ(*shown.outer, r.outer) << r.scale;
        EXPECT_EQ(shown.outline_thickness, r.outline) << r.scale;
        EXPECT_EQ(shown.dot_size, r.dot) << r.scale;
        EXPECT_EQ(shown.colour, (codes::Rgba{10, 20, 30, std::uint8_t(r.alpha)})) << r.scale;
        EXPECT_EQ(shown.outline_colour.a, r.outline_alpha) << r.scale;
    }
}

TEST(CrosshairLayer, ScalesSharpMovesAndFadesInTheStack) {
    LayerStack stack;
    const Crosshair c{.lines = {.length = 3, .thickness = 2, .gap = 1}};
    stack.add_crosshair(c);
    EXPECT_EQ(stack.layers().back().name, QStringLiteral("Crosshair 1"));
    stack.set(LayerProp::Scale, 400);
    stack.set(LayerProp::X, 10);
    stack.set(LayerProp::Opacity, 0.5);
    // Scale 400 puts the layer's corner at −100 + 10: its centre block (198..201) at 108..111.
    const QImage shown = stack.preview();
    EXPECT_EQ(runs(shown, 98), (Runs{{100, 106}, {114, 120}}));
    EXPECT_EQ(qAlpha(shown.pixel(100, 98)), 64);  // mixed by its own faded alpha, 128
    EXPECT_EQ(shown, stack.composite());
    EXPECT_EQ(shown, composite(stack.layers()));
    // New parameters draw the layer again at its scale.
    ASSERT_TRUE(stack.set_crosshair(Crosshair{.lines = {.length = 1, .thickness = 2, .gap = 1}}));
    EXPECT_EQ(runs(stack.preview(), 98), (Runs{{104, 106}, {114, 116}}));
    // Only a crosshair layer takes them.
    stack.add(QStringLiteral("Dot"), draw_dot(Qt::green));
    EXPECT_FALSE(stack.set_crosshair(c));
}

}  // namespace
}  // namespace trelvo
