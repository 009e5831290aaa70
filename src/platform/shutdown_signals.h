// The system's requests to end the program (SIGINT, SIGTERM), delivered on the UI thread.
#pragma once

#include <functional>

class QObject;

namespace trelvo {

/// Calls handler from the event loop when the process is asked to end; context owns the
/// watcher.
void on_shutdown_request(QObject& context, std::function<void()> handler);

}  // namespace trelvo
