// The control window's widgets, the colour choice and the save button.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/crosshair_app.h"
#include "app/help_window.h"
#include "profiles/config_file.h"
#include "ui/dialogs.h"
#include "ui/option_menu.h"
#include "ui/switch_button.h"
#include "ui/theme.h"
#include "ui/window_placement.h"

namespace trelvo {

namespace {

const QString save_caption = QStringLiteral("💾 SAVE ALL PROFILES");
const ButtonLook save_look{.fill = "#006600", .hover = "#008800", .radius = 8};

/// Adds widget centred, with the given space above and below.
void place(QVBoxLayout& column, QWidget* widget, int above, int below) {
    column.addSpacing(above);
    column.addWidget(widget, 0, Qt::AlignHCenter);
    column.addSpacing(below);
}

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

QLabel* make_label(const QString& text, const QFont& font, const QString& colour = {}) {
    auto* label = new QLabel(text);
    label->setFont(font);
    if (!colour.isEmpty()) label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

}  // namespace

void CrosshairApp::setup_ui() {
    auto* column = new QVBoxLayout(&root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    place(*column, make_label("TRELVO CROSSHAIR", arial(26, true, true), "#0077ff"), 15, 5);
    setup_input_notices(*column);

    auto* profile_row = new QWidget;
    auto* row = new QHBoxLayout(profile_row);
    row->setContentsMargins(40 + 5, 0, 40 + 5, 0);
    row->setSpacing(10);
    row->addWidget(make_label("Active Profile:", arial(12, true)));
    profile_dropdown = new OptionMenu;
    profile_dropdown->setFixedHeight(theme::default_widget_height);
    profile_dropdown->setFocusPolicy(Qt::NoFocus);
    row->addWidget(profile_dropdown, 1);
    fill_profile_menu();
    connect(profile_dropdown, &QComboBox::activated, this,
            [this](int index) { pick_profile(profile_dropdown->itemText(index)); });
    column->addSpacing(5);
    column->addWidget(profile_row);
    column->addSpacing(5);

    add_slot_list(*column);
    add_buttons(*column);
}

void CrosshairApp::add_slot_list(QVBoxLayout& column) {
    skin_list_frame = new QScrollArea;
    skin_list_frame->setFixedSize(420, 280);
    skin_list_frame->setFrameShape(QFrame::NoFrame);
    skin_list_frame->setWidgetResizable(true);
    skin_list_frame->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    skin_list_frame->setFocusPolicy(Qt::NoFocus);
    skin_list_frame->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("skin_list"));
    inner->setStyleSheet(QStringLiteral("QWidget#skin_list { background: transparent; }"));
    skin_list_layout_ = new QVBoxLayout(inner);
    // Rows keep 4 pixels above and below and 5 at the sides.
    skin_list_layout_->setContentsMargins(5, 4, 5, 4);
    skin_list_layout_->setSpacing(8);
    skin_list_layout_->addStretch(1);
    skin_list_frame->setWidget(inner);
    place(column, skin_list_frame, 5, 5);
    rebuild_ui_list();

    add_slot_btn =
        make_button(QString(), {400, 35}, arial(12, true), {.fill = "#222222", .hover = "#333333"});
    connect(add_slot_btn, &QPushButton::clicked, this, [this] { add_new_slot(); });
    place(column, add_slot_btn, 5, 5);
    update_add_btn();
}

void CrosshairApp::add_buttons(QVBoxLayout& column) {
    auto* file_row = new QWidget;
    auto* files = new QHBoxLayout(file_row);
    files->setContentsMargins(0, 0, 0, 0);
    files->setSpacing(10);
    import_btn = make_button("📥 IMPORT .TRV", {195, 35}, arial(12, true),
                             {.fill = "#0055aa", .hover = "#0077cc"});
    connect(import_btn, &QPushButton::clicked, this, [this] { import_profile_file(); });
    files->addWidget(import_btn);
    export_btn = make_button("📤 EXPORT PROFILE", {195, 35}, arial(12, true),
                             {.fill = "#aa5500", .hover = "#cc7700"});
    connect(export_btn, &QPushButton::clicked, this, [this] { export_profile_file(); });
    files->addWidget(export_btn);
    place(column, file_row, 5, 5);

    color_btn = make_button("Change Global Color", {400, 40}, QFont(),
                            {.fill = "#111111",
                             .hover = "#222222",
                             .border = "#0044cc",
                             .border_width = 2,
                             .radius = 8});
    color_btn->setToolTip(QStringLiteral(
        "The color of the built-in crosshairs. Black is the transparent color, so pure black "
        "is drawn as the darkest gray that shows, (1, 1, 1); the profile keeps black."));
    connect(color_btn, &QPushButton::clicked, this, [this] { choose_color(); });
    place(column, color_btn, 10, 5);

    visibility_switch = new SwitchButton(QStringLiteral("CROSSHAIR VISIBILITY"));
    visibility_switch->setFont(arial(12, true));
    visibility_switch->set_on_colour(QColor("#00aa00"));
    visibility_switch->setChecked(true);
    visibility_switch->setFocusPolicy(Qt::NoFocus);
    // Its state however it changes (a click, the keyboard, an accessibility action, a call):
    // the overlay and the hook's flag never disagree with what the switch shows.
    connect(visibility_switch, &SwitchButton::toggled, this, [this] { toggle_visibility(); });
    place(column, visibility_switch, 10, 10);

    move_btn = make_button("MOVE CROSSHAIR: OFF", {400, 45}, arial(14, true),
                           {.fill = "#1a1a1a",
                            .hover = "#2a2a2a",
                            .border = "#333333",
                            .border_width = 2,
                            .radius = 8});
    connect(move_btn, &QPushButton::clicked, this, [this] { toggle_move(); });
    place(column, move_btn, 5, 5);

    save_btn = make_button(save_caption, {400, 45}, arial(14, true), save_look);
    connect(save_btn, &QPushButton::clicked, this, [this] { save_all_profiles(); });
    save_caption_timer_.setSingleShot(true);
    save_caption_timer_.setInterval(2000);
    connect(&save_caption_timer_, &QTimer::timeout, this, [this] {
        save_btn->setText(save_caption);
        save_btn->setStyleSheet(button_style(save_look));
    });
    place(column, save_btn, 5, 5);

    help_btn = make_button("ℹ️ How Keybinds Work", {400, 30}, arial(12, true),
                           {.fill = "#222222", .hover = "#333333"});
    connect(help_btn, &QPushButton::clicked, this, [this] { show_help(); });
    place(column, help_btn, 5, 5);

    column.addStretch(1);
    place(column, make_label("Made for players, by Trelvo", arial(11, true), "#0055ff"), 15, 15);
}

void CrosshairApp::fill_profile_menu() {
    QStringList names;
    for (const auto& [name, record] : profiles) names << name;
    // A current name outside the table (a fresh "Default") is still what the menu shows.
    profile_dropdown->set_names(names, current_profile_name);
}

void CrosshairApp::pick_profile(const QString& name) {
    if (std::optional<QString> failure = switch_profile(name)) {
        // The menu already shows the refused name.
        fill_profile_menu();
        dialogs().show_error(&root, QStringLiteral("Profile Error"),
                             QStringLiteral("Failed to switch profile: ") + *failure);
    }
}

void CrosshairApp::show_help() {
    help_window = make_help_window(&root, files_dir_shown(), services_.files_note);
    place_top_level(*help_window, &root, keep_clear_area());
    help_window->show();
}

void CrosshairApp::choose_color() {
    const QColor current(live.color);
    if (std::optional<QColor> picked =
            dialogs().choose_colour(&root, QStringLiteral("Choose Global Color"), current)) {
        // Confirming the colour the dialog opened at keeps the text it is stored as.
        if (picked->name() != current.name()) live.color = picked->name();
        draw_skin();
    }
    return_focus();
}

namespace {

// What the overwrite question adds about the entry in the file's place.
QString overwrite_question(const QString& config_path, const QString& backup) {
    QString text;
    if (link_at(config_path)) {
        // The link is replaced as an entry; the file it names is never written to.
        text = QStringLiteral(
                   "\n\n%1 there is a link to:\n%2\nSaving replaces the link with a "
                   "file of its own; the file it links to is not changed.")
                   .arg(config_file_name,
                        QDir::toNativeSeparators(QFileInfo(config_path).symLinkTarget()));
        if (!backup.isEmpty())
            text += QStringLiteral(" The link is kept as %1.").arg(QFileInfo(backup).fileName());
        return text + QStringLiteral("\n\nDo you want to save?");
    }
    // The usual question speaks of deleting the old file; a file that will be kept is not
    // deleted, and the question says so instead.
    if (backup.isEmpty())
        return QStringLiteral("\n\nDo you want to override and delete the old save file?");
    return QStringLiteral(
               "\n\nIt could not be read in full, so it will not be deleted: it will be kept "
               "as ") +
           QFileInfo(backup).fileName() + QStringLiteral(".\n\nDo you want to save over it?");
}

}  // namespace

bool CrosshairApp::save_all_profiles() {
    if (!services_.files_refused.isEmpty()) {
        dialogs().show_error(
            &root, QStringLiteral("Save Error"),
            QStringLiteral("Failed to save configuration.\nError: ") + services_.files_refused);
        return false;
    }
    // A file the start could not read in full is kept beside the new one, under a name the
    // question shows.
    const QString backup =
        config_unread_ && entry_exists(config_path) ? backup_path_for(config_path) : QString();
    if (entry_exists(config_path) &&
        !dialogs().ask_yes_no(&root, QStringLiteral("Overwrite Save?"),
                              QStringLiteral("A save file already exists in this directory:\n") +
                                  files_dir_shown() + overwrite_question(config_path, backup)))
        return false;
    std::optional<QString> failure = save_live_state_to_dict();
    if (!failure && !backup.isEmpty()) {
        failure = keep_backup(config_path, backup, max_backup_copy_bytes);
        if (!failure) config_unread_ = false;
    }
    if (!failure)
        failure = write_file_atomically(config_path, config_text(profiles, current_profile_name));
    if (failure) {
        dialogs().show_error(&root, QStringLiteral("Save Error"),
                             QStringLiteral("Failed to save configuration.\nError: ") + *failure);
        return false;
    }
    show_save_confirmation();
    return true;
}

void CrosshairApp::show_save_confirmation() {
    save_btn->setText(QStringLiteral("✅ ALL SAVED TO FOLDER!"));
    ButtonLook saved = save_look;
    saved.fill = "#00aa00";
    save_btn->setStyleSheet(button_style(saved));
    save_caption_timer_.start();
}

}  // namespace trelvo
