#include <QColorDialog>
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
        if (!picked.isValid()) return std::nullopt;
        return picked;
    }
};

}  // namespace

std::unique_ptr<Dialogs> make_qt_dialogs() { return std::make_unique<QtDialogs>(); }

}  // namespace trelvo
