#include <QVariant>
#include <QWidget>

#include "platform/foreground_stacking.h"
#include "platform/win32/win32_window.h"

namespace trelvo {

namespace {

const char* const raised_here = "trelvo_raised_above_foreground";

HWND native_window(QWidget& window) { return reinterpret_cast<HWND>(window.winId()); }

}  // namespace

// SW_SHOWNOACTIVATE alone does not keep every system from activating a window as it is shown
// (Wine does), WS_EX_NOACTIVATE does; the bit goes before the window is shown. A game in a
// borderless full-screen window may be topmost itself: a window put at the top of the topmost
// band after it lies above it.
void show_above_active_window(QWidget& window) {
    const HWND hwnd = native_window(window);  // made here, with the flags already set
    win32::set_no_activate(hwnd, true);
    window.show();
    if (win32::make_topmost(hwnd)) window.setProperty(raised_here, true);
}

void allow_activation(QWidget& window) {
    if (window.windowHandle()) win32::set_no_activate(native_window(window), false);
}

void end_stacking_above_active_window(QWidget& window) {
    if (!window.property(raised_here).isValid()) return;
    window.setProperty(raised_here, QVariant());
    // A window kept on top by its own flags stays in the topmost band.
    if (window.windowHandle() && !window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        win32::end_topmost(native_window(window));
}

}  // namespace trelvo
