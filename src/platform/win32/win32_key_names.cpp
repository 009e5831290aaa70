#include "platform/win32/win32_key_names.h"

#include <windows.h>

#include <string>

#include "platform/key_names.h"

namespace trelvo::win32 {

namespace {

// The table's own view of name, so that the result outlives every caller; empty when the
// table does not have it.
std::string_view table_name(std::string_view name) {
    for (std::string_view n : key_names())
        if (n == name) return n;
    return {};
}

// A scan code of the ctrl that Windows sends before alt gr on layouts that have one.
constexpr unsigned altgr_fake_ctrl_scan = 0x21D;
constexpr unsigned right_shift_scan = 0x36;

std::string_view named(const KeyStroke& k) {
    const unsigned vk = k.vk;
    const bool ext = k.extended;
    switch (vk) {
        case VK_ESCAPE: return "esc";
        case VK_SPACE: return "space";
        case VK_RETURN: return ext ? "num enter" : "enter";
        case VK_TAB: return "tab";
        case VK_BACK: return "backspace";
        // The editing and arrow block is extended; the same codes without the flag come from
        // the keypad with num lock off.
        case VK_INSERT: return ext ? "insert" : "num 0";
        case VK_DELETE: return ext ? "delete" : "num .";
        case VK_HOME: return ext ? "home" : "num 7";
        case VK_END: return ext ? "end" : "num 1";
        case VK_PRIOR: return ext ? "page up" : "num 9";
        case VK_NEXT: return ext ? "page down" : "num 3";
        case VK_UP: return ext ? "up" : "num 8";
        case VK_DOWN: return ext ? "down" : "num 2";
        case VK_LEFT: return ext ? "left" : "num 4";
        case VK_RIGHT: return ext ? "right" : "num 6";
        case VK_CLEAR: return "num 5";
        // An extended shift is one Windows fakes around the keypad's keys with num lock on and
        // around print screen; the player pressed no shift.
        case VK_SHIFT:
            if (ext) return "";
            return k.scan == right_shift_scan ? "right shift" : "shift";
        case VK_LSHIFT: return "shift";
        case VK_RSHIFT: return "right shift";
        case VK_CONTROL:
            if (k.scan == altgr_fake_ctrl_scan) return "";
            return ext ? "right ctrl" : "ctrl";
        case VK_LCONTROL: return k.scan == altgr_fake_ctrl_scan ? "" : "ctrl";
        case VK_RCONTROL: return "right ctrl";
        case VK_MENU: return ext ? "alt gr" : "alt";
        case VK_LMENU: return "alt";
        case VK_RMENU: return "alt gr";
        case VK_LWIN: return "left windows";
        case VK_RWIN: return "right windows";
        case VK_CAPITAL: return "caps lock";
        case VK_OEM_MINUS: return "-";
        case VK_OEM_PLUS: return "=";
        case VK_OEM_4: return "[";
        case VK_OEM_6: return "]";
        case VK_OEM_1: return ";";
        case VK_OEM_7: return "'";
        case VK_OEM_COMMA: return ",";
        case VK_OEM_PERIOD: return ".";
        case VK_OEM_2: return "/";
        case VK_OEM_5: return "\\";
        case VK_OEM_3: return "`";
        case VK_DECIMAL: return "num .";
        case VK_ADD: return "num +";
        case VK_SUBTRACT: return "num -";
        case VK_MULTIPLY: return "num *";
        case VK_DIVIDE: return "num /";
        case VK_NUMLOCK: return "num lock";
        case VK_SNAPSHOT: return "print screen";
        case VK_SCROLL: return "scroll lock";
        case VK_PAUSE: return "pause";
        case VK_APPS: return "menu";
        default: return {};
    }
}

}  // namespace

std::string_view key_name(const KeyStroke& stroke) {
    const unsigned vk = stroke.vk;
    std::string built;
    if (vk >= 'A' && vk <= 'Z') {
        built = static_cast<char>(vk - 'A' + 'a');
    } else if (vk >= '0' && vk <= '9') {
        built = static_cast<char>(vk);
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        built = "num ";
        built += static_cast<char>('0' + (vk - VK_NUMPAD0));
    } else if (vk >= VK_F1 && vk <= VK_F24) {
        // Appended rather than "f" + to_string(...): g++ 12 at -O3 misreads that as an
        // overlapping copy (-Wrestrict).
        built = "f";
        built += std::to_string(vk - VK_F1 + 1);
    } else {
        return table_name(named(stroke));
    }
    return table_name(built);
}

std::string_view button_name(MouseButton button) {
    // Views into the shared list, like the keys' names; a name missing there comes back empty.
    const auto bindable = [](std::string_view name) -> std::string_view {
        for (std::string_view n : mouse_button_names())
            if (n == name) return n;
        return {};
    };
    switch (button) {
        case MouseButton::right: return aim_button_name;
        case MouseButton::middle: return bindable("mouse3");
        case MouseButton::back: return bindable("mouse4");
        case MouseButton::forward: return bindable("mouse5");
    }
    return {};
}

}  // namespace trelvo::win32
