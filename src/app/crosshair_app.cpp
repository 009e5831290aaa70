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
#include "desktop/tray.h"
#include "games/game_watch.h"
#include "overlay/device_pixels.h"
#include "overlay/overlay_window.h"
#include "overlay/skins.h"
#include "platform/autostart.h"
#include "platform/keyboard_hook.h"
#include "platform/latency_trace.h"
#include "platform/window_effects.h"
#include "profiles/config_file.h"
#include "settings/settings_file.h"
#include "settings/settings_window.h"
#include "slots/bind_table.h"
#include "slots/play_rules.h"
#include "slots/slot_rules.h"
#include "studio/studio_window.h"
#include "ui/dialogs.h"
#include "ui/switch_button.h"
#include "ui/theme.h"
#include "ui/typing_watch.h"
#include "ui/window_placement.h"

namespace trelvo {

QString default_resource_dir() {
    const QString packaged = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
    if (QFileInfo(packaged).isDir()) return packaged;
    return QDir::current().absolutePath();
}

QString CrosshairApp::resource_path(const QString& relative_path) const {
    return QDir(services_.resource_dir).filePath(relative_path);
}

CrosshairApp::CrosshairApp(QWidget& root_window, AppServices services)
    : root(root_window), services_(std::move(services)) {
    if (!services_.hook) services_.hook = make_keyboard_hook();
    bind_table_ = std::make_unique<BindTable>(live.keybinds, *services_.hook, bind_posts());
    app_dir = services_.app_dir;
    setup_play_settings();
    typing_watch_ = std::make_unique<TypingWatch>();
    dialogs().keep_clear_of([this] { return keep_clear_area(); });
    setup_frame();
    create_overlay();
    setup_centring();
    // Beside the crosshair, which stays above every window, rather than where a window
    // manager would centre it, under the crosshair.
    place_top_level(root, nullptr, keep_clear_area());
    config_path = QDir(app_dir).filePath(config_file_name);
    load_all_profiles();
    setup_ui();
    add_settings_button();
    setup_tray();
    setup_games();
    draw_skin();
    if (!games_hide_crosshair()) overlay->show();
    setup_bindings();
    setup_weapon_hotkeys();
}

CrosshairApp::~CrosshairApp() {
    // A key capture it leaves waiting is given up through the hook, which is still there.
    delete settings_window.data();
    // Its thread is joined first: no callback may run into a half-destroyed object.
    services_.hook.reset();
    qApp->removeEventFilter(this);
    tray_.reset();
    // The studio calls back into this object and asks its dialogs.
    delete studio_window.data();
    overlay.reset();
}

void CrosshairApp::setup_frame() {
    root.setWindowTitle(QStringLiteral("Trelvo Crosshair"));
    // A missing or unreadable icon is skipped, and with it the application identity.
    const QIcon icon(resource_path(QStringLiteral("logo.ico")));
    if (!icon.availableSizes().isEmpty()) {
        root.setWindowIcon(icon);
        effects().set_app_identity(QStringLiteral("pellumarstudios.crosshair.1.0"));
    }
    root.setFixedSize(480, 880);
    root.setWindowFlag(Qt::WindowStaysOnTopHint);
    root.setObjectName(QStringLiteral("control_window"));
    root.setStyleSheet(QStringLiteral("QWidget#control_window { background: #050505; }"));
    root.setAttribute(Qt::WA_StyledBackground);
}

void CrosshairApp::create_overlay() {
    overlay = std::make_unique<OverlayWindow>(effects());
    // The native window must exist before its input shape can be emptied.
    overlay->winId();
    apply_click_through();
    effects().keep_on_top(*overlay);
    if (settings_->settings().hide_from_capture) apply_capture_hiding(true);
}

void CrosshairApp::load_all_profiles() {
    StartState start = load_start_state(config_path);
    profiles = std::move(start.profiles);
    current_profile_name = std::move(start.current_profile_name);
    live = std::move(start.live);
    config_unread_ = start.unread_file;
}

void CrosshairApp::apply_click_through() { effects().apply_click_through(*overlay); }

QRect CrosshairApp::keep_clear_area() const {
    const QRect device(x + size / 2 - custom_size / 2, y + size / 2 - custom_size / 2, custom_size,
                       custom_size);
    const QScreen* screen = screen_for_device(device);
    return screen ? logical_geometry(device, scale_of(*screen))
                  : logical_geometry(device, overlay->devicePixelRatio());
}

void CrosshairApp::update_position() { overlay->set_device_geometry({x, y, size, size}); }

void CrosshairApp::set_overlay_size(int new_size) {
    if (new_size == size) return;
    const Origin o = resized_keeping_centre({x, y}, size, new_size);
    size = new_size;
    x = o.x;
    y = o.y;
    update_position();
}

void CrosshairApp::toggle_visibility() {
    overlay_visible = visibility_switch->isChecked();
    show_overlay_as_due();
    return_focus();
}

void CrosshairApp::show_overlay_as_due() {
    const bool shown = overlay_visible && !play_gate_->aim_hidden() && !games_hide_crosshair();
    if (shown == overlay->isVisible()) return;
    if (shown) {
        overlay->show();
        apply_click_through();
    } else {
        overlay->hide();
    }
    trace::mark(trace::Point::visibility_set);
    publish_quick_slots();
}

void CrosshairApp::toggle_move() {
    is_moving = !is_moving;
    ButtonLook look{.fill = is_moving ? "#0055ff" : "#1a1a1a",
                    .hover = "#2a2a2a",
                    .border = is_moving ? "#00aaff" : "#333333",
                    .border_width = 2,
                    .radius = 8,
                    .text = "white"};
    move_btn->setText(is_moving ? QStringLiteral("MOVE CROSSHAIR: ON")
                                : QStringLiteral("MOVE CROSSHAIR: OFF"));
    move_btn->setStyleSheet(button_style(look));
    return_focus();
}

void CrosshairApp::setup_bindings() { qApp->installEventFilter(this); }

void CrosshairApp::handle_arrow(int dx, int dy) {
    if (!is_moving) return;
    nudge_centre(dx, dy);
}

bool CrosshairApp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    if (static_cast<QWidget*>(watched)->window() != &root) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int step = key->modifiers().testFlag(Qt::ShiftModifier) ? 5 : 1;
    switch (key->key()) {
        case Qt::Key_Up: handle_arrow(0, -step); return true;
        case Qt::Key_Down: handle_arrow(0, step); return true;
        case Qt::Key_Left: handle_arrow(-step, 0); return true;
        case Qt::Key_Right: handle_arrow(step, 0); return true;
        default: return false;
    }
}

