// The key names stored in profiles: one table that every system's keyboard hook maps onto,
// so that a name means the same key everywhere and after every restart. Plain C++, no Qt:
// the Windows core is built without it.
#pragma once

#include <span>
#include <string_view>

namespace trelvo {

/// Every name a keyboard hook may report, lower case.
std::span<const std::string_view> key_names();

/// Whether a hook knows name; a bind outside the table is refused at registration.
bool is_key_name(std::string_view name);

}  // namespace trelvo
