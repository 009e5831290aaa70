// The layer stack turned into one canvas-sized image.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <span>

#include "studio/layer.h"

namespace trelvo {

/// Where a layer of side scale puts its top-left corner when centred: (canvas_side − scale) / 2
/// rounded towards minus infinity.
int layer_offset(int scale);

/// A canvas_side square of (0, 0, 0, 0), Format_RGBA8888.
QImage empty_canvas();

/// Mixes picture (straight RGBA) into canvas with picture's own alpha a, scaled by opacity and
/// rounded, as the mask: every channel of canvas, alpha included, becomes
/// (d · (255 − a) + s · a + 127) / 255. Only the pixels where both overlap are touched.
void paste_by_alpha(QImage& canvas, const QImage& picture, QPoint at, double opacity = 1.0);

/// As paste_by_alpha onto a copy of below, written into out in one pass: out takes below's
/// size and format, and new memory only when it has other sizes or shares its pixels.
void paste_by_alpha_onto(QImage& out, const QImage& below, const QImage& picture, QPoint at,
                         double opacity = 1.0);

/// picture as Format_RGBA8888 with its alpha scaled by opacity and rounded, as paste_by_alpha
/// does: pasting it at opacity 1 gives what pasting picture at opacity gives.
QImage faded(const QImage& picture, double opacity);

/// Pastes layer, already resized to its scale as resized, at its place on canvas.
void paste_layer(QImage& canvas, const Layer& layer, const QImage& resized);

/// The part of layer, in its own coordinates (0 to scale on each axis), that lands on the
/// canvas; empty when none does.
QRect visible_part(const Layer& layer);

/// layer's picture at its scale: a crosshair drawn at that size, any other picture resized.
QImage layer_picture(const Layer& layer);

/// The stack, bottom first, each layer resized from its own picture.
QImage composite(std::span<const Layer> layers);

/// image mixed by its own alpha onto an opaque black square of its size.
QImage on_black(const QImage& image);

}  // namespace trelvo
