#include "centring/centring.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace trelvo {
namespace {

// A desktop of three screens: a 1920 × 1080 one at the origin, a 2560 × 1440 one to its right
// and a 1280 × 1024 one to its left, lower down.
const ScreenArea dp{"DP-1", {0, 0, 1920, 1080}};
const ScreenArea hdmi{"HDMI-1", {1920, 0, 2560, 1440}};
const ScreenArea left{"left", {-1280, 200, 1280, 1024}};
const std::vector<ScreenArea> three{dp, hdmi, left};

const CentreOn on_primary{};
const CentreOn on_window{CentreOn::active_window};
CentreOn on(const char* name) { return CentreOn::on_screen(QString::fromUtf8(name)); }

struct Case {
    const char* name;
    CentringInput in;
    Origin expected;
};

class OverlayOrigin : public testing::TestWithParam<Case> {};

TEST_P(OverlayOrigin, FollowsTheSettingAndKeepsTheNudge) {
    const Case& c = GetParam();
    EXPECT_EQ(overlay_origin(c.in), c.expected);
    // The same centre at either side, as a slot switch keeps it (resized_keeping_centre).
    CentringInput at_50 = c.in;
    at_50.size = 50;
    EXPECT_EQ(resized_keeping_centre(overlay_origin(at_50), 50, c.in.size), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayOrigin,
    testing::Values(
        // The start's centring, unchanged: centred_origin(1920, 1080, 50) and (1366, 768, 50).
        Case{"primary", {{dp}, 0, on_primary, {}, {}, 50}, {935, 515}},
        Case{"primary_odd_halves",
             {{{"s", {0, 0, 1366, 768}}}, 0, on_primary, {}, {}, 50},
             {658, 359}},
        Case{"primary_custom_size", {three, 0, on_primary, {}, {}, 200}, {860, 440}},
        Case{"primary_not_first", {three, 1, on_primary, {}, {}, 50}, {3175, 695}},
        Case{"primary_ignores_a_game_window",
             {three, 0, on_primary, QRect(100, 100, 800, 600), {}, 50},
             {935, 515}},
        Case{"named_screen", {three, 0, on("HDMI-1"), {}, {}, 50}, {3175, 695}},
        Case{"named_screen_left_of_the_origin", {three, 0, on("left"), {}, {}, 50}, {-665, 687}},
        Case{"named_screen_missing", {three, 1, on("DP-9"), {}, {}, 50}, {3175, 695}},
        Case{"named_screen_by_exact_name", {three, 0, on("hdmi-1"), {}, {}, 50}, {935, 515}},
        Case{"window", {three, 0, on_window, QRect(100, 100, 800, 600), {}, 50}, {475, 375}},
        Case{"window_odd_sides",
             {three, 0, on_window, QRect(2000, 100, 1001, 701), {}, 200},
             {2400, 350}},
        Case{"window_across_two_screens",
             {three, 0, on_window, QRect(1500, 100, 1000, 400), {}, 50},
             {1975, 275}},
        Case{"no_window_yet", {three, 1, on_window, {}, {}, 50}, {3175, 695}},
        Case{"window_of_no_size", {three, 0, on_window, QRect(300, 300, 0, 0), {}, 50}, {935, 515}},
        // Dragged half past the right edge of a lone screen: its centre is off every screen,
        // so the crosshair waits at the edge, still inside what shows of the window.
        Case{"window_centre_past_the_edge",
             {{dp}, 0, on_window, QRect(1800, 100, 400, 300), {}, 50},
             {1894, 225}},
        Case{"window_centre_above_the_top",
             {{dp}, 0, on_window, QRect(600, -500, 400, 700), {}, 50},
             {775, -25}},
        Case{"window_on_no_screen",
             {three, 0, on_window, QRect(9000, 9000, 300, 300), {}, 50},
             {935, 515}},
        // Screens gone while the program runs: what was on them falls back to the primary.
        Case{"named_screen_removed", {{dp, left}, 0, on("HDMI-1"), {}, {}, 50}, {935, 515}},
        Case{"window_screen_removed",
             {{dp}, 0, on_window, QRect(2000, 100, 1000, 700), {}, 50},
             {935, 515}},
        Case{"primary_removed_next_one_primary",
             {{hdmi, left}, 0, on_primary, {}, {}, 50},
             {3175, 695}},
        Case{"primary_index_past_the_list", {{dp}, 3, on_primary, {}, {}, 50}, {935, 515}},
        // The nudge rides on whichever centre applies, past the edges too.
        Case{"nudged_primary", {three, 0, on_primary, {}, {7, -3}, 50}, {942, 512}},
        Case{"nudged_window",
             {three, 0, on_window, QRect(100, 100, 800, 600), {-5, 5}, 50},
             {470, 380}},
        Case{"nudged_named_screen", {three, 0, on("left"), {}, {1, 1}, 200}, {-739, 613}},
        Case{"nudged_past_the_left_edge", {{dp}, 0, on_primary, {}, {-1000, 0}, 50}, {-65, 515}},
        Case{"nudge_kept_when_the_screen_goes",
             {{dp}, 0, on("HDMI-1"), {}, {10, 20}, 50},
             {945, 535}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

struct NudgeCase {
    const char* name;
    CentringInput in;
    QPoint applies;
};

class NudgeOnScreen : public testing::TestWithParam<NudgeCase> {};

TEST_P(NudgeOnScreen, KeepsTheCentreOnItsScreen) {
    const NudgeCase& c = GetParam();
    EXPECT_EQ(nudge_on_screen(c.in), c.applies);
    // Whatever applies puts the centre on a screen, when there is one.
    CentringInput placed = c.in;
    placed.offset = nudge_on_screen(c.in);
    placed.size = 1;
    const Origin o = overlay_origin(placed);
    const bool on_a_screen =
        std::any_of(c.in.screens.begin(), c.in.screens.end(),
                    [&](const ScreenArea& s) { return s.device.contains(QPoint(o.x, o.y)); });
    EXPECT_TRUE(on_a_screen || c.in.screens.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NudgeOnScreen,
    testing::Values(
        NudgeCase{"none", {three, 0, on_primary, {}, {}, 50}, {}},
        NudgeCase{"small_one_kept", {three, 0, on_primary, {}, {7, -3}, 50}, {7, -3}},
        // The last pixel of a 1920-wide screen is 1919, 959 right of the centre at 960.
        NudgeCase{"to_the_last_pixel", {{dp}, 0, on_primary, {}, {959, 539}, 50}, {959, 539}},
        NudgeCase{"past_the_right_edge", {{dp}, 0, on_primary, {}, {960, 0}, 50}, {959, 0}},
        NudgeCase{"past_the_top_left", {{dp}, 0, on_primary, {}, {-5000, -5000}, 50}, {-960, -540}},
        // A neighbouring screen does not hold it: the crosshair stays on its own.
        NudgeCase{"not_onto_the_next_screen", {three, 0, on_primary, {}, {1500, 0}, 50}, {959, 0}},
        NudgeCase{"named_screen_left_of_the_origin",
                  {three, 0, on("left"), {}, {-700, 600}, 200},
                  {-640, 511}},
        // Set on a large screen, applied on the smaller one that took its place.
        NudgeCase{"screen_gone_the_primary_holds_it",
                  {{dp}, 0, on("HDMI-1"), {}, {1200, -10}, 50},
                  {959, -10}},
        NudgeCase{"game_window",
                  {three, 0, on_window, QRect(100, 100, 800, 600), {-600, 0}, 50},
                  {-500, 0}},
        NudgeCase{"no_screens", {{}, 0, on_primary, {}, {99999, 5}, 50}, {99999, 5}}),
    [](const testing::TestParamInfo<NudgeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo
