// The save button: the player's questions about the file in place, then the session's save;
// and the question about unsaved profiles before the program ends.
#include <QDir>
#include <QFileInfo>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "base/file_io.h"
#include "profiles/config_file.h"
#include "profiles/profile_session.h"
#include "ui/dialogs.h"

namespace trelvo {

namespace {

// What the overwrite question adds about the entry in the file's place.
QString overwrite_question(const QString& config_path, const QString& backup) {
    QString text;
    if (link_at(config_path)) {
        // The link is replaced as an entry; the file it names is never written to.
        text = QStringLiteral(
                   "\n\n%1 there is a link to:\n%2\nSaving replaces the link with a "
                   "file of its own; the file it links to is not changed.")
                   .arg(config_file_name,
                        QDir::toNativeSeparators(QFileInfo(config_path).symLinkTarget()));
        if (!backup.isEmpty())
            text += QStringLiteral(" The link is kept as %1.").arg(QFileInfo(backup).fileName());
        return text + QStringLiteral("\n\nDo you want to save?");
    }
    // The usual question speaks of deleting the old file; a file that will be kept is not
    // deleted, and the question says so instead.
    if (backup.isEmpty())
        return QStringLiteral("\n\nDo you want to override and delete the old save file?");
    return QStringLiteral(
               "\n\nIt could not be read in full, so it will not be deleted: it will be kept "
               "as ") +
           QFileInfo(backup).fileName() + QStringLiteral(".\n\nDo you want to save over it?");
}

}  // namespace

bool CrosshairApp::save_all_profiles() {
    const auto failed = [this](const QString& why) {
        dialogs().show_error(&root_, QStringLiteral("Save Error"),
                             QStringLiteral("Failed to save configuration.\nError: ") + why);
        return false;
    };
    if (!services_.files_refused.isEmpty()) return failed(services_.files_refused);
    if (session_->file_exists() &&
        !dialogs().ask_yes_no(
            &root_, QStringLiteral("Overwrite Save?"),
            QStringLiteral("A save file already exists in this directory:\n") + files_dir_shown() +
                overwrite_question(session_->config_path(), session_->backup_due())))
        return false;
    if (std::optional<QString> failure = session_->save()) return failed(*failure);
    root_.show_saved();
    return true;
}

bool CrosshairApp::may_end() {
    if (!session_->has_unsaved_changes()) return true;
    switch (dialogs().ask_save(
        &root_, {.title = QStringLiteral("Unsaved Changes"),
                 .text = QStringLiteral("Your profiles have changes that are not saved."),
                 .save = QStringLiteral("Save"),
                 .discard = QStringLiteral("Quit Without Saving"),
                 .cancel = QStringLiteral("Cancel")})) {
        // A save refused at its overwrite question, or failed, ends nothing.
        case SaveAnswer::save: return save_all_profiles();
        case SaveAnswer::discard: return true;
        case SaveAnswer::cancel: return false;
    }
    return false;
}

}  // namespace trelvo
