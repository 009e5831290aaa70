// The borderless window that shows the crosshair; its one content is the current frame.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "overlay/frame_cache.h"

namespace trelvo {

class FramePresenter;
class WindowEffects;

/// A slot that a bound key may switch the window to from the hook's thread: the key of its
/// frame, how to draw it, and where the window goes for it in the screen's own pixels.
struct QuickSlot {
    int slot = 0;
    FrameKey key;
    std::function<QImage()> draw;
    QRect device;
};

class OverlayWindow final : public QWidget {
    Q_OBJECT
public:
    explicit OverlayWindow(WindowEffects& effects);
    ~OverlayWindow() override;

    /// At most this many slots are made ready at once; the frame cache holds them all.
    static constexpr std::size_t most_quick_slots = 10;

    /// Shows the frame of key, whose pixels are the screen's own, one for one (its ratio is the
    /// window's own); its exactly black pixels become transparent. draw() makes it only when
    /// the last few frames shown do not hold it.
    void show_frame_of(FrameKey key, const std::function<QImage()>& draw);
    const QImage& frame() const { return frame_; }

    /// The region the colour key last let through, in the frame's pixels.
    const QRegion& visible_region() const { return visible_; }

    /// Places the window on the screen's own pixels, whatever the desktop's scale: through the
    /// ratio and corner of the screen that holds device, so that screens of different scales
    /// side by side each get their own pixels. The window keeps that place, and its frame stays
    /// one for one, when a screen's scale changes or Qt moves it to another screen. A new centre
    /// drops the slots made ready for the hook first: they would put the window back.
    void set_device_geometry(const QRect& device);

    /// The place last asked for, in the system's pixels.
    const QRect& device_target() const { return target_; }

    /// Makes slots ready to be shown by FramePresenter::show_quick_frame(slot), from the hook's
    /// thread, in place of those before; past most_quick_slots, the rest are left out.
    void set_quick_slots(const std::vector<QuickSlot>& slots);

    /// Where the window lies in the screen's own pixels.
    QRect device_geometry() const;

    /// None while the window system shows the frames itself.
    QPaintEngine* paintEngine() const override;

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void place();
    /// Gives the frame the window's current ratio when it has another one, so that Qt paints it
    /// one for one again; its pixels stay as they are.
    void retag_frame();
    /// Places and retags once the screen change that Qt is reporting is over.
    void follow_screens_later();
    void watch(QScreen* screen);

    WindowEffects& effects_;
    FramePresenter& presenter_;
    QRect target_;
    FrameKey key_;
    bool following_ = false;
    QImage frame_;
    QRegion visible_;
    FrameCache frames_;
};

}  // namespace trelvo
