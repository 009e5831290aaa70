// The part of the "Settings" window that names the folder of the profiles and settings.
#pragma once

#include <QString>

class QWidget;

namespace trelvo {

/// The line that tells where the program keeps its files, before the folder itself.
QString files_folder_caption();

/// A section naming folder, whole in its tooltip and to screen readers, and, when note is
/// given, why the files are there or are not saved.
QWidget* make_folder_section(const QString& folder, const QString& note = {});

}  // namespace trelvo
