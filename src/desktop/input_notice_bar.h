// The lines under the control window's title that say what the system's input layer cannot
// do: binds that are not seen, and a game whose keys Windows hides from the program.
#pragma once

#include <QFrame>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;

namespace trelvo {

class InputNoticeBar final : public QFrame {
    Q_OBJECT
public:
    /// restart runs when the player picks "Restart as administrator".
    explicit InputNoticeBar(std::function<void()> restart, QWidget* parent = nullptr);

    /// Whether the keys are not seen: shown until they are again.
    void set_deaf(bool deaf);
    /// Tells that game_title's keys are hidden from the program, until dismissed.
    void tell_elevated_game(const QString& game_title);
    /// Shown under the game's notice when the restart did not happen.
    void tell_restart_failed(const QString& why);

    /// The text of the notice given last.
    QString latest() const { return latest_; }

    /// Each null until the first notice.
    QLabel* deaf_line() const { return deaf_; }
    QLabel* game_line() const { return game_; }
    QPushButton* restart_button() const { return restart_; }
    QPushButton* dismiss_button() const { return dismiss_; }

private:
    void build();
    void follow();

    std::function<void()> restart_action_;
    QString latest_;
    QLabel* deaf_ = nullptr;
    QWidget* game_row_ = nullptr;
    QLabel* game_ = nullptr;
    QPushButton* restart_ = nullptr;
    QPushButton* dismiss_ = nullptr;
};

}  // namespace trelvo
