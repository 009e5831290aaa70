// One copy at a time on Windows: the Qt side of the core's mutex and message window.
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "platform/single_instance.h"
#include "platform/win32/win32_single_instance.h"

namespace trelvo {

namespace {

// Holds the core's mutex for as long as the lock lives, and after listen also the window that
// hears a second start; members go in reverse order, so the window is destroyed before the mutex
// is released.
class MutexLock final : public InstanceLock {
public:
    explicit MutexLock(std::unique_ptr<win32::InstanceMutex> mutex) : mutex_(std::move(mutex)) {}

    void listen(QObject& context, InstanceRequests requests) override {
        // A second call keeps the first window and its handlers.
        if (window_) return;
        QPointer<QObject> target(&context);
        // The window's procedure runs inside the other start's SendMessage: it only posts.
        window_ = std::make_unique<win32::InstanceWindow>([target, requests = std::move(requests)](
                                                              win32::InstanceRequest request) {
            // The context may be destroyed before a request comes; the QPointer is null then and
            // the request is dropped.
            if (!target) return;
            // Any request other than show is the take-over, which maps to the end handler.
            auto handler = request == win32::InstanceRequest::show ? requests.show : requests.end;
            if (handler)
                QMetaObject::invokeMethod(target.data(), std::move(handler), Qt::QueuedConnection);
        });
    }

private:
    std::unique_ptr<win32::InstanceMutex> mutex_;
    std::unique_ptr<win32::InstanceWindow> window_;
};

}  // namespace

InstanceClaim claim_single_instance(const QString&, StartRequest request) {
    using Kind = win32::InstanceOutcome::Kind;
    win32::InstanceOutcome out =
        win32::claim_instance(request == StartRequest::show ? win32::InstanceRequest::show
                                                            : win32::InstanceRequest::take_over);
    switch (out.kind) {
        case Kind::first:
            return {
                .run = true, .lock = std::make_unique<MutexLock>(std::move(out.mutex)), .note = {}};
        case Kind::told: return {.run = false, .lock = nullptr, .note = {}};
        case Kind::no_answer:
            return {.run = false,
                    .lock = nullptr,
                    .note = QStringLiteral("the running copy does not answer")};
        case Kind::did_not_end:
            return {.run = false,
                    .lock = nullptr,
                    .note = QStringLiteral("the running copy did not end in time")};
        // An unguarded start leaves the switch and still runs, without a lock, with the Windows
        // error number in its note.
        case Kind::unguarded: break;
    }
    return {
        .run = true,
        .lock = nullptr,
        .note =
            QStringLiteral("another copy cannot be kept from starting (error %1)").arg(out.error)};
}

}  // namespace trelvo
