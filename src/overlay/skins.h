// The built-in crosshairs as data, and the drawing of one frame of the overlay.
#pragma once

#include <QColor>
#include <QImage>
#include <span>

namespace trelvo {

enum class ShapeKind { Line, FilledOval, Ring };

/// One shape of a built-in skin, in pixels relative to the canvas centre. A line runs from
/// (x1, y1) to (x2, y2); an oval fills, or a ring outlines, the box with those corners.
struct SkinShape {
    ShapeKind kind;
    double x1, y1, x2, y2;
};

inline constexpr int builtin_skin_count = 5;
inline constexpr double skin_stroke_width = 2.0;

/// The shapes of built-in skin number skin, in drawing order; empty when there is no such skin.
std::span<const SkinShape> skin_shapes(int skin);

/// The colour of the outline round the built-in skins: the darkest that the colour key, which
/// takes exactly black away, still shows.
inline constexpr QRgb outline_colour = 0xFF010101;

/// The colour the built-in skins are drawn in for the chosen colour: that colour, except
/// pure black, which the colour key takes away: that is drawn as outline_colour.
QRgb builtin_ink(const QColor& colour);

/// A size × size frame on black showing slot: a built-in skin in builtin_ink(colour) for
/// slots of 5 or less, else photo centred (cut at the edges when larger), else nothing. With
/// outline, every black pixel next to a skin's pixel (across a side or a corner) is outline_colour,
/// so that the skin shows on bright scenes; pictures are drawn as they are.
QImage render_slot(int size, int slot, const QColor& colour, const QImage* photo,
                   bool outline = false);

}  // namespace trelvo
