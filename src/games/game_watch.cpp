#include "games/game_watch.h"

#include "games/game_rules.h"

namespace trelvo {

GameWatch::GameWatch(std::unique_ptr<ActiveWindowSource> source, GameWatchHooks hooks)
    : source_(std::move(source)), hooks_(std::move(hooks)) {}

GameWatch::~GameWatch() { source_->stop(); }

void GameWatch::apply(const Settings& settings) {
    rules_ = settings.games;
    show_only_ = settings.show_only_in_games;
    follow();
}

void GameWatch::want_last_window(bool wanted) {
    want_last_ = wanted;
    follow();
}

void GameWatch::follow() {
    const bool wanted = !rules_.empty() || show_only_ || want_last_;
    if (wanted && !running_) {
        running_ = true;
        source_->start([this](const ActiveWindow& window) { take(window); });
    } else if (!wanted && running_) {
        running_ = false;
        source_->stop();
        // A window seen in an earlier spell may be gone; the next spell asks anew.
        last_window_.reset();
        last_game_.reset();
    } else if (running_) {
        // New rules or a new switch apply to the window active now, which the feed knows:
        // started again, it reports it at once.
        source_->start([this](const ActiveWindow& window) { take(window); });
    }
    if (!running_ || !show_only_) set_hidden(false);
}

void GameWatch::take(const ActiveWindow& window) {
    if (window.kind == ActiveWindow::own) {
        // The player who opens the control window or the settings sees the crosshair.
        set_hidden(false);
        return;
    }
    if (window.kind == ActiveWindow::other && last_window_ != window) {
        last_window_ = window;
        if (last_listener_) last_listener_();
    }
    const GameRule* rule = rule_for(rules_, window);
    set_hidden(show_only_ && !rule);
    if (!rule) return;
    const QString game = rule->match.toCaseFolded() + QLatin1Char('\n') + rule->profile;
    if (last_game_ == game) return;
    last_game_ = game;
    if (!hooks_.has_profile || !hooks_.has_profile(rule->profile)) return;
    if (hooks_.current_profile && hooks_.current_profile() == rule->profile) return;
    if (hooks_.switch_profile) hooks_.switch_profile(rule->profile);
}

void GameWatch::set_hidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hooks_.visibility_changed) hooks_.visibility_changed();
}

}  // namespace trelvo
