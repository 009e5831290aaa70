#include "platform/x11/x11_server_frames.h"

#include <algorithm>

namespace trelvo {

unsigned long X11ServerFrames::find(qint64 key) {
    auto held =
        std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.key == key; });
    if (held == held_.end()) return 0;
    std::rotate(held, held + 1, held_.end());
    return held_.back().pixmap;
}

unsigned long X11ServerFrames::add(qint64 key, unsigned long pixmap,
                                   const std::function<bool(unsigned long)>& in_use) {
    unsigned long freed = 0;
    // The window only ever takes copies of these, so the least recently used can go, unless a
    // bound key may still show it or the window may need it again after an exposure.
    if (held_.size() >= most_) {
        auto spare = std::find_if(held_.begin(), held_.end(),
                                  [&](const Held& h) { return !in_use(h.pixmap); });
        if (spare != held_.end()) {
            freed = spare->pixmap;
            held_.erase(spare);
        }
    }
    held_.push_back({key, pixmap});
    return freed;
}

std::vector<unsigned long> X11ServerFrames::take_all() {
    std::vector<unsigned long> all;
    all.reserve(held_.size());
    for (const Held& h : held_) all.push_back(h.pixmap);
    held_.clear();
    return all;
}

}  // namespace trelvo
