#include <QApplication>
#include <QPixmapCache>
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

    const trelvo::ProgramFolders folders = trelvo::this_programs_folders();
    // Before anything is written: a second start only asks the running copy and ends.
    const trelvo::InstanceClaim instance = trelvo::claim_single_instance(
        folders.data_dir, trelvo::start_request(QCoreApplication::arguments()));
    if (!instance.note.isEmpty())
        std::fprintf(stderr, "trelvo-crosshair: %s\n", qUtf8Printable(instance.note));
    if (!instance.run) return 0;
    if (!folders.note.isEmpty())
        std::fprintf(stderr, "trelvo-crosshair: %s; keeping profiles and settings in %s\n",
                     qUtf8Printable(folders.note), qUtf8Printable(folders.data_dir));
    // The program still starts without its folder: what it shows works, and each save says
    // that it failed.
    if (const auto why = trelvo::make_private_folder(folders.data_dir))
        std::fprintf(stderr, "trelvo-crosshair: %s; profiles and settings cannot be saved\n",
                     qUtf8Printable(*why));

    trelvo::ControlWindow root;
    QObject::connect(&root, &trelvo::ControlWindow::closed, &app, &QApplication::quit);
    // Asked to end, the program takes the same path as when the window is closed by hand.
    trelvo::on_shutdown_request(root, [&root] { root.close(); });
    // A second start brings the window up, also from the tray; a take-over ends this copy.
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
                                          .hook = trelvo::make_keyboard_hook()});
    // Asked to start in the tray, the control window waits for the tray icon's menu.
    if (!crosshair.starts_hidden()) root.show();
    return app.exec();
}
