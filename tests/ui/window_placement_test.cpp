// Where the program's windows open: never under the crosshair, always on the screen.
#include "ui/window_placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace trelvo {
namespace {

struct Screen {
    const char* name;
    QRect area;  // available area
};

struct Window {
    const char* name;
    QSize frame;
    bool over_control;                   // opened over the control window
    std::optional<QSize> smallest = {};  // resizable down to this
};

const Screen screens[] = {{"1920x1080", {0, 0, 1920, 1080}}, {"1366x768", {0, 0, 1366, 768}}};

// Each with its frame: the control window and the studio, and the dialogs at their sizes.
const Window windows[] = {
    {"control window", {488, 912}, false},
    {"studio", {488, 852}, true},
    {"help", {408, 292}, true},
    {"overwrite question", {460, 170}, true},
    {"import name prompt", {320, 140}, true},
    {"error box", {420, 150}, true},
    {"colour dialog", {560, 440}, true},
    {"file dialog", {640, 460}, true, QSize(420, 300)},
};

enum class Crosshair { centre, top_left, bottom_right };

QRect crosshair_on(const QRect& screen, Crosshair where) {
    switch (where) {
        case Crosshair::centre: return crosshair_area(screen.center() + QPoint(1, 1), 200);
        case Crosshair::top_left: return crosshair_area({40, 40}, 200);
        case Crosshair::bottom_right:
            return crosshair_area(screen.bottomRight() - QPoint(60, 60), 200);
    }
    return {};
}

struct Case {
    Screen screen;
    Window window;
    Crosshair crosshair;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.window.name << " on " << c.screen.name << ", crosshair "
        << (c.crosshair == Crosshair::centre ? "centred" : "in a corner");
}

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (const Screen& s : screens)
        for (const Window& w : windows)
            for (Crosshair c : {Crosshair::centre, Crosshair::top_left, Crosshair::bottom_right})
                cases.push_back({s, w, c});
    return cases;
}

class Placement : public testing::TestWithParam<Case> {};

TEST_P(Placement, ClearOfTheCrosshairAndOnTheScreen) {
    const Case& c = GetParam();
    const QRect keep_clear = crosshair_on(c.screen.area, c.crosshair);
    // The control window as it is placed itself, then the window over it.
    const QSize control{488, 912};
    const QRect control_rect = place_window(c.screen.area, keep_clear, control);
    const std::optional<QRect> over =
        c.window.over_control ? std::optional<QRect>(control_rect) : std::nullopt;
    const QRect placed =
        place_window(c.screen.area, keep_clear, c.window.frame, over, c.window.smallest);
    // Never larger than the window, never smaller than it may be.
    EXPECT_TRUE(c.window.frame.expandedTo(placed.size()) == c.window.frame);
    EXPECT_TRUE(placed.size().expandedTo(c.window.smallest.value_or(c.window.frame)) ==
                placed.size());

    EXPECT_FALSE(placed.intersects(keep_clear)) << "covers the crosshair";
    // Within the screen wherever it fits; a window taller than the screen starts at its top.
    EXPECT_GE(placed.left(), c.screen.area.left());
    EXPECT_LE(placed.right(), c.screen.area.right());
    EXPECT_GE(placed.top(), c.screen.area.top());
    if (c.window.frame.height() <= c.screen.area.height())
        EXPECT_LE(placed.bottom(), c.screen.area.bottom());
    else
        EXPECT_EQ(placed.top(), c.screen.area.top());
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, Placement, testing::ValuesIn(all_cases()));

TEST(Placement, AResizableWindowGivesUpWidthToStayClear) {
    // 567 pixels free left of a centred crosshair on 1366 × 768: a 640 wide file dialog fits
    // there only smaller, and comes out exactly as wide as the room.
    const QRect screen(0, 0, 1366, 768);
    const QRect keep_clear = crosshair_area({684, 385}, 200);
    const QRect placed =
        place_window(screen, keep_clear, {640, 460}, std::nullopt, QSize(420, 300));
    EXPECT_FALSE(placed.intersects(keep_clear));
    EXPECT_EQ(placed.width(), keep_clear.left() - placement_gap);
    EXPECT_EQ(placed.height(), 460);
    // Without leave to shrink it keeps its size, and covers the least it can.
    EXPECT_EQ(place_window(screen, keep_clear, {640, 460}).size(), QSize(640, 460));
}

