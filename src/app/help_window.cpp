#include "app/help_window.h"

#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/theme.h"

namespace trelvo {
namespace {
constexpr int help_width = 400;
}  // namespace

QStringList help_lines() {
    return {
        QStringLiteral("The Trelvo Crosshair uses a Smart Bind system:"),
        QString(),
        QStringLiteral("• Click a button like [NONE] or [1] to listen for a key."),
        QStringLiteral("• Press any key on your keyboard to bind it to that slot."),
        QStringLiteral("• Press ESC while listening to delete the bind entirely."),
        QString(),
        QStringLiteral("AUTO-STEAL FEATURE:"),
        QStringLiteral("If you bind a key that is already used by another slot, the app"),
        QStringLiteral("will automatically steal that key and set the old slot to [NONE]."),
        QStringLiteral("This ensures you never have conflicting hotkeys mid-game."),
    };
}

QString files_folder_caption() { return QStringLiteral("Your profiles and settings are kept in:"); }

QWidget* make_help_window(QWidget* parent, const QString& files_dir, const QString& files_note) {
    auto* help = new QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setWindowTitle(QStringLiteral("Help"));
    help->setWindowModality(Qt::ApplicationModal);
    help->setObjectName(QStringLiteral("help_window"));
    help->setStyleSheet(QStringLiteral("QDialog#help_window { background: #111111; }"));

    auto* column = new QVBoxLayout(help);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("How Keybinds Work"));
    title->setFont(arial(18, true));
    title->setStyleSheet(QStringLiteral("color: #0077ff;"));
    column->addSpacing(15);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(15);

    auto* text = new QLabel(help_lines().join(QLatin1Char('\n')));
    text->setObjectName(QStringLiteral("help_text"));
    text->setFont(arial(12));
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setContentsMargins(20, 0, 20, 0);
    column->addSpacing(5);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addSpacing(5);

    // Under the text and as wide. A folder name has no spaces to wrap at; a long one loses
    // its middle, where the folders between the home and the program's own lie, and the
    // tooltip has it whole.
    const QString folder = QDir::toNativeSeparators(files_dir);
    auto* where = new QLabel;
    where->setObjectName(QStringLiteral("help_folder"));
    where->setFont(arial(12));
    where->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    where->setContentsMargins(20, 0, 20, 0);
    const int width = std::min(text->sizeHint().width(), help_width);
    where->setText(files_folder_caption() + QLatin1Char('\n') +
                   QFontMetrics(where->font()).elidedText(folder, Qt::ElideMiddle, width - 40));
    where->setToolTip(folder);
    where->setAccessibleName(files_folder_caption() + QLatin1Char(' ') + folder);
    where->setFixedWidth(width);
    column->addSpacing(5);
    column->addWidget(where, 0, Qt::AlignHCenter);
    if (!files_note.isEmpty()) {
        auto* note = new QLabel(files_note);
        note->setObjectName(QStringLiteral("help_files_note"));
        note->setFont(arial(10));
        note->setStyleSheet(QStringLiteral("color: #ffaa00;"));
        note->setWordWrap(true);
        note->setContentsMargins(20, 0, 20, 0);
        note->setFixedWidth(width);
        note->setFixedHeight(note->heightForWidth(width));
        column->addSpacing(5);
        column->addWidget(note, 0, Qt::AlignHCenter);
    }

    auto* ok = new QPushButton(QStringLiteral("Got it!"));
    ok->setFixedSize(120, theme::default_widget_height);
    ok->setStyleSheet(button_style({}));
    QObject::connect(ok, &QPushButton::clicked, help, &QDialog::close);
    column->addSpacing(15);
    column->addWidget(ok, 0, Qt::AlignHCenter);
    column->addSpacing(15);
    column->addStretch(1);
    // 260 pixels high as laid out, taller only when the fonts at hand need more.
    help->setFixedSize(help_width, std::max(260, column->sizeHint().height()));
    return help;
}

}  // namespace trelvo
