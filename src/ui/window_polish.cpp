#include "ui/window_polish.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include "ui/theme.h"

namespace trelvo {

namespace {

const QString polished_mark = QStringLiteral("/* polished */");

// A control keeps its size when it takes the focus: the frame's room is there, transparent,
// before. Check boxes get a box of their own: Fusion's dark one vanishes on black.
QString window_rules() {
    return QStringLiteral(
               "QComboBox, QLineEdit, QAbstractSpinBox { border: 2px solid transparent; }"
               "QPushButton:focus, QComboBox:focus, QLineEdit:focus, QAbstractSpinBox:focus,"
               "  QAbstractItemView:focus { border: 2px solid %1; }"
               "QCheckBox { spacing: 8px; padding: 2px 4px 2px 0; border: 2px solid transparent;"
               "  border-radius: 4px; }"
               "QCheckBox:focus { border-color: %1; }"
               "QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid #9aa0a6;"
               "  border-radius: 3px; background: #1d1e1e; }"
               "QCheckBox::indicator:hover { border-color: %3; }"
               "QCheckBox::indicator:checked { background: %2; border-color: %3; }"
               "QCheckBox::indicator:disabled { background: #1a1a1a; border-color: #6e7378; }"
               "QCheckBox::indicator:checked:disabled { background: #34495e; }")
        .arg(theme::focus_frame, theme::accent, theme::text);
}

}  // namespace

QString button_focus_rule() {
    return QStringLiteral("QPushButton:focus { border: 2px solid %1; }").arg(theme::focus_frame);
}

QString wrapped_tooltip(const QString& text) {
    if (text.isEmpty() || Qt::mightBeRichText(text)) return text;
    if (QFontMetrics(QToolTip::font()).horizontalAdvance(text) <= tooltip_width) return text;
    // A fixed-width table is what the tooltip's rich text lays out at a set width.
    return QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
        .arg(tooltip_width)
        .arg(text.toHtmlEscaped());
}

void polish_controls(QWidget& window) {
    if (!window.styleSheet().contains(polished_mark))
        window.setStyleSheet(window.styleSheet() + polished_mark + window_rules());
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->toolTip().isEmpty()) w->setToolTip(wrapped_tooltip(w->toolTip()));
        // A button's own sheet wins over the window's, so its frame goes into it.
        auto* button = qobject_cast<QPushButton*>(w);
        if (button && !button->styleSheet().isEmpty() &&
            !button->styleSheet().contains(QStringLiteral(":focus"))) {
            button->setStyleSheet(button->styleSheet() + button_focus_rule());
        }
    }
}

}  // namespace trelvo
