#include "overlay/overlay_window.h"

#include <QPainter>

#include "overlay/device_pixels.h"
#include "platform/latency_trace.h"
#include "platform/window_effects.h"

namespace trelvo {

OverlayWindow::OverlayWindow(WindowEffects& effects) : QWidget(nullptr), effects_(effects) {
    effects_.prepare_overlay(*this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setWindowTitle(QStringLiteral("Trelvo Crosshair Overlay"));
    if (effects_.presents_frames()) setAttribute(Qt::WA_PaintOnScreen);
}

OverlayWindow::~OverlayWindow() { effects_.drop_quick_frames(*this); }

QPaintEngine* OverlayWindow::paintEngine() const {
    return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void OverlayWindow::show_frame_of(FrameKey key, const std::function<QImage()>& draw) {
    // Drawn at the window's own ratio, a pixel of the frame is a pixel of the screen.
    key.ratio = devicePixelRatioF();
    const KeyedFrame& keyed = frames_.get(key, draw);
    frame_ = keyed.frame;
    visible_ = keyed.visible;
    effects_.apply_colour_key(*this, visible_);
    if (testAttribute(Qt::WA_PaintOnScreen)) effects_.present_frame(*this, frame_, visible_);
    // Still set when the window system took the frame; otherwise Qt paints it.
    if (!testAttribute(Qt::WA_PaintOnScreen)) update();
    trace::mark(trace::Point::frame_set);
}

void OverlayWindow::set_device_geometry(const QRect& device) {
    // The slots made ready keep the centre; a bound key would put the window back at the old.
    const auto centre = [](const QRect& r) {
        return QPoint(r.x() + r.width() / 2, r.y() + r.height() / 2);
    };
    if (centre(device) != centre(device_geometry())) effects_.drop_quick_frames(*this);
    setGeometry(logical_geometry(device, devicePixelRatioF()));
}

void OverlayWindow::set_quick_slots(const std::vector<QuickSlot>& slots) {
    std::vector<QuickFrame> frames;
    for (const QuickSlot& s : slots) {
        if (frames.size() == most_quick_slots) break;
        FrameKey key = s.key;
        key.ratio = devicePixelRatioF();
        const KeyedFrame& keyed = frames_.get(key, s.draw);
        frames.push_back({s.slot, keyed.frame, keyed.visible, s.device});
    }
    effects_.set_quick_frames(*this, std::move(frames));
}

QRect OverlayWindow::device_geometry() const {
    return trelvo::device_geometry(geometry(), devicePixelRatioF());
}

void OverlayWindow::setVisible(bool visible) {
    QWidget::setVisible(visible);
    // Sent right behind the map request, the frame is on screen as the window is, without
    // waiting for the exposure to come back.
    if (visible && testAttribute(Qt::WA_PaintOnScreen) && !frame_.isNull())
        effects_.repaint_frame(*this);
}

void OverlayWindow::paintEvent(QPaintEvent*) {
    if (testAttribute(Qt::WA_PaintOnScreen)) {
        // What the window system exposed.
        if (!frame_.isNull()) effects_.repaint_frame(*this);
        return;
    }
    trace::mark(trace::Point::paint_begin);
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, frame_);
    trace::mark(trace::Point::paint_end);
}

}  // namespace trelvo
