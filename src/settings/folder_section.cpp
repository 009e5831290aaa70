#include "settings/folder_section.h"

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/theme.h"

namespace trelvo {

namespace {
// The narrowest the window's column is: a longer folder loses its middle within it.
constexpr int folder_width = 380;
}  // namespace

QString files_folder_caption() { return QStringLiteral("Your profiles and settings are kept in:"); }

QWidget* make_folder_section(const QString& folder, const QString& note) {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("files_section"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 10, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Files"));
    heading->setFont(arial(12, true));
    column->addWidget(heading);

    // A folder name has no spaces to wrap at; a long one loses its middle, where the folders
    // between the home and the program's own lie, and the tooltip has it whole.
    const QString shown = QDir::toNativeSeparators(folder);
    auto* where = new QLabel;
    where->setObjectName(QStringLiteral("files_folder"));
    where->setText(files_folder_caption() + QLatin1Char('\n') +
                   QFontMetrics(where->font()).elidedText(shown, Qt::ElideMiddle, folder_width));
    where->setToolTip(shown);
    where->setAccessibleName(files_folder_caption() + QLatin1Char(' ') + shown);
    column->addWidget(where);
    if (!note.isEmpty()) {
        auto* why = new QLabel(note);
        why->setObjectName(QStringLiteral("files_note"));
        why->setStyleSheet(QStringLiteral("color: #ffaa00;"));
        why->setWordWrap(true);
        column->addWidget(why);
    }
    return section;
}

}  // namespace trelvo
