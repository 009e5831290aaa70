#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "app/dialogs.h"
#include "app/theme.h"
#include "platform/window_effects.h"

namespace {

int signal_pipe[2] = {-1, -1};

void on_signal(int) {
    const char byte = 1;
    [[maybe_unused]] auto n = write(signal_pipe[1], &byte, 1);
}

// SIGINT and SIGTERM close the control window from the event loop, so that shutdown is the
// same orderly path as closing it by hand.
void route_signals_to(QWidget& window) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0) return;
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte;
        [[maybe_unused]] auto n = read(signal_pipe[0], &byte, 1);
        window.close();
    });
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    trelvo::apply_dark_theme(app);
    app.setQuitOnLastWindowClosed(false);

    trelvo::ControlWindow root;
    QObject::connect(&root, &trelvo::ControlWindow::closed, &app, &QApplication::quit);
    route_signals_to(root);

    trelvo::CrosshairApp crosshair(root, {.effects = trelvo::make_window_effects(),
                                          .dialogs = trelvo::make_qt_dialogs(),
                                          .app_dir = QCoreApplication::applicationDirPath(),
                                          .resource_dir = trelvo::default_resource_dir()});
    root.show();
    return app.exec();
}
