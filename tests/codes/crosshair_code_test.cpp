/*
 * Checks read_crosshair_code, which turns a pasted code into a Crosshair sized for the player's
 * screen height, and cs2_code_of, which writes a Crosshair back as a code and names what that code
 * could not hold. The parameterised cases reduce each result to a Drawn row, so one EXPECT_EQ
 * compares style, line sizes, outline, dot and colour together and prints both rows on a mismatch.
 * The separate tests cover what Drawn leaves out: outline colour and thickness, dot size, the
 * outer lines, the left_out list, and the round trip from a Crosshair to a code and back.
 */
#include "codes/crosshair_code.h"

#include <gtest/gtest.h>

namespace trelvo::codes {
namespace {

/// A crosshair as a row of numbers, to compare tables at a glance.
struct Drawn {
    CrosshairStyle style;
    int length, thickness, gap;
    Outline outline;
    bool dot;
    Rgba colour;
    // Defaulted equality compares member by member, which is what EXPECT_EQ uses; operator<< below
    // lets gtest print a failing row as numbers.
    bool operator==(const Drawn&) const = default;
};

Drawn drawn(const Crosshair& c) {
    // Copies only the fields a Drawn holds; outline colour, outline thickness, dot size and the
    // outer lines are not compared here.
    return {c.style, c.lines.length, c.lines.thickness, c.lines.gap, c.outline, c.dot, c.colour};
}

// The enums and channels are cast to int so both print as numbers: a scoped enum has no stream
// operator, and a channel of a character type would print as a character.
std::ostream& operator<<(std::ostream& os, const Drawn& d) {
    return os << "style " << int(d.style) << " length " << d.length << " thickness " << d.thickness
              << " gap " << d.gap << " outline " << int(d.outline) << " dot " << d.dot << " rgba "
              << int(d.colour.r) << "," << int(d.colour.g) << "," << int(d.colour.b) << ","
              << int(d.colour.a);
}

struct Case {
    const char* code;
    int screen_height;
    Drawn expected;
};

constexpr Rgba red{255, 0, 0, 255};
constexpr Rgba preset_green{50, 250, 50, 200};
constexpr Rgba cyan200{0, 255, 255, 200};
constexpr Rgba yellow{255, 255, 0, 255};
constexpr Rgba green{0, 255, 0, 255};

// Sizes authored at the code's height (or CS:GO's 480 lines, tenths) scaled to the player's,
// to the nearest pixel, a thickness at least 1.
const Case cases[] = {
    // cs2-v1 at 768: length 5, thickness 1, gap 0, a dot, red.
    {"CSvbPubOq37zTGqtsPTP5QTrp5CB4xFXiKRLfzJsm49ZRe",
     768,
     {CrosshairStyle::cross, 5, 1, 0, Outline::off, true, red}},
    {"CSvbPubOq37zTGqtsPTP5QTrp5CB4xFXiKRLfzJsm49ZRe",
     1080,
     {CrosshairStyle::cross, 7, 1, 0, Outline::off, true, red}},  // 7.03
    {"CSvbPubOq37zTGqtsPTP5QTrp5CB4xFXiKRLfzJsm49ZRe",
     1440,
     {CrosshairStyle::cross, 9, 2, 0, Outline::off, true, red}},  // 9.375, 1.875
    // cs2-v1 at 1080, T style, gap -3, full outline.
    {"CS6zisRTJCDjTtCc3EOh4KSzc6yz3iMJEt5QQcCE94E2ze",
     1080,
     {CrosshairStyle::t, 8, 2, -3, Outline::full, false, green}},
    {"CS6zisRTJCDjTtCc3EOh4KSzc6yz3iMJEt5QQcCE94E2ze",
     768,
     {CrosshairStyle::t, 6, 1, -2, Outline::full, false, green}},  // 5.69, 1.42, -2.13
    {"CS6zisRTJCDjTtCc3EOh4KSzc6yz3iMJEt5QQcCE94E2ze",
     1440,
     {CrosshairStyle::t, 11, 3, -4, Outline::full, false, green}},  // 10.67, 2.67, -4
    // legacy-v1: length 10, thickness 0.6, gap -2.2 in units of 1/480 of the height; colour
    // index 1 is the green preset, with the code's alpha.
    {"CSGO-WsnnD-eHaMw-QNDf9-oxuDh-ydOUD",
     1080,
     {CrosshairStyle::cross, 23, 1, -5, Outline::full, false, preset_green}},  // 22.5, 1.35, -4.95
    {"CSGO-WsnnD-eHaMw-QNDf9-oxuDh-ydOUD",
     768,
     {CrosshairStyle::cross, 16, 1, -4, Outline::full, false, preset_green}},  // 16, 0.96, -3.52
    {"CSGO-WsnnD-eHaMw-QNDf9-oxuDh-ydOUD",
     1440,
     {CrosshairStyle::cross, 30, 2, -7, Outline::full, false, preset_green}},  // 30, 1.8, -6.6
    // legacy-v3 at 1080: static cross, outline flag, dot.
    {"CSGO-4btMH-eGsna-rHGSX-N3C3p-RDzsP",
     1080,
     {CrosshairStyle::cross, 9, 2, 3, Outline::full, true, cyan200}},
    {"CSGO-4btMH-eGsna-rHGSX-N3C3p-RDzsP",
     1440,
     {CrosshairStyle::cross, 12, 3, 4, Outline::full, true, cyan200}},
    // legacy-v4 at 1440: Static Square, half outline.
    {"CSGO-ei4M7-KaxGJ-9PYoO-DRfrA-EU2HL",
     1440,
     {CrosshairStyle::square, 6, 3, 2, Outline::half, false, yellow}},
    {"CSGO-ei4M7-KaxGJ-9PYoO-DRfrA-EU2HL",
     768,
     {CrosshairStyle::square, 3, 2, 1, Outline::half, false, yellow}},  // 3.2, 1.6, 1.07
};

class PastedCodes : public testing::TestWithParam<Case> {};

// Each row scales the code's sizes by player height over authored height and rounds: cs2-v1 length
// 5 at 768 becomes 5 × 1080 / 768 = 7.03 → 7, and at 1440 it becomes 9.375 → 9 with thickness
// 1.875 → 2; legacy-v1 length 10 over 480 lines gives 10 × 1080 / 480 = 22.5, which goes to 23.
TEST_P(PastedCodes, DrawAtThePlayersScreenHeight) {
    const Case& k = GetParam();
    const Read<PastedCrosshair> read = read_crosshair_code(k.code, k.screen_height);
    // ASSERT stops the test on a refused code, so value() below is reached only after a successful
    // read.
    ASSERT_TRUE(read) << read.error();
    // The code and height are streamed so a failure names which of the repeated codes and heights
    // it came from.
    EXPECT_EQ(drawn(read.value().crosshair), k.expected) << k.code << " at " << k.screen_height;
}

INSTANTIATE_TEST_SUITE_P(Codes, PastedCodes, testing::ValuesIn(cases));

TEST(PastedCodes, TheOutlineAndDotFollowTheCode) {
    // cs2-v1 carries its outline colour; the legacy forms outline in black at the lines' alpha.
    const Crosshair cs2 =
        read_crosshair_code("CS6zisRTJCDjTtCc3EOh4KSzc6yz3iMJEt5QQcCE94E2ze", 1080)
            .value()
            .crosshair;
    EXPECT_EQ(cs2.outline_colour, (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(cs2.outline_thickness, 1);
    const Crosshair v1 =
        read_crosshair_code("CSGO-WsnnD-eHaMw-QNDf9-oxuDh-ydOUD", 1080).value().crosshair;
    // The legacy-v1 lines carry alpha 200, so the black outline gets 200 here rather than the 255
    // of the cs2-v1 code.
    EXPECT_EQ(v1.outline_colour, (Rgba{0, 0, 0, 200}));
    EXPECT_EQ(v1.outline_thickness, 1);  // 2 halves
    const Crosshair dot =
        read_crosshair_code("CSvbPubOq37zTGqtsPTP5QTrp5CB4xFXiKRLfzJsm49ZRe", 1440)
            .value()
            .crosshair;
    // At 1440 the cs2-v1 thickness is 1.875 rounded to 2, and the dot is expected to take exactly
    // that size.
    EXPECT_EQ(dot.dot_size, dot.lines.thickness);
}

TEST(PastedCodes, DynamicStylesAndRecoilAreNamedAsLeftOut) {
    const PastedCrosshair dynamic =
        read_crosshair_code("CSvbPubOq37zTGqtsPTP5QTrp5CB4xFXiKRLfzJsm49ZRe", 1080).value();
    // One entry is expected and it is found by substring, so its wording may carry more than the
    // word "dynamic".
    ASSERT_EQ(dynamic.left_out.size(), 1u);
    EXPECT_NE(dynamic.left_out[0].find("dynamic"), std::string::npos);
    const PastedCrosshair v4 =
        read_crosshair_code("CSGO-ei4M7-KaxGJ-9PYoO-DRfrA-EU2HL", 1080).value();
    EXPECT_EQ(v4.left_out, std::vector<std::string>{"following the recoil"});
    const PastedCrosshair v3 =
        read_crosshair_code("CSGO-4btMH-eGsna-rHGSX-N3C3p-RDzsP", 1080).value();
    EXPECT_TRUE(v3.left_out.empty());
}

TEST(PastedCodes, ValorantsPrimaryCrosshairScalesFrom1080Lines) {
    struct Row {
        int height;
        CrosshairLines inner, outer;
        int outline, dot;
    };
    // The defaults: inner 6 long, 2 thick, 3 off, 0.8; outer 2, 2, 10, 0.35; outline 1; dot 2.
    const Row rows[] = {
        {1080, {6, 2, 3, -1, 0.8}, {2, 2, 10, -1, 0.35}, 1, 2},
        {768, {4, 1, 2, -1, 0.8}, {1, 1, 7, -1, 0.35}, 1, 1},    // 4.27, 1.42, 2.13; 7.11
        {1440, {8, 3, 4, -1, 0.8}, {3, 3, 13, -1, 0.35}, 1, 3},  // 8, 2.67, 4; 13.3
    };
    // Every height reads the same code, where d;1 only turns the dot on; all else is defaults
    // scaled by height / 1080, e.g. inner length 6 × 768 / 1080 = 4.27 → 4 and outer gap 10 × 1440
    // / 1080 = 13.3 → 13.
    for (const Row& r : rows) {
        const Read<PastedCrosshair> read = read_crosshair_code("0;P;d;1", r.height);
        ASSERT_TRUE(read) << read.error();
        const Crosshair& c = read.value().crosshair;
        EXPECT_EQ(c.lines, r.inner) << r.height;
        ASSERT_TRUE(c.outer);
        EXPECT_EQ(*c.outer, r.outer) << r.height;
        EXPECT_EQ(c.outline, Outline::full);
        EXPECT_EQ(c.outline_thickness, r.outline);
        // Alpha 128 matches the default outline opacity 0.5: 0.5 × 255 = 127.5, rounded up.
        EXPECT_EQ(c.outline_colour, (Rgba{0, 0, 0, 128}));
        EXPECT_TRUE(c.dot);
        EXPECT_EQ(c.dot_size, r.dot);
        EXPECT_EQ(c.colour, (Rgba{255, 255, 255, 255}));
    }
}

TEST(PastedCodes, ValorantColoursPresetAndCustom) {
    // Preset indexes give fixed colours; u gives an RGBA hex colour, used with index 8 and also
    // when b;1 is set over preset 2, so the custom colour wins over the preset there.
    const std::pair<const char*, Rgba> rows[] = {
        {"0;P;c;1", {0, 255, 0, 255}},
        {"0;P;c;7", {255, 0, 0, 255}},
        {"0;P;c;3", {0xDF, 0xFF, 0, 255}},
        {"0;P;c;8;u;11223380", {0x11, 0x22, 0x33, 0x80}},
        {"0;P;c;2;b;1;u;AABBCCFF", {0xAA, 0xBB, 0xCC, 0xFF}},
    };
    for (const auto& [code, colour] : rows)
        EXPECT_EQ(read_crosshair_code(code, 1080).value().crosshair.colour, colour) << code;
}

TEST(PastedCodes, HiddenInnerLinesLeaveTheOuterOnesAndErrorKeysAreNamed) {
    // 0b;0 hides the inner lines, so the outer ones become the only lines: outer defaults at 1080
    // with length 4 from 1l, and outer is left empty.
    const PastedCrosshair p = read_crosshair_code("0;P;0b;0;1l;4;0m;1", 1080).value();
    EXPECT_FALSE(p.crosshair.outer);
    EXPECT_EQ(p.crosshair.lines, (CrosshairLines{4, 2, 10, -1, 0.35}));
    EXPECT_EQ(p.left_out, std::vector<std::string>{"the movement and firing error"});
    const PastedCrosshair none = read_crosshair_code("0;P;0b;0;1b;0", 1080).value();
    // With both sets hidden the read still succeeds and the lines have length 0.
    EXPECT_EQ(none.crosshair.lines.length, 0);
}

TEST(CopiedCodes, ACrosshairTheCodeHoldsComesBackFromItsCode) {
    // Every style, outline and a negative gap, at the heights the player may have.
    for (int height : {768, 1080, 1440})
        for (CrosshairStyle style : {CrosshairStyle::cross, CrosshairStyle::t, CrosshairStyle::dot,
                                     CrosshairStyle::circle, CrosshairStyle::square})
            for (Outline outline : {Outline::off, Outline::full, Outline::half}) {
                // 45 combinations (3 heights × 5 styles × 3 outlines); every field set here is one
                // cs2_code_of can hold, so not_held must be empty and the read back must equal c
                // exactly.
                Crosshair c{.style = style,
                            .lines = {.length = 9, .thickness = 3, .gap = -2},
                            .outline = outline,
                            .outline_colour = {10, 20, 30, 200},
                            .dot = true,
                            .dot_size = 3,
                            .colour = {200, 100, 50, 180}};
                const CopiedCode copied = cs2_code_of(c, height);
                EXPECT_TRUE(copied.not_held.empty());
                EXPECT_EQ(copied.code.substr(0, 2), "CS");
                EXPECT_EQ(copied.code.size(), 46u);
                const Read<PastedCrosshair> back = read_crosshair_code(copied.code, height);
                ASSERT_TRUE(back) << back.error();
                EXPECT_EQ(back.value().crosshair, c) << copied.code;
                // The code records the height it was copied at, so reading it back at that height
                // returns the same pixel sizes.
                EXPECT_EQ(std::get<Cs2V1>(read_cs_code(copied.code).value()).screen_height, height);
            }
}

TEST(CopiedCodes, WhatTheCodeCannotHoldIsNamed) {
    // Each row changes one thing from a default Crosshair and expects exactly that loss; the names
    // are compared as a whole list, so count and order matter.
    const std::pair<Crosshair, std::vector<std::string>> rows[] = {
        {Crosshair{.outer = CrosshairLines{}}, {"the outer lines"}},
        {Crosshair{.lines = {.length = 6, .vertical_length = 9}}, {"a separate vertical length"}},
        {Crosshair{.lines = {.opacity = 0.8}}, {"the lines' own opacity"}},
        {Crosshair{.dot = true, .dot_size = 5}, {"a dot size other than the thickness"}},
        {Crosshair{.dot = true, .dot_size = 2, .dot_opacity = 0.5}, {"the dot's own opacity"}},
        {Crosshair{.outline = Outline::full, .outline_thickness = 2},
         {"an outline thicker than 1 pixel"}},
        {Crosshair{.lines = {.gap = -130}}, {"a gap beyond -128 to 127 pixels"}},
        {Crosshair{.lines = {.length = 300}}, {"a length above 255 pixels"}},
        // A dot size or outline thickness that is not drawn is no loss.
        {Crosshair{.outline_thickness = 3, .dot = false, .dot_size = 5}, {}},
    };
    for (const auto& [c, names] : rows) EXPECT_EQ(cs2_code_of(c, 1080).not_held, names);
}

TEST(CopiedCodes, AValorantCrosshairNamesItsOuterLinesAndOpacity) {
    // The code "0" gives the all-default profile, which has outer lines and an inner line opacity
    // of 0.8; both losses are expected, in this order.
    const Crosshair c = read_crosshair_code("0", 1080).value().crosshair;
    EXPECT_EQ(cs2_code_of(c, 1080).not_held,
              (std::vector<std::string>{"the outer lines", "the lines' own opacity"}));
}

}  // namespace
}  // namespace trelvo::codes
