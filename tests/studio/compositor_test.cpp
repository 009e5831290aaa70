#include "studio/compositor.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "studio/lanczos.h"
#include "studio/layer_stack.h"

namespace trelvo {
namespace {

QImage filled(int w, int h, QColor colour) {
    QImage img(w, h, QImage::Format_RGBA8888);
    img.fill(colour);
    return img;
}

/// Every pixel different, fully opaque.
QImage opaque_pattern(int w, int h) {
    QImage img(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor((x * 5) % 256, (y * 3) % 256, (x + y) % 256));
    return img;
}

QRgb rgba_at(const QImage& img, int x, int y) {
    const uchar* p = img.constScanLine(y) + 4 * x;
    return qRgba(p[0], p[1], p[2], p[3]);
}

/// The rectangle of pixels whose alpha is not zero.
QRect covered(const QImage& img) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(rgba_at(img, x, y))) r |= QRect(x, y, 1, 1);
    return r;
}

Layer layer_of(QImage img, int x = 0, int y = 0, int scale = 200, double opacity = 1.0) {
    return {.name = "L", .img = std::move(img), .x = x, .y = y, .scale = scale, .opacity = opacity};
}

TEST(Compositor, ALayerPixelOfAlpha128OverEmptyGivesAlpha64) {
    const std::vector<Layer> layers{layer_of(filled(200, 200, QColor(255, 255, 255, 128)))};
    const QImage out = composite(layers);
    // Every channel is mixed by the mask: (0 · 127 + s · 128 + 127) / 255.
    EXPECT_EQ(rgba_at(out, 0, 0), qRgba(128, 128, 128, 64));
    EXPECT_EQ(rgba_at(out, 199, 199), qRgba(128, 128, 128, 64));
    // On black the mask mixes alpha too: 255 · 191 / 255 + 64 · 64 / 255.
    EXPECT_EQ(rgba_at(on_black(out), 100, 100), qRgba(32, 32, 32, 207));
}

TEST(Compositor, EveryChannelIsMixedByTheMaskWithRounding) {
    QImage canvas = filled(200, 200, QColor(10, 20, 30, 255));
    paste_by_alpha(canvas, filled(1, 1, QColor(200, 100, 50, 77)), QPoint(3, 4));
    // (10·178 + 200·77 + 127) / 255 = 67, (20·178 + 100·77 + 127) / 255 = 44, ...
    EXPECT_EQ(rgba_at(canvas, 3, 4), qRgba(67, 44, 36, 201));
    EXPECT_EQ(rgba_at(canvas, 4, 4), qRgba(10, 20, 30, 255)) << "outside the picture";
}

TEST(Compositor, APictureOf300By100IsStretchedToTheWholeCanvas) {
    QImage wide(300, 100, QImage::Format_RGBA8888);
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 100; ++y)
            wide.setPixelColor(x, y, x < 100 ? Qt::red : x < 200 ? Qt::green : Qt::blue);
    const QImage out = composite(std::vector{layer_of(wide)});
    EXPECT_EQ(covered(out), QRect(0, 0, 200, 200));
    for (int y : {0, 100, 199}) {
        EXPECT_EQ(rgba_at(out, 20, y), qRgba(255, 0, 0, 255)) << y;
        EXPECT_EQ(rgba_at(out, 100, y), qRgba(0, 255, 0, 255)) << y;
        EXPECT_EQ(rgba_at(out, 180, y), qRgba(0, 0, 255, 255)) << y;
    }
}

// A layer at scale 400 sits with its corner at (x − 100, y − 100).
TEST(Compositor, Scale400AtX100KeepsTheLeftHalfAndTheMiddleHalf) {
    const QImage src = opaque_pattern(200, 200);
    const QImage out = composite(std::vector{layer_of(src, 100, 0, 400)});
    EXPECT_EQ(out, lanczos3_resize(src, 400, 400).copy(0, 100, 200, 200));
}

