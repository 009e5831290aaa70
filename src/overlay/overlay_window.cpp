#include "overlay/overlay_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "overlay/device_pixels.h"
#include "platform/latency_trace.h"
#include "platform/window_effects.h"

namespace trelvo {

OverlayWindow::OverlayWindow(WindowEffects& effects)
    : QWidget(nullptr), effects_(effects), presenter_(effects.frames()) {
    effects_.prepare_overlay(*this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setWindowTitle(QStringLiteral("Trelvo Crosshair Overlay"));
    if (presenter_.presents_frames()) setAttribute(Qt::WA_PaintOnScreen);
    for (QScreen* s : QGuiApplication::screens()) watch(s);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        watch(s);
        follow_screens_later();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { follow_screens_later(); });
    // After a resume, a display change or an unlock the system may have moved the window.
    effects_.set_restore_handler([this] { follow_screens_later(); });
}

void OverlayWindow::watch(QScreen* screen) {
    // A new scale changes the screen's logical size, and with it where its pixels lie.
    connect(screen, &QScreen::geometryChanged, this, [this] { follow_screens_later(); });
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { follow_screens_later(); });
}

void OverlayWindow::follow_screens_later() {
    if (following_) return;
    following_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            following_ = false;
            if (!target_.isNull()) place();
            retag_frame();
        },
        Qt::QueuedConnection);
}

bool OverlayWindow::event(QEvent* event) {
    // Qt tells a widget that its window went to another screen (a move, WM_DPICHANGED) while it
    // is still moving it; the window is placed again once that is done.
    if (event->type() == QEvent::ScreenChangeInternal) follow_screens_later();
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (event->type() == QEvent::DevicePixelRatioChange) follow_screens_later();
#endif
    return QWidget::event(event);
}

OverlayWindow::~OverlayWindow() {
    effects_.set_restore_handler({});
    presenter_.drop_quick_frames(*this);
}

QPaintEngine* OverlayWindow::paintEngine() const {
    return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void OverlayWindow::show_frame_of(FrameKey key, const std::function<QImage()>& draw) {
    // Drawn at the window's own ratio, a pixel of the frame is a pixel of the screen.
    key.ratio = devicePixelRatioF();
    key_ = key;
    const KeyedFrame& keyed = frames_.get(key, draw);
    frame_ = keyed.frame;
    visible_ = keyed.visible;
    effects_.apply_colour_key(*this, visible_);
    if (testAttribute(Qt::WA_PaintOnScreen)) presenter_.present_frame(*this, frame_, visible_);
    // Still set when the window system took the frame; otherwise Qt paints it.
    if (!testAttribute(Qt::WA_PaintOnScreen)) update();
    trace::mark(trace::Point::frame_set);
}

void OverlayWindow::set_device_geometry(const QRect& device) {
    // The slots made ready keep the centre; a bound key would put the window back at the old.
    const auto centre = [](const QRect& r) {
        return QPoint(r.x() + r.width() / 2, r.y() + r.height() / 2);
    };
    if (centre(device) != centre(target_)) presenter_.drop_quick_frames(*this);
    target_ = device;
    place();
}

void OverlayWindow::place() {
    // Qt puts a top-level window at origin + (L - origin) * ratio of the screen whose logical
    // area holds its centre; the place is mapped through that screen, not the one the window is
    // on now.
    const QScreen* screen = screen_for_device(target_);
    setGeometry(screen ? logical_geometry(target_, scale_of(*screen))
                       : logical_geometry(target_, devicePixelRatioF()));
    // Where whole logical numbers cannot reach the pixel (one of three at 150 %).
    effects_.place_overlay(*this, target_);
    retag_frame();
}

void OverlayWindow::retag_frame() {
    if (frame_.isNull() || frame_.devicePixelRatio() == devicePixelRatioF()) return;
    const QImage pixels = frame_;
    show_frame_of(key_, [&] { return pixels; });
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
    presenter_.set_quick_frames(*this, std::move(frames));
}

QRect OverlayWindow::device_geometry() const {
    const QScreen* on = screen();
    return on ? trelvo::device_geometry(geometry(), scale_of(*on))
              : trelvo::device_geometry(geometry(), devicePixelRatioF());
}

void OverlayWindow::setVisible(bool visible) {
    QWidget::setVisible(visible);
    // A hidden window is moved by Qt only as it is shown, onto the screen its place is on.
    if (visible && !target_.isNull()) {
        effects_.place_overlay(*this, target_);
        retag_frame();
    }
    // Sent right behind the map request, the frame is on screen as the window is, without
    // waiting for the exposure to come back.
    if (visible && testAttribute(Qt::WA_PaintOnScreen) && !frame_.isNull())
        presenter_.repaint_frame(*this);
}

void OverlayWindow::paintEvent(QPaintEvent*) {
    if (testAttribute(Qt::WA_PaintOnScreen)) {
        // What the window system exposed.
        if (!frame_.isNull()) presenter_.repaint_frame(*this);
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
