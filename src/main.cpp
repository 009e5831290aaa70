#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmapCache>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "location/program_folders.h"
#include "platform/keyboard_hook.h"
#include "platform/shutdown_signals.h"
#include "platform/single_instance.h"
#include "platform/window_effects.h"
#include "ui/dialogs.h"
#include "ui/theme.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    trelvo::apply_dark_theme(app);
    // No pixmap cache. The style and the icons cache their pieces under keys that are new for
    // every window (the palette's and the icons' serial numbers are in them), and with Qt 6.4
    // each dialog or studio window so drawn left 5 to 8 KiB behind for good, even with the
    // cache at 1 MiB and after QPixmapCache::clear(). Drawing those pieces anew costs little
    // in windows this small.
    QPixmapCache::setCacheLimit(0);
    // The overlay is a window too; the program ends with the control window alone.
    app.setQuitOnLastWindowClosed(false);

    // What the start has to tell the player: on the standard error, and on Windows, where a
    // program with windows has none, in a message box once the control window is up.
    QStringList notices;
    const auto tell = [&notices](const QString& text) {
        std::fprintf(stderr, "trelvo-crosshair: %s\n", qUtf8Printable(text));
        notices << text;
    };
    const trelvo::ProgramFolders folders = trelvo::this_programs_folders();
    // Before anything is written: a second start only asks the running copy and ends.
    const trelvo::InstanceClaim instance = trelvo::claim_single_instance(
        folders.data_dir, trelvo::start_request(QCoreApplication::arguments()));
    if (!instance.note.isEmpty()) tell(instance.note);
    if (!instance.run) return 0;
    const QString shown = QDir::toNativeSeparators(
        folders.data_dir_shown.isEmpty() ? folders.data_dir : folders.data_dir_shown);
    QString files_note;
    if (!folders.note.isEmpty()) {
        files_note = folders.note + QStringLiteral("; your profiles and settings are kept here.");
        files_note[0] = files_note[0].toUpper();
        // A copy moved to the per-user folder says so at the first start there; the help
        // window says it every time.
        if (!folders.moved || folders.announce)
            tell(folders.note + QStringLiteral("; keeping profiles and settings in ") + shown);
    }
    // The program still starts without its folder: what it shows works, and each save says
    // that it failed.
    QString files_refused;
    if (const auto why = trelvo::make_private_folder(folders.data_dir)) {
        tell(*why + QStringLiteral("; profiles and settings cannot be saved"));
    } else if (const auto unsafe = trelvo::files_folder_refusal(folders.data_dir, shown)) {
        files_refused = *unsafe;
        files_note = *unsafe;
        tell(*unsafe);
    } else {
        for (const QString& source : folders.carried_files) {
            const QString copy = QDir(folders.data_dir).filePath(QFileInfo(source).fileName());
            if (!QFile::copy(source, copy))
                tell(QStringLiteral("could not copy %1 to %2")
                         .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(copy)));
        }
    }

    trelvo::ControlWindow root;
    QObject::connect(&root, &trelvo::ControlWindow::closed, &app, &QApplication::quit);
    // Asked to end (a logout, say), the program takes the same path as when the window is
    // closed by hand, but asks nothing: no one may be there to answer.
    trelvo::on_shutdown_request(root, [&root] { root.end(); });
    // A second start brings the window up, also from the tray; a take-over ends this copy as
    // a close by hand does, asking first about profiles not saved (the player started it).
    if (instance.lock)
        instance.lock->listen(
            root, {.show =
                       [&root] {
                           root.setWindowState(root.windowState() & ~Qt::WindowMinimized);
                           root.show();
                           root.raise();
                           root.activateWindow();
                       },
                   .end = [&root] { root.close(); }});

    trelvo::CrosshairApp crosshair(root, {.effects = trelvo::make_window_effects(),
                                          .dialogs = trelvo::make_qt_dialogs(),
                                          .app_dir = folders.data_dir,
                                          .resource_dir = folders.resource_dir,
                                          .hook = trelvo::make_keyboard_hook(),
                                          .files_refused = files_refused,
                                          .app_dir_shown = folders.data_dir_shown,
                                          .files_note = files_note});
    // Asked to start in the tray, the control window waits for the tray icon's menu.
    if (!crosshair.starts_hidden()) root.show();
#ifdef _WIN32
    if (!notices.isEmpty()) {
        QTimer::singleShot(0, &root, [&root, text = notices.join(QStringLiteral("\n\n"))] {
            auto* box =
                new QMessageBox(QMessageBox::Information, QStringLiteral("Trelvo Crosshair"), text,
                                QMessageBox::Ok, &root);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        });
    }
#endif
    return app.exec();
}
