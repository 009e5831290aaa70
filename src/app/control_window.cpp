/*
 * Builds and drives the control window: a vertical column holding the title, the profile menu, a
 * scrolled slot list and the buttons. Each control forwards to a std::function in ControlCommands
 * through run, so once detach empties commands_ every control is inert. build stores the session,
 * crosshair and bind table, lays out the column and subscribes to session changes; these refill
 * the menu, rebuild the rows and refresh the add button and the delete action. Slot rows are built
 * in batches of rows_per_batch between events, and row_rebuild_ is a generation count that stale
 * batches check before they run. Closing asks may_close unless end was called; ending_ and asking_
 * let an end that arrives while the question is open still go through.
 */
#include "app/control_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/input_notice_bar.h"
#include "overlay/crosshair.h"
#include "profiles/profile_session.h"
#include "slots/bind_button.h"
#include "slots/bind_table.h"
#include "slots/slot_rules.h"
#include "ui/option_menu.h"
#include "ui/switch_button.h"
#include "ui/theme.h"

namespace trelvo {

namespace {

// The save button's resting caption and look. show_saved swaps the caption and the fill for two
// seconds, and the timer set up in add_buttons puts both of these back.
const QString save_caption = QStringLiteral("💾 SAVE ALL PROFILES");
const ButtonLook save_look{.fill = "#006600", .hover = "#008800", .radius = 8};

// About 15 ms of work here: a profile from a file may hold a thousand slots, whose rows at
// once would stop the window for half a second or more.
constexpr std::size_t rows_per_batch = 40;

/// Calls command unless the program has let go of the window.
template <class F, class... Args>
void run(const F& command, Args&&... args) {
    // An empty std::function is skipped rather than called. detach resets commands_ to {}, so
    // every control wired through run does nothing afterwards instead of throwing
    // std::bad_function_call.
    if (command) command(std::forward<Args>(args)...);
}

/// Adds widget centred, with the given space above and below.
void place(QVBoxLayout& column, QWidget* widget, int above, int below) {
    column.addSpacing(above);
    column.addWidget(widget, 0, Qt::AlignHCenter);
    column.addSpacing(below);
}

// The button is created without a parent; the layout that receives it through place or addWidget
// reparents it to the window.
QPushButton* make_button(const QString& caption, QSize size, const QFont& font,
                         const ButtonLook& look) {
    auto* b = new QPushButton(caption);
    b->setFixedSize(size);
    b->setFont(font);
    b->setStyleSheet(button_style(look));
    // Buttons take no focus, so the arrow keys keep reaching the window.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// An empty colour gives the label no style sheet of its own, so it keeps the text colour it
// inherits.
QLabel* make_label(const QString& text, const QFont& font, const QString& colour = {}) {
    auto* label = new QLabel(text);
    label->setFont(font);
    if (!colour.isEmpty()) label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

}  // namespace

void ControlWindow::closeEvent(QCloseEvent* event) {
    // Only a close by hand asks the question. After detach, may_close is empty, and once end has
    // set ending_ nothing is asked, so the close goes straight through. asking_ marks the span of
    // the question so that end() called during it knows a close is already under way.
    if (!ending_ && commands_.may_close) {
        asking_ = true;
        const bool may = commands_.may_close();
        asking_ = false;
        // An end asked for while the question was open still ends.
        if (!may && !ending_) {
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
    // Reached only by an accepted close; a refused one has already returned, so listeners of
    // closed never see a close that did not happen.
    Q_EMIT closed();
}

void ControlWindow::end() {
    // ending_ is never cleared, so this close and any later one skip the question.
    ending_ = true;
    // Inside the question the window is already closing: the question goes, and that close
    // ends without it.
    if (asking_) {
        // Only the top modal widget is closed. The closeEvent still waiting in may_close then
        // finds ending_ set, and its close goes through whatever the answer was.
        if (QWidget* open = QApplication::activeModalWidget()) open->close();
        return;
    }
    close();
}

void ControlWindow::set_up_frame() {
    setWindowTitle(QStringLiteral("Trelvo Crosshair"));
    // add_settings_button places the gear from width(), so this fixed width must be in place
    // before build runs.
    setFixedSize(480, 880);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("control_window"));
    setStyleSheet(QStringLiteral("QWidget#control_window { background: #050505; }"));
    setAttribute(Qt::WA_StyledBackground);
}

void ControlWindow::build(ProfileSession& session, Crosshair& crosshair, BindTable& binds,
                          ControlCommands commands) {
    // The three are kept as raw pointers and detach nulls them. commands_ is stored before the
    // add_* steps because add_slot_list builds the first rows, and each row is handed
    // commands_.row.
    session_ = &session;
    crosshair_ = &crosshair;
    binds_ = &binds;
    commands_ = std::move(commands);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    add_title(*column);
    add_slot_list(*column);
    add_buttons(*column);
    add_settings_button();
    // This step needs profile_menu_, which add_title creates, because its actions hang off that
    // menu's context menu.
    add_profile_actions();

    // A switch rebuilds everything from the new profile. A new list of names touches only the menu
    // and the delete action. A slot change leaves the rows as they are and only refreshes the add
    // button's caption and state.
    session.add_listener([this](SessionChange change) {
        switch (change) {
            case SessionChange::profile_switched:
                fill_profile_menu();
                rebuild_rows();
                update_add_button();
                update_profile_actions();
                break;
            case SessionChange::profiles_listed:
                fill_profile_menu();
                update_profile_actions();
                break;
            case SessionChange::slots_changed: update_add_button(); break;
        }
    });
    // The move button follows the crosshair's own signal, so it shows the mode whatever sets it.
    connect(&crosshair, &Crosshair::moving_changed, this, [this](bool on) { show_move_mode(on); });
}

void ControlWindow::detach() {
    // Batches still due would read the session that is going.
    ++row_rebuild_;
    // With the count raised and nothing pending, any batch still queued fails both checks in
    // build_rows_from's timer lambda.
    rows_pending_from_ = 0;
    // Each frame is deleted explicitly and both maps are then emptied, so that no pointer to a
    // deleted widget is left behind.
    for (auto& [slot, frame] : rows_) delete frame;
    rows_.clear();
    bind_buttons_.clear();
    commands_ = {};
    session_ = nullptr;
    crosshair_ = nullptr;
    binds_ = nullptr;
}

void ControlWindow::add_title(QVBoxLayout& column) {
    place(column, make_label("TRELVO CROSSHAIR", arial(26, true, true), "#0077ff"), 15, 5);
    input_notices_ = new InputNoticeBar([this] { run(commands_.restart_as_administrator); });
    column.addWidget(input_notices_, 0, Qt::AlignHCenter);

    auto* profile_row = new QWidget;
    auto* row = new QHBoxLayout(profile_row);
    row->setContentsMargins(40 + 5, 0, 40 + 5, 0);
    row->setSpacing(10);
    row->addWidget(make_label("Active Profile:", arial(12, true)));
    profile_menu_ = new OptionMenu;
    profile_menu_->setFixedHeight(theme::default_widget_height);
    profile_menu_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(profile_menu_, 1);
    fill_profile_menu();
    // activated fires only on the user's choice, unlike currentIndexChanged. The selection changes
    // made by fill_profile_menu therefore never switch profiles.
    connect(profile_menu_, &QComboBox::activated, this,
            [this](int index) { run(commands_.pick_profile, profile_menu_->itemText(index)); });
    column.addSpacing(5);
    column.addWidget(profile_row);
    column.addSpacing(5);
}

void ControlWindow::add_slot_list(QVBoxLayout& column) {
    slot_list_ = new QScrollArea;
    slot_list_->setFixedSize(420, 280);
    slot_list_->setFrameShape(QFrame::NoFrame);
    slot_list_->setWidgetResizable(true);
    slot_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    slot_list_->setFocusPolicy(Qt::NoFocus);
    slot_list_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("skin_list"));
    inner->setStyleSheet(QStringLiteral("QWidget#skin_list { background: transparent; }"));
    slot_list_layout_ = new QVBoxLayout(inner);
    // Rows keep 4 pixels above and below and 5 at the sides.
    slot_list_layout_->setContentsMargins(5, 4, 5, 4);
    slot_list_layout_->setSpacing(8);
    // The stretch stays last: add_row inserts each row at count() - 1, just above it, which keeps
    // the rows packed at the top.
    slot_list_layout_->addStretch(1);
    slot_list_->setWidget(inner);
    place(column, slot_list_, 5, 5);
    // The first batch of rows is built now; the rest follow between events.
    rebuild_rows();

    // The caption starts empty. The text, enabled state and fill all come from update_add_button,
    // which the slots_changed listener calls again later.
    add_slot_ =
        make_button(QString(), {400, 35}, arial(12, true), {.fill = "#222222", .hover = "#333333"});
    connect(add_slot_, &QPushButton::clicked, this, [this] { run(commands_.add_slot); });
    place(column, add_slot_, 5, 5);
    update_add_button();
}

void ControlWindow::add_buttons(QVBoxLayout& column) {
    auto* file_row = new QWidget;
    auto* files = new QHBoxLayout(file_row);
    files->setContentsMargins(0, 0, 0, 0);
    files->setSpacing(10);
    import_ = make_button("📥 IMPORT .TRV", {195, 35}, arial(12, true),
                          {.fill = "#0055aa", .hover = "#0077cc"});
    connect(import_, &QPushButton::clicked, this, [this] { run(commands_.import_file); });
    files->addWidget(import_);
    export_ = make_button("📤 EXPORT PROFILE", {195, 35}, arial(12, true),
                          {.fill = "#aa5500", .hover = "#cc7700"});
    connect(export_, &QPushButton::clicked, this, [this] { run(commands_.export_file); });
    files->addWidget(export_);
    place(column, file_row, 5, 5);

    colour_ = make_button("Change Global Color", {400, 40}, QFont(),
                          {.fill = "#111111",
                           .hover = "#222222",
                           .border = "#0044cc",
                           .border_width = 2,
                           .radius = 8});
    colour_->setToolTip(QStringLiteral(
        "The color of the built-in crosshairs. Black is the transparent color, so pure black "
        "is drawn as the darkest gray that shows, (1, 1, 1); the profile keeps black."));
    connect(colour_, &QPushButton::clicked, this, [this] { run(commands_.choose_colour); });
    place(column, colour_, 10, 5);

    visibility_ = new SwitchButton(QStringLiteral("CROSSHAIR VISIBILITY"));
    visibility_->setFont(arial(12, true));
    visibility_->set_on_colour(QColor("#00aa00"));
    // The switch is set from the crosshair before toggled is connected, so this first setChecked
    // sends no set_visible command.
    visibility_->setChecked(crosshair_->switched_on());
    visibility_->setFocusPolicy(Qt::NoFocus);
    // Its state however it changes (a click, the keyboard, an accessibility action, a call):
    // the overlay and the hook's flag never disagree with what the switch shows.
    connect(visibility_, &SwitchButton::toggled, this,
            [this](bool on) { run(commands_.set_visible, on); });
    place(column, visibility_, 10, 10);

    move_ = make_button("MOVE CROSSHAIR: OFF", {400, 45}, arial(14, true),
                        {.fill = "#1a1a1a",
                         .hover = "#2a2a2a",
                         .border = "#333333",
                         .border_width = 2,
                         .radius = 8});
    connect(move_, &QPushButton::clicked, this, [this] { run(commands_.toggle_move); });
    place(column, move_, 5, 5);

    save_ = make_button(save_caption, {400, 45}, arial(14, true), save_look);
    connect(save_, &QPushButton::clicked, this, [this] { run(commands_.save); });
    // The timer is single-shot at 2000 ms. Because show_saved calls start again on each save, a
    // second save within two seconds restarts the count, and the caption returns two seconds after
    // the last save.
    save_caption_timer_.setSingleShot(true);
    save_caption_timer_.setInterval(2000);
    connect(&save_caption_timer_, &QTimer::timeout, this, [this] {
        save_->setText(save_caption);
        save_->setStyleSheet(button_style(save_look));
    });
    place(column, save_, 5, 5);

    help_ = make_button("ℹ️ How Keybinds Work", {400, 30}, arial(12, true),
                        {.fill = "#222222", .hover = "#333333"});
    connect(help_, &QPushButton::clicked, this, [this] { run(commands_.help); });
    place(column, help_, 5, 5);

    // The stretch pushes the closing label to the bottom of the fixed-height window.
    column.addStretch(1);
    place(column, make_label("Made for players, by Trelvo", arial(11, true), "#0055ff"), 15, 15);
}

void ControlWindow::add_settings_button() {
    // Beside the title, outside the column's layout, so that no control of the table moves.
    settings_ = new QPushButton(QStringLiteral("⚙"), this);
    settings_->setAccessibleName(QStringLiteral("⚙ Settings"));
    settings_->setToolTip(QStringLiteral("Settings"));
    settings_->setFont(arial(18, true));
    settings_->setStyleSheet(button_style({.fill = "#050505", .hover = "#222222"}));
    settings_->setFocusPolicy(Qt::NoFocus);
    settings_->setGeometry(width() - 40, 12, 32, 32);
    connect(settings_, &QPushButton::clicked, this, [this] { run(commands_.settings); });
}

void ControlWindow::add_profile_actions() {
    profile_actions_menu_ = new QMenu(this);
    profile_actions_menu_->setObjectName(QStringLiteral("profile_actions"));
    // command is a pointer to a member of ControlCommands. It is read through commands_ only when
    // the action is triggered, so each action follows the current commands_ and does nothing after
    // detach.
    const auto add = [this](const char* name, const QString& text,
                            std::function<void()> ControlCommands::*command) {
        QAction* action = profile_actions_menu_->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, command] { run(commands_.*command); });
        return action;
    };
    add("new_profile", QStringLiteral("New Profile…"), &ControlCommands::new_profile);
    add("duplicate_profile", QStringLiteral("Duplicate Profile…"),
        &ControlCommands::duplicate_profile);
    add("rename_profile", QStringLiteral("Rename Profile…"), &ControlCommands::rename_profile);
    // Only the delete action is kept, because it is the one update_profile_actions enables and
    // disables.
    delete_profile_ =
        add("delete_profile", QStringLiteral("Delete Profile"), &ControlCommands::delete_profile);
    update_profile_actions();
    // A context menu of the profile menu, so that the window's layout stays as it is.
    profile_menu_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(profile_menu_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        // The delete action is refreshed each time the menu opens, as well as on session changes.
        update_profile_actions();
        profile_actions_menu_->popup(profile_menu_->mapToGlobal(at));
    });
}

