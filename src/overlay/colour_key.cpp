/*
 * Turns a frame drawn on black into what the overlay needs. colour_key_region scans each row for
 * runs of non-black pixels and gives them as one-row rectangles. keyed_out makes black pixels
 * fully transparent and every other pixel opaque.
 */
#include "overlay/colour_key.h"

#include <vector>

namespace trelvo {

QRegion colour_key_region(const QImage& frame) {
    // Both 32-bit formats are read as they are; any other format is converted first, so each scan
    // line can be read as QRgb values.
    const QImage rgb =
        frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32
            ? frame
            : frame.convertToFormat(QImage::Format_RGB32);
    std::vector<QRect> runs;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int x = 0;
        while (x < rgb.width()) {
            while (x < rgb.width() && (line[x] & 0xFFFFFFu) == 0) ++x;
            const int start = x;
            while (x < rgb.width() && (line[x] & 0xFFFFFFu) != 0) ++x;
            // A row that ends in black leaves start at the width, and the check keeps that empty
            // run out.
            if (x > start) runs.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

QImage keyed_out(const QImage& frame) {
    QImage out = frame.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = (line[x] & 0xFFFFFFu) == 0 ? 0u : line[x] | 0xFF000000u;
    }
    return out;
}

}  // namespace trelvo
