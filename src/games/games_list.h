// The "Games" section of the "Settings" window: "Show only in games", each rule as its match
// and a profile menu with a remove button, and "Add the last active game".
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "platform/active_window.h"
#include "settings/settings.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace trelvo {

class GameWatch;
class OptionMenu;
class SettingsFile;

/// What the list asks of the program beyond the file and the watch.
struct GamesListHooks {
    std::function<QStringList()> profile_names;
    std::function<QString()> current_profile;
    /// A change that did not reach the file, or none once one did.
    std::function<void(const std::optional<QString>& failure)> report;
};

class GamesList final : public QWidget {
    Q_OBJECT
public:
    /// While the list exists and none of the program's windows is active, watch follows the
    /// active window, so that "Add the last active game" knows the game the player went to;
    /// file and watch outlive the list.
    GamesList(SettingsFile& file, GameWatch& watch, GamesListHooks hooks,
              QWidget* parent = nullptr);
    ~GamesList() override;

    QCheckBox* show_only_in_games() const { return show_only_; }
    QPushButton* add_last_game() const { return add_; }
    /// What "Add the last active game" would add: the window's title and its match.
    QLabel* last_game() const { return last_; }
    /// The rows' profile menus and remove buttons, in the order of the rules.
    const std::vector<OptionMenu*>& profile_menus() const { return menus_; }
    const std::vector<QPushButton*>& remove_buttons() const { return removes_; }
    /// Each row's mark for a profile that does not exist; hidden where it does.
    const std::vector<QLabel*>& missing_marks() const { return marks_; }

    /// Shows the rules and profiles as they are now.
    void refresh();
    /// Whether another program than this one has the focus; the application's state says it.
    void set_away(bool away);

private:
    void show_last_window();
    void add_last();
    void remove_rule(std::size_t index);
    void choose_profile(std::size_t index, const QString& profile);
    void change_rules(std::vector<GameRule> rules);

    SettingsFile& file_;
    GameWatch& watch_;
    const GamesListHooks hooks_;
    int listener_ = 0;
    QCheckBox* show_only_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* last_ = nullptr;
    /// The last window of another program, kept when the watch stops.
    std::optional<ActiveWindow> last_window_;
    QPushButton* add_ = nullptr;
    std::vector<QWidget*> row_widgets_;
    std::vector<OptionMenu*> menus_;
    std::vector<QPushButton*> removes_;
    std::vector<QLabel*> marks_;
};

}  // namespace trelvo
