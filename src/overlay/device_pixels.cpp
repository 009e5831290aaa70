/*
 * Converts between Qt's logical coordinates and a screen's own pixels, where Qt multiplies by the
 * scale and rounds. The ScreenScale overloads shift to the screen's corner first, since Qt scales
 * only from there. screen_for_device picks the screen that a device rectangle belongs on.
 */
#include "overlay/device_pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdlib>

namespace trelvo {

// At 150 %, logical 33 gives 49.5, which rounds to 50.
int device_from_logical(int logical, qreal dpr) { return qRound(logical * dpr); }

int logical_from_device(int device, qreal dpr) {
    // The floor and its two neighbours are tried, keeping the nearest; a tie keeps the earlier
    // best. At 150 %, device 49 gives guess 32 (48) against 33 (50); the tie keeps 32.
    const int guess = static_cast<int>(std::floor(device / dpr));
    int best = guess;
    for (int l = guess - 1; l <= guess + 1; ++l)
        if (std::abs(device_from_logical(l, dpr) - device) <
            std::abs(device_from_logical(best, dpr) - device))
            best = l;
    return best;
}

int logical_length_covering(int device, qreal dpr) {
    int l = static_cast<int>(std::floor(device / dpr));
    while (device_from_logical(l, dpr) < device) ++l;
    return l;
}

QRect logical_geometry(const QRect& device, qreal dpr) {
    return {logical_from_device(device.x(), dpr), logical_from_device(device.y(), dpr),
            logical_length_covering(device.width(), dpr),
            logical_length_covering(device.height(), dpr)};
}

QRect device_geometry(const QRect& logical, qreal dpr) {
    return {device_from_logical(logical.x(), dpr), device_from_logical(logical.y(), dpr),
            device_from_logical(logical.width(), dpr), device_from_logical(logical.height(), dpr)};
}

QSize device_size(const QScreen& screen) { return screen.size() * screen.devicePixelRatio(); }

ScreenScale scale_of(const QScreen& screen) {
    return {screen.geometry().topLeft(), screen.devicePixelRatio()};
}

QRect device_rect(const QScreen& screen) {
    return {screen.geometry().topLeft(), device_size(screen)};
}

QRect logical_geometry(const QRect& device, const ScreenScale& screen) {
    // Example: with origin x 1920 and ratio 2, device x 2020 becomes 100, then logical 50, then
    // 1970.
    return logical_geometry(device.translated(-screen.origin), screen.ratio)
        .translated(screen.origin);
}

QRect device_geometry(const QRect& logical, const ScreenScale& screen) {
    return device_geometry(logical.translated(-screen.origin), screen.ratio)
        .translated(screen.origin);
}

QScreen* screen_for_device(const QRect& device) {
    const QPoint centre(device.x() + device.width() / 2, device.y() + device.height() / 2);
    QScreen* best = nullptr;
    qint64 best_area = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect area = device_rect(*s);
        // A screen holding the centre wins outright, before any overlap is compared.
        if (area.contains(centre)) return s;
        const QRect common = area.intersected(device);
        // The product is taken in 64 bits so that large rectangles cannot overflow an int.
        const qint64 overlap = qint64(common.width()) * common.height();
        if (overlap > best_area) {
            best = s;
            best_area = overlap;
        }
    }
    // With no screen overlapping, the primary screen is returned; it is null only when there are
    // no screens.
    return best ? best : QGuiApplication::primaryScreen();
}

}  // namespace trelvo
