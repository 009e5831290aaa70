#include "platform/event_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace trelvo {
namespace {

struct Press {
    std::uint32_t number = 0;
    bool pressed = true;
};

TEST(EventRing, KeepsTheOrderAndRefusesOnlyWhatDoesNotFit) {
    // Each row: how many are pushed before the consumer takes what is there.
    const struct Row {
        std::size_t pushed;
        std::size_t taken;  // all that fit: a full ring refuses the rest
    } rows[]{{0, 0}, {1, 1}, {7, 7}, {8, 8}, {9, 8}, {20, 8}};
    for (const Row& row : rows) {
        EventRing<Press, 8> ring;
        std::size_t accepted = 0;
        for (std::uint32_t i = 0; i < row.pushed; ++i) accepted += ring.push({i, i % 2 == 0});
        EXPECT_EQ(accepted, row.taken) << row.pushed;
        EXPECT_EQ(ring.dropped(), row.pushed - row.taken) << row.pushed;
        std::vector<std::uint32_t> got;
        Press p;
        while (ring.pop(p)) {
            EXPECT_EQ(p.pressed, p.number % 2 == 0);
            got.push_back(p.number);
        }
        std::vector<std::uint32_t> expected;
        for (std::uint32_t i = 0; i < row.taken; ++i) expected.push_back(i);
        EXPECT_EQ(got, expected) << row.pushed;
    }
}

TEST(EventRing, WrapsAroundItsEndAndClearForgetsWhatWaits) {
    EventRing<Press, 4> ring;
    Press p;
    // Many times round the four slots, one or three at a time.
    std::uint32_t next = 0, expected = 0;
    for (int round = 0; round < 50; ++round) {
        const int n = round % 2 ? 3 : 1;
        for (int i = 0; i < n; ++i) ASSERT_TRUE(ring.push({next++}));
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(ring.pop(p));
            EXPECT_EQ(p.number, expected++);
        }
        EXPECT_FALSE(ring.pop(p));
    }
    ASSERT_TRUE(ring.push({1}));
    ASSERT_TRUE(ring.push({2}));
    ring.clear();
    EXPECT_FALSE(ring.pop(p));
    ASSERT_TRUE(ring.push({3}));
    ASSERT_TRUE(ring.pop(p));
    EXPECT_EQ(p.number, 3u);
    EXPECT_EQ(ring.dropped(), 0u);
}

TEST(EventRing, AProducerAndAConsumerOnTheirOwnThreadsLoseAndReorderNothing) {
    // Under ThreadSanitizer too: a slot read before its write is published is reported.
    constexpr std::uint32_t total = 200000;
    EventRing<Press, 64> ring;
    std::thread producer([&] {
        for (std::uint32_t i = 0; i < total; ++i)
            while (!ring.push({i, (i & 1) != 0})) std::this_thread::yield();
    });
    std::uint32_t expected = 0;
    Press p;
    while (expected < total) {
        if (!ring.pop(p)) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(p.number, expected);
        ASSERT_EQ(p.pressed, (expected & 1) != 0);
        ++expected;
    }
    producer.join();
    EXPECT_FALSE(ring.pop(p));
}

}  // namespace
}  // namespace trelvo
