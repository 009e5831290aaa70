// Work handed to the thread pool: it runs off the UI thread, its results land on the UI thread
// in the order posted, and a result for an owner destroyed meanwhile is dropped.
#include "ui/off_ui_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "drain_events.h"

namespace trelvo {
namespace {

TEST(OffUiThread, WorkRunsInThePoolAndItsResultsLandOnTheUiThreadInOrder) {
    QObject owner;
    const std::thread::id ui = std::this_thread::get_id();
    std::thread::id worker;
    std::vector<int> landed;
    int off_ui = 0;
    run_off_ui_thread(owner, [&](const PostToUi& post) {
        worker = std::this_thread::get_id();
        for (int i = 0; i < 50; ++i)
            post([&, i] {
                if (std::this_thread::get_id() != ui) ++off_ui;
                landed.push_back(i);
            });
    });
    ASSERT_TRUE(drain_until([&] { return landed.size() == 50; })) << landed.size();
    EXPECT_NE(worker, ui);
    EXPECT_EQ(off_ui, 0);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(landed[std::size_t(i)], i);
}

TEST(OffUiThread, ResultsForAnOwnerGoneMeanwhileAreDropped) {
    auto owner = std::make_unique<QObject>();
    std::promise<void> owner_gone;
    std::shared_future<void> gone = owner_gone.get_future().share();
    int before = 0, after = 0;
    bool posted_after = false;
    run_off_ui_thread(*owner, [&, gone](const PostToUi& post) {
        post([&] { ++before; });
        gone.wait();
        post([&] { ++after; });
        posted_after = true;
    });
    ASSERT_TRUE(drain_until([&] { return before == 1; }));
    owner.reset();
    owner_gone.set_value();
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(posted_after);
    // The posted result is in the queue now; handled, it must do nothing.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(after, 0);
    EXPECT_EQ(before, 1);
}

}  // namespace
}  // namespace trelvo
