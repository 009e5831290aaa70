/*
 * Keeps a LiveState's slot list, binds and custom images consistent when slots are added or
 * removed, and builds the texts that the rows and the add button show.
 */
#include "slots/slot_rules.h"

#include <algorithm>
#include <limits>

#include "slots/bind_table.h"

namespace trelvo {

// Numbers of removed slots are never reused: {1, 2, 5} gives 6. The caller must keep the maximum
// below the greatest SlotNumber, as can_add_slot checks.
SlotNumber next_slot_number(const std::vector<SlotNumber>& listed) {
    return listed.empty() ? 1 : *std::max_element(listed.begin(), listed.end()) + 1;
}

bool can_add_slot(const LiveState& live) {
    const auto& listed = live.active_slots;
    // A list longer than max_skins, read from a file, also stops adding.
    if (listed.size() >= max_skins) return false;
    // The largest number has no successor.
    return std::find(listed.begin(), listed.end(), std::numeric_limits<SlotNumber>::max()) ==
           listed.end();
}

SlotNumber add_slot(LiveState& live) {
    const SlotNumber slot = next_slot_number(live.active_slots);
    live.active_slots.push_back(slot);
    // A file may already hold a bind under this number without listing the slot; it is
    // cleared in its place.
    live.keybinds.set(slot, std::nullopt);
    return slot;
}

// Only the first listed copy of slot is removed. The bind and image entries are erased whether or
// not the slot was listed.
void remove_slot(LiveState& live, SlotNumber slot) {
    auto& listed = live.active_slots;
    if (auto it = std::find(listed.begin(), listed.end(), slot); it != listed.end())
        listed.erase(it);
    live.keybinds.erase(slot);
    live.custom_photos.erase(slot);
    live.custom_raw_images.erase(slot);
    live.custom_image_text.erase(slot);
}

// 5 is the last "Skin", 6 the first "Custom".
QString slot_caption(SlotNumber slot) {
    return (is_custom_slot(slot) ? QStringLiteral("Custom %1") : QStringLiteral("Skin %1"))
        .arg(slot);
}

// Null, no value and an empty key all give "[NONE]"; "esc" gives "[ESC]".
QString bind_caption(const std::optional<KeyName>* bind) {
    if (!bind || !bind->has_value() || (*bind)->isEmpty()) return QStringLiteral("[NONE]");
    return QStringLiteral("[%1]").arg((*bind)->toUpper());
}

QString bind_tooltip(const std::optional<KeyName>* bind) {
    if (!bind || *bind != clear_bind_key) return {};
    return QStringLiteral(
        "\"esc\" is the key that clears a bind, so this bind from the file is "
        "kept but never switches the crosshair. Click to bind another key.");
}

// The count is not capped: a file listing 16 slots shows "(16/15)".
QString add_slot_caption(const LiveState& live) {
    return QStringLiteral("+ ADD SLOT (%1/%2)").arg(live.active_slots.size()).arg(max_skins);
}

}  // namespace trelvo
