/*
 * Tests FrameCache, which keeps drawn overlay frames by FrameKey and calls the given draw function
 * only when no frame is held for that key. Each KeyedFrame carries the image with its device pixel
 * ratio set from the key, and the colour-key region of that image. The cache holds a bounded
 * number of keys and drops the least recently used. Drawer counts the calls, so the tests can tell
 * a held frame from a fresh draw.
 */
#include "overlay/frame_cache.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "overlay/colour_key.h"

namespace trelvo {
namespace {

/// A frame with one non-black square whose place tells the draws apart.
QImage marked_frame(int size, int mark) {
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(Qt::black);
    // The white pixel sits on row 0 at a column taken from the draw count, so each draw differs;
    // mark % size keeps it inside the frame.
    QPainter(&img).fillRect(mark % size, 0, 1, 1, Qt::white);
    return img;
}

struct Drawer {
    int draws = 0;
    std::function<QImage()> of(int size) {
        // The closure captures this, so the Drawer must outlive each call. The count rises after
        // it is read, so the first draw marks column 0.
        return [this, size] { return marked_frame(size, draws++); };
    }
};

TEST(FrameCache, KeepsAFrameUntilAnythingItIsDrawnFromChanges) {
    const FrameKey base{.size = 50, .slot = 1, .colour = 0xFF00FF00, .photo = 0,
                        .outline = false, .ratio = 1.0};
    struct Case {
        const char* what;
        FrameKey key;
    };
    FrameKey other_size = base, other_slot = base, other_colour = base, other_photo = base,
             outlined = base, other_ratio = base;
    other_size.size = 200;
    other_slot.slot = 2;
    other_colour.colour = 0xFFFF0000;
    other_photo.photo = 77;
    outlined.outline = true;
    other_ratio.ratio = 1.5;
    // Each field changed alone must cause a redraw and must not evict the base frame.
    for (const Case& c : {Case{"size", other_size}, Case{"slot", other_slot},
                          Case{"colour", other_colour}, Case{"photo", other_photo},
                          Case{"outline", outlined}, Case{"ratio", other_ratio}}) {
        SCOPED_TRACE(c.what);
        FrameCache cache;
        Drawer drawer;
        // cacheKey identifies the image data, so an equal value on the second call means the held
        // image came back undrawn.
        const qint64 first = cache.get(base, drawer.of(base.size)).frame.cacheKey();
        EXPECT_EQ(cache.get(base, drawer.of(base.size)).frame.cacheKey(), first) << "held";
        EXPECT_EQ(drawer.draws, 1);
        const KeyedFrame& changed = cache.get(c.key, drawer.of(c.key.size));
        EXPECT_EQ(drawer.draws, 2) << "drawn again";
        EXPECT_NE(changed.frame.cacheKey(), first);
        // Both are held: switching back draws nothing.
        EXPECT_EQ(cache.get(base, drawer.of(base.size)).frame.cacheKey(), first);
        EXPECT_EQ(drawer.draws, 2);
    }
}

TEST(FrameCache, HoldsTheRegionAndRatioOfTheFrameItDrew) {
    FrameCache cache;
    Drawer drawer;
    const KeyedFrame& f = cache.get({.size = 50, .slot = 1, .ratio = 1.25}, drawer.of(50));
    EXPECT_EQ(f.frame.devicePixelRatio(), 1.25);
    EXPECT_EQ(f.visible, colour_key_region(f.frame));
    // The first draw marks only (0, 0), so the visible region is that single pixel.
    EXPECT_EQ(f.visible, QRegion(0, 0, 1, 1));
}

TEST(FrameCache, DropsTheLeastRecentlyUsedWhenFull) {
    FrameCache cache(3);
    Drawer drawer;
    const auto key = [](int slot) { return FrameKey{.size = 50, .slot = slot}; };
    for (int slot : {1, 2, 3}) cache.get(key(slot), drawer.of(50));
    // Using slot 1 again makes 2 the least recently used, so adding 4 evicts 2 and keeps the size
    // at 3.
    cache.get(key(1), drawer.of(50));  // 2 is now the least recently used
    cache.get(key(4), drawer.of(50));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(drawer.draws, 4);
    for (int slot : {1, 3, 4}) cache.get(key(slot), drawer.of(50));
    EXPECT_EQ(drawer.draws, 4) << "1, 3 and 4 are held";
    cache.get(key(2), drawer.of(50));
    EXPECT_EQ(drawer.draws, 5) << "2 was dropped";
}

}  // namespace
}  // namespace trelvo
