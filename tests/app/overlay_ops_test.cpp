/*
 * Drives the app harness to check how the crosshair overlay moves, hides and changes size. Arrow
 * keys move the overlay only after the move button turns move mode on. They step one pixel, or
 * five with Shift, and are consumed either way, so the focused widget never scrolls. Hiding with
 * the visibility switch keeps the overlay's place and slot, and showing it again asks the window
 * effects for click-through. Changing slot resizes the window about its centre.
 */
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include "app_harness.h"
#include "test_profiles.h"
#include "ui/switch_button.h"

namespace trelvo::test {
namespace {

// One arrow key with its modifiers, and the offset in pixels the overlay window should move by in
// move mode.
struct ArrowCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int dx, dy;
};

class ArrowKeys : public testing::TestWithParam<ArrowCase> {};

TEST_P(ArrowKeys, MoveTheOverlayOnlyInMoveModeAndAreAlwaysConsumed) {
    const ArrowCase& c = GetParam();
    AppHarness h;
    // A widget of the control window that would scroll on the arrow keys.
    QScrollBar* bar = h.app->control_window().slot_list()->verticalScrollBar();
    // Halfway down, the bar could move either way, so an unchanged value shows the key was
    // consumed whatever its direction.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();

    QTest::keyClick(bar, c.key, c.modifiers);
    // A new harness places the 50-pixel overlay at (935, 515), so any other place means the key
    // moved it.
    EXPECT_EQ(h.app->crosshair().window().pos(), QPoint(935, 515)) << "moved with the mode off";
    EXPECT_EQ(bar->value(), scrolled) << "the key reached the widget";

    h.app->control_window().move_button()->click();
    QTest::keyClick(bar, c.key, c.modifiers);
    EXPECT_EQ(h.app->crosshair().window().pos(), QPoint(935 + c.dx, 515 + c.dy));
    // The crosshair's own x and y must follow the window, not only the window's position.
    EXPECT_EQ((QPoint{h.app->crosshair().x(), h.app->crosshair().y()}),
              QPoint(935 + c.dx, 515 + c.dy));
    EXPECT_EQ(bar->value(), scrolled);
}

INSTANTIATE_TEST_SUITE_P(Keys, ArrowKeys,
                         testing::Values(ArrowCase{Qt::Key_Up, {}, 0, -1},
                                         ArrowCase{Qt::Key_Down, {}, 0, 1},
                                         ArrowCase{Qt::Key_Left, {}, -1, 0},
                                         ArrowCase{Qt::Key_Right, {}, 1, 0},
                                         ArrowCase{Qt::Key_Up, Qt::ShiftModifier, 0, -5},
                                         ArrowCase{Qt::Key_Down, Qt::ShiftModifier, 0, 5},
                                         ArrowCase{Qt::Key_Left, Qt::ShiftModifier, -5, 0},
                                         ArrowCase{Qt::Key_Right, Qt::ShiftModifier, 5, 0}));

TEST(MoveMode, ShiftLeftTakesTheOverlayPastTheLeftEdge) {
    AppHarness h;
    h.app->control_window().move_button()->click();
    // 200 Shift presses of 5 pixels each go 1000 to the left: 935 - 1000 = -65, and the geometry
    // check shows nothing clamps the window at the screen's left edge.
    for (int i = 0; i < 200; ++i) QTest::keyClick(&h.root, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(h.app->crosshair().x(), 935 - 1000);
    EXPECT_EQ(h.app->crosshair().window().geometry(), QRect(-65, 515, 50, 50));
}

TEST(MoveMode, TheButtonShowsTheMode) {
    AppHarness h;
    QPushButton* b = h.app->control_window().move_button();
    EXPECT_EQ(b->text(), "MOVE CROSSHAIR: OFF");
    EXPECT_FALSE(b->styleSheet().contains("white"));
    b->click();
    EXPECT_EQ(b->text(), "MOVE CROSSHAIR: ON");
    for (const char* part : {"#0055ff", "#00aaff", "white", "#2a2a2a"})
        EXPECT_TRUE(b->styleSheet().contains(part)) << part;
    b->click();
    EXPECT_EQ(b->text(), "MOVE CROSSHAIR: OFF");
    for (const char* part : {"#1a1a1a", "#333333", "white", "#2a2a2a"})
        EXPECT_TRUE(b->styleSheet().contains(part)) << part;
    // After the two clicks the focus is on the root, not on the clicked button.
    EXPECT_EQ(h.root.focusWidget(), &h.root);
}

TEST(Visibility, HidingKeepsThePlaceAndShowingReappliesClickThrough) {
    AppHarness h(config_of({{"Default", live_with({1, 2, 6}, {6})}}));
    h.app->control_window().move_button()->click();
    h.app->control_window().visibility_switch()->click();
    EXPECT_FALSE(h.app->crosshair().window().isVisible());
    EXPECT_FALSE(h.app->crosshair().switched_on());

    // Changes made while hidden act on the hidden overlay.
    QTest::keyClick(&h.root, Qt::Key_Right, Qt::ShiftModifier);
    h.row_button(6, "Custom 6")->click();
    EXPECT_FALSE(h.app->crosshair().window().isVisible());
    EXPECT_EQ(h.app->crosshair().current_slot(), 6);

    // Cleared so the check below sees only the effects asked for by showing again.
    h.effects->calls.clear();
    h.app->control_window().visibility_switch()->click();
    EXPECT_TRUE(h.app->crosshair().window().isVisible());
    EXPECT_TRUE(h.app->crosshair().switched_on());
    EXPECT_TRUE(h.effects->calls.contains("click_through:shown"));
    // The hidden Shift+Right moved the 50-pixel window to x 940, centre (965, 540); slot 6 is 200
    // pixels, so the shown window starts 75 further left and up: (865, 440).
    EXPECT_EQ(h.app->crosshair().window().geometry(), QRect(935 + 5 - 75, 515 - 75, 200, 200));
    EXPECT_EQ(h.root.focusWidget(), &h.root);
}

TEST(ChangeSkin, ResizesAroundTheCentreAndBack) {
    AppHarness h(config_of({{"Default", live_with({1, 2, 6}, {6})}}));
    h.app->change_skin(6);
    // The 50-pixel window at (935, 515) has centre (960, 540); a 200-pixel skin about the same
    // centre starts at (860, 440).
    EXPECT_EQ(h.app->crosshair().window().geometry(), QRect(860, 440, 200, 200));
    EXPECT_EQ(h.app->crosshair().window().frame().size(), QSize(200, 200));
    EXPECT_EQ(h.overlay_centre(), qRgb(255, 255, 255));
    h.app->change_skin(2);
    EXPECT_EQ(h.app->crosshair().window().geometry(), QRect(935, 515, 50, 50));
    EXPECT_EQ(h.app->crosshair().current_slot(), 2);
}

TEST(ChangeSkin, AnEmptyCustomSlotChangesNothing) {
    AppHarness h;
    h.app->change_skin(3);
    // Taken after the switch to slot 3, so the refused switch below can be compared pixel for
    // pixel.
    const QImage before = h.app->crosshair().window().frame();
    h.row_button(6, "Custom 6")->click();
    EXPECT_EQ(h.app->crosshair().current_slot(), 3);
    EXPECT_EQ(h.app->crosshair().size(), 50);
    EXPECT_EQ(h.app->crosshair().window().frame(), before);
}

TEST(ChangeSkin, ANumberWithoutASkinShowsNothingAt50Pixels) {
    AppHarness h(config_of({{"Default", live_with({0, 6}, {6})}}));
    // Starting from the 200-pixel slot 6 shows that the Skin 0 row sets the size back to 50 rather
    // than keeping it.
    h.app->change_skin(6);
    h.row_button(0, "Skin 0")->click();
    EXPECT_EQ(h.app->crosshair().size(), 50);
    EXPECT_TRUE(h.app->crosshair().window().visible_region().isEmpty());
    EXPECT_TRUE(h.effects->last_colour_key.isEmpty());
}

}  // namespace
}  // namespace trelvo::test
