/*
 * Keeps the overlay window's place and side in the screen's own pixels, along with the slot it
 * shows and the visibility switch. Every draw asks CrosshairSources afresh for colour, outline and
 * photo. Each change of place, visibility or drawing republishes the quick slots: the bound slots'
 * frames at their own sides around the current centre. press_bound_key shows one of these from the
 * hook's thread, then posts the press to the UI thread. PressOrder drops a post that a later press
 * overtook.
 */
#include "overlay/crosshair.h"

#include <QGuiApplication>
#include <QScreen>
#include <vector>

#include "overlay/colour_key.h"
#include "overlay/device_pixels.h"
#include "overlay/overlay_window.h"
#include "overlay/skins.h"
#include "platform/latency_trace.h"
#include "platform/ui_mailbox.h"
#include "platform/window_effects.h"

namespace trelvo {

Crosshair::Crosshair(WindowEffects& effects, UiMailbox& to_ui, CrosshairSources sources)
    : effects_(effects),
      to_ui_(to_ui),
      sources_(std::move(sources)),
      window_(std::make_unique<OverlayWindow>(effects)) {
    // The native window must exist before its input shape can be emptied.
    window_->winId();
    apply_click_through();
    effects_.keep_on_top(*window_);
}

Crosshair::~Crosshair() = default;

// An empty size when there is no primary screen.
QSize Crosshair::screen_size() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? device_size(*primary) : QSize();
}

QRect Crosshair::keep_clear_area() const {
    // A custom_size square around the overlay's centre. With x_ 935 and size_ 50, its left is 935
    // + 25 - 100 = 860.
    const QRect device(x_ + size_ / 2 - custom_size / 2, y_ + size_ / 2 - custom_size / 2,
                       custom_size, custom_size);
    const QScreen* screen = screen_for_device(device);
    // The square is converted with the scale of its own screen; with no screen at all, the
    // window's ratio is used instead.
    return screen ? logical_geometry(device, scale_of(*screen))
                  : logical_geometry(device, window_->devicePixelRatio());
}

void Crosshair::apply_click_through() { effects_.apply_click_through(*window_); }

void Crosshair::place() { window_->set_device_geometry({x_, y_, size_, size_}); }

void Crosshair::resize(int side) {
    if (side == size_) return;
    // The new origin is computed before size_ changes, since it is reckoned from the old side.
    const Origin o = resized_keeping_centre({x_, y_}, size_, side);
    size_ = side;
    x_ = o.x;
    y_ = o.y;
    place();
}

void Crosshair::recentre() {
    const Origin o = sources_.origin(size_);
    x_ = o.x;
    y_ = o.y;
    place();
    // The slots made ready stand round the centre. (A new size keeps it, and a draw, which
    // makes them ready anyway, always follows one.)
    publish_quick_slots();
}

void Crosshair::set_switched_on(bool on) {
    switched_on_ = on;
    show_as_due();
}

void Crosshair::show_as_due() {
    const bool shown = switched_on_ && !sources_.hidden_by_rules();
    // Nothing happens when the window is already as due: no trace mark and no republish.
    if (shown == window_->isVisible()) return;
    if (shown) {
        window_->show();
        apply_click_through();
    } else {
        window_->hide();
    }
    trace::mark(trace::Point::visibility_set);
    // Hidden, the window gets an empty list, so the hook's thread has no frame to show.
    publish_quick_slots();
}

void Crosshair::set_moving(bool on) {
    if (on == moving_) return;
    moving_ = on;
    Q_EMIT moving_changed(on);
}

void Crosshair::draw() {
    const QImage* photo = sources_.photo(current_slot_);
    const QColor colour = sources_.colour();
    const bool outline = sources_.outline();
    const int side = size_;
    const int slot = current_slot_;
    // The key names everything the picture depends on. A photo is told by its cacheKey, or 0
    // without one.
    window_->show_frame_of({.size = side,
                            .slot = slot,
                            .colour = colour.rgba(),
                            .photo = photo ? photo->cacheKey() : 0,
                            .outline = outline},
                           [&] { return render_slot(side, slot, colour, photo, outline); });
    publish_quick_slots();
}

void Crosshair::show_slot(int slot) {
    // The side changes before the draw, so the frame is drawn at the slot's own size. slot_changed
    // is emitted only after drawing, and only for a different slot.
    resize(sources_.custom(slot) ? custom_size : normal_size);
    trace::mark(trace::Point::geometry_set);
    const bool changed = slot != current_slot_;
    current_slot_ = slot;
    draw();
    if (changed) Q_EMIT slot_changed(slot);
}

QImage Crosshair::picture_of(int slot) const {
    const QImage* photo = sources_.photo(slot);
    const bool custom = sources_.custom(slot);
    // A custom slot without a picture gives a null image, as it does in publish_quick_slots.
    if (custom && !photo) return {};
    return keyed_out(render_slot(custom ? custom_size : normal_size, slot, sources_.colour(), photo,
                                 sources_.outline()));
}

void Crosshair::publish_quick_slots() {
    std::vector<QuickSlot> ready;
    if (window_->isVisible()) {
        const QColor colour = sources_.colour();
        const bool outline = sources_.outline();
        sources_.each_bound_slot([&](int slot) {
            const QImage* photo = sources_.photo(slot);
            const bool custom = sources_.custom(slot);
            // An empty custom slot opens the studio instead.
            if (custom && !photo) return;
            const int side = custom ? custom_size : normal_size;
            // Each ready frame is centred where the overlay's centre is now, at that slot's own
            // side.
            const Origin o = resized_keeping_centre({x_, y_}, size_, side);
            ready.push_back(
                {.slot = slot,
                 .key = {.size = side,
                         .slot = slot,
                         .colour = colour.rgba(),
                         .photo = photo ? photo->cacheKey() : 0,
                         .outline = outline},
                 .draw = [=] { return render_slot(side, slot, colour, photo, outline); },
                 .device = QRect(o.x, o.y, side, side)});
        });
    }
    window_->set_quick_slots(ready);
}

void Crosshair::press_bound_key(int slot) {
    // Runs on the hook's thread. It does nothing while switched off, since switched_on_ is atomic
    // for this read, or while a text field takes typing.
    if (!switched_on_ || sources_.typing()) return;
    // A slot made ready is on the screen before the UI thread even wakes; the post then brings
    // the program's own state to it.
    const std::uint64_t press = press_order_.next();
    // The press is marked shown at once only when a ready frame for slot was put on the screen.
    if (effects_.frames().show_quick_frame(slot)) press_order_.shown_at_once(press);
    to_ui_.post([this, slot, press] {
        trace::mark(trace::Point::ui_arrival);
        // On the UI thread, a press that a later one overtook is dropped, so an older slot never
        // replaces a newer one.
        if (press_order_.overtaken(press)) return;
        sources_.bound_key(slot);
    });
}

}  // namespace trelvo
