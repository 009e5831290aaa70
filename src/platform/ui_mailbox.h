#pragma once

#include <QObject>
#include <functional>
#include <mutex>
#include <vector>

namespace trelvo {

// Brings work from the hook's thread to the UI thread, in the order it was posted. The work
// itself changes hands under a std::mutex, which a thread checker can follow; a functor handed
// straight to Qt's event queue crosses inside Qt's own locks, which it cannot. Only one wake-up
// is in Qt's queue at a time, however many presses arrive before the UI thread drains.
class UiMailbox : public QObject {
public:
    explicit UiMailbox(QObject* parent = nullptr);

    // Any thread. The work runs on the thread this object lives in.
    void post(std::function<void()> work);

protected:
    void customEvent(QEvent* event) override;

private:
    std::mutex lock_;
    std::vector<std::function<void()>> waiting_;
    std::vector<std::function<void()>> running_;
    bool wake_posted_ = false;
};

}  // namespace trelvo
