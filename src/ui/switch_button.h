// A two-state switch: a rounded track with a knob, its caption to the right.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace trelvo {

class SwitchButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchButton(const QString& text, QWidget* parent = nullptr);

    void set_on_colour(const QColor& colour);
    QColor track_colour() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor on_colour_;
};

}  // namespace trelvo
