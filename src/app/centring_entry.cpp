// "Centre on": the crosshair's centre on the primary screen, a named screen or the active
// window's client area, with the player's nudge kept on top of it, and the program's windows
// moved out of the crosshair's way when it goes elsewhere.
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "app/centre_keeper.h"
#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "centring/centring.h"
#include "overlay/crosshair.h"
#include "overlay/device_pixels.h"
#include "settings/settings_file.h"
#include "settings/settings_window.h"
#include "studio/studio_window.h"
#include "ui/window_placement.h"

namespace trelvo {

namespace {

std::vector<ScreenArea> screen_areas(std::size_t& primary) {
    std::vector<ScreenArea> areas;
    primary = 0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* s : screens) {
        if (s == QGuiApplication::primaryScreen()) primary = areas.size();
        // Qt keeps a screen's corner in the system's pixels and scales only its size.
        areas.push_back({s->name(), QRect(s->geometry().topLeft(), device_size(*s))});
    }
    return areas;
}

}  // namespace

CentreKeeper::CentreKeeper(CrosshairApp& app, ActiveWindowSource& source)
    : app_(app), source_(source), offset_(app.settings().settings().offset) {
    rest_.setSingleShot(true);
    rest_.setInterval(nudge_rest_ms);
    connect(&rest_, &QTimer::timeout, this, [this] { app_.end_nudge(); });
    for (QScreen* s : QGuiApplication::screens()) watch(s);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        watch(s);
        recentre_later();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { recentre_later(); });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { recentre_later(); });
}

CentreKeeper::~CentreKeeper() {
    source_.stop();
    // The program ends within the rest after the last arrow key: the player's place is kept.
    end_nudge();
}

void CentreKeeper::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { recentre_later(); });
}

// Qt may still move windows off a screen that goes, and change the primary, after it says so;
// the crosshair is placed once that is over.
void CentreKeeper::recentre_later() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            place_afresh();
            app_.move_windows_clear();
        },
        Qt::QueuedConnection);
}

CentringInput CentreKeeper::input(int size) const {
    CentringInput in;
    in.screens = screen_areas(in.primary);
    in.centre_on = app_.settings().settings().centre_on;
    in.game_window = game_window_;
    in.offset = offset_;
    in.size = size;
    if (!free_) in.offset = nudge_on_screen(in);
    return in;
}

Origin CentreKeeper::origin(int size) const { return overlay_origin(input(size)); }

void CentreKeeper::nudge(QPoint by) {
    // From the place the player sees, which a screen change may have pulled in from the edge.
    const QPoint shown = input(0).offset + by;
    offset_ = {std::clamp(shown.x(), -max_offset, max_offset),
               std::clamp(shown.y(), -max_offset, max_offset)};
    free_ = true;
    pending_ = true;
    rest_.start();
}

std::optional<QString> CentreKeeper::end_nudge() {
    rest_.stop();
    if (!pending_) return std::nullopt;
    pending_ = false;
    return app_.settings().set_offset(offset_);
}

std::optional<QString> CentreKeeper::reset() {
    offset_ = {};
    pending_ = true;
    return end_nudge();
}

void CentreKeeper::place_afresh() {
    free_ = false;
    app_.recentre();
}

void CentreKeeper::follow_setting() {
    const bool wanted = app_.settings().settings().centre_on.kind == CentreOn::active_window;
    if (wanted && !following_) {
        following_ = true;
        // The crosshair stays on the last game window while the program's own windows, the
        // desktop or a panel have the focus, and while the active window cannot be read: the
        // player who opens the control window or clicks the desktop between two rounds wants
        // it where the game is. Before any game window, that is the primary screen.
        source_.start([this](const ActiveWindow& window) {
            const std::optional<QRect>& area = window.client_area;
            if (window.kind != ActiveWindow::other || !area || area->isEmpty()) return;
            if (game_window_ == area) return;
            game_window_ = area;
            place_afresh();
        });
    } else if (!wanted && following_) {
        following_ = false;
        source_.stop();
        // A window seen in an earlier spell may have moved or closed since.
        game_window_.reset();
    }
}

void CrosshairApp::setup_centring() {
    if (!services_.active_window) services_.active_window = make_active_window_source();
    window_feed_ = std::make_unique<ActiveWindowFeed>(*services_.active_window);
    centre_tap_ = window_feed_->tap();
    centring_ = std::make_unique<CentreKeeper>(*this, *centre_tap_);
    settings_->add_listener([this](Setting changed, const Settings&) {
        if (changed != Setting::centre_on) return;
        // The nudge is kept: a player who moved the crosshair to match the game's own
        // crosshair wants that correction on the new centre too.
        centring_->follow_setting();
        centring_->place_afresh();
        move_windows_clear();
    });
    centring_->follow_setting();
    centring_->place_afresh();
}

void CrosshairApp::recentre() { crosshair_->recentre(); }

void CrosshairApp::nudge_centre(int dx, int dy) {
    centring_->nudge({dx, dy});
    recentre();
}

QPoint CrosshairApp::nudge() const { return centring_->offset(); }

void CrosshairApp::end_nudge() {
    const bool moved = centring_->nudging();
    show_settings_failure(centring_->end_nudge());
    if (moved) move_windows_clear();
}

void CrosshairApp::reset_to_centre() {
    show_settings_failure(centring_->reset());
    centring_->place_afresh();
    move_windows_clear();
}

void CrosshairApp::show_settings_failure(const std::optional<QString>& failure) {
    // Where the player looks for what did not reach the settings file.
    if (failure && settings_window_) settings_window_->show_result(failure);
}

void CrosshairApp::move_windows_clear() {
    const QRect area = keep_clear_area();
    // Each by itself, as it opened: the others' places are not taken into account.
    QWidget* const windows[] = {&root_, settings_window_.data(), studio_window_.data(),
                                help_window_.data()};
    for (QWidget* w : windows)
        if (w && w->isVisible()) move_clear_of(*w, area);
}

}  // namespace trelvo
