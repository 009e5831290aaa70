#include "ui/typing_watch.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace trelvo {

bool accepts_typing(const QWidget* w) {
    if (!w || !w->isEnabled()) return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return !spin->isReadOnly();
    if (const auto* menu = qobject_cast<const QComboBox*>(w)) return menu->isEditable();
    return false;
}

TypingWatch::TypingWatch() {
    // The focus leaves every widget when another program is activated, so the game's keys
    // act again as soon as the player is back in it.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { typing_.store(accepts_typing(now)); });
    typing_.store(accepts_typing(QApplication::focusWidget()));
}

}  // namespace trelvo
