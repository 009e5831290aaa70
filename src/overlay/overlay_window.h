// The borderless window that shows the crosshair; its one content is the current frame.
#pragma once

#include <QImage>
#include <QWidget>

namespace trelvo {

class WindowEffects;

class OverlayWindow final : public QWidget {
    Q_OBJECT
public:
    explicit OverlayWindow(WindowEffects& effects);

    /// Shows frame, whose pixels are the screen's own, one for one; its exactly black pixels
    /// become transparent.
    void set_frame(QImage frame);
    const QImage& frame() const { return frame_; }

    /// The region the colour key last let through, in the frame's pixels.
    const QRegion& visible_region() const { return visible_; }

    /// Places the window on the screen's own pixels, whatever the desktop's scale.
    void set_device_geometry(const QRect& device);

    /// Where the window lies in the screen's own pixels.
    QRect device_geometry() const;

    /// None while the window system shows the frames itself.
    QPaintEngine* paintEngine() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowEffects& effects_;
    QImage frame_;
    QRegion visible_;
};

}  // namespace trelvo
