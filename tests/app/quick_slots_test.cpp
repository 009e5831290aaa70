// The bound slots made ready for the hook's thread to show at once, and the posts that bring
// the program to what it showed. Presses come from the fake hook's own thread.
#include <gtest/gtest.h>

#include <algorithm>

#include "app_harness.h"
#include "studio/studio_window.h"
#include "test_profiles.h"
#include "ui/switch_button.h"

namespace trelvo::test {
namespace {

std::vector<int> ready_ids(const AppHarness& h) {
    std::vector<int> ids;
    for (const QuickFrame& f : h.effects->frames().quick_frames()) ids.push_back(f.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

const QuickFrame* ready(const std::vector<QuickFrame>& frames, int id) {
    for (const QuickFrame& f : frames)
        if (f.id == id) return &f;
    return nullptr;
}

QRgb centre_of(const QImage& frame) {
    return frame.pixel(frame.width() / 2, frame.height() / 2) & 0xFFFFFFu;
}

TEST(QuickSlots, AreTheBoundSlotsAsTheOverlayStandsAndFollowItsChanges) {
    // 7 is a custom slot without an image: its key opens the studio instead.
    AppHarness h(config_of({{"Default", live_with({1, 2, 6, 7}, {6})}}));
    EXPECT_EQ(ready_ids(h), (std::vector<int>{1, 2, 6}));
    {
        const std::vector<QuickFrame> frames = h.effects->frames().quick_frames();
        ASSERT_NE(ready(frames, 6), nullptr);
        EXPECT_EQ(ready(frames, 1)->device_geometry, QRect(935, 515, 50, 50));
        EXPECT_EQ(ready(frames, 6)->device_geometry, QRect(860, 440, 200, 200));
        EXPECT_EQ(ready(frames, 6)->frame.size(), QSize(200, 200));
        EXPECT_EQ(centre_of(ready(frames, 6)->frame), 0xFFFFFFu);
        EXPECT_EQ(centre_of(ready(frames, 1)->frame), 0x00FF00u);
        EXPECT_FALSE(ready(frames, 1)->region.isEmpty());
    }

    h.dialogs->colour_answers.push_back(QColor(0xFF0000));
    h.app->control_window().colour_button()->click();
    EXPECT_EQ(centre_of(ready(h.effects->frames().quick_frames(), 1)->frame), 0xFF0000u)
        << "a new colour left the old frames ready";

    h.app->nudge_centre(5, -2);
    EXPECT_EQ(ready(h.effects->frames().quick_frames(), 2)->device_geometry,
              QRect(940, 513, 50, 50));
    EXPECT_EQ(ready(h.effects->frames().quick_frames(), 6)->device_geometry,
              QRect(865, 438, 200, 200));

    h.app->control_window().visibility_switch()->click();
    EXPECT_TRUE(ready_ids(h).empty()) << "ready while the overlay is hidden";
    h.app->control_window().visibility_switch()->click();
    EXPECT_EQ(ready_ids(h), (std::vector<int>{1, 2, 6}));

    h.app->delete_slot(6);
    EXPECT_EQ(ready_ids(h), (std::vector<int>{1, 2})) << "a deleted slot stayed ready";
}

TEST(QuickSlots, APressShownAtOnceIsNotUndoneByTheEarlierPressesPost) {
    AppHarness h(config_of({{"Default", live_with({1, 2, 6}, {6})}}));
    const qsizetype keyed_before = h.effects->calls.count(QStringLiteral("colour_key"));
    // Both are delivered before the UI thread takes either post.
    h.hook->press("6");
    h.hook->press("1");
    EXPECT_EQ(h.effects->frames().quick_shown(), (std::vector<int>{6, 1}));
    QTest::qWait(50);
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    EXPECT_EQ(h.app->crosshair().size(), 50);
    EXPECT_EQ(h.effects->calls.count(QStringLiteral("colour_key")) - keyed_before, 1)
        << "slot 6 was drawn again after slot 1 was on the screen";
}

TEST(QuickSlots, APressNotShownAtOnceOvertakesNothing) {
    AppHarness h(config_of({{"Default", live_with({1, 6, 7}, {6})}}));
    h.hook->press("6");
    h.hook->press("7");  // an empty custom slot: the UI thread opens the studio for it
    EXPECT_EQ(h.effects->frames().quick_shown(), (std::vector<int>{6}));
    QTest::qWait(50);
    EXPECT_EQ(h.app->crosshair().current_slot(), 6)
        << "the post of the press shown at once was dropped";
    ASSERT_NE(h.app->studio_window().data(), nullptr)
        << "the second press did not reach the program";
}

}  // namespace
}  // namespace trelvo::test
