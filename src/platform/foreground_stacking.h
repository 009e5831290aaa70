// Showing one of the program's windows above the window that has the keyboard, a full-screen
// game's included, while that window keeps the keyboard.
#pragma once

class QWidget;

namespace trelvo {

/// Shows window, not yet shown and flagged not to take the focus, above the active window of
/// another program, full screen or not, without making it the active window. Where the active
/// window is the program's own or there is none, it is shown as any window kept on top.
void show_above_active_window(QWidget& window);

/// Lets window become the active window again: before the program activates it on the
/// player's click.
void allow_activation(QWidget& window);

/// As the program activates window on the player's click, once it has asked for that: window
/// stacks as the program's other windows do again.
void end_stacking_above_active_window(QWidget& window);

}  // namespace trelvo
