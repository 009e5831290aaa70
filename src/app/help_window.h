// The modal window that explains key binds.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace trelvo {

/// The help text, line by line.
QStringList help_lines();

/// A modal, always-on-top "Help" window of 400 × 260 over parent that deletes itself when
/// closed. (The folder of the files is named in the "Settings" window.)
QWidget* make_help_window(QWidget* parent);

}  // namespace trelvo
