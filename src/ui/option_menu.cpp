#include "ui/option_menu.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainterPath>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "ui/theme.h"

namespace trelvo {

OptionMenu::OptionMenu(QWidget* parent) : QComboBox(parent) {
    // A screen reader announces what the menu's face shows, also a name outside the list.
    connect(this, &QComboBox::currentTextChanged, this, [this] { name_for_assistive_tools(); });
}

void OptionMenu::name_by_label(const QString& label) {
    label_ = label;
    name_for_assistive_tools();
}

void OptionMenu::name_for_assistive_tools() {
    setAccessibleName(label_.isEmpty() ? shown_name() : label_);
}

void OptionMenu::set_names(const QStringList& names, const QString& current) {
    outside_name_ = current;
    clear();
    addItems(names);
    setCurrentIndex(findText(current, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    name_for_assistive_tools();
    update();
}

QString OptionMenu::shown_name() const {
    return currentIndex() < 0 ? outside_name_ : currentText();
}

void OptionMenu::hidePopup() {
    QComboBox::hidePopup();
    // The pointer left through the popup, which took the leave event; without this the menu
    // keeps its hover colour until the pointer next crosses it.
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        setAttribute(Qt::WA_UnderMouse, false);
        update();
    }
}

void OptionMenu::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void OptionMenu::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // A name outside the list is shown as the current one, in the ordinary text colour.
    option.currentText = shown_name();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);

    // A chevron in the arrow's field: the style sheet's drop-down has no image of its own.
    const QRectF field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const QPointF c = field.center();
    QPainterPath chevron;
    chevron.moveTo(c.x() - 4, c.y() - 2);
    chevron.lineTo(c.x(), c.y() + 2);
    chevron.lineTo(c.x() + 4, c.y() - 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(theme::text), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
}

}  // namespace trelvo
