// One layer of a composed crosshair and the pictures the studio makes layers from.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <optional>

#include "codes/crosshair.h"

namespace trelvo {

/// Side of the studio's canvas and of the images it makes.
inline constexpr int canvas_side = 200;

/// The range of the scale slider.
inline constexpr int min_layer_scale = 10;
inline constexpr int max_layer_scale = 400;

/// A picture placed on the canvas. img is never changed: every preview starts again from it.
struct Layer {
    QString name;
    QImage img;
    int x = 0;                // shift of the centre from the canvas centre, right positive
    int y = 0;                // down positive
    int scale = canvas_side;  // the side img is resized to
    double opacity = 1.0;     // factor on img's alpha
    /// A crosshair layer's parameters: its picture is drawn from them at each scale, so that
    /// it stays sharp, instead of being resized from img (which shows it at canvas_side).
    std::optional<codes::Crosshair> crosshair;
};

enum class LayerProp { X, Y, Scale, Opacity };

/// Stores value in layer: x, y and scale cut towards zero, opacity as it is.
void set_layer_prop(Layer& layer, LayerProp prop, double value);

/// The value of prop as layer stores it.
double layer_prop(const Layer& layer, LayerProp prop);

/// A transparent canvas with a filled dot of radius 8 at its centre, in colour.
QImage draw_dot(const QColor& colour);

/// A transparent canvas with a cross of two 64-pixel lines, 4 pixels wide, in colour.
QImage draw_cross(const QColor& colour);

/// Pictures whose header declares more pixels than this are refused unread (8192 × 8192,
/// 67.1 megapixels).
inline constexpr qint64 max_photo_pixels = 8192LL * 8192LL;

/// Photo files larger than this are not read: the file's bytes and its pixels as RGBA, at
/// max_photo_pixels, then stay within 512 MiB together.
inline constexpr qint64 max_photo_bytes = 192LL << 20;

/// The picture in the file as Format_RGBA8888, or nothing when the file cannot be read as a
/// picture, is not a regular file, is larger than max_photo_bytes or max_photo_pixels, or is a
/// PNG whose chunks declare more bytes than it holds. Decoded straight into RGBA, so that no
/// wider copy of the pixels exists at any time.
std::optional<QImage> load_photo(const QString& path);

}  // namespace trelvo
