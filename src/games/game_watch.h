// Follows the active window for the game rules: the rule's profile made current when its game
// becomes active, and the crosshair hidden where no game is while "show only in games" is on.
// Display-free; the active window comes from a platform source, which runs only while a rule
// exists, "show only in games" is on or the "Games" list is open.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/active_window.h"
#include "settings/settings.h"

namespace trelvo {

/// What the watch asks of the program.
struct GameWatchHooks {
    std::function<bool(const QString& name)> has_profile;
    std::function<QString()> current_profile;
    /// Makes the profile current as the profile menu does.
    std::function<void(const QString& name)> switch_profile;
    /// hides_crosshair() changed.
    std::function<void()> visibility_changed;
};

class GameWatch {
public:
    GameWatch(std::unique_ptr<ActiveWindowSource> source, GameWatchHooks hooks);
    ~GameWatch();
    GameWatch(const GameWatch&) = delete;
    GameWatch& operator=(const GameWatch&) = delete;

    /// Takes the rules and the switch from the settings, and starts or stops the source.
    void apply(const Settings& settings);
    /// While wanted, the source runs for last_window() whatever the settings.
    void want_last_window(bool wanted);

    /// "Show only in games" is on and a window that no rule names is active.
    bool hides_crosshair() const { return hidden_; }
    /// The last active window that was not the program's own, the desktop or a panel.
    const std::optional<ActiveWindow>& last_window() const { return last_window_; }
    /// Called when last_window() changes; one listener, none to remove it.
    void on_last_window(std::function<void()> listener) { last_listener_ = std::move(listener); }
    /// Whether the source runs.
    bool running() const { return running_; }

private:
    void follow();
    void take(const ActiveWindow& window);
    void set_hidden(bool hidden);

    std::unique_ptr<ActiveWindowSource> source_;
    GameWatchHooks hooks_;
    std::vector<GameRule> rules_;
    bool show_only_ = false;
    bool want_last_ = false;
    bool running_ = false;
    bool hidden_ = false;
    /// The match and profile of the rule whose game was active last: the same game coming
    /// back does not undo a profile the player picked by hand meanwhile; a rule given another
    /// profile since counts as another game.
    std::optional<QString> last_game_;
    std::optional<ActiveWindow> last_window_;
    std::function<void()> last_listener_;
};

}  // namespace trelvo
