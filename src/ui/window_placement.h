// Where the program's own windows open, so that the crosshair, which stays above every window,
// never covers a control or a line of text of theirs.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace trelvo {

/// Space left between a window and the crosshair's area.
inline constexpr int placement_gap = 16;

/// The place of a window whose frame is `frame` big, on `screen` (its available area), clear
/// of `keep_clear` (the crosshair's area). Centred over `over` (the window it belongs to) when
/// that leaves the area clear; else beside the area, on the side of `over` first, then left,
/// right, above and below; kept on the screen. A window that may shrink down to `smallest`
/// is made as small as the room beside the area needs. When no place is clear, the one that
/// covers the least of the area, at the window's own size.
QRect place_window(const QRect& screen, const QRect& keep_clear, const QSize& frame,
                   const std::optional<QRect>& over = std::nullopt,
                   const std::optional<QSize>& smallest = std::nullopt);

/// Where a window that is open already goes once the crosshair's area has moved to keep_clear:
/// none while its frame stays clear of the area; else place_window's place for it, with its own
/// frame as the window it belongs to, so that it goes to the side of the area it stands on.
std::optional<QRect> place_again(const QRect& screen, const QRect& keep_clear, const QRect& frame,
                                 const std::optional<QSize>& smallest = std::nullopt);

/// The area the crosshair may take around its centre: the largest overlay, so that a switch
/// to a custom slot while a window is open covers none of it either.
QRect crosshair_area(QPoint centre, int largest_side);

}  // namespace trelvo

class QWidget;

namespace trelvo {

/// Moves the top-level window w, not shown yet and at its final size, to place_window's
/// place on the screen of over (or the primary screen), with its frame counted as over's
/// frame is, or as a usual title bar when over has none yet.
void place_top_level(QWidget& w, const QWidget* over, const QRect& keep_clear);

/// Moves the shown top-level window w by place_again on its own screen, if it lies under
/// keep_clear.
void move_clear_of(QWidget& w, const QRect& keep_clear);

}  // namespace trelvo
