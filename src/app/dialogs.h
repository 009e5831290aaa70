// The standard dialogs the program asks, behind an interface so that tests can answer them.
#pragma once

#include <QColor>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace trelvo {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void show_error(QWidget* parent, const QString& title, const QString& text) = 0;
    /// The picked colour, or nothing when the dialog was cancelled.
    virtual std::optional<QColor> choose_colour(QWidget* parent, const QString& title) = 0;
    /// The path of an existing file picked to be opened, offered as files of the named type
    /// matching pattern; nothing when the dialog was cancelled.
    virtual std::optional<QString> choose_file_to_open(QWidget* parent, const QString& type_name,
                                                       const QString& pattern) = 0;
};

/// The toolkit's own dialogs.
std::unique_ptr<Dialogs> make_qt_dialogs();

}  // namespace trelvo
