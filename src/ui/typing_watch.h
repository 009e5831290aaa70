// Whether the player is typing into one of the program's own text fields: bound keys then
// type, not switch. Set on the UI thread as the keyboard focus moves; read by the hook's.
#pragma once

#include <QObject>
#include <atomic>

class QWidget;

namespace trelvo {

/// Whether w takes typed text: an editable line, text area, spin box or editable menu.
bool accepts_typing(const QWidget* w);

class TypingWatch final : public QObject {
    Q_OBJECT
public:
    TypingWatch();  // watches the application's focus from now on

    /// A text field of the program has the keyboard focus. Any thread.
    bool typing() const { return typing_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> typing_{false};
};

}  // namespace trelvo
