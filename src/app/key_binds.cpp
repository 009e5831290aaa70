// Bind capture and the global hotkeys: short calls into the bind table, and the posts that
// bring the hook thread's results to the UI thread.
#include <QTimer>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "overlay/crosshair.h"
#include "profiles/profile_session.h"
#include "slots/bind_table.h"
#include "slots/slot_rules.h"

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
    };
}

void CrosshairApp::listen_for_bind(SlotNumber skin_num) {
    if (!bind_table_->listen_for_bind(skin_num)) return;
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
    const std::optional<SlotNumber> ended = bind_table_->end_capture();
    if (!ended) return;
    const auto& keybinds = session_->live().keybinds;
    const QString caption =
        bind_table_->with_keybinds([&] { return bind_caption(keybinds.find(*ended)); });
    update_bind_ui(*ended, caption);
}

}  // namespace trelvo
