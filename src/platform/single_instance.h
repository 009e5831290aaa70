// One copy of the program at a time in the user's session: a second start hands its request to
// the copy that runs and ends, having written nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;

namespace trelvo {

/// What a start asks of the copy that already runs.
enum class StartRequest {
    show,       // bring up its control window, from the tray too; this start ends
    take_over,  // end, so that this start goes on in its place
};

/// The command-line argument of a start that takes the running copy's place.
inline constexpr const char* take_over_argument = "--take-over";

/// The request that the program's arguments make.
inline StartRequest start_request(const QStringList& arguments) {
    return arguments.contains(QLatin1String(take_over_argument)) ? StartRequest::take_over
                                                                 : StartRequest::show;
}

/// What the running copy is asked to do, each called from its event loop.
struct InstanceRequests {
    std::function<void()> show;
    std::function<void()> end;
};

/// Held by the copy that runs, for as long as it runs.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    /// Answers the starts that come from now on (and those that already wait) from the event
    /// loop; context owns the listener.
    virtual void listen(QObject& context, InstanceRequests requests) = 0;
};

struct InstanceClaim {
    /// Whether this start goes on. When it does not, the other copy has been told, or it did
    /// not answer (note says so).
    bool run = true;
    /// The claim, when this start goes on; empty when no guard could be set up (note says why).
    std::unique_ptr<InstanceLock> lock;
    /// What went wrong, for the user; empty when nothing did.
    QString note;
};

/// Claims the one copy of the session, or hands request to the copy that holds it. On Linux
/// the lock and the socket lie in $XDG_RUNTIME_DIR, or in files_dir when that is unset; on
/// Windows it is a named mutex of the session and a message window. Needs the
/// QCoreApplication.
InstanceClaim claim_single_instance(const QString& files_dir, StartRequest request);

}  // namespace trelvo
