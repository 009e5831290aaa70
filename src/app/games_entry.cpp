// The game rules: the profile follows the active game, and with "show only in games" the
// crosshair hides where no game is. The watch lives in games/; this is its wiring.
#include <cstdio>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "games/game_watch.h"
#include "games/games_list.h"
#include "profiles/profile_session.h"
#include "settings/settings_file.h"
#include "settings/settings_window.h"

namespace trelvo {

void CrosshairApp::setup_games() {
    games_ = std::make_unique<GameWatch>(
        window_feed_->tap(),
        GameWatchHooks{
            .has_profile =
                [this](const QString& name) { return session_->profiles().find(name) != nullptr; },
            .current_profile = [this] { return session_->current_name(); },
            .switch_profile = [this](const QString& name) { switch_to_game_profile(name); },
            .visibility_changed = [this] { show_overlay_as_due(); },
        });
    settings_->add_listener([this](Setting changed, const Settings& now) {
        if (changed == Setting::games || changed == Setting::show_only_in_games) games_->apply(now);
    });
    games_->apply(settings_->settings());
    // However the program ends, rules renamed with a profile that was not saved name it as the
    // configuration file still does.
    connect(&root_, &ControlWindow::closed, this, [this] { undo_unsaved_renames_in_game_rules(); });
}

void CrosshairApp::switch_to_game_profile(const QString& name) {
    // No dialog over the game: a profile that cannot be made current (a damaged record) is
    // reported on the standard error, and the current one stays.
    if (std::optional<QString> failure = switch_profile(name)) {
        std::fprintf(stderr, "trelvo: the game's profile \"%s\" was not made current: %s\n",
                     qPrintable(name), qPrintable(*failure));
        return;
    }
    // The rule makes it current again at the next start: ending asks nothing for this switch.
    session_->mark_current_by_rule();
}

void CrosshairApp::add_games_section(SettingsWindow& window) {
    auto* list = new GamesList(
        *settings_, *games_,
        {.profile_names =
             [this] {
                 QStringList names;
                 for (const auto& [name, record] : session_->profiles()) names << name;
                 return names;
             },
         .current_profile = [this] { return session_->current_name(); },
         .report =
             [w = &window](const std::optional<QString>& failure) { w->show_result(failure); }},
        &window);
    window.add_section(list);
}

bool CrosshairApp::games_hide_crosshair() const { return games_ && games_->hides_crosshair(); }

}  // namespace trelvo
