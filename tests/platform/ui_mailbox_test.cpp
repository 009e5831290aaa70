#include "platform/ui_mailbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>
#include <thread>
#include <vector>

#include "drain_events.h"

namespace trelvo {
namespace {

TEST(UiMailbox, WorkFromManyThreadsRunsOnTheUiThreadInEachThreadsOrder) {
    constexpr int threads = 4;
    constexpr int each = 2000;
    UiMailbox mailbox;
    const std::thread::id ui = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(threads);
    int off_thread = 0;
    int total = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) {
                // A captured string: the text written on this thread is read on the UI thread.
                mailbox.post([&, t, i, text = std::to_string(i)] {
                    if (std::this_thread::get_id() != ui) ++off_thread;
                    seen[t].push_back(std::stoi(text));
                    ++total;
                });
            }
        });
    }
    // Drained while the threads still post: joining them first would order every post before
    // the drain, and hide a hand-over that is not safe.
    const bool all_ran = drain_until([&] { return total == threads * each; });
    for (std::thread& p : posters) p.join();
    ASSERT_TRUE(all_ran) << total;
    EXPECT_EQ(off_thread, 0);
    for (int t = 0; t < threads; ++t) {
        ASSERT_EQ(seen[t].size(), std::size_t{each});
        for (int i = 0; i < each; ++i) ASSERT_EQ(seen[t][i], i) << t;
    }
}

TEST(UiMailbox, WorkPostedWhileDrainingRunsOnTheNextTurn) {
    UiMailbox mailbox;
    std::vector<int> order;
    mailbox.post([&] {
        order.push_back(1);
        mailbox.post([&] { order.push_back(3); });
    });
    mailbox.post([&] { order.push_back(2); });
    ASSERT_TRUE(drain_until([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(UiMailbox, NothingRunsAfterTheMailboxIsGone) {
    int ran = 0;
    {
        UiMailbox mailbox;
        mailbox.post([&] { ++ran; });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace trelvo
