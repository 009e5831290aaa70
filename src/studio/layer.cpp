#include "studio/layer.h"

#include <QPainter>

#include "base/file_io.h"
#include "pictures/image_codec.h"

namespace trelvo {

namespace {

QImage transparent_canvas() {
    QImage img(canvas_side, canvas_side, QImage::Format_RGBA8888);
    img.fill(Qt::transparent);
    return img;
}

}  // namespace

void set_layer_prop(Layer& layer, LayerProp prop, double value) {
    switch (prop) {
        case LayerProp::X: layer.x = int(value); break;
        case LayerProp::Y: layer.y = int(value); break;
        case LayerProp::Scale: layer.scale = int(value); break;
        case LayerProp::Opacity: layer.opacity = value; break;
    }
}

double layer_prop(const Layer& layer, LayerProp prop) {
    switch (prop) {
        case LayerProp::X: return layer.x;
        case LayerProp::Y: return layer.y;
        case LayerProp::Scale: return layer.scale;
        case LayerProp::Opacity: return layer.opacity;
    }
    return 0;
}

QImage draw_dot(const QColor& colour) {
    QImage img = transparent_canvas();
    const QColor opaque(colour.red(), colour.green(), colour.blue());
    // Sampled at pixel centres, so that the dot is symmetric about the canvas centre and has
    // no smoothed edge, whose dark pixels would show on the overlay.
    const double c = canvas_side / 2.0, r = 8.0;
    for (int y = int(c - r); y < int(c + r); ++y)
        for (int x = int(c - r); x < int(c + r); ++x) {
            const double dx = x + 0.5 - c, dy = y + 0.5 - c;
            if (dx * dx + dy * dy <= r * r) img.setPixelColor(x, y, opaque);
        }
    return img;
}

QImage draw_cross(const QColor& colour) {
    QImage img = transparent_canvas();
    const QColor opaque(colour.red(), colour.green(), colour.blue());
    const int c = canvas_side / 2;
    // Axis-aligned 4-pixel lines cover whole pixels: two either side of the centre line,
    // from one end point to the other inclusive.
    QPainter p(&img);
    p.fillRect(QRect(c - 2, c - 32, 4, 65), opaque);
    p.fillRect(QRect(c - 32, c - 2, 65, 4), opaque);
    return img;
}

std::optional<QImage> load_photo(const QString& path) {
    // The same gate as every file from elsewhere: a regular file only, never waited for.
    FileRead file = read_regular_file(path, max_photo_bytes);
    if (file.status != FileRead::read) return std::nullopt;
    Result<QImage> photo = decode_rgba(file.bytes, max_photo_pixels);
    if (!photo) return std::nullopt;
    return std::move(photo.value());
}

}  // namespace trelvo
