// Adding and deleting slots: the live state changes through the session; the add button
// follows it, and the row of the slot is built or taken away here.
#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "overlay/crosshair.h"
#include "profiles/profile_session.h"
#include "slots/bind_table.h"
#include "slots/slot_rules.h"

namespace trelvo {

void CrosshairApp::rebuild_ui_list() { root_.rebuild_rows(); }

void CrosshairApp::update_add_btn() { root_.update_add_button(); }

void CrosshairApp::add_new_slot() {
    // The slot list changes below: the rows still to come are built first, so that every
    // slot gets its row, once.
    root_.finish_rows();
    if (can_add_slot(session_->live())) {
        root_.append_row(session_->edit_slots([](LiveState& live) { return add_slot(live); }));
    }
    return_focus();
}

void CrosshairApp::delete_slot(SlotNumber slot_num) {
    root_.finish_rows();
    end_bind_capture();
    root_.remove_row(slot_num);
    session_->edit_slots([&](LiveState& live) { remove_slot(live, slot_num); });
    if (crosshair_->current_slot() == slot_num) change_skin(1);
    setup_weapon_hotkeys();
    return_focus();
}

}  // namespace trelvo
