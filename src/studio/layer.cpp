#include "studio/layer.h"

#include <QImageReader>
#include <QPainter>

namespace trelvo {

namespace {

// The largest decoded form is 16 bits a channel, 8 bytes a pixel, before it becomes RGBA.
constexpr int photo_allocation_limit_mib = int(max_photo_pixels * 8 / (1024 * 1024)) + 1;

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
    QImageReader reader(path);
    reader.setAllocationLimit(photo_allocation_limit_mib);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > max_photo_pixels)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image)) return std::nullopt;
    return image.convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace trelvo
