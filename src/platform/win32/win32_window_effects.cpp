#include "platform/win32/win32_window_effects.h"

#include <QRegion>
#include <QString>
#include <QWidget>

#include "platform/win32/win32_identity.h"
#include "platform/win32/win32_window.h"

namespace trelvo {

namespace {

// Qt's top-level window handle is the overlay's own top-level HWND.
HWND native_window(QWidget& overlay) { return reinterpret_cast<HWND>(overlay.winId()); }

}  // namespace

Win32WindowEffects::Win32WindowEffects() = default;
Win32WindowEffects::~Win32WindowEffects() = default;

void Win32WindowEffects::prepare_overlay(QWidget& overlay) {
    // Qt clears WS_EX_LAYERED on every paint of a frameless window unless it believes the
    // window needs it, which WindowTransparentForInput tells it; the colour key and the
    // click-through both live on that bit.
    overlay.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    overlay.setAttribute(Qt::WA_ShowWithoutActivating);
}

// The colour key itself hides every black pixel, so the region, which the systems without one
// need, is not passed on.
void Win32WindowEffects::apply_colour_key(QWidget& overlay, const QRegion&) {
    win32::apply_black_colour_key(native_window(overlay));
}

void Win32WindowEffects::apply_click_through(QWidget& overlay) {
    win32::make_click_through(native_window(overlay));
    // Qt gives a tool window that takes no focus WS_EX_TOOLWINDOW but not WS_EX_NOACTIVATE.
    win32::make_never_active(native_window(overlay));
    // Qt sets an alpha of its own on a layered window when it creates it; the key goes back on.
    win32::apply_black_colour_key(native_window(overlay));
}

void Win32WindowEffects::keep_on_top(QWidget& overlay) {
    keeper_ = std::make_unique<win32::TopmostKeeper>(native_window(overlay), [this] {
        if (restore_) restore_();
    });
}

// With per-monitor awareness SetWindowPos takes physical pixels, every one of them reachable;
// Qt hears of the move and keeps its own geometry in step.
void Win32WindowEffects::place_overlay(QWidget& overlay, const QRect& device) {
    if (device.isEmpty()) return;
    win32::place_window(native_window(overlay),
                        RECT{device.left(), device.top(), device.left() + device.width(),
                             device.top() + device.height()});
}

void Win32WindowEffects::set_restore_handler(std::function<void()> handler) {
    restore_ = std::move(handler);
}

std::optional<QString> Win32WindowEffects::capture_hiding_unavailable() const {
    if (std::optional<std::wstring> why = win32::capture_hiding_unavailable(win32::windows_build()))
        return QString::fromStdWString(*why);
    return std::nullopt;
}

std::optional<QString> Win32WindowEffects::hide_from_capture(QWidget& overlay, bool hide) {
    if (std::optional<std::wstring> why =
            win32::set_hidden_from_capture(native_window(overlay), hide, win32::windows_build()))
        return QString::fromStdWString(*why);
    return std::nullopt;
}

void Win32WindowEffects::set_app_identity(const QString& id) {
    win32::set_app_identity(id.toStdWString());
}

std::unique_ptr<WindowEffects> make_window_effects() {
    return std::make_unique<Win32WindowEffects>();
}

}  // namespace trelvo
