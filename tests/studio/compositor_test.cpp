#include "studio/compositor.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "studio/lanczos.h"
#include "studio/layer_stack.h"
#include "photo_like.h"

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

// The mix runs several pixels at a time, with shortcuts for blocks wholly transparent or
// opaque: every pixel must still be the rule's, (d · (255 − a) + s · a + 127) / 255 on every
// channel with a = round(alpha · opacity), and alpha mixed towards a itself, whatever the
// width, the place and the opacity.
TEST(Compositor, EveryPixelFollowsTheMixRule) {
    std::mt19937 rng(5);
    const auto random_image = [&](int w, int h, bool blocks) {
        QImage img(w, h, QImage::Format_RGBA8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uchar* p = img.scanLine(y) + 4 * x;
                for (int c = 0; c < 4; ++c) p[c] = uchar(rng());
                // Runs of zero and full alpha, as dots and photos have.
                if (blocks && (x / 8) % 3 == 0) p[3] = 0;
                if (blocks && (x / 8) % 3 == 1) p[3] = 255;
            }
        return img;
    };
    const QImage below = random_image(200, 6, false);
    for (const double opacity : {1.0, 0.5, 0.137}) {
        for (const int width : {1, 3, 4, 5, 7, 8, 9, 16, 31, 37, 200}) {
            for (const bool blocks : {false, true}) {
                const QImage picture = random_image(width, 5, blocks);
                const QPoint at(3, 1);
                QImage canvas = below.copy();
                paste_by_alpha(canvas, picture, at, opacity);
                for (int y = 0; y < canvas.height(); ++y)
                    for (int x = 0; x < canvas.width(); ++x) {
                        const uchar* d = below.constScanLine(y) + 4 * x;
                        QRgb want = qRgba(d[0], d[1], d[2], d[3]);
                        if (QRect(at, picture.size()).contains(x, y)) {
                            const uchar* s = picture.constScanLine(y - at.y()) + 4 * (x - at.x());
                            const unsigned a = unsigned(std::lround(s[3] * opacity));
                            const auto m = [&](unsigned dc, unsigned sc) {
                                return int((dc * (255 - a) + sc * a + 127) / 255);
                            };
                            if (a > 0)
                                want =
                                    qRgba(m(d[0], s[0]), m(d[1], s[1]), m(d[2], s[2]), m(d[3], a));
                        }
                        ASSERT_EQ(rgba_at(canvas, x, y), want)
                            << "at " << x << "," << y << ", width " << width << ", opacity "
                            << opacity << (blocks ? ", in blocks" : "");
                    }
                QImage pre_faded = below.copy();
                paste_by_alpha(pre_faded, faded(picture, opacity), at);
                EXPECT_EQ(pre_faded, canvas) << "faded, width " << width << " at " << opacity;
                QImage onto = below;  // shares below's pixels, so it must get its own
                const QImage before = below.copy();
                paste_by_alpha_onto(onto, below, picture, at, opacity);
                EXPECT_EQ(onto, canvas) << "onto a copy, width " << width << " at " << opacity;
                EXPECT_EQ(below, before) << "below was written to";
            }
        }
    }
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

int max_difference(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()) * 4; ++x)
            worst = std::max(worst, std::abs(a.constScanLine(y)[x] - b.constScanLine(y)[x]));
    return worst;
}

// The preview pastes again only from the lowest layer that changed, and fades each layer
// once per opacity: whatever is done to the stack, it must be the stack composited afresh.
TEST(LayerStack, APreviewIsTheFreshCompositeAfterAnyChange) {
    LayerStack stack;
    stack.add("Photo", opaque_pattern(300, 100));
    stack.add("Photo", filled(640, 480, QColor(20, 200, 90, 150)));
    stack.add("Dot", draw_dot(Qt::red));
    stack.add("Cross", draw_cross(Qt::blue));
    std::mt19937 rng(3);
    for (int step = 0; step < 120; ++step) {
        const QStringList names = stack.names();
        ASSERT_TRUE(stack.activate(names[int(rng() % names.size())]));
        switch (rng() % 8) {
            case 0: stack.set(LayerProp::X, int(rng() % 201) - 100); break;
            case 1: stack.set(LayerProp::Y, int(rng() % 201) - 100); break;
            case 2: stack.set(LayerProp::Opacity, 0.1 + (rng() % 90) / 100.0); break;
            case 3: stack.set(LayerProp::Scale, 10 + rng() % 391); break;
            case 4: stack.raise_active(); break;
            case 5: stack.lower_active(); break;
            case 6:
                if (names.size() > 2) stack.remove_active();
                break;
            case 7:
                if (names.size() < 6) stack.add("Dot", draw_dot(QColor(rng() % 256, 80, 200)));
                break;
        }
        ASSERT_EQ(stack.preview(), composite(stack.layers())) << "step " << step;
    }
}

