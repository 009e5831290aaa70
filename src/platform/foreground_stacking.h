// Keeping one of the program's windows above the window that has the keyboard, a full-screen
// game's included, while that window keeps the keyboard.
#pragma once

class QWidget;

namespace trelvo {

/// Puts window, just shown without the focus, above the active window of another program and
/// keeps it there while that window stays in front, full screen or not. Nothing changes when
/// the active window is the program's own or there is none.
void stack_above_active_window(QWidget& window);

/// Ends that, once the player has clicked into window: it stacks as the program's other
/// windows do again.
void end_stacking_above_active_window(QWidget& window);

}  // namespace trelvo