QList<QAction*> ControlWindow::profile_actions() const {
    // The list is empty until add_profile_actions has run.
    return profile_actions_menu_ ? profile_actions_menu_->actions() : QList<QAction*>();
}

void ControlWindow::update_profile_actions() {
    // Both pointers are checked, so this does nothing before build and after detach.
    if (delete_profile_ && session_) delete_profile_->setEnabled(session_->can_delete_current());
}

void ControlWindow::show_move_mode(bool on) {
    ButtonLook look{.fill = on ? "#0055ff" : "#1a1a1a",
                    .hover = "#2a2a2a",
                    .border = on ? "#00aaff" : "#333333",
                    .border_width = 2,
                    .radius = 8,
                    .text = "white"};
    move_->setText(on ? QStringLiteral("MOVE CROSSHAIR: ON")
                      : QStringLiteral("MOVE CROSSHAIR: OFF"));
    move_->setStyleSheet(button_style(look));
}

void ControlWindow::fill_profile_menu() {
    // session_ is not checked here, so this must run only between build and detach.
    if (!profile_menu_) return;
    QStringList names;
    for (const auto& [name, record] : session_->profiles()) names << name;
    // A current name outside the table (a fresh "Default") is still what the menu shows.
    profile_menu_->set_names(names, session_->current_name());
}

