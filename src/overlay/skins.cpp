#include "overlay/skins.h"

#include <QPainter>
#include <array>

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

void draw_shape(QPainter& p, const SkinShape& s, double c, const QColor& colour) {
    const QRectF box(QPointF(c + s.x1, c + s.y1), QPointF(c + s.x2, c + s.y2));
    switch (s.kind) {
        case K::Line:
            p.setPen(QPen(colour, skin_stroke_width, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(c + s.x1, c + s.y1), QPointF(c + s.x2, c + s.y2));
            break;
        case K::FilledOval:
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(box);
            break;
        case K::Ring:
            p.setPen(QPen(colour, skin_stroke_width));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(box);
            break;
    }
}

}  // namespace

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

QImage render_slot(int size, int slot, const QColor& colour, const QImage* photo) {
    QImage frame(size, size, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter p(&frame);
    // Smoothed edges would leave dark, non-black fringe pixels that the colour key shows.
    p.setRenderHint(QPainter::Antialiasing, false);
    const double c = size / 2.0;
    if (slot <= builtin_skin_count) {
        for (const SkinShape& s : skin_shapes(slot)) draw_shape(p, s, c, colour);
    } else if (photo && !photo->isNull()) {
        const int half = floor_half(size);
        p.drawImage(QPoint(half - floor_half(photo->width()), half - floor_half(photo->height())),
                    *photo);
    }
    return frame;
}

}  // namespace trelvo
