// Black is the overlay's transparent colour: the visible part of a frame as a region.
#pragma once

#include <QImage>
#include <QRegion>

namespace trelvo {

/// The pixels of frame that are not exactly #000000 (alpha is ignored).
QRegion colour_key_region(const QImage& frame);

/// frame as it looks over whatever lies behind the overlay: its exactly black pixels (alpha
/// ignored) transparent, every other pixel opaque as drawn.
QImage keyed_out(const QImage& frame);

}  // namespace trelvo
