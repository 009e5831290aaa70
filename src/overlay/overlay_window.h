// The borderless window that shows the crosshair; its one content is the current frame.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "overlay/frame_cache.h"

namespace trelvo {

class WindowEffects;

class OverlayWindow final : public QWidget {
    Q_OBJECT
public:
    explicit OverlayWindow(WindowEffects& effects);

    /// Shows the frame of key, whose pixels are the screen's own, one for one (its ratio is the
    /// window's own); its exactly black pixels become transparent. draw() makes it only when
    /// the last few frames shown do not hold it.
    void show_frame_of(FrameKey key, const std::function<QImage()>& draw);
    const QImage& frame() const { return frame_; }

    /// The region the colour key last let through, in the frame's pixels.
    const QRegion& visible_region() const { return visible_; }

    /// Places the window on the screen's own pixels, whatever the desktop's scale.
    void set_device_geometry(const QRect& device);

    /// Where the window lies in the screen's own pixels.
    QRect device_geometry() const;

    /// None while the window system shows the frames itself.
    QPaintEngine* paintEngine() const override;

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowEffects& effects_;
    QImage frame_;
    QRegion visible_;
    FrameCache frames_;
};

}  // namespace trelvo
