// Windows: Ctrl+C, Ctrl+Break or closing the console the program was started from asks it to
// end, as SIGINT and SIGTERM do on Linux.
#include <windows.h>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <mutex>

#include "platform/shutdown_signals.h"

namespace trelvo {

namespace {

std::mutex request_lock;
QPointer<QObject> request_context;
std::function<void()> request_handler;

// Runs on a thread that Windows starts for the event: it only posts to the event loop.
BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    std::lock_guard guard(request_lock);
    if (!request_context) return FALSE;
    QMetaObject::invokeMethod(
        request_context.data(),
        [] {
            std::function<void()> handler;
            {
                std::lock_guard inner(request_lock);
                handler = request_handler;
            }
            if (handler) handler();
        },
        Qt::QueuedConnection);
    return TRUE;
}

}  // namespace

void on_shutdown_request(QObject& context, std::function<void()> handler) {
    std::lock_guard guard(request_lock);
    if (request_context) return;
    request_context = &context;
    request_handler = std::move(handler);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace trelvo
