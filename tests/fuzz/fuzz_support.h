// What the harnesses compare: two live states hold the same slots, binds, colour and pictures.
#pragma once

#include <cstdlib>

#include "profiles/profile.h"

namespace trelvo::fuzz {

inline bool same_pictures(const OrderedMap<SlotNumber, QImage>& a,
                          const OrderedMap<SlotNumber, QImage>& b) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first) return false;
        if (ia->second.convertToFormat(QImage::Format_ARGB32) !=
            ib->second.convertToFormat(QImage::Format_ARGB32))
            return false;
    }
    return true;
}

inline bool same_live_state(const LiveState& a, const LiveState& b) {
    return a.active_slots == b.active_slots && a.keybinds == b.keybinds && a.color == b.color &&
           same_pictures(a.custom_raw_images, b.custom_raw_images) &&
           same_pictures(a.custom_photos, b.custom_photos);
}

/// A broken property: libFuzzer keeps the input that broke it.
inline void require(bool property) {
    if (!property) std::abort();
}

}  // namespace trelvo::fuzz
