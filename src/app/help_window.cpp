/*
 * Builds the help text and the modal window that shows it; the window lays the text out in one
 * column between a title and a button that closes it.
 */
#include "app/help_window.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/theme.h"

namespace trelvo {
namespace {
constexpr int help_width = 400;
constexpr int help_height = 260;
}  // namespace

// The empty QString entries become blank lines once the list is joined with '\n'.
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

QWidget* make_help_window(QWidget* parent) {
    auto* help = new QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint);
    // The dialog frees itself when closed, so a caller must hold it through a QPointer or drop the
    // pointer after closing.
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setWindowTitle(QStringLiteral("Help"));
    // Blocks input to the program's other windows while it is shown, yet show() returns at once,
    // unlike exec().
    help->setWindowModality(Qt::ApplicationModal);
    help->setObjectName(QStringLiteral("help_window"));
    // The object-name selector confines the dark background to the dialog itself, so the child
    // widgets keep their own styles.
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

    auto* ok = new QPushButton(QStringLiteral("Got it!"));
    ok->setFixedSize(120, theme::default_widget_height);
    ok->setStyleSheet(button_style({}));
    QObject::connect(ok, &QPushButton::clicked, help, &QDialog::close);
    column->addSpacing(15);
    column->addWidget(ok, 0, Qt::AlignHCenter);
    column->addSpacing(15);
    // The stretch soaks up any height the fixed size adds beyond what the column asks for.
    column->addStretch(1);
    // 260 pixels high as laid out, taller only when the fonts at hand need more.
    help->setFixedSize(help_width, std::max(help_height, column->sizeHint().height()));
    // For example, a column hint of 240 gives 400 × 260, and a hint of 290 gives 400 × 290.
    return help;
}

}  // namespace trelvo