TEST(Compositor, ClippingAtNegativeOffsetsKeepsTheLowerRightPart) {
    const QImage src = opaque_pattern(200, 200);
    const QImage out = composite(std::vector{layer_of(src, -100, -60)});
    EXPECT_EQ(covered(out), QRect(0, 0, 100, 140));
    EXPECT_EQ(out.copy(0, 0, 100, 140), src.copy(100, 60, 100, 140));
    // Far outside, nothing is touched and nothing fails.
    EXPECT_EQ(covered(composite(std::vector{layer_of(src, -100, -100, 10)})), QRect(0, 0, 5, 5));
}

struct PlaceCase {
    int scale, x, y;
    QRect covers;
};

class Placement : public testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, TheLayerCoversTheExpectedPixels) {
    const PlaceCase& c = GetParam();
    const QImage out =
        composite(std::vector{layer_of(filled(200, 200, Qt::white), c.x, c.y, c.scale)});
    EXPECT_EQ(covered(out), c.covers);
}

INSTANTIATE_TEST_SUITE_P(Offsets, Placement,
                         testing::Values(PlaceCase{10, 100, 0,
                                                   QRect(195, 95, 5, 10)},  // columns 195 to 199
                                         PlaceCase{10, -100, 100, QRect(0, 195, 5, 5)},
                                         PlaceCase{10, 0, 0, QRect(95, 95, 10, 10)},
                                         // Odd sides lie half a pixel left of and above the centre.
                                         PlaceCase{11, 0, 0, QRect(94, 94, 11, 11)},
                                         PlaceCase{199, 0, 0, QRect(0, 0, 199, 199)},
                                         PlaceCase{201, 0, 0, QRect(0, 0, 200, 200)},
                                         PlaceCase{201, 100, 0, QRect(99, 0, 101, 200)},
                                         PlaceCase{399, 100, 100, QRect(0, 0, 200, 200)}));

TEST(Compositor, OffsetsRoundTowardsMinusInfinity) {
    const std::pair<int, int> cases[] = {{10, 95},  {11, 94},  {199, 0},    {200, 0},
                                         {201, -1}, {203, -2}, {399, -100}, {400, -100}};
    for (auto [scale, h] : cases) EXPECT_EQ(layer_offset(scale), h) << scale;
}

TEST(Compositor, OpacityScalesAlphaBeforeThePaste) {
    struct Case {
        int alpha;
        double opacity;
        QRgb want;
    };
    // 255 · 0.5 rounds to 128, which then mixes as a mask of 128.
    for (const Case c :
         {Case{255, 0.5, qRgba(128, 128, 128, 64)}, Case{200, 0.5, qRgba(100, 100, 100, 39)},
          Case{255, 0.1, qRgba(26, 26, 26, 3)}, Case{255, 1.0, qRgba(255, 255, 255, 255)}}) {
        const QImage out = composite(std::vector{
            layer_of(filled(200, 200, QColor(255, 255, 255, c.alpha)), 0, 0, 200, c.opacity)});
        EXPECT_EQ(rgba_at(out, 50, 50), c.want) << c.alpha << " at " << c.opacity;
    }
}

TEST(Compositor, OnlyTheOverlapIsTouchedAndLaterLayersGoOnTop) {
    const std::vector<Layer> layers{layer_of(filled(200, 200, Qt::red)),
                                    layer_of(filled(200, 200, Qt::blue), 0, 0, 20)};
    const QImage out = composite(layers);
    EXPECT_EQ(rgba_at(out, 100, 100), qRgba(0, 0, 255, 255));
    EXPECT_EQ(rgba_at(out, 89, 100), qRgba(255, 0, 0, 255));
    EXPECT_EQ(rgba_at(out, 110, 100), qRgba(255, 0, 0, 255));
}

