// Bind capture and the global hotkeys: short calls into the bind table, and the posts that
// bring the hook thread's results to the UI thread.
#include <QTimer>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "overlay/crosshair.h"
#include "profiles/profile_session.h"
#include "slots/bind_table.h"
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
        // Straight to the crosshair, which shows a ready frame on this thread and posts the rest.
        .safe_change_skin = [this](SlotNumber s) { crosshair_->press_bound_key(s); },
        // As a click on the switch does: the overlay, the tray's item and the flag follow it.
        .toggle_visibility =
            [this] {
                if (typing_watch_->typing()) return;
                from_hook_.post([this] { root_.visibility_switch()->toggle(); });
            },
    };
}

void CrosshairApp::listen_for_bind(SlotNumber skin_num) {
    // A capture that waited gives way to this one, its bind kept.
    if (const std::optional<SlotNumber> ended = bind_table_->listen_for_bind(skin_num))
        show_bind_at_rest(*ended);
    root_.show_bind_listening(skin_num);
    return_focus();
}

void CrosshairApp::setup_weapon_hotkeys() {
    bind_table_->setup_weapon_hotkeys();
    publish_quick_slots();
}

void CrosshairApp::publish_quick_slots() { crosshair_->publish_quick_slots(); }

void CrosshairApp::update_bind_ui(SlotNumber skin_num, const QString& display_text) {
    root_.show_bind(skin_num, display_text);
    return_focus();
}

void CrosshairApp::safe_change_skin(SlotNumber skin_num) { crosshair_->press_bound_key(skin_num); }

void CrosshairApp::end_bind_capture() {
    if (const std::optional<SlotNumber> ended = bind_table_->end_capture())
        show_bind_at_rest(*ended);
}

void CrosshairApp::show_bind_at_rest(SlotNumber slot) {
    const auto& keybinds = session_->live().keybinds;
    const QString caption =
        bind_table_->with_keybinds([&] { return bind_caption(keybinds.find(slot)); });
    update_bind_ui(slot, caption);
}

}  // namespace trelvo
