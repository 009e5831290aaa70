#include "overlay/frame_cache.h"

#include <algorithm>

#include "overlay/colour_key.h"

namespace trelvo {

const KeyedFrame& FrameCache::get(const FrameKey& key, const std::function<QImage()>& draw) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const auto& e) { return e.first == key; });
    if (it != entries_.end()) {
        std::rotate(it, it + 1, entries_.end());
        return entries_.back().second;
    }
    QImage frame = draw();
    // Set once here, so that showing the frame later never detaches it from this copy.
    frame.setDevicePixelRatio(key.ratio);
    QRegion visible = colour_key_region(frame);
    if (entries_.size() >= capacity_ && !entries_.empty()) entries_.erase(entries_.begin());
    entries_.emplace_back(key, KeyedFrame{std::move(frame), std::move(visible)});
    return entries_.back().second;
}

}  // namespace trelvo
