// Menus of no window, as the tray's, found by assistive tools while they are open.
#pragma once

class QWidget;

namespace trelvo {

/// Lists popup, a menu without a parent widget, among the application's windows for
/// assistive tools while it is shown. Qt leaves every popup out of the application's children,
/// for a popup belongs to the widget that opened it; one that no widget opened would be on the
/// screen and in no window of the program's tree.
void list_with_windows_while_open(QWidget& popup);

}  // namespace trelvo
