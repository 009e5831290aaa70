#include "overlay/skins.h"

#include <QPainter>
#include <array>
#include <cmath>

#include "overlay/placement.h"

namespace trelvo {

namespace {

using K = ShapeKind;

constexpr std::array skin1{SkinShape{K::Line, 0, -10, 0, 10}, SkinShape{K::Line, -10, 0, 10, 0}};
constexpr std::array skin2{
    SkinShape{K::FilledOval, -2, -2, 2, 2}, SkinShape{K::Line, 0, -15, 0, -5},
    SkinShape{K::Line, 0, 5, 0, 15},        SkinShape{K::Line, -15, 0, -5, 0},
    SkinShape{K::Line, 5, 0, 15, 0},
};
constexpr std::array skin3{SkinShape{K::FilledOval, -3, -3, 3, 3}};
constexpr std::array skin4{SkinShape{K::Ring, -12, -12, 12, 12},
                           SkinShape{K::FilledOval, -2, -2, 2, 2}};
constexpr std::array skin5{SkinShape{K::Line, -8, -8, 8, 8}, SkinShape{K::Line, -8, 8, 8, -8}};

// Whether the point (px, py), relative to the centre, lies on the shape. Shapes are sampled
// at pixel centres, so every skin comes out symmetric about the centre and in the exact
// colour: smoothed edges would leave dark fringe pixels that the colour key shows.
bool covers(const SkinShape& s, double px, double py) {
    const double half = skin_stroke_width / 2;
    if (s.kind == K::Line) {
        const double lx = s.x2 - s.x1, ly = s.y2 - s.y1, len = std::hypot(lx, ly);
        const double along = ((px - s.x1) * lx + (py - s.y1) * ly) / len;
        const double across = std::abs((px - s.x1) * ly - (py - s.y1) * lx) / len;
        return along >= 0 && along <= len && across <= half;  // butt ends
    }
    const double mx = (s.x1 + s.x2) / 2, my = (s.y1 + s.y2) / 2;
    const double rx = (s.x2 - s.x1) / 2, ry = (s.y2 - s.y1) / 2;
    const double dx = px - mx, dy = py - my;
    if (s.kind == K::FilledOval) return (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1.0;
    // A ring: distance from the outline, measured along the ray from the oval's centre.
    const double r = std::hypot(dx, dy), scaled = std::hypot(dx / rx, dy / ry);
    const double outline = scaled > 0 ? r / scaled : std::min(rx, ry);
    return std::abs(r - outline) <= half;
}

void draw_shape(QImage& frame, const SkinShape& s, double c, QRgb colour) {
    const double reach = skin_stroke_width;
    const QRect box =
        QRectF(QPointF(c + std::min(s.x1, s.x2) - reach, c + std::min(s.y1, s.y2) - reach),
               QPointF(c + std::max(s.x1, s.x2) + reach, c + std::max(s.y1, s.y2) + reach))
            .toAlignedRect() &
        frame.rect();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (covers(s, x + 0.5 - c, y + 0.5 - c)) frame.setPixel(x, y, colour);
}

// Rings every drawn pixel of frame (anything not black) with outline_colour.
void add_outline(QImage& frame) {
    const QImage drawn = frame.copy();
    const QRgb black = qRgb(0, 0, 0);
    const int w = frame.width(), h = frame.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (drawn.pixel(x, y) != black) continue;
            bool beside = false;
            for (int dy = -1; dy <= 1 && !beside; ++dy)
                for (int dx = -1; dx <= 1 && !beside; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    beside = nx >= 0 && ny >= 0 && nx < w && ny < h && drawn.pixel(nx, ny) != black;
                }
            if (beside) frame.setPixel(x, y, outline_colour);
        }
    }
}

}  // namespace

QRgb builtin_ink(const QColor& colour) {
    // Pure black is the colour key: the skin would vanish whole.
    return colour.rgb() == qRgb(0, 0, 0) ? outline_colour : colour.rgb();
}

std::span<const SkinShape> skin_shapes(int skin) {
    switch (skin) {
        case 1: return skin1;
        case 2: return skin2;
        case 3: return skin3;
        case 4: return skin4;
        case 5: return skin5;
        default: return {};
    }
}

QImage render_slot(int size, int slot, const QColor& colour, const QImage* photo, bool outline) {
    QImage frame(size, size, QImage::Format_RGB32);
    frame.fill(Qt::black);
    const double c = size / 2.0;
    if (slot <= builtin_skin_count) {
        const QRgb ink = builtin_ink(colour);
        for (const SkinShape& s : skin_shapes(slot)) draw_shape(frame, s, c, ink);
        if (outline) add_outline(frame);
    } else if (photo && !photo->isNull()) {
        QPainter p(&frame);
        const int half = floor_half(size);
        p.drawImage(QPoint(half - floor_half(photo->width()), half - floor_half(photo->height())),
                    *photo);
    }
    return frame;
}

}  // namespace trelvo
