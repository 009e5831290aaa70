#include "ui/real_slider.h"

#include <algorithm>
#include <cmath>

#include "ui/theme.h"

namespace trelvo {

RealSlider::RealSlider(double from, double to, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), from_(from), to_(to) {
    setRange(0, steps);
    setPageStep(steps / 20);
    setFixedSize(200, 16);
    setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { background: #4a4d50; height: 6px;"
                       "  border-radius: 3px; }"
                       "QSlider::sub-page:horizontal { background: #aab0b5; border-radius: 3px; }"
                       "QSlider::handle:horizontal { background: %1; width: 16px;"
                       "  margin: -5px 0; border-radius: 8px; }"
                       "QSlider::handle:horizontal:hover { background: %2; }")
            .arg(theme::accent, theme::accent_hover));
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        if (!quiet_) Q_EMIT moved(real_at(position));
    });
}

int RealSlider::position_of(double value) const {
    const double t = (value - from_) / (to_ - from_);
    return std::clamp(int(std::lround(t * steps)), 0, steps);
}

void RealSlider::set_real_value(double value) {
    quiet_ = true;
    setValue(position_of(value));
    quiet_ = false;
}

}  // namespace trelvo
