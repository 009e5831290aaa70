/*
 * Scripted presses are queued by the caller and handed to one worker thread, which runs the
 * registered callbacks. press and release block until their own event has been delivered: queued_
 * numbers each event and delivered_ counts the ones done.
 */
#include "platform/fake/fake_keyboard_hook.h"

namespace trelvo {

FakeKeyboardHook::FakeKeyboardHook() : thread_([this] { run(); }) {}

FakeKeyboardHook::~FakeKeyboardHook() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Events still queued at this point are not delivered; a deliver waiting on them wakes through
    // stopping_.
    thread_.join();
}

void FakeKeyboardHook::set_listener(Listener listener) {
    std::lock_guard lock(listener_lock_);
    listener_ = std::move(listener);
}

std::optional<std::string> FakeKeyboardHook::start_elevated_copy() {
    if (!start_answer) ++copies_started;
    return start_answer;
}

void FakeKeyboardHook::tell(const InputNotice& notice) {
    // A thread of its own runs the listener, so it runs off the caller's thread; the join makes
    // tell return only after it has run.
    std::thread([&] {
        std::lock_guard lock(listener_lock_);
        if (listener_) listener_(notice);
    }).join();
}

void FakeKeyboardHook::press(const std::string& name) { deliver(name, true); }

void FakeKeyboardHook::release(const std::string& name) { deliver(name, false); }

void FakeKeyboardHook::deliver(const std::string& name, bool pressed) {
    std::unique_lock lock(mutex_);
    queue_.emplace_back(name, pressed);
    // This event's number. Waiting until delivered_ reaches it works because the worker takes the
    // queue in order.
    const std::uint64_t mine = ++queued_;
    wake_.notify_all();
    wake_.wait(lock, [&] { return delivered_ >= mine || stopping_; });
}

void FakeKeyboardHook::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const auto [name, pressed] = std::move(queue_.front());
        queue_.pop_front();
        // The lock is released while callbacks run, so other threads can queue presses meanwhile.
        lock.unlock();
        callbacks().deliver(name, pressed);
        lock.lock();
        ++delivered_;
        wake_.notify_all();
    }
}

}  // namespace trelvo
