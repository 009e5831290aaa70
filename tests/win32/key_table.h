// The key a keyboard makes for each name of the shared table, written out by hand from the
// Win32 virtual-key list: the oracle for the mapping and the keys the hook tests send.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/win32_key_names.h"

namespace trelvo::win32::test {

// One row of the oracle: a name and the stroke that must produce it.
struct NamedKey {
    std::string name;
    KeyStroke stroke;
};

// Built anew on each call, in table order. The scan code defaults to 0, so only the modifier rows
// give one: the rows where left and right differ.
inline std::vector<NamedKey> expected_keys() {
    std::vector<NamedKey> keys;
    auto add = [&](std::string name, unsigned vk, bool extended = false, unsigned scan = 0) {
        keys.push_back({std::move(name), KeyStroke{vk, scan, extended}});
    };
    // The letter's virtual key is its upper-case ASCII code; for example 'q' gives 'Q', 0x51.
    for (char c = 'a'; c <= 'z'; ++c) add(std::string(1, c), static_cast<unsigned>(c - 'a' + 'A'));
    for (char c = '0'; c <= '9'; ++c) add(std::string(1, c), static_cast<unsigned>(c));
    // VK_F1 to VK_F24 are consecutive, so f24 is VK_F1 + 23.
    for (unsigned f = 1; f <= 24; ++f) add("f" + std::to_string(f), VK_F1 + f - 1);
    add("esc", VK_ESCAPE);
    add("space", VK_SPACE);
    add("enter", VK_RETURN);
    add("tab", VK_TAB);
    add("backspace", VK_BACK);
    // These navigation keys are extended, which keeps them apart from the keypad keys that send
    // the same virtual codes with Num Lock off.
    add("insert", VK_INSERT, true);
    add("delete", VK_DELETE, true);
    add("home", VK_HOME, true);
    add("end", VK_END, true);
    add("page up", VK_PRIOR, true);
    add("page down", VK_NEXT, true);
    add("up", VK_UP, true);
    add("down", VK_DOWN, true);
    add("left", VK_LEFT, true);
    add("right", VK_RIGHT, true);
    add("shift", VK_LSHIFT, false, 0x2A);
    add("right shift", VK_RSHIFT, false, 0x36);
    add("ctrl", VK_LCONTROL, false, 0x1D);
    // Right ctrl and alt gr share their scan code with ctrl and alt and differ only by the
    // extended flag.
    add("right ctrl", VK_RCONTROL, true, 0x1D);
    add("alt", VK_LMENU, false, 0x38);
    add("alt gr", VK_RMENU, true, 0x38);
    add("left windows", VK_LWIN, true);
    add("right windows", VK_RWIN, true);
    add("caps lock", VK_CAPITAL);
    add("-", VK_OEM_MINUS);
    add("=", VK_OEM_PLUS);
    add("[", VK_OEM_4);
    add("]", VK_OEM_6);
    add(";", VK_OEM_1);
    add("'", VK_OEM_7);
    add(",", VK_OEM_COMMA);
    add(".", VK_OEM_PERIOD);
    add("/", VK_OEM_2);
    add("\\", VK_OEM_5);
    add("`", VK_OEM_3);
    // VK_NUMPAD0 to VK_NUMPAD9 are consecutive.
    for (unsigned n = 0; n <= 9; ++n) add("num " + std::to_string(n), VK_NUMPAD0 + n);
    add("num .", VK_DECIMAL);
    add("num +", VK_ADD);
    add("num -", VK_SUBTRACT);
    add("num *", VK_MULTIPLY);
    add("num /", VK_DIVIDE, true);
    // Num enter shares VK_RETURN with enter; only the extended flag tells them apart.
    add("num enter", VK_RETURN, true);
    add("num lock", VK_NUMLOCK, true);
    add("print screen", VK_SNAPSHOT, true);
    add("scroll lock", VK_SCROLL);
    add("pause", VK_PAUSE);
    add("menu", VK_APPS, true);
    return keys;
}

}  // namespace trelvo::win32::test
