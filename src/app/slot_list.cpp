// The rows of the slot list and the add button.
#include <QFrame>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/crosshair_app.h"
#include "slots/bind_button.h"
#include "slots/bind_table.h"
#include "slots/slot_row.h"
#include "slots/slot_rules.h"
#include "ui/theme.h"

namespace trelvo {

void CrosshairApp::rebuild_ui_list() {
    for (auto& [slot, frame] : row_frames) delete frame;
    row_frames.clear();
    bind_buttons.clear();
    for (SlotNumber i : live.active_slots) build_skin_row(i);
}

void CrosshairApp::build_skin_row(SlotNumber i) {
    SlotRowCommands commands{
        .equip = [this](SlotNumber s) { change_skin(s); },
        .open_studio = [this](SlotNumber s) { open_crosshair_studio(s); },
        .remove = [this](SlotNumber s) { delete_slot(s); },
        .listen_for_bind = [this](SlotNumber s) { listen_for_bind(s); },
    };
    QWidget* list = skin_list_frame->widget();
    const QString caption =
        bind_table_->with_keybinds([&] { return bind_caption(live.keybinds.find(i)); });
    SlotRow row = build_slot_row(list, i, caption, commands);
    row.bind_button->set_note(
        bind_table_->with_keybinds([&] { return bind_tooltip(live.keybinds.find(i)); }));
    // Rows go above the stretch that keeps them at the top of the list.
    skin_list_layout_->insertWidget(skin_list_layout_->count() - 1, row.frame);
    // A file may list a slot twice; its later row replaces the earlier, so that every row on
    // screen is one that deletion can reach.
    if (auto old = row_frames.find(i); old != row_frames.end()) delete old->second;
    row_frames[i] = row.frame;
    bind_buttons[i] = row.bind_button;
}

void CrosshairApp::update_add_btn() {
    const bool full = !can_add_slot(live);
    add_slot_btn->setText(add_slot_caption(live));
    add_slot_btn->setEnabled(!full);
    add_slot_btn->setStyleSheet(
        button_style({.fill = full ? "#111111" : "#222222", .hover = "#333333"}));
}

void CrosshairApp::add_new_slot() {
    if (can_add_slot(live)) {
        build_skin_row(bind_table_->with_keybinds([this] { return add_slot(live); }));
        update_add_btn();
    }
    return_focus();
}

void CrosshairApp::delete_slot(SlotNumber slot_num) {
    end_bind_capture();
    if (auto it = row_frames.find(slot_num); it != row_frames.end()) {
        delete it->second;
        row_frames.erase(it);
    }
    bind_buttons.erase(slot_num);
    bind_table_->with_keybinds([&] { remove_slot(live, slot_num); });
    if (current_skin == slot_num) change_skin(1);
    setup_weapon_hotkeys();
    update_add_btn();
    return_focus();
}

}  // namespace trelvo
