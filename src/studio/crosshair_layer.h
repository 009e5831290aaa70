// The picture of a crosshair layer, drawn from its parameters at the size it is shown at.
#pragma once

#include <QImage>

#include "codes/crosshair.h"
#include "studio/layer.h"

namespace trelvo {

/// The darkest grey that stays visible over the overlay's black at alpha: black is the
/// transparent colour, so a pixel mixed to (0, 0, 0) would vanish. 1 from alpha 128 up.
int darkest_visible_grey(int alpha);

/// crosshair with its sizes as drawn on a side × side square: each times side / canvas_side,
/// to the nearest pixel (halves away from zero), a thickness at least one pixel.
codes::Crosshair crosshair_at_scale(codes::Crosshair crosshair, int side);

/// A crosshair layer's crosshair as the canvas shows it: at the layer's scale, its colours'
/// alpha times the layer's opacity (rounded as a fade rounds it).
codes::Crosshair crosshair_as_shown(const Layer& layer);

/// crosshair centred on a transparent side × side square, Format_RGBA8888. At side
/// canvas_side every size is in screen pixels; other sides take the sizes of
/// crosshair_at_scale, so that the picture stays sharp at any scale. Every
/// pixel is the colour of one part, never smoothed: the outline first, then the lines, then
/// the dot. A part that would be pure black is drawn in the darkest visible grey.
QImage draw_crosshair(const codes::Crosshair& crosshair, int side);

}  // namespace trelvo
