#include <QApplication>
#include <QPixmapCache>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "platform/keyboard_hook.h"
#include "platform/shutdown_signals.h"
#include "platform/window_effects.h"
#include "ui/dialogs.h"
#include "ui/theme.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    trelvo::apply_dark_theme(app);
    // Qt keeps up to 10 MiB of pixmaps it may draw again (a file dialog's icons, pieces of the
    // style), and over hours of dialogs the cache fills and stays full; these windows need
    // far less.
    QPixmapCache::setCacheLimit(1024);
    // The overlay is a window too; the program ends with the control window alone.
    app.setQuitOnLastWindowClosed(false);

    trelvo::ControlWindow root;
    QObject::connect(&root, &trelvo::ControlWindow::closed, &app, &QApplication::quit);
    // Asked to end, the program takes the same path as when the window is closed by hand.
    trelvo::on_shutdown_request(root, [&root] { root.close(); });

    trelvo::CrosshairApp crosshair(root, {.effects = trelvo::make_window_effects(),
                                          .dialogs = trelvo::make_qt_dialogs(),
                                          .app_dir = QCoreApplication::applicationDirPath(),
                                          .resource_dir = trelvo::default_resource_dir(),
                                          .hook = trelvo::make_keyboard_hook()});
    root.show();
    return app.exec();
}