TEST(Placement, ADialogStaysOverItsWindowWhenThatIsClear) {
    const QRect screen(0, 0, 1920, 1080);
    const QRect keep_clear = crosshair_area({960, 540}, 200);
    const QRect control(100, 100, 488, 912);
    const QRect p = place_window(screen, keep_clear, {300, 140}, control);
    EXPECT_EQ(p, QRect(100 + (488 - 300) / 2, 100 + (912 - 140) / 2, 300, 140));
}

TEST(Placement, BesideTheCrosshairOnTheSideOfItsWindow) {
    const QRect screen(0, 0, 1920, 1080);
    const QRect keep_clear = crosshair_area({960, 540}, 200);
    // A window over the crosshair's right half: its dialog goes to the right of it.
    const QRect over(900, 300, 600, 500);
    const QRect p = place_window(screen, keep_clear, {700, 300}, over);
    EXPECT_EQ(p.x(), keep_clear.right() + 1 + placement_gap);
    // With no window to follow, the left side first.
    EXPECT_EQ(place_window(screen, keep_clear, {400, 300}).x(),
              keep_clear.left() - placement_gap - 400);
}

TEST(Placement, AWindowAsWideAsTheScreenGoesAboveOrBelow) {
    const QRect screen(0, 0, 1366, 768);
    const QRect keep_clear = crosshair_area({683, 384}, 200);
    const QRect placed = place_window(screen, keep_clear, {1366, 200});
    EXPECT_FALSE(placed.intersects(keep_clear));
    EXPECT_TRUE(placed.bottom() < keep_clear.top() || placed.top() > keep_clear.bottom());
}

// An open window when the crosshair has moved: left where it is while clear, else beside the
// area on the side it stood on, as it would open.
struct AgainCase {
    const char* name;
    QRect frame;
    std::optional<QRect> expected;  // none: stays
};

void PrintTo(const AgainCase& c, std::ostream* os) { *os << c.name; }

class PlaceAgain : public testing::TestWithParam<AgainCase> {};

// 1920 × 1080, the crosshair's area moved to the middle: x 860..1059, y 440..639.
const QRect again_screen(0, 0, 1920, 1080);
const QRect again_area = crosshair_area({960, 540}, 200);

TEST_P(PlaceAgain, MovesOnlyAWindowUnderTheArea) {
    const AgainCase& c = GetParam();
    const std::optional<QRect> placed = place_again(again_screen, again_area, c.frame);
    EXPECT_EQ(placed, c.expected);
    const QRect now = placed.value_or(c.frame);
    EXPECT_FALSE(now.intersects(again_area));
    EXPECT_EQ(now.size(), c.frame.size());
    EXPECT_TRUE(again_screen.contains(now));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlaceAgain,
    testing::Values(
        AgainCase{"clear_on_the_left", {100, 100, 488, 912}, std::nullopt},
        AgainCase{"touching_the_area_only_at_its_gap", {860 - 408, 300, 408, 292}, std::nullopt},
        // Its centre left of the area's: left of it, at the area's middle height.
        AgainCase{"over_the_left_half",
                  {700, 400, 408, 292},
                  QRect(860 - placement_gap - 408, 539 - 146, 408, 292)},
        AgainCase{"over_the_right_half",
                  {1000, 200, 420, 500},
                  QRect(1059 + 1 + placement_gap, 539 - 250, 420, 500)},
        AgainCase{"one_pixel_into_the_area",
                  {1059, 0, 300, 441},
                  QRect(1059 + 1 + placement_gap, 539 - 220, 300, 441)},
        // As tall as the screen: beside the area, kept on the screen from its top.
        AgainCase{"taller_than_the_room",
                  {900, 0, 488, 1080},
                  QRect(1059 + 1 + placement_gap, 0, 488, 1080)},
        // No room beside it for so wide a window: above the area.
        AgainCase{"wider_than_either_side",
                  {0, 500, 1000, 300},
                  QRect(959 - 500, 440 - placement_gap - 300, 1000, 300)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaceAgainResizable, AResizableWindowGivesUpWidthAsItWouldOpening) {
    // 1366 × 768 with the area centred: 567 pixels free on its left.
    const QRect screen(0, 0, 1366, 768);
    const QRect area = crosshair_area({684, 385}, 200);
    const std::optional<QRect> placed =
        place_again(screen, area, {300, 200, 640, 460}, QSize(420, 300));
    ASSERT_TRUE(placed.has_value());
    EXPECT_FALSE(placed->intersects(area));
    EXPECT_EQ(placed->width(), area.left() - placement_gap);
}

}  // namespace
}  // namespace trelvo
