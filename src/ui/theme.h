// The dark appearance with a blue accent, and the style of the program's buttons.
#pragma once

#include <QFont>
#include <QString>

class QApplication;

namespace trelvo {

namespace theme {
inline const QString accent = QStringLiteral("#1f6aa5");
inline const QString accent_hover = QStringLiteral("#144870");
inline const QString text = QStringLiteral("#dce4ee");
inline const QString disabled_text = QStringLiteral("#7a7a7a");
/// The fill of every tooltip.
inline const QString tooltip_fill = QStringLiteral("#2b2b2b");
/// The frame round the control that has the keyboard focus.
inline const QString focus_frame = QStringLiteral("#e8f1ff");
inline constexpr int default_button_radius = 6;
/// The height of buttons and option menus given none.
inline constexpr int default_widget_height = 28;
}  // namespace theme

/// Fusion with a dark palette and the accent colour; call before any window exists.
void apply_dark_theme(QApplication& app);

/// "Arial" at a size in pixels (Liberation Sans stands in for it on Linux).
QFont arial(int pixel_size, bool bold = false, bool italic = false);

struct ButtonLook {
    QString fill = theme::accent;
    QString hover = theme::accent_hover;
    QString border;  // none when empty
    int border_width = 0;
    int radius = theme::default_button_radius;
    QString text;  // the theme's text colour when empty
};

/// A style sheet for a QPushButton with this look.
QString button_style(const ButtonLook& look);

/// A button that takes a key (a slot's bind, a key setting), at rest and while it waits for
/// the key.
ButtonLook key_button_look();
ButtonLook key_button_listening_look();

}  // namespace trelvo
