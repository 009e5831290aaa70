#include "ui/theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QPalette>
#include <QStyleFactory>
#include <QToolTip>

namespace trelvo {

void apply_dark_theme(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    const QColor window("#242424"), base("#1d1e1e"), text(theme::text), accent(theme::accent);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor("#343638"));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(theme::disabled_text));
    p.setColor(QPalette::Link, accent);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(theme::disabled_text));
    app.setPalette(p);
    // Tooltips take their palette from the platform (light on Windows and many desktops), not
    // from the application's: theirs is set too, so that every tooltip, the gear's and the
    // rich ones included, is dark wherever the style sheet below does not reach.
    QPalette tips = p;
    tips.setColor(QPalette::ToolTipBase, QColor(theme::tooltip_fill));
    tips.setColor(QPalette::ToolTipText, text);
    tips.setColor(QPalette::Window, QColor(theme::tooltip_fill));
    tips.setColor(QPalette::WindowText, text);
    QToolTip::setPalette(tips);
    app.setFont(arial(13));
    // Default looks for widgets the layout gives no colours: option menus and scroll bars.
    app.setStyleSheet(
        QStringLiteral(
            "QComboBox { background: %1; color: %3; border: none; border-radius: 6px;"
            "  padding: 2px 8px; min-height: 24px; }"
            "QComboBox:hover { background: %2; }"
            "QComboBox::drop-down { border: none; background: %2; width: 24px;"
            "  border-top-right-radius: 6px; border-bottom-right-radius: 6px; }"
            "QComboBox QAbstractItemView { background: #2b2b2b; color: %3;"
            "  selection-background-color: %1; border: 1px solid #565b5e; }"
            "QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; }"
            "QScrollBar::handle:vertical { background: #4a4d50; border-radius: 4px;"
            "  min-height: 24px; }"
            "QScrollBar::handle:vertical:hover { background: #696969; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
            "QToolTip { color: %3; background: %4; border: 1px solid #565b5e; }")
            .arg(theme::accent, theme::accent_hover, theme::text, theme::tooltip_fill));
}

QFont arial(int pixel_size, bool bold, bool italic) {
    // "Arial" is resolved to the face that stands in for it (Liberation Sans on Linux): a
    // family the font database lacks would make Qt skip to the emoji font for all text. The
    // emoji in captions then come from the colour font, not from a text font's fallback.
    static const QString text_family = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    QFont f;
    f.setFamilies({text_family, QStringLiteral("Noto Color Emoji")});
    f.setPixelSize(pixel_size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QString button_style(const ButtonLook& look) {
    const QString border =
        look.border.isEmpty()
            ? QStringLiteral("none")
            : QStringLiteral("%1px solid %2").arg(look.border_width).arg(look.border);
    const QString text = look.text.isEmpty() ? theme::text : look.text;
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: %3; border-radius: %4px; }"
               "QPushButton:hover { background: %5; }"
               "QPushButton:disabled { background: %1; color: %6; }")
        .arg(look.fill, text, border)
        .arg(look.radius)
        .arg(look.hover, theme::disabled_text);
}

ButtonLook key_button_look() { return {.fill = "#1a1a1a", .border = "#0044cc", .border_width = 2}; }

ButtonLook key_button_listening_look() {
    return {.fill = "#aa0000", .border = "#ff0000", .border_width = 2};
}

}  // namespace trelvo
