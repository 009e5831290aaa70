// Adding and deleting slots on the live state, and the captions the rows show.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "profiles/profile.h"

namespace trelvo {

inline constexpr int max_skins = 15;

/// Slots up to this number are the built-in skins.
inline constexpr SlotNumber last_builtin_slot = 5;

constexpr bool is_custom_slot(SlotNumber slot) { return slot > last_builtin_slot; }

/// One above the largest listed slot, or 1 for an empty list; the largest is below the
/// greatest SlotNumber (can_add_slot says so).
SlotNumber next_slot_number(const std::vector<SlotNumber>& listed);

/// Adding stops once a profile lists max_skins slots (a file may hold more), or when the next
/// number would not fit a SlotNumber.
bool can_add_slot(const LiveState& live);

/// Appends the next slot without a bind and returns its number.
SlotNumber add_slot(LiveState& live);

/// Removes slot from the list, its bind and its images, where they are present.
void remove_slot(LiveState& live, SlotNumber slot);

/// "Skin 3", "Custom 7".
QString slot_caption(SlotNumber slot);

/// "[1]" for a bound key (upper case), "[NONE]" for no bind or an empty one.
QString bind_caption(const std::optional<KeyName>* bind);

/// Why a bind has no hotkey, for its button's tooltip: a bind to the reserved clear_bind_key,
/// which only a file can hold. Empty for every other bind.
QString bind_tooltip(const std::optional<KeyName>* bind);

/// "+ ADD SLOT (6/15)".
QString add_slot_caption(const LiveState& live);

}  // namespace trelvo
