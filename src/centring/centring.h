// Where the crosshair's centre goes: the primary screen's centre, a named screen's, or the
// centre of the game window's client area; the player's nudge is kept on top of it. Display
// free: every place and size is in the screens' own pixels, in the virtual desktop's
// coordinates.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

#include "overlay/placement.h"
#include "settings/settings.h"

namespace trelvo {

/// One screen as the system lists it.
struct ScreenArea {
    QString name;
    QRect device;  ///< its pixels, offset in the virtual desktop included
};

struct CentringInput {
    std::vector<ScreenArea> screens;
    std::size_t primary = 0;  ///< index into screens
    CentreOn centre_on;
    /// The client area of the last game window that was active; none when there was none.
    std::optional<QRect> game_window;
    /// The player's nudge from the centre (MOVE CROSSHAIR).
    QPoint offset;
    int size = 50;  ///< the overlay's side
};

/// The centre the setting asks for, before the nudge; always on a screen when there is one.
/// A named screen that is missing, and "active window" with no game window or one that lies on
/// no screen, fall back to the primary screen. A game window whose centre lies off the screens
/// (dragged partly past an edge) gives the nearest point of the screen that shows most of it.
QPoint centre_point(const CentringInput& in);

/// The part of in.offset that applies where the crosshair is placed afresh (at start, on
/// another "Centre on", when screens change): the nudge as far as it keeps the crosshair's
/// centre on the screen that holds centre_point. Unchanged without screens.
QPoint nudge_on_screen(const CentringInput& in);

/// The overlay's top-left corner: centre_point plus the nudge, less half the side. The nudge is
/// kept as it is, past the screens' edges too, as the arrow keys have always allowed.
Origin overlay_origin(const CentringInput& in);

}  // namespace trelvo
