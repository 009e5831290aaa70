// The program-wide settings and what they do while a game has the focus: the rules in the
// hook's input filter, the overlay hidden for aiming, and the "Settings" window.
#include <QGuiApplication>
#include <QWidget>
#include <cstdio>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "overlay/crosshair.h"
#include "overlay/overlay_window.h"
#include "platform/autostart.h"
#include "platform/input_watch.h"
#include "platform/latency_trace.h"
#include "platform/window_effects.h"
#include "settings/folder_section.h"
#include "settings/settings_file.h"
#include "settings/settings_window.h"
#include "slots/bind_table.h"
#include "slots/play_rules.h"
#include "ui/window_placement.h"

namespace trelvo {

namespace {

std::optional<std::string> std_key(const std::optional<QString>& key) {
    if (!key) return std::nullopt;
    return key->toStdString();
}

}  // namespace

void CrosshairApp::setup_play_settings() {
    settings_ = std::make_unique<SettingsFile>(SettingsFile::load(services_.app_dir));
    if (!services_.files_refused.isEmpty()) settings_->refuse_writes(services_.files_refused);
    if (std::optional<QString> message = settings_->load_report().message())
        std::fprintf(stderr, "trelvo: %s\n", qPrintable(*message));
    if (!services_.autostart) services_.autostart = make_autostart();
    // This copy may have moved since the entry was written: the entry follows it. An entry the
    // player turned off in the system's own list stays off; the "Settings" window says so.
    if (settings_->settings().autostart && !services_.autostart->enabled() &&
        !services_.autostart->held_off()) {
        if (std::optional<QString> failure = apply_autostart(true))
            std::fprintf(stderr, "trelvo: %s\n", qPrintable(*failure));
    }
    // The hook's thread only posts; the overlay reads the gate's state when the post arrives.
    play_gate_ = std::make_unique<PlayGate>([this] {
        from_hook_.post([this] {
            trace::mark(trace::Point::ui_arrival);
            show_overlay_as_due();
        });
    });
    const Settings& now = settings_->settings();
    // Where the hook must ask for the mouse, it does so only while something wants it.
    InputWatch* watch = input_watch_of(services_.hook.get());
    const auto want_aim_button = [watch](HideWhileAiming mode) {
        if (watch) watch->set_aim_button_wanted(mode != HideWhileAiming::off);
    };
    want_aim_button(now.hide_while_aiming);
    play_gate_->set_hide_while_aiming(now.hide_while_aiming);
    play_gate_->set_pause_key(std_key(now.pause_key));
    bind_table_->set_visibility_key(now.visibility_key);
    settings_->add_listener([this, want_aim_button](Setting changed, const Settings& s) {
        if (changed == Setting::hide_while_aiming) {
            want_aim_button(s.hide_while_aiming);
            play_gate_->set_hide_while_aiming(s.hide_while_aiming);
            show_overlay_as_due();
        } else if (changed == Setting::pause_key) {
            play_gate_->set_pause_key(std_key(s.pause_key));
        } else if (changed == Setting::visibility_key) {
            bind_table_->set_visibility_key(s.visibility_key);
            setup_weapon_hotkeys();
        } else if (changed == Setting::outline) {
            draw_skin();
        }
    });
    // Another program has the focus when none of the program's windows is active.
    const auto follow = [this](Qt::ApplicationState state) {
        play_gate_->set_in_game(state != Qt::ApplicationActive);
    };
    follow(QGuiApplication::applicationState());
    connect(qApp, &QGuiApplication::applicationStateChanged, this, follow);
    services_.hook->set_input_filter(
        [gate = play_gate_.get()](const InputEvent& e) { return gate->filter(e); });
}

std::optional<QString> CrosshairApp::apply_autostart(bool on) {
    return services_.autostart->set_enabled(on);
}

std::optional<QString> CrosshairApp::apply_capture_hiding(bool on) {
    std::optional<QString> refused = effects().hide_from_capture(crosshair_->window(), on);
    if (refused) capture_refused_ = refused;
    return refused;
}

std::optional<QString> CrosshairApp::capture_hiding_unavailable() const {
    if (std::optional<QString> why = services_.effects->capture_hiding_unavailable()) return why;
    return capture_refused_;
}

void CrosshairApp::open_settings() {
    if (!settings_window_) {
        KeyCapture capture{
            .start =
                [this](std::function<void(const QString&)> done, std::function<void()> ended) {
                    const std::optional<SlotNumber> taken_over = bind_table_->listen_for_key(
                        [this, done](const std::string& key) {
                            from_hook_.post([done, k = QString::fromStdString(key)] { done(k); });
                        },
                        std::move(ended));
                    // A bind that was being captured gives way, kept as it was.
                    if (taken_over) show_bind_at_rest(*taken_over);
                },
            .cancel = [this] { bind_table_->end_capture(); },
        };
        settings_window_ = new SettingsWindow(
            &root_, *settings_,
            {.capture = std::move(capture),
             .set_autostart = [this](bool on) { return apply_autostart(on); },
             .autostart_held_off = [this] { return services_.autostart->held_off(); },
             .set_hide_from_capture = [this](bool on) { return apply_capture_hiding(on); },
             .capture_unavailable = [this] { return capture_hiding_unavailable(); },
             .tray_available = tray_ != nullptr,
             .reset_to_centre = [this] { reset_to_centre(); }});
        add_games_section(*settings_window_);
        settings_window_->add_section(make_folder_section(files_dir_shown(), services_.files_note));
        place_top_level(*settings_window_, &root_, keep_clear_area());
    }
    settings_window_->show();
    settings_window_->raise();
    settings_window_->activateWindow();
}

}  // namespace trelvo
