// A picture at half its size, for a quick first look at a large one.
#pragma once

#include <QImage>

namespace trelvo {

/// image at half its width and height (a last odd row or column left out), as
/// Format_RGBA8888_Premultiplied: each pixel the rounded mean of a 2 × 2 block, colours
/// weighted by alpha. A far coarser filter than Lanczos3 at a small part of its cost, for a
/// first look at a large picture.
QImage halved(const QImage& image);

}  // namespace trelvo
