// The key names stored in profiles: one table that every system's keyboard hook maps onto,
// so that a name means the same key everywhere and after every restart. Plain C++, no Qt:
// the Windows core is built without it.
#pragma once

#include <span>
#include <string_view>

namespace trelvo {

/// Every name a keyboard hook may report, lower case.
std::span<const std::string_view> key_names();

/// Whether name is a key of the table.
bool is_key_name(std::string_view name);

/// The mouse buttons a bind may take: the middle button and the two side buttons (back,
/// forward). The left and right buttons are the game's own and are never bound.
std::span<const std::string_view> mouse_button_names();

/// The right button, which a hook reports to its input filter (aiming) but never binds.
inline constexpr std::string_view aim_button_name = "mouse2";

/// Whether a bind may hold name: a key of the table or a bindable mouse button. A hook refuses
/// any other name at registration.
bool is_bind_name(std::string_view name);

}  // namespace trelvo
