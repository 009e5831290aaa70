// The overlay's sides and places are the screen's own pixels, while Qt's widget geometry is in
// device-independent pixels that Qt multiplies by the screen's scale and rounds (QHighDpi).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;

namespace trelvo {

/// Where Qt puts a logical coordinate or length on a screen scaled by dpr.
int device_from_logical(int logical, qreal dpr);

/// The logical coordinate that Qt puts nearest to device: exactly on it wherever whole logical
/// numbers reach it (every pixel at 100 %, two of three at 150 %, every other one at 200 %).
int logical_from_device(int device, qreal dpr);

/// The shortest logical length that covers at least device pixels; exactly device pixels
/// wherever one can (50 and 200 at 125, 150, 200 and 250 %).
int logical_length_covering(int device, qreal dpr);

/// The logical geometry for a rectangle given in device pixels: its corner as near as Qt can
/// place it, its size covering the whole rectangle.
QRect logical_geometry(const QRect& device, qreal dpr);

/// The device pixels that Qt gives a logical geometry.
QRect device_geometry(const QRect& logical, qreal dpr);

/// The screen's size in its own pixels.
QSize device_size(const QScreen& screen);

/// How Qt maps one screen: it keeps the screen's corner (origin) in the system's pixels and
/// scales only from there, by the screen's own ratio. A logical place L lies at
/// origin + (L - origin) * ratio.
struct ScreenScale {
    QPoint origin;
    qreal ratio = 1.0;
    friend bool operator==(const ScreenScale&, const ScreenScale&) = default;
};

ScreenScale scale_of(const QScreen& screen);

/// The screen's rectangle in the system's pixels, its place in the virtual desktop included.
QRect device_rect(const QScreen& screen);

/// logical_geometry() on a screen whose corner is not at 0, 0.
QRect logical_geometry(const QRect& device, const ScreenScale& screen);

/// device_geometry() on a screen whose corner is not at 0, 0.
QRect device_geometry(const QRect& logical, const ScreenScale& screen);

/// The screen a rectangle in the system's pixels belongs on: the one that holds its centre,
/// else the one it overlaps most, else the primary screen. Null without screens.
QScreen* screen_for_device(const QRect& device);

}  // namespace trelvo
