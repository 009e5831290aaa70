/*
 * Finds the point the crosshair is centred on and the overlay's corner from a snapshot of the
 * screens, the "Centre on" setting, the last game window and the nudge. centre_point picks the
 * base point and falls back to the primary screen whenever the chosen screen or window gives none.
 * nudge_on_screen and overlay_origin both start from that point and add the nudge: the first
 * clamps it to the screen holding the centre, the second does not.
 */
#include "centring/centring.h"

#include <algorithm>

namespace trelvo {

namespace {

// The same halves as the start's centring, so that the primary screen's centre is exactly
// where the crosshair has always been.
QPoint centre_of(const QRect& r) {
    return {r.x() + floor_half(r.width()), r.y() + floor_half(r.height())};
}

// When names repeat, the first matching screen wins; null when none matches.
const ScreenArea* screen_named(const CentringInput& in, const QString& name) {
    for (const ScreenArea& s : in.screens)
        if (s.name == name) return &s;
    return nullptr;
}

bool on_a_screen(const CentringInput& in, QPoint p) {
    return std::any_of(in.screens.begin(), in.screens.end(),
                       [&](const ScreenArea& s) { return s.device.contains(p); });
}

std::optional<QPoint> window_centre(const CentringInput& in, const QRect& window) {
    if (window.isEmpty()) return std::nullopt;
    const QPoint c = centre_of(window);
    if (on_a_screen(in, c)) return c;
    // Only a strictly larger area replaces best, so a tie keeps the earlier screen; a window that
    // overlaps no screen leaves best null.
    const ScreenArea* best = nullptr;
    qint64 best_area = 0;
    for (const ScreenArea& s : in.screens) {
        const QRect shown = s.device.intersected(window);
        // Done in 64 bits, since the product of two int sides can overflow int.
        const qint64 area = qint64(shown.width()) * shown.height();
        if (area > best_area) {
            best = &s;
            best_area = area;
        }
    }
    if (!best) return std::nullopt;
    // The window crosses this screen and holds c, so the nearest point is in both.
    const QRect& d = best->device;
    // e.g. one 1920 x 1080 screen and a window at x 1500 that is 1000 wide: c.x is 2000, which is
    // off the screen, and it is clamped to d.right(), 1919.
    return QPoint(std::clamp(c.x(), d.left(), d.right()), std::clamp(c.y(), d.top(), d.bottom()));
}

}  // namespace

QPoint centre_point(const CentringInput& in) {
    // Without screens the setting is ignored: the result is the game window's centre, or (0, 0).
    if (in.screens.empty()) return in.game_window ? centre_of(*in.game_window) : QPoint();
    // An out-of-range primary index falls back to the last screen: 3 with two screens picks index
    // 1.
    const ScreenArea& primary = in.screens[std::min(in.primary, in.screens.size() - 1)];
    switch (in.centre_on.kind) {
        case CentreOn::primary: break;
        case CentreOn::screen:
            if (const ScreenArea* s = screen_named(in, in.centre_on.screen_name))
                return centre_of(s->device);
            break;
        case CentreOn::active_window:
            if (in.game_window) {
                if (std::optional<QPoint> c = window_centre(in, *in.game_window)) return *c;
            }
            break;
    }
    return centre_of(primary.device);
}

QPoint nudge_on_screen(const CentringInput& in) {
    const QPoint centre = centre_point(in);
    for (const ScreenArea& s : in.screens) {
        if (!s.device.contains(centre)) continue;
        const QRect& d = s.device;
        // e.g. a screen spanning 0..1919, centre x 960 and offset x 1200: 2160 clamps to 1919, so
        // the nudge kept is 959.
        return QPoint(std::clamp(centre.x() + in.offset.x(), d.left(), d.right()),
                      std::clamp(centre.y() + in.offset.y(), d.top(), d.bottom())) -
               centre;
    }
    // Reached when no screen holds the centre, as when there are no screens at all.
    return in.offset;
}

Origin overlay_origin(const CentringInput& in) {
    const QPoint at = centre_point(in) + in.offset;
    return {at.x() - floor_half(in.size), at.y() - floor_half(in.size)};
}

}  // namespace trelvo
