/*
 * Checks read_valorant_code, which reads a semicolon-separated key;value profile into primary and
 * aim ValorantCrosshair settings laid over the defaults, together with whether aim uses the
 * primary and the list of keys it did not read. Each case gives only its changes from a
 * default-constructed crosshair. Junk codes must be refused with an error that contains a stated
 * fragment.
 */
#include "codes/valorant_code.h"

#include <gtest/gtest.h>

namespace trelvo::codes {
namespace {

struct Case {
    const char* what;
    const char* code;
    ValorantCrosshair primary;
    ValorantCrosshair aim;
    // Defaults fit most cases: aim follows the primary and no keys are skipped.
    bool aim_uses_primary = true;
    std::vector<std::string> skipped;
};

// Applies the change to a default-constructed crosshair, so a case lists only what differs from
// the defaults checked below.
ValorantCrosshair with(auto change) {
    ValorantCrosshair c;
    change(c);
    return c;
}

const Case cases[] = {
    {"defaults", "0", {}, {}},
    {"defaults with an ending semicolon", "0;P;", {}, {}},
    {"primary colour outline and inner lines",
     "0;P;c;5;h;0;0l;4;0o;2;0a;1;0f;0;1b;0",
     with([](ValorantCrosshair& c) {
         c.color = 5;
         c.outline = false;
         c.inner.length = 4;
         c.inner.offset = 2;
         c.inner.opacity = 1;
         c.outer.show = false;
     }),
     {},
     true,
     {"0f"}},
    {"custom colour, dot and separate vertical length",
     "0;s;1;P;c;8;u;FF00AA80;b;1;d;1;z;3;a;0.5;0t;1;0l;5;0v;9;0g;1;1t;3;1o;12",
     with([](ValorantCrosshair& c) {
         c.color = 8;
         c.custom = 0xFF00AA80u;
         c.use_custom = true;
         c.dot = true;
         c.dot_thickness = 3;
         c.dot_opacity = 0.5;
         c.inner.thickness = 1;
         c.inner.length = 5;
         c.inner.vertical_length = 9;
         c.inner.separate_vertical = true;
         c.outer.thickness = 3;
         c.outer.offset = 12;
     }),
     {}},
    {"aim section apart from the primary", "0;p;0;P;c;1;A;c;7;0l;10;S;c;3;s;1",
     with([](ValorantCrosshair& c) { c.color = 1; }), with([](ValorantCrosshair& c) {
         // Only the A section's values reach aim; those after S show up in neither crosshair, and
         // p;0 clears aim_uses_primary.
         c.color = 7;
         c.inner.length = 10;
     }),
     false},
    {"unknown keys are kept out, their values unread",
     "0;P;x;whatever;0m;1;1e;2.5;c;2",
     with([](ValorantCrosshair& c) { c.color = 2; }),
     {},
     true,
     {"x", "0m", "1e"}},
    {"a later value of a key wins",
     "0;P;c;1;c;4",
     with([](ValorantCrosshair& c) { c.color = 4; }),
     {}},
};

class ValorantCodes : public testing::TestWithParam<Case> {};

TEST_P(ValorantCodes, ReadToTheirValuesOverTheDefaults) {
    const Case& k = GetParam();
    const Read<ValorantProfile> read = read_valorant_code(k.code);
    ASSERT_TRUE(read) << read.error();
    // The crosshairs are compared inside EXPECT_TRUE; the skipped keys are compared as a list, in
    // the order they appear in the code.
    EXPECT_TRUE(read.value().primary == k.primary);
    EXPECT_TRUE(read.value().aim == k.aim);
    EXPECT_EQ(read.value().aim_uses_primary, k.aim_uses_primary);
    EXPECT_EQ(read.value().skipped_keys, k.skipped);
}

INSTANTIATE_TEST_SUITE_P(Valorant, ValorantCodes, testing::ValuesIn(cases), [](const auto& info) {
    std::string name = info.param.what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(ValorantCodes, TheGamesDefaultsAreTheOnesItDocuments) {
    const ValorantCrosshair c;
    EXPECT_EQ(c.color, 0);
    EXPECT_TRUE(c.outline);
    EXPECT_EQ(c.outline_thickness, 1);
    EXPECT_EQ(c.outline_opacity, 0.5);
    EXPECT_FALSE(c.dot);
    EXPECT_EQ(c.dot_thickness, 2);
    EXPECT_EQ(c.dot_opacity, 1);
    EXPECT_TRUE(c.inner.show && c.outer.show);
    EXPECT_EQ(c.inner.thickness, 2);
    EXPECT_EQ(c.outer.thickness, 2);
    EXPECT_EQ(c.inner.length, 6);
    EXPECT_EQ(c.outer.length, 2);
    EXPECT_EQ(c.inner.offset, 3);
    EXPECT_EQ(c.outer.offset, 10);
    EXPECT_EQ(c.inner.opacity, 0.8);
    EXPECT_EQ(c.outer.opacity, 0.35);
}

TEST(ValorantCodes, JunkIsRefused) {
    // 1.5 for an integer key is refused as out of range rather than as not a number, and a key
    // with no value after it is refused on its own.
    const std::pair<const char*, const char*> junk[] = {
        {"1;P;c;1", "does not start"},
        {"P;c;1", "does not start"},
        {"0;P;c", "has no value"},
        {"0;P;c;red", "not a number"},
        {"0;P;c;9", "outside what the game allows"},
        {"0;P;c;1.5", "outside what the game allows"},
        {"0;P;0l;-1", "outside what the game allows"},
        {"0;P;0a;nan", "not a number"},
        {"0;P;u;FF00AA", "eight hex digits"},
        {"0;P;u;GG00AA00", "eight hex digits"},
        {"0;p;2", "neither 0 nor 1"},
        {"0;;c;1", "empty key"},
    };
    // Each code must fail, and its message must contain the fragment; the whole message is printed
    // on a mismatch.
    for (const auto& [code, says] : junk) {
        const Read<ValorantProfile> read = read_valorant_code(code);
        ASSERT_FALSE(read) << code;
        EXPECT_NE(read.error().find(says), std::string::npos) << code << ": " << read.error();
    }
}

}  // namespace
}  // namespace trelvo::codes
