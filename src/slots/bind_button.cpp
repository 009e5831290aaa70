/*
 * Fits a bind button's caption into the face it paints and keeps its tooltip in step with it.
 * fit_caption tries three stages in order: one line at a readable size, then two lines down to the
 * smallest size, then one line down to the smallest size with middle elision as the last resort.
 * paintEvent calls it on every paint with the button's size less caption_margin on each side. Only
 * the painted option gets the fitted text and font, while text() keeps the whole caption.
 * set_caption and set_note both rebuild the tooltip from text() and note_.
 */
#include "slots/bind_button.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <cstdlib>

namespace trelvo {

FittedCaption fit_caption(const QString& caption, const QFont& font, QSize field, int readable,
                          int smallest) {
    QFont f = font;
    const auto fits = [&](const QStringList& lines) {
        const QFontMetrics m(f);
        if (m.height() * lines.size() > field.height()) return false;
        for (const QString& line : lines)
            if (m.horizontalAdvance(line) > field.width()) return false;
        return true;
    };
    // First stage: the whole caption on one line, from the font's own pixel size down to readable.
    for (int size = font.pixelSize(); size >= readable; --size) {
        f.setPixelSize(size);
        if (fits({caption})) return {f, caption};
    }
    // "[PAGE DOWN]" reads better as "[PAGE" over "DOWN]" than as "[PA…WN]".
    qsizetype split = -1;
    // Picks the space nearest the middle, comparing 2*i with the length to avoid halving. For
    // "[PAGE DOWN]" (11 chars) the space at 5 scores |10-11| = 1. With the strict "<", a tie keeps
    // the earlier space.
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i] == QLatin1Char(' ') &&
            (split < 0 || std::abs(2 * i - caption.size()) < std::abs(2 * split - caption.size())))
            split = i;
    // A space at index 0 would leave an empty first line, so only a split past the first character
    // is tried.
    if (split > 0) {
        const QStringList lines{caption.left(split), caption.mid(split + 1)};
        for (int size = font.pixelSize(); size >= smallest; --size) {
            f.setPixelSize(size);
            if (fits(lines)) return {f, lines.join(QLatin1Char('\n'))};
        }
    }
    // Sizes from readable upward already failed on one line, so this pass starts just below
    // readable. With the defaults it tries 9, then 8.
    for (int size = std::min(readable - 1, font.pixelSize()); size >= smallest; --size) {
        f.setPixelSize(size);
        if (fits({caption})) return {f, caption};
    }
    f.setPixelSize(smallest);
    // Nothing fitted: uses the smallest size, cutting characters from the middle to fit the width.
    return {f, QFontMetrics(f).elidedText(caption, Qt::ElideMiddle, field.width())};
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
    const FittedCaption face =
        fit_caption(text(), font(), size() - QSize(2 * caption_margin, 2 * caption_margin));
    option.text = face.text;
    option.fontMetrics = QFontMetrics(face.font);
    QStylePainter painter(this);
    painter.setFont(face.font);
    painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace trelvo
