#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

#include "app/dialogs.h"

namespace trelvo {

namespace {

class QtDialogs final : public Dialogs {
public:
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }
    void show_error(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::critical(parent, title, text);
    }
    void show_info(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::information(parent, title, text);
    }
    std::optional<QColor> choose_colour(QWidget* parent, const QString& title,
                                        const QColor& initial) override {
        const QColor picked = QColorDialog::getColor(initial, parent, title);
        if (!picked.isValid()) return std::nullopt;
        return picked;
    }
    std::optional<QString> open_file(QWidget* parent, const QString& filter) override {
        const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
    std::optional<QString> save_file(QWidget* parent, const QString& proposed_name,
                                     const QString& filter, const QString& extension) override;
    std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& label,
                                    const QString& initial) override {
        bool ok = false;
        const QString text =
            QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
        if (!ok) return std::nullopt;
        return text;
    }
};

std::optional<QString> QtDialogs::save_file(QWidget* parent, const QString& proposed_name,
                                            const QString& filter, const QString& extension) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    // The dialog's own question would be about the name as typed; the extension is appended
    // first and the question asked about the file that would really be replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(proposed_name);
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString path = with_extension(dialog.selectedFiles().constFirst(), extension);
        const QFileInfo target(path);
        if (!target.exists() ||
            QMessageBox::warning(parent, dialog.windowTitle(),
                                 QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                     .arg(target.fileName()),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes)
            return path;
        dialog.selectFile(target.fileName());
    }
    return std::nullopt;
}

}  // namespace

QString with_extension(const QString& path, const QString& extension) {
    const QString suffix = QLatin1Char('.') + extension;
    if (QFileInfo(path).fileName().endsWith(suffix, Qt::CaseInsensitive)) return path;
    return path + suffix;
}

std::unique_ptr<Dialogs> make_qt_dialogs() { return std::make_unique<QtDialogs>(); }

}  // namespace trelvo
