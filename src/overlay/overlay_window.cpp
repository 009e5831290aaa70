#include "overlay/overlay_window.h"

#include <QPainter>

#include "overlay/colour_key.h"
#include "platform/window_effects.h"

namespace trelvo {

OverlayWindow::OverlayWindow(WindowEffects& effects) : QWidget(nullptr), effects_(effects) {
    effects_.prepare_overlay(*this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setWindowTitle(QStringLiteral("Trelvo Crosshair Overlay"));
}

void OverlayWindow::set_frame(QImage frame) {
    frame_ = std::move(frame);
    visible_ = colour_key_region(frame_);
    effects_.apply_colour_key(*this, visible_);
    update();
}

void OverlayWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, frame_);
}

}  // namespace trelvo
