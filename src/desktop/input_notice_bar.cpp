/*
 * Shows up to two warnings in a frame that stays hidden while neither warning is showing. The
 * first says that keys are not reaching the program; the second names a game and carries restart
 * and dismiss buttons. set_deaf, tell_elevated_game and tell_restart_failed each build the widgets
 * on first use and change one notice. When a notice is given, its text is recorded as latest. Each
 * then calls follow to show or hide the whole frame.
 */
#include "desktop/input_notice_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace trelvo {

namespace {

// Both notice lines wrap and share one colour; the accessible name is the only thing that tells
// them apart to assistive tools.
QLabel* make_line(const QString& name) {
    auto* line = new QLabel;
    line->setWordWrap(true);
    line->setAccessibleName(name);
    line->setStyleSheet(QStringLiteral("color: #ffcc00;"));
    return line;
}

QPushButton* make_button(const QString& caption) {
    auto* b = new QPushButton(caption);
    // The arrow keys keep reaching the control window.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

InputNoticeBar::InputNoticeBar(std::function<void()> restart, QWidget* parent)
    : QFrame(parent), restart_action_(std::move(restart)) {
    setObjectName(QStringLiteral("input_notices"));
    setFixedWidth(440);
    hide();
}

// deaf_ doubles as the built flag, so every later call returns at once and the frame gets its
// layout only once.
void InputNoticeBar::build() {
    // Made at the first notice: until then the window holds nothing of it.
    if (deaf_) return;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    deaf_ = make_line(QStringLiteral("Key binds"));
    deaf_->setText(QStringLiteral(
        "⚠ Windows no longer passes keys and mouse buttons to the program: binds and hiding "
        "while aiming do nothing. Restart the program if this does not go away."));
    deaf_->hide();
    column->addWidget(deaf_);

    game_row_ = new QWidget;
    auto* game_column = new QVBoxLayout(game_row_);
    game_column->setContentsMargins(0, 0, 0, 0);
    game_column->setSpacing(4);
    game_ = make_line(QStringLiteral("Game run as administrator"));
    game_column->addWidget(game_);
    auto* buttons = new QHBoxLayout;
    restart_ = make_button(QStringLiteral("Restart as administrator"));
    dismiss_ = make_button(QStringLiteral("Dismiss"));
    buttons->addWidget(restart_);
    buttons->addWidget(dismiss_);
    buttons->addStretch(1);
    game_column->addLayout(buttons);
    game_row_->hide();
    column->addWidget(game_row_);

    connect(restart_, &QPushButton::clicked, this, [this] { restart_action_(); });
    // Dismiss hides only the game's notice; follow then hides the frame unless the key notice
    // still shows.
    connect(dismiss_, &QPushButton::clicked, this, [this] {
        game_row_->hide();
        follow();
    });
}

void InputNoticeBar::set_deaf(bool deaf) {
    // A first set_deaf(false) creates no widgets, so the window still holds nothing of the bar.
    if (!deaf && !deaf_) return;
    build();
    deaf_->setVisible(deaf);
    // Clearing the notice leaves latest as it was.
    if (deaf) latest_ = deaf_->text();
    follow();
}

void InputNoticeBar::tell_elevated_game(const QString& game_title) {
    build();
    game_->setText(QStringLiteral("“%1” runs as administrator, so Windows hides its keys and "
                                  "mouse buttons from this program: your binds and hiding while "
                                  "aiming do not work in it. Restart this program as "
                                  "administrator to use them there.")
                       .arg(game_title));
    latest_ = game_->text();
    game_row_->show();
    follow();
}

void InputNoticeBar::tell_restart_failed(const QString& why) {
    build();
    // Each failure appends another line, so two failed restarts show two reasons;
    // tell_elevated_game replaces the whole text and drops them, and latest is left unchanged.
    game_->setText(game_->text() + QStringLiteral("\nThe restart did not happen: ") + why + '.');
    game_row_->show();
    follow();
}

// Reads deaf_ and game_row_ unchecked, so it is called only after build; isHidden is used because
// isVisible would report the children hidden while this frame itself is hidden.
void InputNoticeBar::follow() {
    // Takes no room in the window while it has nothing to say.
    setVisible(!deaf_->isHidden() || !game_row_->isHidden());
}

}  // namespace trelvo
