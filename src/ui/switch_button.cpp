/*
 * Paints a checkable button as a rounded track with a knob and its caption, the track taking the
 * on colour while checked; its size hint fits those three parts.
 */
#include "ui/switch_button.h"

#include <QPainter>

#include "ui/theme.h"

namespace trelvo {

namespace {
constexpr int track_w = 36, track_h = 18, gap = 10, knob_margin = 3;
const QColor off_track("#4a4d50"), knob("#d5d9de");
}  // namespace

SwitchButton::SwitchButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent), on_colour_(theme::accent) {
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

void SwitchButton::set_on_colour(const QColor& colour) {
    on_colour_ = colour;
    update();
}

QColor SwitchButton::track_colour() const { return isChecked() ? on_colour_ : off_track; }

QSize SwitchButton::sizeHint() const {
    const QFontMetrics fm(font());
    // The width is 46 for the track and gap, plus the text and 2 pixels; the height is the taller
    // of the track and a text line, plus 4.
    return {track_w + gap + fm.horizontalAdvance(text()) + 2, std::max(track_h, fm.height()) + 4};
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(1, (height() - track_h) / 2.0, track_w, track_h);
    p.setPen(Qt::NoPen);
    p.setBrush(track_colour());
    p.drawRoundedRect(track, track_h / 2.0, track_h / 2.0);
    const double d = track_h - 2 * knob_margin;
    // The knob is 18 − 6 = 12 across: checked, it starts at 37 − 3 − 12 = 22; unchecked, at 1 + 3
    // = 4.
    const double kx = isChecked() ? track.right() - knob_margin - d : track.left() + knob_margin;
    p.setBrush(knob);
    p.drawEllipse(QRectF(kx, track.top() + knob_margin, d, d));
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.setFont(font());
    // The caption's box starts right after the track and gap, at x = 46.
    const QRect text_box(track_w + gap, 0, width() - track_w - gap, height());
    p.drawText(text_box, Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace trelvo
