#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>
#include <vector>

namespace trelvo {

namespace {

// Keeps the frame on the screen, its top-left corner first when it is larger.
QPoint clamped(QPoint p, const QSize& frame, const QRect& screen) {
    const int x = std::max(screen.left(), std::min(p.x(), screen.right() + 1 - frame.width()));
    const int y = std::max(screen.top(), std::min(p.y(), screen.bottom() + 1 - frame.height()));
    return {x, y};
}

long long covered(QPoint p, const QSize& frame, const QRect& keep_clear) {
    const QRect r = QRect(p, frame).intersected(keep_clear);
    return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
}

}  // namespace

QRect place_window(const QRect& screen, const QRect& keep_clear, const QSize& frame,
                   const std::optional<QRect>& over, const std::optional<QSize>& smallest) {
    std::vector<QRect> candidates;
    if (over)
        candidates.emplace_back(clamped({over->x() + (over->width() - frame.width()) / 2,
                                         over->y() + (over->height() - frame.height()) / 2},
                                        frame, screen),
                                frame);
    const QSize least = smallest.value_or(frame);
    // The room left of, right of, above and below the area, and a frame that fits there.
    const int room_left = keep_clear.left() - placement_gap - screen.left();
    const int room_right = screen.right() - keep_clear.right() - placement_gap;
    const int room_above = keep_clear.top() - placement_gap - screen.top();
    const int room_below = screen.bottom() - keep_clear.bottom() - placement_gap;
    const auto width_in = [&](int room) {
        return frame.width() > room && least.width() <= room ? room : frame.width();
    };
    const auto height_in = [&](int room) {
        return frame.height() > room && least.height() <= room ? room : frame.height();
    };
    const QPoint middle = keep_clear.center();
    const QSize left_size(width_in(room_left), frame.height());
    const QSize right_size(width_in(room_right), frame.height());
    const QSize above_size(frame.width(), height_in(room_above));
    const QSize below_size(frame.width(), height_in(room_below));
    std::array<QRect, 4> sides{
        QRect(QPoint(keep_clear.left() - placement_gap - left_size.width(),
                     middle.y() - frame.height() / 2),
              left_size),
        QRect(QPoint(keep_clear.right() + 1 + placement_gap, middle.y() - frame.height() / 2),
              right_size),
        QRect(QPoint(middle.x() - frame.width() / 2,
                     keep_clear.top() - placement_gap - above_size.height()),
              above_size),
        QRect(QPoint(middle.x() - frame.width() / 2, keep_clear.bottom() + 1 + placement_gap),
              below_size)};
    // The side the window belongs to comes first, so that a dialog opens near its window.
    if (over && over->center().x() > middle.x()) std::swap(sides[0], sides[1]);
    for (const QRect& side : sides)
        candidates.emplace_back(clamped(side.topLeft(), side.size(), screen), side.size());

    QRect best = candidates.front();
    long long least_covered = covered(best.topLeft(), best.size(), keep_clear);
    for (const QRect& c : candidates) {
        const long long area = covered(c.topLeft(), c.size(), keep_clear);
        if (area == 0) return c;
        // Only a window at its own size stands in when nothing is clear.
        if (area < least_covered && c.size() == frame) best = c, least_covered = area;
    }
    return best;
}

std::optional<QRect> place_again(const QRect& screen, const QRect& keep_clear, const QRect& frame,
                                 const std::optional<QSize>& smallest) {
    if (!frame.intersects(keep_clear)) return std::nullopt;
    return place_window(screen, keep_clear, frame.size(), frame, smallest);
}

QRect crosshair_area(QPoint centre, int largest_side) {
    return {centre.x() - largest_side / 2, centre.y() - largest_side / 2, largest_side,
            largest_side};
}

}  // namespace trelvo

namespace trelvo {

namespace {

// A window manager's frame while the real one is not known: borders and a title bar.
constexpr QMargins usual_frame(4, 28, 4, 4);

// A resizable window (a file dialog) may give up size to stay clear.
std::optional<QSize> smallest_frame(const QWidget& w, const QMargins& frame) {
    if (w.minimumSize() == w.maximumSize()) return std::nullopt;
    return w.minimumSizeHint().expandedTo(w.minimumSize()).grownBy(frame);
}

}  // namespace

void place_top_level(QWidget& w, const QWidget* over, const QRect& keep_clear) {
    // Before the first window is mapped, no frame is known.
    QMargins frame = usual_frame;
    std::optional<QRect> over_frame;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (over && over->window()->isVisible()) {
        const QWidget& top = *over->window();
        const QRect outer = top.frameGeometry(), inner = top.geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
        over_frame = outer;
        screen = top.screen();
    }
    if (!screen) return;
    const QSize outer_size = w.size().grownBy(frame);
    const QRect placed = place_window(screen->availableGeometry(), keep_clear, outer_size,
                                      over_frame, smallest_frame(w, frame));
    if (placed.size() != outer_size) w.resize(placed.size().shrunkBy(frame));
    w.move(placed.topLeft());
}

void move_clear_of(QWidget& w, const QRect& keep_clear) {
    const QScreen* screen = w.screen();
    if (!screen) return;
    const QRect inner = w.geometry();
    QMargins frame(inner.left() - w.frameGeometry().left(), inner.top() - w.frameGeometry().top(),
                   w.frameGeometry().right() - inner.right(),
                   w.frameGeometry().bottom() - inner.bottom());
    // Qt may not have heard of the window manager's frame yet (a loaded machine); a window
    // with none of its own is taken to have a generous one (openbox's handle below a window
    // is 5 pixels), so that neither its title bar nor its edge ends up where it should not.
    if (frame.isNull() && !w.windowFlags().testFlag(Qt::FramelessWindowHint))
        frame = usual_frame + QMargins(0, 0, 0, 4);
    const QRect outer = inner.marginsAdded(frame);
    const std::optional<QRect> placed =
        place_again(screen->availableGeometry(), keep_clear, outer, smallest_frame(w, frame));
    if (!placed) return;
    if (placed->size() != outer.size()) w.resize(placed->size().shrunkBy(frame));
    // move() places the frame as Qt knows it: the client area goes where the frame leaves it.
    w.move(placed->topLeft() + QPoint(frame.left(), frame.top()) -
           (inner.topLeft() - w.frameGeometry().topLeft()));
}

}  // namespace trelvo