// A large picture shows at once at each new scale and place, from its reduced copies and
// close to the exact composite, while its exact resize waits for a job; once that is stored
// the preview is the exact composite itself, and composite() is exact throughout.
TEST(LayerStack, ALargePictureShowsApproximatelyUntilItsExactResizeIsStored) {
    const QImage big = photo_like(1000, 900);
    ASSERT_GT(qint64(big.width()) * big.height(), LayerStack::deferred_pixels);
    LayerStack stack;
    stack.add("Photo", big);
    stack.add("Dot", draw_dot(Qt::red));
    ASSERT_TRUE(stack.activate("Photo 1"));
    // Too small to be halved for its first look, it got that exactly: nothing to wait for.
    EXPECT_EQ(stack.preview(), composite(stack.layers()));
    EXPECT_TRUE(stack.shown_exactly(0));
    EXPECT_TRUE(stack.deferred_jobs().empty());
    const std::pair<LayerProp, double> steps[] = {
        {LayerProp::Scale, 37}, {LayerProp::Scale, 333},    {LayerProp::X, 60},
        {LayerProp::Y, -45},    {LayerProp::Opacity, 0.45}, {LayerProp::Scale, 123},
        {LayerProp::Scale, 400}};
    for (auto [prop, value] : steps) {
        stack.set(prop, value);
        const QImage shown = stack.preview();
        const int scale = stack.layers()[0].scale;
        EXPECT_EQ(stack.shown_scale(0), scale);
        EXPECT_FALSE(stack.shown_exactly(0)) << "scale " << scale;
        EXPECT_TRUE(stack.shown_exactly(1)) << "a small picture is always exact";
        EXPECT_LE(max_difference(shown, composite(stack.layers())), 8) << "scale " << scale;
        const std::vector<ResizeJob> jobs = stack.deferred_jobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ((std::pair{jobs[0].layer, jobs[0].scale}), (std::pair{stack.id_at(0), scale}));
    }
    EXPECT_EQ(stack.composite(), composite(stack.layers())) << "composite() does not wait";
    // composite() resized the photo itself: nothing is left to do.
    EXPECT_TRUE(stack.deferred_jobs().empty());
    EXPECT_EQ(stack.preview(), composite(stack.layers()));
    EXPECT_TRUE(stack.shown_exactly(0));

    stack.set(LayerProp::Scale, 250);
    stack.preview();
    const std::vector<ResizeJob> jobs = stack.deferred_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    const QImage exact = jobs[0].run();
    EXPECT_EQ(exact, lanczos3_resize(big, 250, 250)) << "from the picture itself";
    EXPECT_TRUE(stack.store_resized(jobs[0].layer, 250, exact));
    EXPECT_TRUE(stack.deferred_jobs().empty());
    EXPECT_EQ(stack.preview(), composite(stack.layers()));
    EXPECT_TRUE(stack.shown_exactly(0));
}

// A photo from a file lands with a first look made from a halved copy, before its reduced
// copies: until they come, its new scales are resized from that first look; then from them.
TEST(LayerStack, APhotoShowsFromItsFirstLookUntilItsCopiesCome) {
    const QImage big = photo_like(1700, 1650);
    PreparedPicture prepared = LayerStack::first_look(big);
    ASSERT_FALSE(prepared.first_look_exact) << "halved once for its first look";
    EXPECT_FALSE(prepared.copies);
    LayerStack stack;
    stack.add("Photo", prepared);
    EXPECT_FALSE(stack.add_copies(photo_like(1700, 1650), LayerStack::copies_of(big)))
        << "the same pixels, not the same picture";
    EXPECT_LE(max_difference(stack.preview(), composite(stack.layers())), 8);
    EXPECT_FALSE(stack.shown_exactly(0));

    stack.set(LayerProp::Scale, 300);
    stack.preview();
    EXPECT_EQ((std::pair{stack.shown_scale(0), stack.shown_exactly(0)}), (std::pair{300, false}));
    ASSERT_TRUE(stack.add_copies(big, LayerStack::copies_of(big)));
    EXPECT_FALSE(stack.add_copies(big, LayerStack::copies_of(big))) << "it has them already";
    EXPECT_LE(max_difference(stack.preview(), composite(stack.layers())), 8) << "from the copies";
    const std::vector<ResizeJob> jobs = stack.deferred_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(stack.store_resized(jobs[0].layer, 300, jobs[0].run()));
    EXPECT_EQ(stack.preview(), composite(stack.layers()));
}

