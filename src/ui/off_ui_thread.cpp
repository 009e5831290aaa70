/*
 * Starts work on a global pool thread with a post that queues each land to the application object,
 * where it runs only if the QPointer guard still finds the owner.
 */
#include "ui/off_ui_thread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace trelvo {

void run_off_ui_thread(QObject& owner, std::function<void(const PostToUi& post)> work) {
    QThreadPool::globalInstance()->start(
        [guard = QPointer<QObject>(&owner), work = std::move(work)] {
            const PostToUi post = [&guard](std::function<void()> land) {
                // The guard is copied into each queued call, so it is tested on the UI thread when
                // land runs, not on the pool thread when posting.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [guard, land = std::move(land)] {
                        if (guard) land();
                    },
                    Qt::QueuedConnection);
            };
            work(post);
        });
}

}  // namespace trelvo