TEST(LayerStack, NamesCountTheStackAndSlidersCutTowardsZero) {
    LayerStack stack;
    EXPECT_FALSE(stack.set(LayerProp::X, 5)) << "no layer is active";
    stack.add("Dot", draw_dot(Qt::green));
    stack.add("Cross", draw_cross(Qt::green));
    stack.add("Photo", filled(300, 100, Qt::white));
    EXPECT_EQ(stack.names(), (QStringList{"Dot 1", "Cross 2", "Photo 3"}));
    EXPECT_EQ(stack.active_index(), 2);
    EXPECT_FALSE(stack.activate("No Layers"));
    EXPECT_EQ(stack.active_index(), 2);
    ASSERT_TRUE(stack.activate("Dot 1"));
    for (auto [prop, value] : {std::pair{LayerProp::X, -3.7},
                               {LayerProp::Y, 10.9},
                               {LayerProp::Scale, 57.99},
                               {LayerProp::Opacity, 0.55}})
        EXPECT_TRUE(stack.set(prop, value));
    const Layer& dot = stack.layers()[0];
    EXPECT_EQ((std::tuple{dot.x, dot.y, dot.scale, dot.opacity}), (std::tuple{-3, 10, 57, 0.55}));
    const Layer& photo = stack.layers()[2];
    EXPECT_EQ((std::tuple{photo.x, photo.y, photo.scale, photo.opacity}),
              (std::tuple{0, 0, 200, 1.0}));
}

// The stack reuses resized pictures across moves; whatever the order of changes, its result is
// the stack composited afresh from the sources.
TEST(LayerStack, CachedResizesGiveTheFreshComposite) {
    LayerStack stack;
    stack.add("Photo", opaque_pattern(120, 90));
    stack.add("Dot", draw_dot(QColor("#ff00aa")));
    const std::vector<std::pair<LayerProp, double>> moves = {
        {LayerProp::Scale, 333}, {LayerProp::X, 40},  {LayerProp::Opacity, 0.3},
        {LayerProp::Scale, 17},  {LayerProp::Y, -80}, {LayerProp::Scale, 333}};
    for (auto [prop, value] : moves) {
        stack.set(prop, value);
        EXPECT_EQ(stack.composite(), composite(stack.layers()));
        stack.activate(stack.active_index() == 0 ? "Dot 2" : "Photo 1");
    }
}

// A large picture is resized from the picture itself at every scale, whether at once by
// composite() or by a deferred job; until a job's result is stored the preview shows the layer
// at its last size, moved and faded as it is now, and a result for a scale already left is
// dropped.
TEST(LayerStack, LargePicturesAreResizedFromThePictureItself) {
    const QImage big = opaque_pattern(1000, 900);
    ASSERT_GT(qint64(big.width()) * big.height(), LayerStack::deferred_pixels);
    LayerStack stack;
    stack.add("Photo", big);
    const QImage at_200 = stack.preview();
    EXPECT_EQ(at_200, composite(stack.layers())) << "the first showing is not deferred";
    EXPECT_TRUE(stack.deferred_jobs().empty());

    stack.set(LayerProp::Scale, 37);
    EXPECT_EQ(stack.preview(), at_200);
    std::vector<ResizeJob> jobs = stack.deferred_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ((std::pair{jobs[0].layer, jobs[0].scale}), (std::pair{stack.id_at(0), 37}));
    const QImage at_37 = jobs[0].run();
    EXPECT_EQ(at_37, lanczos3_resize(big, 37, 37));

    stack.set(LayerProp::Scale, 123);
    stack.set(LayerProp::X, 30);
    EXPECT_FALSE(stack.store_resized(stack.id_at(0), 37, at_37)) << "the slider has moved on";
    Layer as_before = stack.layers()[0];
    as_before.scale = 200;
    EXPECT_EQ(stack.preview(), composite(std::vector{as_before}));
    jobs = stack.deferred_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].scale, 123);
    EXPECT_TRUE(stack.store_resized(jobs[0].layer, 123, jobs[0].run()));
    EXPECT_TRUE(stack.deferred_jobs().empty());
    EXPECT_EQ(stack.preview(), composite(stack.layers()));

    for (int scale : {37, 200}) {
        stack.set(LayerProp::Scale, scale);
        EXPECT_EQ(stack.composite(), composite(stack.layers())) << "scale " << scale;
        EXPECT_EQ(stack.preview(), stack.composite()) << "scale " << scale;
    }
}

