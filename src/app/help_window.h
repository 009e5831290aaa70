// The modal window that explains key binds.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace trelvo {

/// The help text, line by line.
QStringList help_lines();

/// The line that tells where the program keeps its files, before the folder itself.
QString files_folder_caption();

/// A modal, always-on-top "Help" window over parent that deletes itself when closed; its
/// last lines name files_dir, the folder of the profiles and settings, and files_note, when
/// given, says why the files are there or are not saved.
QWidget* make_help_window(QWidget* parent, const QString& files_dir,
                          const QString& files_note = {});

}  // namespace trelvo
