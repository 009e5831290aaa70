/*
 * Shares one ActiveWindowSource among taps. Each tap forwards its start and stop to the feed,
 * which keeps the started taps with their callbacks. The feed starts the source for the first
 * started tap and stops it when the last one stops. Every report passes through deliver, which
 * keeps it in last_ so that a tap started later is told at once.
 */
#include <algorithm>

#include "platform/active_window.h"

namespace trelvo {

class ActiveWindowFeed::Tap final : public ActiveWindowSource {
public:
    explicit Tap(ActiveWindowFeed& feed) : feed_(feed) {}
    ~Tap() override { stop(); }
    void start(Callback callback) override { feed_.start_tap(this, std::move(callback)); }
    void stop() override { feed_.stop_tap(this); }

private:
    ActiveWindowFeed& feed_;
};

ActiveWindowFeed::ActiveWindowFeed(ActiveWindowSource& source) : source_(source) {}

// The source is stopped only if some tap is still started; once the last tap stops, stop_tap has
// already stopped it.
ActiveWindowFeed::~ActiveWindowFeed() {
    if (running_) source_.stop();
}

std::unique_ptr<ActiveWindowSource> ActiveWindowFeed::tap() { return std::make_unique<Tap>(*this); }

void ActiveWindowFeed::start_tap(Tap* tap, ActiveWindowSource::Callback callback) {
    // The callback is held by shared_ptr so that deliver can tell, by pointer, whether this very
    // callback is still registered after other callbacks have run.
    auto shared = std::make_shared<ActiveWindowSource::Callback>(std::move(callback));
    const auto found = std::find_if(started_.begin(), started_.end(),
                                    [tap](const auto& entry) { return entry.first == tap; });
    if (found != started_.end()) {
        found->second = shared;
    } else {
        started_.emplace_back(tap, shared);
    }
    if (!running_) {
        running_ = true;
        // The source reports the window of now to every started tap, this one included.
        source_.start([this](const ActiveWindow& window) { deliver(window); });
        return;
    }
    // When the source already runs, the new callback is given the last report. A started tap that
    // starts again also gets it, with its replacing callback.
    if (last_ && *shared) (*shared)(*last_);
}

void ActiveWindowFeed::stop_tap(Tap* tap) {
    std::erase_if(started_, [tap](const auto& entry) { return entry.first == tap; });
    if (started_.empty() && running_) {
        running_ = false;
        source_.stop();
        // A later start asks the system anew.
        last_.reset();
    }
}

void ActiveWindowFeed::deliver(const ActiveWindow& window) {
    last_ = window;
    // A copy: a callback may start or stop taps, its own included.
    const auto callbacks = started_;
    for (const auto& [tap, callback] : callbacks) {
        // Matching on the callback pointer, not the tap, skips a callback that was stopped, or
        // replaced by a restart, earlier in this delivery.
        const bool still = std::any_of(started_.begin(), started_.end(),
                                       [&](const auto& entry) { return entry.second == callback; });
        if (still && *callback) (*callback)(window);
    }
}

}  // namespace trelvo
