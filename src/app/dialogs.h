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
};

/// The toolkit's own dialogs.
std::unique_ptr<Dialogs> make_qt_dialogs();

}  // namespace trelvo
