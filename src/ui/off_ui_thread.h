// Work for the thread pool whose results come back to a window on the UI thread.
#pragma once

#include <QObject>
#include <functional>

namespace trelvo {

/// Hands a result back from the pool's thread: post(land) runs land on the UI thread later, in
/// the order posted, and not at all when the owner has gone by then, so land may use the owner.
using PostToUi = std::function<void(std::function<void()> land)>;

/// Runs work on the global thread pool, with the post that brings its results to owner.
/// Called on the UI thread. The posts go through the application object, which outlives the
/// pool's threads; a post whose owner was destroyed meanwhile is dropped there.
void run_off_ui_thread(QObject& owner, std::function<void(const PostToUi& post)> work);

}  // namespace trelvo
