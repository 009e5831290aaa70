/*
 * Holds the fixed table of key names and the short list of bindable mouse buttons, and answers by
 * linear search whether a name is in one of them. Every lookup goes to these two arrays, so a name
 * added to the table becomes valid for every hook with no other change.
 */
#include "platform/key_names.h"

#include <algorithm>
#include <array>

namespace trelvo {

namespace {

using namespace std::string_view_literals;

// The element type is deduced from the string_view literals and the size from the number of
// entries, so the array grows with the list.
constexpr std::array names{
    "a"sv,
    "b"sv,
    "c"sv,
    "d"sv,
    "e"sv,
    "f"sv,
    "g"sv,
    "h"sv,
    "i"sv,
    "j"sv,
    "k"sv,
    "l"sv,
    "m"sv,
    "n"sv,
    "o"sv,
    "p"sv,
    "q"sv,
    "r"sv,
    "s"sv,
    "t"sv,
    "u"sv,
    "v"sv,
    "w"sv,
    "x"sv,
    "y"sv,
    "z"sv,
    "0"sv,
    "1"sv,
    "2"sv,
    "3"sv,
    "4"sv,
    "5"sv,
    "6"sv,
    "7"sv,
    "8"sv,
    "9"sv,
    "f1"sv,
    "f2"sv,
    "f3"sv,
    "f4"sv,
    "f5"sv,
    "f6"sv,
    "f7"sv,
    "f8"sv,
    "f9"sv,
    "f10"sv,
    "f11"sv,
    "f12"sv,
    "f13"sv,
    "f14"sv,
    "f15"sv,
    "f16"sv,
    "f17"sv,
    "f18"sv,
    "f19"sv,
    "f20"sv,
    "f21"sv,
    "f22"sv,
    "f23"sv,
    "f24"sv,
    "esc"sv,
    "space"sv,
    "enter"sv,
    "tab"sv,
    "backspace"sv,
    "insert"sv,
    "delete"sv,
    "home"sv,
    "end"sv,
    "page up"sv,
    "page down"sv,
    "up"sv,
    "down"sv,
    "left"sv,
    "right"sv,
    "shift"sv,
    "right shift"sv,
    "ctrl"sv,
    "right ctrl"sv,
    "alt"sv,
    "alt gr"sv,
    "left windows"sv,
    "right windows"sv,
    "caps lock"sv,
    "-"sv,
    "="sv,
    "["sv,
    "]"sv,
    ";"sv,
    "'"sv,
    ","sv,
    "."sv,
    "/"sv,
    "\\"sv,
    "`"sv,
    "num 0"sv,
    "num 1"sv,
    "num 2"sv,
    "num 3"sv,
    "num 4"sv,
    "num 5"sv,
    "num 6"sv,
    "num 7"sv,
    "num 8"sv,
    "num 9"sv,
    "num ."sv,
    "num +"sv,
    "num -"sv,
    "num *"sv,
    "num /"sv,
    "num enter"sv,
    "num lock"sv,
    "print screen"sv,
    "scroll lock"sv,
    "pause"sv,
    "menu"sv,
};

// mouse2, the aim button, is not listed here, so is_bind_name answers false for it.
constexpr std::array buttons{"mouse3"sv, "mouse4"sv, "mouse5"sv};

}  // namespace

std::span<const std::string_view> key_names() { return names; }

bool is_key_name(std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::span<const std::string_view> mouse_button_names() { return buttons; }

// Searches the key table first and then the buttons; "mouse4", for example, fails the first search
// and matches the second.
bool is_bind_name(std::string_view name) {
    return is_key_name(name) || std::find(buttons.begin(), buttons.end(), name) != buttons.end();
}

}  // namespace trelvo
