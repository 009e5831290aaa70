// Bind capture and the global hotkeys: short calls into the bind table, and the posts that
// bring the hook thread's results to the UI thread.
#include <QPushButton>
#include <QTimer>

#include "app/crosshair_app.h"
#include "overlay/overlay_window.h"
#include "overlay/skins.h"
#include "platform/latency_trace.h"
#include "platform/window_effects.h"
#include "settings/settings_file.h"
#include "slots/bind_button.h"
#include "slots/bind_table.h"
#include "slots/slot_row.h"
#include "slots/slot_rules.h"
#include "ui/switch_button.h"
#include "ui/typing_watch.h"

namespace trelvo {

namespace {
constexpr int rebind_delay_ms = 50;
}  // namespace

BindPosts CrosshairApp::bind_posts() {
    return {
        .update_bind_ui =
            [this](SlotNumber s, const QString& text) {
                from_hook_.post([this, s, text] { update_bind_ui(s, text); });
            },
        // The timer starts on the UI thread: the hook's thread has no event loop.
        .setup_weapon_hotkeys_later =
            [this] {
                from_hook_.post([this] {
                    QTimer::singleShot(rebind_delay_ms, this, [this] { setup_weapon_hotkeys(); });
                });
            },
        .safe_change_skin = [this](SlotNumber s) { safe_change_skin(s); },
        // As a click on the switch does: the overlay, the tray's item and the flag follow it.
        .toggle_visibility =
            [this] {
                if (typing_watch_->typing()) return;
                from_hook_.post([this] { visibility_switch->toggle(); });
            },
    };
}

void CrosshairApp::listen_for_bind(SlotNumber skin_num) {
    // A capture that waited gives way to this one, its bind kept.
    if (const std::optional<SlotNumber> ended = bind_table_->listen_for_bind(skin_num))
        show_bind_at_rest(*ended);
    if (auto it = bind_buttons.find(skin_num); it != bind_buttons.end()) {
        it->second->set_caption(QStringLiteral("..."));
        it->second->setStyleSheet(bind_button_listening_style());
    }
    return_focus();
}

void CrosshairApp::setup_weapon_hotkeys() {
    bind_table_->setup_weapon_hotkeys();
    publish_quick_slots();
}

void CrosshairApp::publish_quick_slots() {
    std::vector<QuickSlot> ready;
    if (overlay->isVisible()) {
        const QColor colour(live.color);
        const bool outline = settings_->settings().outline;
        bind_table_->with_keybinds([&] {
            for (const auto& [slot, key] : live.keybinds) {
                if (!key) continue;
                const QImage* photo = live.custom_photos.find(slot);
                // An empty custom slot opens the studio instead.
                if (is_custom_slot(slot) && !photo) continue;
                const int side = is_custom_slot(slot) ? custom_size : normal_size;
                const Origin o = resized_keeping_centre({x, y}, size, side);
                ready.push_back(
                    {.slot = slot,
                     .key = {.size = side,
                             .slot = slot,
                             .colour = colour.rgba(),
                             .photo = photo ? photo->cacheKey() : 0,
                             .outline = outline},
                     .draw = [=] { return render_slot(side, slot, colour, photo, outline); },
                     .device = QRect(o.x, o.y, side, side)});
            }
        });
    }
    overlay->set_quick_slots(ready);
}

void CrosshairApp::update_bind_ui(SlotNumber skin_num, const QString& display_text) {
    if (auto it = bind_buttons.find(skin_num); it != bind_buttons.end()) {
        it->second->set_caption(display_text);
        it->second->setStyleSheet(bind_button_style());
        it->second->set_note(
            bind_table_->with_keybinds([&] { return bind_tooltip(live.keybinds.find(skin_num)); }));
    }
    return_focus();
}

void CrosshairApp::safe_change_skin(SlotNumber skin_num) {
    if (!overlay_visible || typing_watch_->typing()) return;
    // A slot made ready is on the screen before the UI thread even wakes; the post then brings
    // the program's own state to it.
    const std::uint64_t press = press_order_.next();
    if (effects().show_quick_frame(skin_num)) press_order_.shown_at_once(press);
    from_hook_.post([this, skin_num, press] {
        trace::mark(trace::Point::ui_arrival);
        if (press_order_.overtaken(press)) return;
        change_skin(skin_num);
    });
}

void CrosshairApp::end_bind_capture() {
    if (const std::optional<SlotNumber> ended = bind_table_->end_capture())
        show_bind_at_rest(*ended);
}

void CrosshairApp::show_bind_at_rest(SlotNumber slot) {
    const QString caption =
        bind_table_->with_keybinds([&] { return bind_caption(live.keybinds.find(slot)); });
    update_bind_ui(slot, caption);
}

}  // namespace trelvo
