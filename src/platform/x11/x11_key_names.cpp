/*
 * Turns X11 keysyms, and XKB keys with their place and per-group level-0 keysyms, into the shared
 * key names. Single keysyms go through contiguous ranges for letters, digits and F-keys, then a
 * fixed table. Whole keys first name the digit row by place, then try the keysym in the group XKB
 * would use, then every group in turn. Unknown keys get an empty name, which callers treat as "not
 * reported".
 */
#include "platform/x11/x11_key_names.h"

#include <X11/extensions/XKB.h>
#include <X11/keysym.h>

#include <array>
#include <utility>

namespace trelvo {

namespace {

using namespace std::string_view_literals;

// Keypad keys are named by their place, so both keysyms of each (Num Lock on and off) count.
constexpr std::array<std::pair<unsigned long, std::string_view>, 70> named{{
    {XK_Escape, "esc"sv},
    {XK_space, "space"sv},
    {XK_Return, "enter"sv},
    {XK_Tab, "tab"sv},
    {XK_ISO_Left_Tab, "tab"sv},
    {XK_BackSpace, "backspace"sv},
    {XK_Insert, "insert"sv},
    {XK_Delete, "delete"sv},
    {XK_Home, "home"sv},
    {XK_End, "end"sv},
    {XK_Prior, "page up"sv},
    {XK_Next, "page down"sv},
    {XK_Up, "up"sv},
    {XK_Down, "down"sv},
    {XK_Left, "left"sv},
    {XK_Right, "right"sv},
    {XK_Shift_L, "shift"sv},
    {XK_Shift_R, "right shift"sv},
    {XK_Control_L, "ctrl"sv},
    {XK_Control_R, "right ctrl"sv},
    {XK_Alt_L, "alt"sv},
    {XK_Meta_L, "alt"sv},
    {XK_Alt_R, "alt gr"sv},
    {XK_ISO_Level3_Shift, "alt gr"sv},
    {XK_Super_L, "left windows"sv},
    {XK_Super_R, "right windows"sv},
    {XK_Caps_Lock, "caps lock"sv},
    {XK_minus, "-"sv},
    {XK_equal, "="sv},
    {XK_bracketleft, "["sv},
    {XK_bracketright, "]"sv},
    {XK_semicolon, ";"sv},
    {XK_apostrophe, "'"sv},
    {XK_comma, ","sv},
    {XK_period, "."sv},
    {XK_slash, "/"sv},
    {XK_backslash, "\\"sv},
    {XK_grave, "`"sv},
    {XK_KP_0, "num 0"sv},
    {XK_KP_Insert, "num 0"sv},
    {XK_KP_1, "num 1"sv},
    {XK_KP_End, "num 1"sv},
    {XK_KP_2, "num 2"sv},
    {XK_KP_Down, "num 2"sv},
    {XK_KP_3, "num 3"sv},
    {XK_KP_Next, "num 3"sv},
    {XK_KP_4, "num 4"sv},
    {XK_KP_Left, "num 4"sv},
    {XK_KP_5, "num 5"sv},
    {XK_KP_Begin, "num 5"sv},
    {XK_KP_6, "num 6"sv},
    {XK_KP_Right, "num 6"sv},
    {XK_KP_7, "num 7"sv},
    {XK_KP_Home, "num 7"sv},
    {XK_KP_8, "num 8"sv},
    {XK_KP_Up, "num 8"sv},
    {XK_KP_9, "num 9"sv},
    {XK_KP_Prior, "num 9"sv},
    {XK_KP_Decimal, "num ."sv},
    {XK_KP_Delete, "num ."sv},
    {XK_KP_Add, "num +"sv},
    {XK_KP_Subtract, "num -"sv},
    {XK_KP_Multiply, "num *"sv},
    {XK_KP_Divide, "num /"sv},
    {XK_KP_Enter, "num enter"sv},
    {XK_Num_Lock, "num lock"sv},
    {XK_Print, "print screen"sv},
    {XK_Scroll_Lock, "scroll lock"sv},
    {XK_Pause, "pause"sv},
    {XK_Menu, "menu"sv},
}};

constexpr std::array<std::string_view, 26> letters{
    "a"sv, "b"sv, "c"sv, "d"sv, "e"sv, "f"sv, "g"sv, "h"sv, "i"sv, "j"sv, "k"sv, "l"sv, "m"sv,
    "n"sv, "o"sv, "p"sv, "q"sv, "r"sv, "s"sv, "t"sv, "u"sv, "v"sv, "w"sv, "x"sv, "y"sv, "z"sv};
constexpr std::array<std::string_view, 10> digits{"0"sv, "1"sv, "2"sv, "3"sv, "4"sv,
                                                  "5"sv, "6"sv, "7"sv, "8"sv, "9"sv};
constexpr std::array<std::string_view, 24> function_keys{
    "f1"sv,  "f2"sv,  "f3"sv,  "f4"sv,  "f5"sv,  "f6"sv,  "f7"sv,  "f8"sv,
    "f9"sv,  "f10"sv, "f11"sv, "f12"sv, "f13"sv, "f14"sv, "f15"sv, "f16"sv,
    "f17"sv, "f18"sv, "f19"sv, "f20"sv, "f21"sv, "f22"sv, "f23"sv, "f24"sv};

}  // namespace

std::string_view x11_key_name(unsigned long keysym) {
    // Level 0 is lower case, but a layout may put a capital there; the name is the same key.
    if (keysym >= XK_a && keysym <= XK_z) return letters[keysym - XK_a];
    // Capitals map onto the same names: XK_C - XK_A is 2, giving "c".
    if (keysym >= XK_A && keysym <= XK_Z) return letters[keysym - XK_A];
    if (keysym >= XK_0 && keysym <= XK_9) return digits[keysym - XK_0];
    // The F-key keysyms are consecutive, so F24 - F1 = 23 picks "f24", the last entry.
    if (keysym >= XK_F1 && keysym <= XK_F24) return function_keys[keysym - XK_F1];
    // A linear scan of the 70 entries; keysyms listed twice carry the same name, so the first
    // match is the answer.
    for (const auto& [sym, name] : named)
        if (sym == keysym) return name;
    return {};
}

int x11_key_group(const X11Key& key, int group) {
    const int groups = static_cast<int>(key.level0.size());
    // A key with no groups has no symbols to choose from; 0 is returned rather than dividing by
    // zero below.
    if (groups == 0) return 0;
    if (group >= 0 && group < groups) return group;
    // The bits of XkbOutOfRangeGroupAction and XkbOutOfRangeGroupNumber (XKBstr.h, which
    // needs Xlib).
    switch (key.group_info & 0xc0) {
        // Below range goes to the first group, above it to the last: with 2 groups, group 5 gives
        // 1.
        case XkbClampIntoRange: return group < 0 ? 0 : groups - 1;
        case XkbRedirectIntoRange: {
            // Bits 4 and 5 of group_info hold the group to redirect to, 0 to 3.
            const int target = (key.group_info & 0x30) >> 4;
            // A redirect target the key does not have falls back to group 0.
            return target < groups ? target : 0;
        }
        // Wraps both ways: with 2 groups, -1 gives 1 and 5 gives 1.
        default: return ((group % groups) + groups) % groups;
    }
}

std::string_view x11_key_name(const X11Key& key, int group) {
    // By place: AE01 is "1" whether it types "1", "&" or "+" unshifted.
    if (key.xkb_name.size() == 4 && key.xkb_name.starts_with("AE")) {
        const char tens = key.xkb_name[2], ones = key.xkb_name[3];
        // AE01 to AE09 give "1" to "9" by their last character.
        if (tens == '0' && ones >= '1' && ones <= '9') return digits[ones - '0'];
        // AE10 is the tenth key of the row, named "0".
        if (tens == '1' && ones == '0') return digits[0];
    }
    if (key.level0.empty()) return {};
    // x11_key_group returns an index within level0 here, since level0 is not empty.
    const std::string_view in_use = x11_key_name(key.level0[x11_key_group(key, group)]);
    if (!in_use.empty()) return in_use;
    // The first group whose keysym has a name wins, so a "us,ru" key is named by its Latin letter
    // even while the Russian group is locked.
    for (const unsigned long sym : key.level0) {
        const std::string_view name = x11_key_name(sym);
        if (!name.empty()) return name;
    }
    return {};
}

}  // namespace trelvo
