// The one-copy guard on Linux: a lock file held with flock() and a Unix socket beside it, on
// which a second start asks the running copy to show its window or to end.
#pragma once

#include <QString>

#include "platform/single_instance.h"

namespace trelvo::posix {

inline constexpr const char* instance_lock_name = "trelvo-crosshair.lock";
inline constexpr const char* instance_socket_name = "trelvo-crosshair.socket";

/// How long a second start waits: for the running copy's answer, and under a take-over for it
/// to end.
struct InstanceTimes {
    int answer_ms = 5000;
    int end_ms = 5000;
};

/// The folder of the lock and the socket: the session's runtime folder when the system gives
/// an absolute one, else the program's files folder.
QString instance_folder(const QString& runtime_dir, const QString& files_dir);

/// The claim in that folder (made, for the user alone, when missing). The folder must be the
/// user's and writable by nobody else, and the lock and socket the user's own, never a link.
InstanceClaim claim_instance_in(const QString& folder, StartRequest request,
                                InstanceTimes times = {});

}  // namespace trelvo::posix