void CrosshairApp::draw_skin() {
    const QImage* photo = live.custom_photos.find(current_skin);
    const QColor colour(live.color);
    const bool outline = settings_->settings().outline;
    overlay->show_frame_of(
        {.size = size,
         .slot = current_skin,
         .colour = colour.rgba(),
         .photo = photo ? photo->cacheKey() : 0,
         .outline = outline},
        [&] { return render_slot(size, current_skin, colour, photo, outline); });
    publish_quick_slots();
}

void CrosshairApp::change_skin(SlotNumber skin_num) {
    trace::mark(trace::Point::change_skin);
    if (is_custom_slot(skin_num)) {
        // An empty custom slot is composed in the studio; the crosshair stays as it is.
        if (!live.custom_photos.contains(skin_num)) {
            open_crosshair_studio(skin_num);
            return;
        }
        set_overlay_size(custom_size);
    } else {
        set_overlay_size(normal_size);
    }
    trace::mark(trace::Point::geometry_set);
    current_skin = skin_num;
    draw_skin();
    return_focus();
}

void CrosshairApp::return_focus() { root.setFocus(Qt::OtherFocusReason); }

std::optional<QString> CrosshairApp::save_live_state_to_dict() {
    Result<Profile> record =
        bind_table_->with_keybinds([this] { return record_from_live_state(live); });
    if (!record) return record.error();
    profiles.set(current_profile_name, std::move(record.value()));
    return std::nullopt;
}

std::optional<QString> CrosshairApp::apply_profile_to_live_state(const QString& profile_name,
                                                                 std::optional<LiveState> decoded) {
    const Profile* record = profiles.find(profile_name);
    if (!record) return std::nullopt;
    Result<LiveState> state =
        decoded ? Result<LiveState>(std::move(*decoded)) : live_state_from_record(*record);
    if (!state) return state.error();
    bind_table_->with_keybinds([&] { live = std::move(state.value()); });
    return std::nullopt;
}

std::optional<QString> CrosshairApp::switch_profile(const QString& new_profile_name,
                                                    std::optional<LiveState> decoded) {
    end_bind_capture();
    std::optional<QString> failure = save_live_state_to_dict();
    if (!failure) {
        // Applying checks the whole record before it changes anything, so a refused switch
        // leaves the current profile, its rows and its overlay exactly as they were.
        const QString previous = current_profile_name;
        current_profile_name = new_profile_name;
        failure = apply_profile_to_live_state(new_profile_name, std::move(decoded));
        if (failure) current_profile_name = previous;
    }
    if (failure) return failure;
    rebuild_ui_list();
    update_add_btn();
    setup_weapon_hotkeys();
    change_skin(1);
    return_focus();
    return std::nullopt;
}

}  // namespace trelvo
