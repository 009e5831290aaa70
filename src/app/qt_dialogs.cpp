/*
 * Implements the Dialogs interface with Qt's standard modal boxes, handed out as a
 * unique_ptr<Dialogs> by make_qt_dialogs. Each call blocks until the player answers, and the
 * methods that ask for something turn a cancel into false or nullopt.
 */
#include <QColorDialog>
#include <QFileDialog>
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
    std::optional<QColor> choose_colour(QWidget* parent, const QString& title) override {
        const QColor picked = QColorDialog::getColor(QColor(), parent, title);
        // QColorDialog returns an invalid colour when the player cancels, so invalidity is what
        // maps to nullopt.
        if (!picked.isValid()) return std::nullopt;
        return picked;
    }
    std::optional<QString> choose_file_to_open(QWidget* parent, const QString& type_name,
                                               const QString& pattern) override {
        const QString path = QFileDialog::getOpenFileName(
            parent, QString(), QString(), QStringLiteral("%1 (%2)").arg(type_name, pattern));
        // An empty path is how the file dialog reports a cancel.
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
};

}  // namespace

std::unique_ptr<Dialogs> make_qt_dialogs() { return std::make_unique<QtDialogs>(); }

}  // namespace trelvo
