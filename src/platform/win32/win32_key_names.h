// Win32 core, no Qt: virtual-key codes and mouse buttons mapped onto the shared key-name table
// (platform/key_names.h), so that a bind means the same key as on X11.
#pragma once

#include <string_view>

namespace trelvo::win32 {

/// One key as Raw Input reports it (RAWKEYBOARD).
struct KeyStroke {
    unsigned vk = 0;        // virtual-key code; Raw Input gives the generic shift, ctrl and alt
    unsigned scan = 0;      // make code
    bool extended = false;  // RI_KEY_E0: right ctrl, alt gr, num enter, the arrow block
};

/// The name of the physical key behind stroke, a view into the shared table; empty for keys
/// the table has no name for (media keys, the ISO key, the ctrl that alt gr fakes, the shift
/// that Windows fakes around the keypad and print screen).
///
/// The keypad has one name per key whatever the state of num lock: with num lock off it sends
/// the codes of the arrow and editing block without the extended flag, and those are named
/// "num 0" to "num 9" and "num ." here. Letters and digits are named by their code, so Shift
/// does not change the name, and neither does the keyboard layout for them.
std::string_view key_name(const KeyStroke& stroke);

/// The mouse buttons the hook reports. The left button is the game's own and is
/// never reported.
enum class MouseButton { right, middle, back, forward };

/// The name of button, a view into the shared names: aim_button_name for the right button, a
/// bindable button's name for the others.
std::string_view button_name(MouseButton button);

}  // namespace trelvo::win32
