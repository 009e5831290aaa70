#include "studio/compositor.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "studio/lanczos.h"

namespace trelvo {

namespace {

std::array<std::uint8_t, 256> opacity_table(double opacity) {
    std::array<std::uint8_t, 256> t{};
    for (int a = 0; a < 256; ++a)
        t[a] = std::uint8_t(std::clamp(std::lround(a * opacity), 0L, 255L));
    return t;
}

std::uint8_t mix(unsigned d, unsigned s, unsigned a) {
    return std::uint8_t((d * (255 - a) + s * a + 127) / 255);
}

}  // namespace

int layer_offset(int scale) {
    const int v = canvas_side - scale;
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

QImage empty_canvas() {
    QImage img(canvas_side, canvas_side, QImage::Format_RGBA8888);
    img.fill(Qt::transparent);
    return img;
}

void paste_by_alpha(QImage& canvas, const QImage& picture, QPoint at, double opacity) {
    const QRect area = canvas.rect() & QRect(at, picture.size());
    if (area.isEmpty()) return;
    const QImage src = picture.format() == QImage::Format_RGBA8888
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGBA8888);
    const auto faded = opacity_table(opacity);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const std::uint8_t* s = src.constScanLine(y - at.y()) + (area.left() - at.x()) * 4;
        std::uint8_t* d = canvas.scanLine(y) + area.left() * 4;
        for (int x = 0; x < area.width(); ++x, s += 4, d += 4) {
            const unsigned a = faded[s[3]];
            if (a == 0) continue;  // mixing by a zero mask keeps d
            d[0] = mix(d[0], s[0], a);
            d[1] = mix(d[1], s[1], a);
            d[2] = mix(d[2], s[2], a);
            d[3] = mix(d[3], a, a);
        }
    }
}

void paste_layer(QImage& canvas, const Layer& layer, const QImage& resized) {
    const int h = layer_offset(layer.scale);
    paste_by_alpha(canvas, resized, QPoint(layer.x + h, layer.y + h), layer.opacity);
}

QImage composite(std::span<const Layer> layers) {
    QImage canvas = empty_canvas();
    for (const Layer& layer : layers)
        paste_layer(canvas, layer, lanczos3_resize(layer.img, layer.scale, layer.scale));
    return canvas;
}

QImage on_black(const QImage& image) {
    QImage out(image.size(), QImage::Format_RGBA8888);
    out.fill(QColor(0, 0, 0, 255));
    paste_by_alpha(out, image, QPoint(0, 0));
    return out;
}

}  // namespace trelvo
