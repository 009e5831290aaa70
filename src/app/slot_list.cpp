// The rows of the slot list and the add button.
#include <QFrame>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/crosshair_app.h"
#include "slots/bind_button.h"
#include "slots/bind_table.h"
#include "slots/slot_row.h"
#include "slots/slot_rules.h"
#include "ui/theme.h"

namespace trelvo {

namespace {
// About 15 ms of work here: a profile from a file may hold a thousand slots, whose rows at
// once would stop the window for half a second or more.
constexpr std::size_t rows_per_batch = 40;
}  // namespace

void CrosshairApp::rebuild_ui_list() {
    for (auto& [slot, frame] : row_frames) delete frame;
    row_frames.clear();
    bind_buttons.clear();
    ++row_rebuild_;
    build_rows_from(0);
}

void CrosshairApp::build_rows_from(std::size_t first) {
    const std::size_t end = std::min(first + rows_per_batch, live.active_slots.size());
    for (std::size_t i = first; i < end; ++i) build_skin_row(live.active_slots[i]);
    rows_pending_from_ = end;
    if (end == live.active_slots.size()) return;
    // The rest come between events, in order, each row from the state it has by then.
    QTimer::singleShot(0, this, [this, end, rebuild = row_rebuild_] {
        if (rebuild == row_rebuild_ && rows_pending_from_ == end) build_rows_from(end);
    });
}

void CrosshairApp::finish_rows() {
    if (rows_pending_from_ < live.active_slots.size()) {
        ++row_rebuild_;
        for (std::size_t i = rows_pending_from_; i < live.active_slots.size(); ++i)
            build_skin_row(live.active_slots[i]);
    }
    rows_pending_from_ = live.active_slots.size();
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
    // The slot list changes below: the rows still to come are built first, so that every
    // slot gets its row, once.
    finish_rows();
    if (can_add_slot(live)) {
        build_skin_row(bind_table_->with_keybinds([this] { return add_slot(live); }));
        update_add_btn();
    }
    return_focus();
}

void CrosshairApp::delete_slot(SlotNumber slot_num) {
    finish_rows();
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
