// The standard dialogs the program asks, behind an interface so that tests can answer them.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace trelvo {

/// The three answers to a question about work that is not saved.
enum class SaveAnswer { save, discard, cancel };

/// Such a question's wording: its title, its text and the captions of its three buttons.
struct SaveQuestion {
    QString title, text, save, discard, cancel;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    /// The screen area the crosshair may take, which no dialog is to cover from then on.
    virtual void keep_clear_of(std::function<QRect()> area) { (void)area; }

    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
    /// Closing the question without an answer is cancel.
    virtual SaveAnswer ask_save(QWidget* parent, const SaveQuestion& question) = 0;
    virtual void show_error(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void show_info(QWidget* parent, const QString& title, const QString& text) = 0;
    /// The picked colour, or nothing when the dialog was cancelled; it opens at initial.
    virtual std::optional<QColor> choose_colour(QWidget* parent, const QString& title,
                                                const QColor& initial) = 0;
    /// The chosen file, or nothing when the dialog was cancelled. filter is the one file
    /// type offered, as "Name (*.ext)".
    virtual std::optional<QString> open_file(QWidget* parent, const QString& filter) = 0;
    /// A path whose file name ends in "." + extension (appended when the player left it
    /// out); an existing file there is one the player agreed to replace. Nothing when
    /// cancelled. proposed_name is a bare file name in the folder the dialog opens in.
    virtual std::optional<QString> save_file(QWidget* parent, const QString& proposed_name,
                                             const QString& filter, const QString& extension) = 0;
    /// The entered line, or nothing when the prompt was cancelled.
    virtual std::optional<QString> ask_text(QWidget* parent, const QString& title,
                                            const QString& label, const QString& initial) = 0;
};

/// path, with "." + extension appended unless its file name already ends so (in any case).
QString with_extension(const QString& path, const QString& extension);

/// The toolkit's own dialogs.
std::unique_ptr<Dialogs> make_qt_dialogs();

}  // namespace trelvo
