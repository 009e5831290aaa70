// X11 keysyms onto the shared key names.
#pragma once

#include <string_view>

namespace trelvo {

/// The name of the key whose level-0 keysym is keysym, or empty for a key outside the table.
std::string_view x11_key_name(unsigned long keysym);

}  // namespace trelvo
