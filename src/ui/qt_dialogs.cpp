#include <QAccessibleWidget>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeView>

#include "ui/dialogs.h"
#include "ui/window_placement.h"

namespace trelvo {

namespace {

// A dialog that moves itself clear of the crosshair once its size is final: its own
// showEvent sizes it, before the window reaches the screen.
template <class Dialog>
class Placed final : public Dialog {
public:
    template <class... Args>
    explicit Placed(std::function<QRect()> keep_clear, Args&&... args)
        : Dialog(std::forward<Args>(args)...), keep_clear_(std::move(keep_clear)) {}

protected:
    void showEvent(QShowEvent* event) override {
        Dialog::showEvent(event);
        if (keep_clear_ && !event->spontaneous())
            place_top_level(*this, this->parentWidget(), keep_clear_());
    }

private:
    std::function<QRect()> keep_clear_;
};

// Qt 6.4's accessible interface of a tree view makes a new interface for a child each time
// one is asked for and never frees it. While accessibility is on (a screen reader, or the
// soak's AT-SPI client), every selection change in a file dialog asks the hidden detail
// view for one, so each typed file name left some hundred interfaces behind for good. That
// view is shown to assistive tools as a plain widget, without items; the list view, the one
// the dialogs show, keeps its items.
QAccessibleInterface* file_dialog_tree_accessible(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QTreeView")) return nullptr;
    auto* view = static_cast<QTreeView*>(object);
    for (QWidget* w = view->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<QFileDialog*>(w)) return new QAccessibleWidget(view, QAccessible::Tree);
    return nullptr;
}

class QtDialogs final : public Dialogs {
public:
    QtDialogs() {
        static const bool installed = [] {
            QAccessible::installFactory(file_dialog_tree_accessible);
            return true;
        }();
        (void)installed;
    }

    void keep_clear_of(std::function<QRect()> area) override { keep_clear_ = std::move(area); }

    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override {
        Placed<QMessageBox> box(keep_clear_, QMessageBox::Question, title, text,
                                QMessageBox::Yes | QMessageBox::No, parent);
        return box.exec() == QMessageBox::Yes;
    }
    SaveAnswer ask_save(QWidget* parent, const SaveQuestion& question) override {
        Placed<QMessageBox> box(keep_clear_, QMessageBox::Warning, question.title, question.text,
                                QMessageBox::NoButton, parent);
        QPushButton* save = box.addButton(question.save, QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton(question.discard, QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(question.cancel, QMessageBox::RejectRole);
        box.setDefaultButton(save);
        // Esc and the title bar's close answer as Cancel does: nothing ends.
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == save) return SaveAnswer::save;
        if (box.clickedButton() == discard) return SaveAnswer::discard;
        return SaveAnswer::cancel;
    }
    void show_error(QWidget* parent, const QString& title, const QString& text) override {
        Placed<QMessageBox> box(keep_clear_, QMessageBox::Critical, title, text, QMessageBox::Ok,
                                parent);
        box.exec();
    }
    void show_info(QWidget* parent, const QString& title, const QString& text) override {
        Placed<QMessageBox> box(keep_clear_, QMessageBox::Information, title, text, QMessageBox::Ok,
                                parent);
        box.exec();
    }
    std::optional<QColor> choose_colour(QWidget* parent, const QString& title,
                                        const QColor& initial) override {
        Placed<QColorDialog> dialog(keep_clear_, initial, parent);
        dialog.setWindowTitle(title);
        if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
            return std::nullopt;
        return dialog.selectedColor();
    }
    std::optional<QString> open_file(QWidget* parent, const QString& filter) override {
        Placed<QFileDialog> dialog(keep_clear_, parent, QString(), QString(), filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }
    std::optional<QString> save_file(QWidget* parent, const QString& proposed_name,
                                     const QString& filter, const QString& extension) override;
    std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& label,
                                    const QString& initial) override {
        Placed<QInputDialog> dialog(keep_clear_, parent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(label);
        dialog.setTextValue(initial);
        dialog.setInputMode(QInputDialog::TextInput);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
    }

private:
    std::function<QRect()> keep_clear_;
};

std::optional<QString> QtDialogs::save_file(QWidget* parent, const QString& proposed_name,
                                            const QString& filter, const QString& extension) {
    Placed<QFileDialog> dialog(keep_clear_, parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    // The dialog's own question would be about the name as typed; the extension is appended
    // first and the question asked about the file that would really be replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(proposed_name);
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString path = with_extension(dialog.selectedFiles().constFirst(), extension);
        const QFileInfo target(path);
        if (!target.exists()) return path;
        Placed<QMessageBox> box(
            keep_clear_, QMessageBox::Warning, dialog.windowTitle(),
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target.fileName()),
            QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() == QMessageBox::Yes) return path;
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
