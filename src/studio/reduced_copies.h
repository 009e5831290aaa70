// Copies of a large picture reduced once, from which the preview shows it at a new size at
// once while the exact resize of the picture itself is still being made.
#pragma once

#include <QImage>
#include <QRect>
#include <vector>

namespace trelvo {

class ReducedCopies {
public:
    /// A copy is used for a size only when it is at least this many times that size on each
    /// axis (or keeps the picture's own side). Nearer, the approximation drifts from the exact
    /// resize where hard edges ring: at 1.5 by up to 15 steps on photo-like pictures, at 2 by
    /// at most 6; further, it costs more.
    static constexpr double margin = 2.0;

    ReducedCopies() = default;
    /// Copies of picture for layers of min_side to max_side: from margin × max_side down to
    /// margin × min_side, each about 1/√2 of the one before, of at most that side on each axis
    /// (the layer is square whatever the picture's shape). None when the picture is no larger
    /// than the first copy. Costs about one exact resize of picture: run it off the UI thread.
    ReducedCopies(const QImage& picture, int min_side, int max_side);

    bool empty() const { return levels_.empty(); }
    /// The largest copy first, in Format_RGBA8888_Premultiplied.
    const std::vector<QImage>& levels() const { return levels_; }

    /// part of the picture resized to side × side (in that square's coordinates, clipped to
    /// it), in Format_RGBA8888: within a few steps of lanczos3_resize(picture, side, side), at a
    /// cost that grows with part rather than with the picture.
    QImage resize(int side, QRect part) const;

private:
    QSize picture_;
    std::vector<QImage> levels_;
};

}  // namespace trelvo
