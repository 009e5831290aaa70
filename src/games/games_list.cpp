/*
 * Builds the Games section, rebuilding one row per rule whenever the file's games or show-only
 * setting changes. A row or the add button copies the file's rules, changes the copy and hands it
 * to change_rules. change_rules passes it to set_games, reports the outcome and rebuilds. The
 * watch is asked to follow the active window only while the application is not active. The last
 * window of another program that it reports is kept here to label and enable the add button. The
 * destructor detaches the file listener and the watch callback and withdraws that request.
 */
#include "games/games_list.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "games/game_rules.h"
#include "games/game_watch.h"
#include "settings/settings_file.h"
#include "ui/option_menu.h"
#include "ui/theme.h"

namespace trelvo {

namespace {

QLabel* bold_label(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(arial(12, true));
    return label;
}

}  // namespace

GamesList::GamesList(SettingsFile& file, GameWatch& watch, GamesListHooks hooks, QWidget* parent)
    : QWidget(parent), file_(file), watch_(watch), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("games_list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->addWidget(bold_label(QStringLiteral("Games")));

    show_only_ = new QCheckBox(QStringLiteral("Show only in games"));
    show_only_->setFont(arial(12, true));
    show_only_->setToolTip(QStringLiteral(
        "Hides the crosshair while a window that no game below names has the focus (the "
        "desktop, a browser); it shows again in a game or in this program's windows. The "
        "visibility switch stays as it is."));
    column->addWidget(show_only_);
    connect(show_only_, &QCheckBox::toggled, this, [this](bool on) {
        if (hooks_.report) hooks_.report(file_.set_show_only_in_games(on));
    });

    rows_ = new QVBoxLayout;
    rows_->setSpacing(4);
    column->addLayout(rows_);
    empty_ = new QLabel(QStringLiteral("No games yet: the profile stays as you pick it."));
    empty_->setWordWrap(true);
    column->addWidget(empty_);

    last_ = new QLabel;
    last_->setWordWrap(true);
    column->addWidget(last_);
    add_ = new QPushButton(QStringLiteral("Add the last active game"));
    add_->setAccessibleName(QStringLiteral("Add the last active game"));
    add_->setToolTip(QStringLiteral(
        "Click into the game, then come back here: the game's window is added with the "
        "current profile."));
    add_->setStyleSheet(button_style({}));
    add_->setFixedHeight(theme::default_widget_height);
    column->addWidget(add_);
    connect(add_, &QPushButton::clicked, this, [this] { add_last(); });

    // The id is kept for remove_rule in the destructor; changes to other settings leave the rows
    // as they are.
    listener_ = file_.add_listener([this](Setting changed, const Settings&) {
        if (changed == Setting::games || changed == Setting::show_only_in_games) refresh();
    });
    // Seeded from the watch, so a window it saw before the list opened can be added at once.
    last_window_ = watch_.last_window();
    watch_.on_last_window([this] {
        // Only a present window replaces the kept copy, so the copy survives the watch forgetting
        // its own.
        if (watch_.last_window()) last_window_ = watch_.last_window();
        show_last_window();
    });
    // Only while the player is away from the program: that is when the game is active, and
    // the program's own windows never count.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { set_away(state != Qt::ApplicationActive); });
    // Sets the first request, since the signal reports only later changes of state.
    set_away(QGuiApplication::applicationState() != Qt::ApplicationActive);
    refresh();
}

// The request is withdrawn last; the watch keeps running only if rules or "show only in games"
// still want it.
GamesList::~GamesList() {
    file_.remove_listener(listener_);
    watch_.on_last_window(nullptr);
    watch_.want_last_window(false);
}

void GamesList::set_away(bool away) { watch_.want_last_window(away); }

void GamesList::refresh() {
    const Settings& now = file_.settings();
    {
        // Blocked so that setting the box from the file does not write the same value back through
        // set_show_only_in_games.
        const QSignalBlocker quiet(show_only_);
        show_only_->setChecked(now.show_only_in_games);
    }
    // Later: the click that led here may come from a button of the old rows.
    for (QWidget* row : row_widgets_) {
        row->hide();
        row->deleteLater();
    }
    row_widgets_.clear();
    menus_.clear();
    removes_.clear();
    marks_.clear();
    const QStringList names = hooks_.profile_names ? hooks_.profile_names() : QStringList();
    // Each row's handlers capture its index i into the rules read here; the handlers read the
    // file's rules again and check the index before using it.
    for (std::size_t i = 0; i < now.games.size(); ++i) {
        const GameRule& rule = now.games[i];
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* match = new QLabel(rule.match);
        match->setToolTip(QStringLiteral("The game's executable or window class"));
        line->addWidget(match, 1);
        auto* menu = new OptionMenu;
        menu->setFixedHeight(theme::default_widget_height);
        menu->set_names(names, rule.profile);
        menu->setAccessibleDescription(QStringLiteral("Profile for %1").arg(rule.match));
        line->addWidget(menu, 1);
        match->setBuddy(menu);
        auto* mark = new QLabel(QStringLiteral("no such profile"));
        mark->setStyleSheet(QStringLiteral("color: #ff5555;"));
        mark->setToolTip(
            QStringLiteral("No profile has this name: the game changes nothing until one has."));
        // Shown only where the rule's profile is absent from the hook's names; without a
        // profile_names hook every row is marked.
        mark->setVisible(!names.contains(rule.profile));
        line->addWidget(mark);
        auto* remove = new QPushButton(QStringLiteral("Remove"));
        remove->setAccessibleName(QStringLiteral("Remove %1").arg(rule.match));
        remove->setStyleSheet(button_style({}));
        remove->setFixedHeight(theme::default_widget_height);
        line->addWidget(remove);
        // activated comes only from the player's choice, not from set_names, so filling the menu
        // starts no change.
        connect(menu, &QComboBox::activated, this,
                [this, i, menu](int index) { choose_profile(i, menu->itemText(index)); });
        connect(remove, &QPushButton::clicked, this, [this, i] { remove_rule(i); });
        rows_->addWidget(row);
        row_widgets_.push_back(row);
        menus_.push_back(menu);
        removes_.push_back(remove);
        marks_.push_back(mark);
    }
    empty_->setVisible(now.games.empty());
    show_last_window();
}

// A window counts as known when its suggested match equals a rule's match, ignoring case. The
// button is enabled only for a nonempty match that is not known. For example, instance "Game.exe"
// with a rule "game.exe" adds ", already listed" and disables the button.
void GamesList::show_last_window() {
    const std::optional<ActiveWindow>& last = last_window_;
    const QString match = last ? suggested_match(*last) : QString();
    bool known = false;
    for (const GameRule& rule : file_.settings().games)
        known |= !match.isEmpty() && rule.match.compare(match, Qt::CaseInsensitive) == 0;
    if (!last) {
        last_->setText(
            QStringLiteral("Last active game: none yet. Click into the game, then "
                           "come back here."));
    } else if (match.isEmpty()) {
        last_->setText(QStringLiteral("Last active game: \"%1\", which tells no name to match.")
                           .arg(last->title));
    } else {
        last_->setText(
            QStringLiteral("Last active game: \"%1\" (%2)%3")
                .arg(last->title, match, known ? QStringLiteral(", already listed") : QString()));
    }
    add_->setEnabled(!match.isEmpty() && !known);
    add_->setAccessibleDescription(last_->text());
}

void GamesList::add_last() {
    const std::optional<ActiveWindow>& last = last_window_;
    if (!last) return;
    // The new rule takes the profile current now; a rule that game_rule_error objects to is not
    // added, and nothing is reported.
    GameRule rule{.match = suggested_match(*last),
                  .profile = hooks_.current_profile ? hooks_.current_profile() : QString()};
    if (game_rule_error(rule)) return;
    std::vector<GameRule> rules = file_.settings().games;
    rules.push_back(std::move(rule));
    change_rules(std::move(rules));
}

void GamesList::remove_rule(std::size_t index) {
    std::vector<GameRule> rules = file_.settings().games;
    // The index comes from rows built earlier; one no longer in range changes nothing.
    if (index >= rules.size()) return;
    rules.erase(rules.begin() + std::ptrdiff_t(index));
    change_rules(std::move(rules));
}

void GamesList::choose_profile(std::size_t index, const QString& profile) {
    std::vector<GameRule> rules = file_.settings().games;
    if (index >= rules.size()) return;
    rules[index].profile = profile;
    change_rules(std::move(rules));
}

void GamesList::change_rules(std::vector<GameRule> rules) {
    // The outcome is reported either way, so report also gets nullopt when the file takes the
    // rules.
    std::optional<QString> failure = file_.set_games(std::move(rules));
    if (hooks_.report) hooks_.report(failure);
    // A refused change leaves the rules as they were, and a menu showing the refused choice.
    refresh();
}

}  // namespace trelvo
