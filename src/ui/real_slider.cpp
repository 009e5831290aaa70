/*
 * Maps the QSlider's integer positions 0 to steps onto a real range and keeps a separate stored
 * value, the owner's, which the keys step from and assistive tools read. Player drags reach
 * moved() through valueChanged. Programmatic moves set quiet_ so they report nothing. step_to
 * rounds to a unit, places the handle quietly, updates the stored value and then emits moved()
 * once itself.
 */
#include "ui/real_slider.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>

#include "ui/theme.h"

namespace trelvo {

namespace {

// Reports the stored value and range, not the handle's fine positions (0 … 10000).
class RealSliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit RealSliderAccessible(RealSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider) {}

    // Handing out the value interface lets assistive tools read and set the slider as a number
    // rather than only as text.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return slider()->stored_text();
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return slider()->stored_value(); }
    // Going through step_to, a value set by a tool is rounded to a unit, clamped and reported by
    // moved() exactly as a key press would be.
    void setCurrentValue(const QVariant& value) override { slider()->step_to(value.toDouble()); }
    QVariant maximumValue() const override { return slider()->to(); }
    QVariant minimumValue() const override { return slider()->from(); }
    QVariant minimumStepSize() const override { return slider()->unit(); }

private:
    RealSlider* slider() const { return static_cast<RealSlider*>(widget()); }
};

QAccessibleInterface* real_slider_accessible(const QString& class_name, QObject* object) {
    // The factory is asked for every object's interface, so any other class name is turned down
    // before the cast.
    if (class_name != QLatin1String(RealSlider::staticMetaObject.className())) return nullptr;
    auto* slider = qobject_cast<RealSlider*>(object);
    return slider ? new RealSliderAccessible(slider) : nullptr;
}

}  // namespace

RealSlider::RealSlider(double from, double to, int decimals, QWidget* parent)
    : QSlider(Qt::Horizontal, parent),
      from_(from),
      to_(to),
      decimals_(decimals),
      unit_(std::pow(10.0, -decimals)),
      stored_(from) {
    // The static's initializer runs once, so the factory is installed on the first slider built
    // and never again.
    static const bool factory = (QAccessible::installFactory(real_slider_accessible), true);
    (void)factory;
    setRange(0, steps);
    // A click on the groove beside the handle moves 500 of the 10000 positions, a twentieth of the
    // range; the keys' pages are handled in keyPressEvent instead.
    setPageStep(steps / 20);
    setFixedSize(200, 16);
    setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { background: #4a4d50; height: 6px;"
                       "  border-radius: 3px; }"
                       "QSlider::sub-page:horizontal { background: #aab0b5; border-radius: 3px; }"
                       "QSlider::handle:horizontal { background: %1; width: 16px;"
                       "  margin: -5px 0; border-radius: 8px; }"
                       "QSlider::handle:horizontal:hover { background: %2; }"
                       // Greyed with no layer to move: no accent, no bright track.
                       "QSlider::groove:horizontal:disabled { background: #2e3032; }"
                       "QSlider::sub-page:horizontal:disabled { background: #3c3f42; }"
                       "QSlider::handle:horizontal:disabled { background: #55595c; }"
                       "QSlider:focus { border: 1px solid %3; border-radius: 8px; }")
            .arg(theme::accent, theme::accent_hover, theme::focus_frame));
    // quiet_ is true only while set_real_value runs, so only the player's drags and wheel turns
    // come out as moved().
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        if (!quiet_) Q_EMIT moved(real_at(position));
    });
}

int RealSlider::position_of(double value) const {
    // For example, with a range of 0 to 1, the value 0.56 gives t = 0.56 and position 5600; values
    // outside the range clamp to 0 or steps.
    const double t = (value - from_) / (to_ - from_);
    return std::clamp(int(std::lround(t * steps)), 0, steps);
}

void RealSlider::set_real_value(double value) {
    // setValue emits valueChanged synchronously, inside these two lines, so the flag covers it.
    quiet_ = true;
    setValue(position_of(value));
    quiet_ = false;
}

void RealSlider::set_stored_value(double value) {
    // An unchanged value sends no accessibility event, so storing the same number repeatedly is
    // silent.
    if (value == stored_) return;
    stored_ = value;
    QAccessibleValueChangeEvent event(this, stored_);
    QAccessible::updateAccessibility(&event);
}

QString RealSlider::stored_text() const { return QString::number(stored_, 'f', decimals_); }

void RealSlider::step_to(double value) {
    // Counted in units, so that 0.56 is 56 hundredths and never 0.56000000000000005.
    const double per_unit = std::pow(10.0, decimals_);
    // The 1e-9 keeps binary error from moving a bound a whole unit: 0.07 × 100 is
    // 7.000000000000001 in doubles, which ceil alone would raise to 8.
    const double lowest = std::ceil(from_ * per_unit - 1e-9);
    const double highest = std::floor(to_ * per_unit + 1e-9);
    // For example, 0.5533 with two decimals is 55.33 units, rounded to 55 and so 0.55; anything
    // past either end is held at the nearest whole unit inside the range.
    const double units = std::clamp(std::round(value * per_unit), lowest, highest);
    const double target = units / per_unit;
    set_real_value(target);
    // The handle is placed quietly first, so the only report is the single moved() below, which
    // fires even when the target equals the old value, as Home at the start does.
    set_stored_value(target);
    Q_EMIT moved(target);
}

void RealSlider::keyPressEvent(QKeyEvent* event) {
    int units = 0;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down: units = -1; break;
        case Qt::Key_Right:
        case Qt::Key_Up: units = 1; break;
        case Qt::Key_PageDown: units = -10; break;
        case Qt::Key_PageUp: units = 10; break;
        case Qt::Key_Home: step_to(from_); return;
        case Qt::Key_End: step_to(to_); return;
        // Any other key keeps QSlider's own handling.
        default: QSlider::keyPressEvent(event); return;
    }
    // From the stored value on its units: a dragged 0.5533 goes to 0.56, not 0.5633.
    const double per_unit = std::pow(10.0, decimals_);
    // At either end the step is clamped by step_to, so Left at from_ stays there.
    step_to((std::round(stored_ * per_unit) + units) / per_unit);
}

}  // namespace trelvo
