// The frames of the slots shown lately, so that switching back to one draws nothing.
#pragma once

#include <QImage>
#include <QRegion>
#include <cstddef>
#include <functional>
#include <vector>

namespace trelvo {

/// Everything a slot's frame is drawn from; photo is the picture's QImage::cacheKey(), which
/// changes whenever the picture does, or 0 when the slot shows none.
struct FrameKey {
    int size = 0;
    int slot = 0;
    QRgb colour = 0;
    qint64 photo = 0;
    bool outline = false;
    qreal ratio = 1.0;
    bool operator==(const FrameKey&) const = default;
};

/// A frame and the region of it that the colour key lets through.
struct KeyedFrame {
    QImage frame;
    QRegion visible;
};

/// The frames of the last few keys, most recently used kept.
class FrameCache {
public:
    explicit FrameCache(std::size_t capacity = 12) : capacity_(capacity) {}

    /// The frame for key, at key.ratio: the one held, or the one draw() makes, which is then
    /// held in place of the least recently used.
    const KeyedFrame& get(const FrameKey& key, const std::function<QImage()>& draw);

    std::size_t size() const { return entries_.size(); }

private:
    std::size_t capacity_;
    // Most recently used last; a dozen entries are searched faster than hashed.
    std::vector<std::pair<FrameKey, KeyedFrame>> entries_;
};

}  // namespace trelvo
