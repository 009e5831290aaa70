// Every X11 keysym lands on the shared table, and every name of the table can be reached; keys
// of a keymap are named by place on the digit row and by layout elsewhere.
#include "platform/x11/x11_key_names.h"

#include <X11/extensions/XKB.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/key_names.h"

namespace trelvo {
namespace {

TEST(X11KeyNames, LevelZeroKeysymsGiveTheirNames) {
    const std::pair<unsigned long, const char*> cases[] = {
        {XK_a, "a"},           {XK_Z, "z"},          {XK_1, "1"},
        {XK_F24, "f24"},       {XK_Escape, "esc"},   {XK_Prior, "page up"},
        {XK_KP_Home, "num 7"}, {XK_KP_7, "num 7"},   {XK_KP_Enter, "num enter"},
        {XK_backslash, "\\"},  {XK_Alt_R, "alt gr"}, {XK_Super_L, "left windows"},
        {XK_exclam, ""},       {XK_agrave, ""},      {XK_VoidSymbol, ""},
    };
    for (const auto& [sym, name] : cases) EXPECT_EQ(x11_key_name(sym), name) << sym;
}

TEST(X11KeyNames, CoverTheWholeTableAndNothingOutsideIt) {
    std::set<std::string> reached;
    for (unsigned long sym = 0; sym <= 0xFFFF; ++sym) {
        const std::string_view name = x11_key_name(sym);
        if (name.empty()) continue;
        EXPECT_TRUE(is_key_name(name)) << name;
        reached.emplace(name);
    }
    for (std::string_view name : key_names())
        EXPECT_TRUE(reached.contains(std::string(name))) << "no keysym for " << name;
}

// The group_info byte of a key with that many groups and that out-of-range rule.
unsigned char info(int groups, int rule = XkbWrapIntoRange, int redirect_to = 0) {
    return static_cast<unsigned char>(groups | rule | (redirect_to << 4));
}

struct KeyCase {
    const char* what;
    const char* place;
    std::vector<unsigned long> level0;
    int group;
    const char* name;
    int rule = XkbWrapIntoRange;
    int redirect_to = 0;
};

TEST(X11KeyNames, KeysOfAKeymapAreNamedByPlaceOnTheDigitRowAndByLayoutElsewhere) {
    const KeyCase cases[] = {
        {"us 1", "AE01", {XK_1}, 0, "1"},
        {"us 0", "AE10", {XK_0}, 0, "0"},
        {"fr & (1 with Shift)", "AE01", {XK_ampersand}, 0, "1"},
        {"fr ' is a named keysym, still 4", "AE04", {XK_apostrophe}, 0, "4"},
        {"fr - is a named keysym, still 6", "AE06", {XK_minus}, 0, "6"},
        {"fr agrave", "AE10", {XK_agrave}, 0, "0"},
        {"the key after the digits is no digit", "AE11", {XK_minus}, 0, "-"},
        {"AE12", "AE12", {XK_equal}, 0, "="},
        {"de sharp s: nothing", "AE11", {XK_ssharp}, 0, ""},
        {"an unknown place is named by its keysym", "AE1", {XK_k}, 0, "k"},
        {"fr q", "AC01", {XK_q}, 0, "q"},
        {"fr a", "AD01", {XK_a}, 0, "a"},
        {"de z", "AD06", {XK_z}, 0, "z"},
        {"de y", "AB01", {XK_y}, 0, "y"},
        {"dvorak apostrophe", "AD01", {XK_apostrophe}, 0, "'"},
        {"a capital at level 0", "AC01", {XK_Q}, 0, "q"},
        {"us,fr in group 0", "AD01", {XK_q, XK_a}, 0, "q"},
        {"us,fr in group 1", "AD01", {XK_q, XK_a}, 1, "a"},
        {"us,ru in group 1: Cyrillic has no name", "AD01", {XK_q, XK_Cyrillic_shorti}, 1, "q"},
        {"ru,us in group 0", "AD01", {XK_Cyrillic_shorti, XK_q}, 0, "q"},
        {"ru alone", "AD01", {XK_Cyrillic_shorti}, 0, ""},
        {"us,ru digits in group 1", "AE03", {XK_3, XK_3}, 1, "3"},
        {"one group seen from group 1", "ESC", {XK_Escape}, 1, "esc"},
        {"no symbols", "I120", {}, 0, ""},
        {"wrap into range", "AC05", {XK_a, XK_b, XK_c}, 3, "a"},
        {"clamp into range", "AC05", {XK_a, XK_b, XK_c}, 3, "c", XkbClampIntoRange},
        {"redirect", "AC05", {XK_a, XK_b, XK_c}, 3, "b", XkbRedirectIntoRange, 1},
        {"fall back past an unnamed group", "AC05", {XK_Cyrillic_a, XK_Greek_alpha, XK_x}, 0, "x"},
    };
    for (const auto& c : cases) {
        const X11Key key{c.place, c.level0,
                         info(static_cast<int>(c.level0.size()), c.rule, c.redirect_to)};
        EXPECT_EQ(x11_key_name(key, c.group), c.name) << c.what;
    }
}

TEST(X11KeyNames, AGroupBeyondTheKeysOwnIsBroughtIntoRangeByItsRule) {
    const unsigned long syms[] = {XK_a, XK_b, XK_c};
    const struct {
        int groups;
        unsigned char group_info;
        int group;
        int used;
    } cases[] = {
        {3, info(3), 0, 0},
        {3, info(3), 2, 2},
        {3, info(3), 3, 0},
        {2, info(2), 3, 1},
        {1, info(1), 3, 0},
        {3, info(3, XkbClampIntoRange), 3, 2},
        {2, info(2, XkbClampIntoRange), 3, 1},
        {3, info(3, XkbRedirectIntoRange, 1), 3, 1},
        {2, info(2, XkbRedirectIntoRange, 3), 2, 0},
        {0, info(0), 2, 0},
    };
    for (const auto& c : cases) {
        const X11Key key{"AC01", std::span(syms, static_cast<size_t>(c.groups)), c.group_info};
        EXPECT_EQ(x11_key_group(key, c.group), c.used)
            << c.groups << " groups, info " << int(c.group_info) << ", group " << c.group;
    }
}

}  // namespace
}  // namespace trelvo
