#pragma once

#include <QImage>
#include <algorithm>

namespace trelvo {

/// How a photo_like() picture looks: the side of its squares, how far its alpha falls from
/// the top left to the bottom right (0 leaves it opaque), and the seed of its noise.
struct PhotoLook {
    int square = 31;
    int alpha_fall = 0;
    quint32 seed = 4242;
};

/// Smooth light and colour, fine noise, and hard-edged squares whose edges ring under
/// Lanczos3: what gives PNG, the resampler and any approximation of it real work.
inline QImage photo_like(int w, int h, PhotoLook look = {}) {
    QImage img(w, h, QImage::Format_RGBA8888);
    quint32 noise = look.seed;
    for (int y = 0; y < h; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < w; ++x, p += 4) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28) - 8;
            p[0] = uchar(std::clamp(x * 255 / w + n, 0, 255));
            p[1] = uchar(std::clamp(y * 255 / h + n, 0, 255));
            p[2] = ((x / look.square + y / look.square) % 2) ? 210 : 40;
            p[3] = uchar(std::clamp(255 - (x + y) * look.alpha_fall / (w + h), 0, 255));
        }
    }
    return img;
}

}  // namespace trelvo
