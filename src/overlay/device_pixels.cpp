#include "overlay/device_pixels.h"

#include <QScreen>
#include <cmath>
#include <cstdlib>

namespace trelvo {

int device_from_logical(int logical, qreal dpr) { return qRound(logical * dpr); }

int logical_from_device(int device, qreal dpr) {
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

}  // namespace trelvo