void ControlWindow::rebuild_rows() {
    // This does nothing until add_slot_list has created the layout.
    if (!slot_list_layout_) return;
    for (auto& [slot, frame] : rows_) delete frame;
    rows_.clear();
    bind_buttons_.clear();
    // Raising the count before the first batch invalidates every batch still queued from an
    // earlier rebuild.
    ++row_rebuild_;
    build_rows_from(0);
}

void ControlWindow::build_rows_from(std::size_t first) {
    // The active slots are read again on every batch. If the list has shrunk below first, end
    // becomes its size, nothing is built and the batches stop. An empty list returns at once with
    // no rows.
    const std::vector<SlotNumber>& slots = session_->live().active_slots;
    // For example, with 100 slots: the call for 0 builds 0–39, sets rows_pending_from_ to 40 and
    // queues 40. That call builds 40–79, and the next builds 80–99 and stops, since end equals
    // 100.
    const std::size_t end = std::min(first + rows_per_batch, slots.size());
    for (std::size_t i = first; i < end; ++i) add_row(slots[i]);
    rows_pending_from_ = end;
    if (end == slots.size()) return;
    // The rest come between events, in order, each row from the state it has by then.
    QTimer::singleShot(0, this, [this, end, rebuild = row_rebuild_] {
        // The batch runs only if no rebuild has come since it was queued and finish_rows has not
        // already built past it.
        if (rebuild == row_rebuild_ && rows_pending_from_ == end) build_rows_from(end);
    });
}

