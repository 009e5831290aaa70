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

    /// Shows frame; its exactly black pixels become transparent.
    void set_frame(QImage frame);
    const QImage& frame() const { return frame_; }

    /// The region the colour key last let through.
    const QRegion& visible_region() const { return visible_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowEffects& effects_;
    QImage frame_;
    QRegion visible_;
};

}  // namespace trelvo
