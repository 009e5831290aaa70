// Showing a window above the game without taking the game's keyboard.
#pragma once

class QWidget;

namespace trelvo {

/// Shows window, not yet shown, above the others while the program that has the keyboard
/// focus keeps it; the window takes the focus once the player clicks into it. Works for a modal
/// window too, which Qt otherwise activates as it maps it: the window does not accept the
/// focus until that click.
void show_without_focus(QWidget& window);

/// Whether window still waits for the click that lets it take the focus.
bool waits_for_click(const QWidget& window);

/// Lets window take the focus, as that click does, and activates it: for what the player does
/// in the window by other means (a screen reader's action, a dialog it opened).
void accept_focus(QWidget& window);

}  // namespace trelvo