void ControlWindow::finish_rows() {
    const std::vector<SlotNumber>& slots = session_->live().active_slots;
    if (rows_pending_from_ < slots.size()) {
        // Raising the count drops the batch that is queued; the rest are then built here at once.
        // With 100 slots after the first batch, rows 40–99 are built and rows_pending_from_
        // becomes 100.
        ++row_rebuild_;
        for (std::size_t i = rows_pending_from_; i < slots.size(); ++i) add_row(slots[i]);
    }
    // With nothing pending, the count is left alone and only the index is set to the list's size.
    rows_pending_from_ = slots.size();
}

void ControlWindow::add_row(SlotNumber slot) {
    const auto& keybinds = session_->live().keybinds;
    // keybinds is read only inside with_keybinds, the same guard the session is given for its own
    // keybind work.
    const QString caption =
        binds_->with_keybinds([&] { return bind_caption(keybinds.find(slot)); });
    // The row is parented to the scroll area's inner widget, the one whose layout is
    // slot_list_layout_.
    SlotRow row = build_slot_row(slot_list_->widget(), slot, caption, commands_.row);
    row.bind_button->set_note(
        binds_->with_keybinds([&] { return bind_tooltip(keybinds.find(slot)); }));
    // Rows go above the stretch that keeps them at the top of the list.
    slot_list_layout_->insertWidget(slot_list_layout_->count() - 1, row.frame);
    // A file may list a slot twice; its later row replaces the earlier, so that every row on
    // screen is one that deletion can reach.
    if (auto old = rows_.find(slot); old != rows_.end()) delete old->second;
    rows_[slot] = row.frame;
    bind_buttons_[slot] = row.bind_button;
}

