// The finish of a window of standard controls in the dark look: a visible focus frame on every
// control, check boxes that show on black, and tooltips of a readable width.
#pragma once

#include <QString>

class QWidget;

namespace trelvo {

/// Tooltips wider than this are wrapped to it.
inline constexpr int tooltip_width = 400;

/// text as a tooltip at most about tooltip_width pixels wide: a plain text that would run
/// wider becomes rich text wrapped to that width; rich text and short text stay as they are.
QString wrapped_tooltip(const QString& text);

/// The focus frame for a button's own style sheet, which wins over the window's rules.
QString button_focus_rule();

/// Gives every control of window a focus frame and its check boxes a visible box, and wraps
/// their tooltips. Safe to call again after controls are added: nothing is added twice.
void polish_controls(QWidget& window);

}  // namespace trelvo