TEST(Layers, DotAndCrossAreOpaqueInTheirColourOnTransparent) {
    const QColor colour("#12ab34");
    const QImage dot = draw_dot(colour), cross = draw_cross(colour);
    for (const QImage* img : {&dot, &cross}) {
        EXPECT_EQ(img->size(), QSize(200, 200));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const QRgb p = rgba_at(*img, x, y);
                ASSERT_TRUE(p == qRgba(0, 0, 0, 0) || p == qRgba(0x12, 0xab, 0x34, 255))
                    << x << "," << y;
            }
    }
    EXPECT_EQ(covered(dot), QRect(92, 92, 16, 16));
    EXPECT_EQ(covered(cross), QRect(68, 68, 65, 65));
    EXPECT_EQ(qAlpha(rgba_at(cross, 100, 68)), 255);
    EXPECT_EQ(qAlpha(rgba_at(cross, 70, 70)), 0);
}

// Names once given are not given again; delete and move act on the active layer and keep
// the stack's order as the player sees it, bottom first.
TEST(LayerStack, DeleteAndMoveActOnTheActiveLayerAndNamesStayUnique) {
    const QImage dot = draw_dot(Qt::red);
    LayerStack stack;
    EXPECT_FALSE(stack.remove_active());
    EXPECT_FALSE(stack.raise_active());
    EXPECT_FALSE(stack.lower_active());
    stack.add("Dot", dot);
    stack.add("Cross", draw_cross(Qt::green));
    ASSERT_TRUE(stack.remove_active());
    EXPECT_EQ(stack.names(), QStringList{"Dot 1"});
    EXPECT_EQ(stack.active_index(), 0) << "the layer below the deleted one is active";
    stack.add("Dot", dot);
    stack.add("Photo", dot);
    EXPECT_EQ(stack.names(), (QStringList{"Dot 1", "Dot 3", "Photo 4"}));

    EXPECT_FALSE(stack.raise_active()) << "the top layer goes no higher";
    ASSERT_TRUE(stack.lower_active());
    ASSERT_TRUE(stack.lower_active());
    EXPECT_FALSE(stack.lower_active()) << "the bottom layer goes no lower";
    EXPECT_EQ(stack.names(), (QStringList{"Photo 4", "Dot 1", "Dot 3"}));
    EXPECT_EQ(stack.active()->name, "Photo 4");
    ASSERT_TRUE(stack.raise_active());
    EXPECT_EQ(stack.names(), (QStringList{"Dot 1", "Photo 4", "Dot 3"}));

    ASSERT_TRUE(stack.remove_active());
    EXPECT_EQ(stack.active()->name, "Dot 3") << "the layer that took its place is active";
    ASSERT_TRUE(stack.remove_active());
    ASSERT_TRUE(stack.remove_active());
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(stack.active(), nullptr);
    stack.add("Cross", dot);
    EXPECT_EQ(stack.names(), QStringList{"Cross 5"});
}

// A resize running while the stack changes lands in the layer it was made for, wherever that
// layer went, and nowhere when that layer was deleted.
TEST(LayerStack, AResizeResultFollowsItsLayerThroughMovesAndDeletes) {
    const QImage big = opaque_pattern(1000, 900);
    LayerStack stack;
    stack.add("Photo", big);
    stack.add("Photo", big);
    stack.preview();
    stack.set(LayerProp::Scale, 60);  // the top photo
    ASSERT_TRUE(stack.activate("Photo 1"));
    stack.set(LayerProp::Scale, 60);
    std::vector<ResizeJob> jobs = stack.deferred_jobs();
    ASSERT_EQ(jobs.size(), 2u);
    const QImage at_60 = jobs[0].run();

    ASSERT_TRUE(stack.raise_active());  // "Photo 1" goes on top
    EXPECT_TRUE(stack.store_resized(jobs[0].layer, 60, at_60));
    EXPECT_EQ(stack.deferred_jobs().size(), 1u) << "the other layer still waits";
    ASSERT_TRUE(stack.activate("Photo 2"));
    ASSERT_TRUE(stack.remove_active());
    EXPECT_FALSE(stack.store_resized(jobs[1].layer, 60, at_60)) << "its layer is gone";
    EXPECT_TRUE(stack.deferred_jobs().empty());
    EXPECT_EQ(stack.preview(), composite(stack.layers()));
}

}  // namespace
}  // namespace trelvo
