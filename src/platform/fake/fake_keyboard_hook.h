// A keyboard hook for tests: presses are scripted and delivered from a thread of its own, as a
// real hook delivers them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/hook_callbacks.h"
#include "platform/input_watch.h"

namespace trelvo {

class FakeKeyboardHook final : public KeyboardHookBase, public InputWatch {
public:
    FakeKeyboardHook();
    ~FakeKeyboardHook() override;

    void set_listener(Listener listener) override;
    void set_aim_button_wanted(bool wanted) override { aim_wanted_ = wanted; }
    /// Counts the call and answers what start_answer holds.
    std::optional<std::string> start_elevated_copy() override;

    /// Gives notice to the listener from another thread, as the real hook's thread does, and
    /// returns once it has run.
    void tell(const InputNotice& notice);
    bool aim_button_wanted() const { return aim_wanted_; }
    /// What start_elevated_copy() answers: none for a copy that started.
    std::optional<std::string> start_answer;
    int copies_started = 0;

    /// Delivers a press of name on the hook's thread and returns once its callbacks have run.
    void press(const std::string& name);
    /// The same for a release, which only the input filter sees (buttons are released).
    void release(const std::string& name);

    /// What is registered now.
    HookCallbacks::Registered registered() const { return callbacks().registered(); }

    std::thread::id thread_id() const { return thread_.get_id(); }

private:
    void run();
    void deliver(const std::string& name, bool pressed);

    std::atomic<bool> aim_wanted_{false};
    std::mutex listener_lock_;
    Listener listener_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::string, bool>> queue_;
    std::uint64_t queued_ = 0, delivered_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace trelvo
