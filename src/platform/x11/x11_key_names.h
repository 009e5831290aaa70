// X11 keysyms and XKB key places onto the shared key names.
#pragma once

#include <span>
#include <string_view>

namespace trelvo {

/// The name of the key whose level-0 keysym is keysym, or empty for a key outside the table.
std::string_view x11_key_name(unsigned long keysym);

/// One key of the server's XKB keymap, as much as naming it needs.
struct X11Key {
    /// The key's place on the keyboard ("AE01", "AC01"), whatever it types.
    std::string_view xkb_name;
    /// The keysym at level 0 of each of the key's groups.
    std::span<const unsigned long> level0;
    /// XkbKeyGroupInfo: how a group beyond the key's own is brought into range.
    unsigned char group_info = 0;
};

/// The group of key's symbols that XKB uses while group is the keyboard's group.
int x11_key_group(const X11Key& key, int group);

/// The name of key while group is locked, or empty for a key outside the table.
/// The digit row (AE01 … AE10) is "1" … "0" on every layout: French AZERTY types "&" and "'"
/// there unshifted. Every other key is named by its level-0 keysym in the group in use, and
/// where that has no name (a Cyrillic letter), by the first of its groups whose keysym has one.
std::string_view x11_key_name(const X11Key& key, int group);

}  // namespace trelvo
