// Every X11 keysym lands on the shared table, and every name of the table can be reached.
#include "platform/x11/x11_key_names.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/key_names.h"

namespace trelvo {
namespace {

// Upper case XK_Z gives "z", keypad Home and 7 share "num 7", right Alt gives "alt gr";
// punctuation and accented letters outside the table, and XK_VoidSymbol, give the empty string.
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
    // An empty name means the keysym is unmapped; every other one must be a name is_key_name
    // accepts.
    for (unsigned long sym = 0; sym <= 0xFFFF; ++sym) {
        const std::string_view name = x11_key_name(sym);
        if (name.empty()) continue;
        EXPECT_TRUE(is_key_name(name)) << name;
        reached.emplace(name);
    }
    // Each table name must come from at least one keysym up to 0xFFFF, so none is unreachable.
    for (std::string_view name : key_names())
        EXPECT_TRUE(reached.contains(std::string(name))) << "no keysym for " << name;
}

}  // namespace
}  // namespace trelvo
