#include "platform/foreground_stacking.h"

#include <QVariant>
#include <QWidget>

#include "platform/win32/win32_window.h"

namespace trelvo {

namespace {

const char* const raised_here = "trelvo_raised_above_foreground";

HWND native_window(QWidget& window) { return reinterpret_cast<HWND>(window.winId()); }

}  // namespace

// A game in a borderless full-screen window may be topmost itself: a window put at the top of
// the topmost band after it lies above it, and, not activated, leaves it the keyboard.
void stack_above_active_window(QWidget& window) {
    if (!window.windowHandle()) return;
    if (win32::make_topmost(native_window(window))) window.setProperty(raised_here, true);
}

void end_stacking_above_active_window(QWidget& window) {
    if (!window.property(raised_here).isValid()) return;
    window.setProperty(raised_here, QVariant());
    // A window kept on top by its own flags stays in the topmost band.
    if (window.windowHandle() && !window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        win32::end_topmost(native_window(window));
}

}  // namespace trelvo
