#include "slots/bind_button.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace trelvo {

namespace {
// The border and a pixel of air at either side.
constexpr int side_margin = 3;
}  // namespace

FittedCaption fit_caption(const QString& caption, const QFont& font, int width, int smallest) {
    QFont f = font;
    for (int size = font.pixelSize(); size >= smallest; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(caption) <= width) return {f, caption};
    }
    f.setPixelSize(smallest);
    return {f, QFontMetrics(f).elidedText(caption, Qt::ElideMiddle, width)};
}

BindButton::BindButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    update_tooltip();
}

void BindButton::set_caption(const QString& caption) {
    setText(caption);
    update_tooltip();
}

void BindButton::set_note(const QString& note) {
    note_ = note;
    update_tooltip();
}

void BindButton::update_tooltip() {
    setToolTip(note_.isEmpty() ? text() : text() + QStringLiteral("\n") + note_);
}

void BindButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    const FittedCaption face = fit_caption(text(), font(), width() - 2 * side_margin);
    option.text = face.text;
    option.fontMetrics = QFontMetrics(face.font);
    QStylePainter painter(this);
    painter.setFont(face.font);
    painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace trelvo
