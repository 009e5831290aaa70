/*
 * Queues work from any thread and runs it in batches on the object's thread, with a single wake-up
 * event covering every post that arrives before the batch runs.
 */
#include "platform/ui_mailbox.h"

#include <QCoreApplication>
#include <QEvent>

namespace trelvo {

namespace {
const QEvent::Type wake_type = static_cast<QEvent::Type>(QEvent::registerEventType());
constexpr std::size_t usual_burst = 64;
}  // namespace

UiMailbox::UiMailbox(QObject* parent) : QObject(parent) {
    waiting_.reserve(usual_burst);
    running_.reserve(usual_burst);
}

void UiMailbox::post(std::function<void()> work) {
    {
        std::lock_guard hold(lock_);
        waiting_.push_back(std::move(work));
        // A wake-up is already queued and will run this work too.
        if (wake_posted_) return;
        wake_posted_ = true;
    }
    QCoreApplication::postEvent(this, new QEvent(wake_type));
}

void UiMailbox::customEvent(QEvent* event) {
    if (event->type() != wake_type) return QObject::customEvent(event);
    {
        std::lock_guard hold(lock_);
        wake_posted_ = false;
        running_.swap(waiting_);
    }
    // Outside the lock: a piece of work may post again, from this thread or another.
    for (std::function<void()>& work : running_) work();
    // clear keeps the capacity, so the next swap hands back an already reserved vector.
    running_.clear();
}

}  // namespace trelvo
