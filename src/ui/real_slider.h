// A slider over a range of real numbers, moving in steps too fine to see.
#pragma once

#include <QSlider>

namespace trelvo {

class RealSlider final : public QSlider {
    Q_OBJECT
public:
    static constexpr int steps = 10000;

    RealSlider(double from, double to, QWidget* parent = nullptr);

    double real_value() const { return real_at(value()); }
    /// Puts the handle at value without reporting a move.
    void set_real_value(double value);

    /// The real number at a position of the handle, and the position nearest to a number.
    double real_at(int position) const { return from_ + (to_ - from_) * position / steps; }
    int position_of(double value) const;

Q_SIGNALS:
    /// The handle was moved by the player (mouse, wheel or keys), to value.
    void moved(double value);

private:
    double from_, to_;
    bool quiet_ = false;
};

}  // namespace trelvo
