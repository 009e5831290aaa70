// The modal window that explains key binds.
#pragma once

#include <QStringList>

class QWidget;

namespace trelvo {

/// The help text, line by line.
QStringList help_lines();

/// A modal, always-on-top "Help" window over parent that deletes itself when closed.
QWidget* make_help_window(QWidget* parent);

}  // namespace trelvo
