// A slider over a range of real numbers, moving in steps too fine to see under the mouse, and
// by whole stored units from the keyboard and for assistive tools.
#pragma once

#include <QSlider>

namespace trelvo {

class RealSlider final : public QSlider {
    Q_OBJECT
public:
    static constexpr int steps = 10000;

    /// decimals: the places its owner stores (0 for whole pixels, 2 for an opacity); one unit
    /// of the last place is the step of the arrow keys, ten are a page.
    RealSlider(double from, double to, int decimals = 0, QWidget* parent = nullptr);

    double real_value() const { return real_at(value()); }
    /// Puts the handle at value without reporting a move.
    void set_real_value(double value);

    /// The real number at a position of the handle, and the position nearest to a number.
    double real_at(int position) const { return from_ + (to_ - from_) * position / steps; }
    int position_of(double value) const;

    double from() const { return from_; }
    double to() const { return to_; }
    double unit() const { return unit_; }
    /// The value as its owner stores it, which assistive tools read and the keys step from.
    double stored_value() const { return stored_; }
    /// Tells the slider what its owner stored; it moves no handle and reports nothing.
    void set_stored_value(double value);
    /// The stored value as text, to its places.
    QString stored_text() const;
    /// Moves to value, rounded to a unit and kept in the range, as the player would: the
    /// handle follows and moved() reports the rounded value.
    void step_to(double value);

Q_SIGNALS:
    /// The handle was moved by the player (mouse, wheel or keys), to value.
    void moved(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    double from_, to_;
    int decimals_;
    double unit_;
    double stored_;
    bool quiet_ = false;
};

}  // namespace trelvo