void ControlWindow::remove_row(SlotNumber slot) {
    // A slot without a row does nothing here; its bind button is dropped from the map either way.
    if (auto it = rows_.find(slot); it != rows_.end()) {
        delete it->second;
        rows_.erase(it);
    }
    bind_buttons_.erase(slot);
}

void ControlWindow::update_add_button() {
    if (!add_slot_) return;
    const LiveState& live = session_->live();
    // When can_add_slot says no, the button is disabled and given the darker fill.
    const bool full = !can_add_slot(live);
    add_slot_->setText(add_slot_caption(live));
    add_slot_->setEnabled(!full);
    add_slot_->setStyleSheet(
        button_style({.fill = full ? "#111111" : "#222222", .hover = "#333333"}));
}

void ControlWindow::show_bind_listening(SlotNumber slot) {
    // A slot whose row is still waiting in a batch has no bind button yet, so it is ignored.
    if (auto it = bind_buttons_.find(slot); it != bind_buttons_.end()) {
        it->second->set_caption(QStringLiteral("..."));
        it->second->setStyleSheet(bind_button_listening_style());
    }
}

void ControlWindow::show_bind(SlotNumber slot, const QString& caption) {
    if (auto it = bind_buttons_.find(slot); it != bind_buttons_.end()) {
        it->second->set_caption(caption);
        it->second->setStyleSheet(bind_button_style());
        // The note is recomputed from the keybinds under the guard, so it matches the bind just
        // set.
        const auto& keybinds = session_->live().keybinds;
        it->second->set_note(
            binds_->with_keybinds([&] { return bind_tooltip(keybinds.find(slot)); }));
    }
}

void ControlWindow::show_saved() {
    save_->setText(QStringLiteral("✅ ALL SAVED TO FOLDER!"));
    ButtonLook saved = save_look;
    // Only the fill changes; the hover and radius stay those of save_look.
    saved.fill = "#00aa00";
    save_->setStyleSheet(button_style(saved));
    // After 2000 ms the timer restores save_caption and save_look.
    save_caption_timer_.start();
}

void ControlWindow::show_importing(bool busy) {
    import_->setEnabled(!busy);
    if (busy) {
        // The busy cursor is set on the whole window, so it covers its children that have no
        // cursor of their own.
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
}

}  // namespace trelvo
