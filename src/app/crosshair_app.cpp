/*
 * Builds the application object that ties together a profile session, a keyboard hook with its
 * bind table, the crosshair overlay and the control window. It also carries the window's commands
 * for visibility, moving, skins, profile switching, help and colour. The constructor runs in
 * order: the hook before the bind table that takes it, and the bind table before the session's
 * keybind guard. The crosshair comes before the window is placed clear of it, and the session's
 * load before the UI that shows it. An application-wide event filter turns arrow keys in the
 * control window into nudges of the centre while moving is on. The destructor tears down in an
 * order that keeps callbacks from reaching objects already gone.
 */
#include "app/crosshair_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "app/centre_keeper.h"
#include "app/control_window.h"
#include "app/help_window.h"
#include "desktop/tray.h"
#include "games/game_watch.h"
#include "overlay/crosshair.h"
#include "overlay/overlay_window.h"
#include "platform/autostart.h"
#include "platform/keyboard_hook.h"
#include "platform/latency_trace.h"
#include "platform/window_effects.h"
#include "profiles/config_file.h"
#include "profiles/profile_session.h"
#include "settings/settings_file.h"
#include "settings/settings_window.h"
#include "slots/bind_table.h"
#include "slots/play_rules.h"
#include "slots/slot_rules.h"
#include "studio/studio_window.h"
#include "ui/dialogs.h"
#include "ui/typing_watch.h"
#include "ui/window_placement.h"

namespace trelvo {

QString default_resource_dir() {
    // A resources folder beside the executable is preferred. Otherwise the current working
    // directory is used, as an absolute path taken at the moment of the call.
    const QString packaged = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
    if (QFileInfo(packaged).isDir()) return packaged;
    return QDir::current().absolutePath();
}

QString CrosshairApp::resource_path(const QString& relative_path) const {
    // The path is joined with QDir::filePath, which returns an absolute relative_path unchanged.
    return QDir(services_.resource_dir).filePath(relative_path);
}

CrosshairApp::CrosshairApp(ControlWindow& root_window, AppServices services)
    : root_(root_window),
      services_(std::move(services)),
      session_(std::make_unique<ProfileSession>()) {
    // A hook passed in through services is kept; one is made here only when none was given.
    if (!services_.hook) services_.hook = make_keyboard_hook();
    bind_table_ = std::make_unique<BindTable>(session_->keybinds(), *services_.hook, bind_posts());
    // From here the session's own keybind work runs under the bind table's guard, the same one the
    // window and the crosshair read keybinds through.
    session_->set_keybinds_guard(
        [this](const std::function<void()>& work) { bind_table_->with_keybinds(work); });
    setup_play_settings();
    typing_watch_ = std::make_unique<TypingWatch>();
    dialogs().keep_clear_of([this] { return keep_clear_area(); });
    setup_frame();
    create_crosshair();
    setup_centring();
    // Beside the crosshair, which stays above every window, rather than where a window
    // manager would centre it, under the crosshair.
    place_top_level(root_, nullptr, keep_clear_area());
    // The session is loaded before setup_ui, because build fills the profile menu and the rows
    // from it.
    session_->load(QDir(services_.app_dir).filePath(config_file_name));
    setup_ui();
    setup_tray();
    setup_games();
    draw_skin();
    // The crosshair is shown only when no game rule hides it.
    if (!games_hide_crosshair()) crosshair_->window().show();
    qApp->installEventFilter(this);
    setup_weapon_hotkeys();
}

CrosshairApp::~CrosshairApp() {
    // A key capture it leaves waiting is given up through the hook, which is still there.
    delete settings_window_.data();
    // Its thread is joined first: no callback may run into a half-destroyed object.
    services_.hook.reset();
    qApp->removeEventFilter(this);
    tray_.reset();
    // The studio calls back into this object and asks its dialogs.
    delete studio_window_.data();
    // The window lets go of its commands and pointers before the centring and the crosshair it
    // reaches are destroyed.
    root_.detach();
    centring_.reset();
    crosshair_.reset();
}

void CrosshairApp::setup_frame() {
    root_.set_up_frame();
    // A missing or unreadable icon is skipped, and with it the application identity.
    const QIcon icon(resource_path(QStringLiteral("logo.ico")));
    // An icon with no available sizes counts as missing, so neither the window icon nor the
    // identity is set.
    if (!icon.availableSizes().isEmpty()) {
        root_.setWindowIcon(icon);
        effects().set_app_identity(QStringLiteral("pellumarstudios.crosshair.1.0"));
    }
}

void CrosshairApp::create_crosshair() {
    // Each source calls live() when it runs, so after a profile switch it reads the current
    // profile's state rather than the state at construction.
    const auto& live = [this]() -> const LiveState& { return session_->live(); };
    crosshair_ = std::make_unique<Crosshair>(
        effects(), from_hook_,
        CrosshairSources{
            .colour = [live] { return QColor(live().color); },
            .outline = [this] { return settings_->settings().outline; },
            .photo = [live](int slot) { return live().custom_photos.find(slot); },
            .custom = [](int slot) { return is_custom_slot(slot); },
            .each_bound_slot =
                [this, live](const std::function<void(int)>& each) {
                    // Only slots whose key is set are reported, and they are read under the
                    // keybind guard.
                    bind_table_->with_keybinds([&] {
                        for (const auto& [slot, key] : live().keybinds)
                            if (key) each(slot);
                    });
                },
            .origin = [this](int size) { return centring_->origin(size); },
            .hidden_by_rules =
                [this] { return play_gate_->aim_hidden() || games_hide_crosshair(); },
            .typing = [this] { return typing_watch_->typing(); },
            .bound_key = [this](int slot) { change_skin(slot); },
        });
    // Capture hiding starts on when the saved setting asks for it.
    if (settings_->settings().hide_from_capture) apply_capture_hiding(true);
}

void CrosshairApp::setup_ui() {
    // Every command captures this. detach empties them in the destructor before the objects they
    // call are gone.
    root_.build(*session_, *crosshair_, *bind_table_,
                {.pick_profile = [this](const QString& name) { pick_profile(name); },
                 .add_slot = [this] { add_new_slot(); },
                 .import_file = [this] { import_profile_file(); },
                 .export_file = [this] { export_profile_file(); },
                 .choose_colour = [this] { choose_color(); },
                 .toggle_move = [this] { toggle_move(); },
                 .save = [this] { save_all_profiles(); },
                 .help = [this] { show_help(); },
                 .settings = [this] { open_settings(); },
                 .restart_as_administrator = [this] { restart_as_administrator(); },
                 .set_visible = [this](bool on) { toggle_visibility(on); },
                 .new_profile = [this] { new_profile(); },
                 .duplicate_profile = [this] { duplicate_profile(); },
                 .rename_profile = [this] { rename_profile(); },
                 .delete_profile = [this] { delete_profile(); },
                 .may_close = [this] { return may_end(); },
                 .row =
                     {
                         .equip = [this](SlotNumber s) { change_skin(s); },
                         .open_studio = [this](SlotNumber s) { open_crosshair_studio(s); },
                         .remove = [this](SlotNumber s) { delete_slot(s); },
                         .listen_for_bind = [this](SlotNumber s) { listen_for_bind(s); },
                     }});
    setup_input_notices();
}

void CrosshairApp::apply_click_through() { crosshair_->apply_click_through(); }

QRect CrosshairApp::keep_clear_area() const { return crosshair_->keep_clear_area(); }

void CrosshairApp::set_overlay_size(int new_size) { crosshair_->resize(new_size); }

void CrosshairApp::toggle_visibility(bool on) {
    crosshair_->set_switched_on(on);
    // Focus goes back to the window so that the arrow keys keep reaching the event filter.
    return_focus();
}

void CrosshairApp::show_overlay_as_due() { crosshair_->show_as_due(); }

void CrosshairApp::toggle_move() {
    crosshair_->set_moving(!crosshair_->moving());
    return_focus();
}

void CrosshairApp::handle_arrow(int dx, int dy) {
    if (!crosshair_->moving()) return;
    nudge_centre(dx, dy);
}

bool CrosshairApp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // Only key presses to widgets whose top-level window is the control window are handled.
    if (static_cast<QWidget*>(watched)->window() != &root_) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shift makes the step 5 instead of 1, so Shift+Left calls handle_arrow(-5, 0).
    const int step = key->modifiers().testFlag(Qt::ShiftModifier) ? 5 : 1;
    switch (key->key()) {
        // The arrow keys are consumed even while moving is off, so they never reach the focused
        // control.
        case Qt::Key_Up: handle_arrow(0, -step); return true;
        case Qt::Key_Down: handle_arrow(0, step); return true;
        case Qt::Key_Left: handle_arrow(-step, 0); return true;
        case Qt::Key_Right: handle_arrow(step, 0); return true;
        default: return false;
    }
}

