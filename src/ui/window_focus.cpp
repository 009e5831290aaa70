#include "ui/window_focus.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/foreground_stacking.h"

namespace trelvo {

namespace {

/// Lets its window take the focus at the first press of a mouse button on it.
class FocusOnClick final : public QObject {
public:
    explicit FocusOnClick(QWidget& window) : QObject(&window), window_(window) {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (done_ || event->type() != QEvent::MouseButtonPress) return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &window_) return false;
        done_ = true;
        accept_focus(window_);
        deleteLater();
        return false;  // the click itself still does what it does
    }

private:
    QWidget& window_;
    bool done_ = false;
};

}  // namespace

void show_without_focus(QWidget& window) {
    // Set before the native window exists, so that its first input hint already says no.
    window.setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    new FocusOnClick(window);
    // Kept on top is not enough over a full-screen game, which the system puts higher still.
    show_above_active_window(window);
}

void accept_focus(QWidget& window) {
    window.overrideWindowFlags(window.windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
    // The native window's input hint changes in place: no new window, no flicker.
    if (QWindow* handle = window.windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    allow_activation(window);
    window.activateWindow();
    // Asked after the activation, so that the system has it first; and before the focus leaves
    // the game, which a game that minimises itself then would take the window along with.
    end_stacking_above_active_window(window);
}

bool waits_for_click(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

}  // namespace trelvo