// Exact results come back in any order. One for a scale the layer has left never replaces the
// picture of the scale it has now; one for the scale it has (left and come back to) does.
TEST(LayerStack, AStaleResultNeverReplacesANewerScale) {
    struct Action {
        enum Kind { set, made, store } kind;
        int scale;
        bool stored = false;  // what store_resized answers
    };
    struct Case {
        const char* what;
        std::vector<Action> actions;
        bool exact_at_end;
    };
    const Case cases[] = {
        {"the newer result comes first",
         {{Action::set, 150},
          {Action::made, 150},
          {Action::set, 60},
          {Action::made, 60},
          {Action::store, 60, true},
          {Action::store, 150, false}},
         true},
        {"the older result comes first",
         {{Action::set, 150}, {Action::made, 150}, {Action::set, 60}, {Action::store, 150, false}},
         false},
        {"the older result, then the newer",
         {{Action::set, 150},
          {Action::made, 150},
          {Action::set, 60},
          {Action::made, 60},
          {Action::store, 150, false},
          {Action::store, 60, true}},
         true},
        {"left and come back to",
         {{Action::set, 150},
          {Action::made, 150},
          {Action::set, 60},
          {Action::set, 150},
          {Action::store, 150, true}},
         true},
    };
    const QImage big = photo_like(1000, 900);
    for (const Case& c : cases) {
        LayerStack stack;
        stack.add("Photo", big);
        std::map<int, QImage> made;
        for (const Action& a : c.actions) {
            switch (a.kind) {
                case Action::set:
                    stack.set(LayerProp::Scale, a.scale);
                    stack.preview();
                    break;
                case Action::made: {
                    const std::vector<ResizeJob> jobs = stack.deferred_jobs();
                    ASSERT_EQ(jobs.size(), 1u) << c.what;
                    ASSERT_EQ(jobs[0].scale, a.scale) << c.what;
                    made[a.scale] = jobs[0].run();
                    break;
                }
                case Action::store:
                    EXPECT_EQ(stack.store_resized(stack.id_at(0), a.scale, made[a.scale]), a.stored)
                        << c.what << ", result for " << a.scale;
                    break;
            }
        }
        const QImage shown = stack.preview();
        const QImage exact = composite(stack.layers());
        EXPECT_EQ(stack.shown_exactly(0), c.exact_at_end) << c.what;
        if (c.exact_at_end) {
            EXPECT_EQ(shown, exact) << c.what;
        } else {
            EXPECT_LE(max_difference(shown, exact), 8) << c.what;
        }
    }
}

// A job whose layer has left its scale, or is deleted, stops early: its null result is
// dropped, and the job for the current scale is asked for instead.
TEST(LayerStack, AJobForAScaleLeftStopsAndIsDropped) {
    const QImage big = photo_like(1000, 900);
    LayerStack stack;
    stack.add("Photo", big);
    stack.set(LayerProp::Scale, 150);
    stack.preview();
    const ResizeJob left = stack.deferred_jobs().at(0);
    EXPECT_FALSE(left.run().isNull()) << "still wanted";
    stack.set(LayerProp::Scale, 60);
    const QImage stopped = left.run();
    EXPECT_TRUE(stopped.isNull());
    EXPECT_FALSE(stack.store_resized(left.layer, 150, stopped));
    ASSERT_EQ(stack.deferred_jobs().size(), 1u);
    EXPECT_EQ(stack.deferred_jobs()[0].scale, 60);

    const ResizeJob deleted = stack.deferred_jobs()[0];
    ASSERT_TRUE(stack.remove_active());
    EXPECT_TRUE(deleted.run().isNull());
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