void CrosshairApp::draw_skin() { crosshair_->draw(); }

void CrosshairApp::change_skin(SlotNumber skin_num) {
    trace::mark(trace::Point::change_skin);
    // An empty custom slot is composed in the studio; the crosshair stays as it is.
    if (is_custom_slot(skin_num) && !session_->live().custom_photos.contains(skin_num)) {
        open_crosshair_studio(skin_num);
        return;
    }
    crosshair_->show_slot(skin_num);
    return_focus();
}

void CrosshairApp::return_focus() { root_.setFocus(Qt::OtherFocusReason); }

std::optional<QString> CrosshairApp::save_live_state_to_dict() { return session_->store_live(); }

std::optional<QString> CrosshairApp::switch_profile(const QString& new_profile_name,
                                                    std::optional<LiveState> decoded) {
    // Any bind capture is ended before the switch, whether or not the switch then succeeds.
    end_bind_capture();
    // The control window follows the session: its rows and menu are the new profile's.
    if (std::optional<QString> failure = session_->switch_to(new_profile_name, std::move(decoded)))
        return failure;
    // The follow-up runs only on success. It re-registers the weapon hotkeys and shows slot 1; if
    // slot 1 is an empty custom slot, change_skin opens the studio for it instead.
    follow_switch();
    return std::nullopt;
}

void CrosshairApp::follow_switch() {
    setup_weapon_hotkeys();
    change_skin(1);
    return_focus();
}

void CrosshairApp::pick_profile(const QString& name) {
    if (std::optional<QString> failure = switch_profile(name)) {
        // The menu already shows the refused name.
        root_.fill_profile_menu();
        dialogs().show_error(&root_, QStringLiteral("Profile Error"),
                             QStringLiteral("Failed to switch profile: ") + *failure);
    }
}

void CrosshairApp::show_help() {
    // Each call makes a new help window and assigns it to help_window_.
    help_window_ = make_help_window(&root_, files_dir_shown(), services_.files_note);
    place_top_level(*help_window_, &root_, keep_clear_area());
    help_window_->show();
}

void CrosshairApp::choose_color() {
    // The colour is compared by its name() text, so confirming the colour the dialog opened at
    // stores nothing. The skin is redrawn either way.
    const QColor current(session_->live().color);
    if (std::optional<QColor> picked =
            dialogs().choose_colour(&root_, QStringLiteral("Choose Global Color"), current)) {
        // Confirming the colour the dialog opened at keeps the text it is stored as.
        if (picked->name() != current.name()) session_->set_colour(picked->name());
        draw_skin();
    }
    return_focus();
}

}  // namespace trelvo
