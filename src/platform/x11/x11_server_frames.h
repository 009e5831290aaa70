// The server's copies of the overlay frames shown lately, so that a slot shown again costs the
// server no pixels; display-free, the caller makes and frees the pixmaps.
#pragma once

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <vector>

namespace trelvo {

class X11ServerFrames {
public:
    /// A dozen overlay frames are a few megabytes of the server's memory.
    explicit X11ServerFrames(std::size_t most = 12) : most_(most) {}

    /// The pixmap held for the frame with this QImage::cacheKey(), now the most recently used;
    /// 0 when none is held.
    unsigned long find(qint64 key);

    /// Holds pixmap for key as the most recently used. When that many are held already, the
    /// least recently used that in_use does not claim makes room: it is returned for the
    /// caller to free (0 when none was let go, and the cache grows past its size).
    unsigned long add(qint64 key, unsigned long pixmap,
                      const std::function<bool(unsigned long)>& in_use);

    /// Every pixmap held, least recently used first; none are held afterwards.
    std::vector<unsigned long> take_all();

    std::size_t size() const { return held_.size(); }

private:
    struct Held {
        qint64 key;
        unsigned long pixmap;
    };
    std::size_t most_;
    // Most recently used last; a dozen entries are searched faster than hashed.
    std::vector<Held> held_;
};

}  // namespace trelvo
