// The worker threads' priority on Windows, read back with GetThreadPriority, and the large
// pages that a player's account cannot have.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "platform/system_hints.h"

namespace trelvo::win32::test {
namespace {

TEST(Win32ThreadPriority, AThreadGoesBelowNormalAndNoFurther) {
    struct Case {
        const char* name;
        int before, calls, after;
    };
    const Case cases[] = {
        {"a normal thread", THREAD_PRIORITY_NORMAL, 1, THREAD_PRIORITY_BELOW_NORMAL},
        {"called for every job of a pool's thread", THREAD_PRIORITY_NORMAL, 3,
         THREAD_PRIORITY_BELOW_NORMAL},
        {"a thread above normal", THREAD_PRIORITY_HIGHEST, 1, THREAD_PRIORITY_BELOW_NORMAL},
        {"a thread at the lowest already", THREAD_PRIORITY_LOWEST, 1, THREAD_PRIORITY_LOWEST},
        {"an idle thread", THREAD_PRIORITY_IDLE, 1, THREAD_PRIORITY_IDLE},
    };
    const int main_before = GetThreadPriority(GetCurrentThread());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int after = THREAD_PRIORITY_ERROR_RETURN;
        // A fresh std::thread for each case keeps one case's starting priority from leaking into
        // the next, and join() makes `after` visible here before it is checked.
        std::thread([&] {
            ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), c.before));
            // Calling more than once, as for every job on a pool thread, must still stop at
            // below-normal, so three calls end where one does.
            for (int i = 0; i < c.calls; ++i) lower_thread_priority();
            after = GetThreadPriority(GetCurrentThread());
        }).join();
        // A thread that starts at or below below-normal (lowest, idle) keeps its own level, and a
        // thread above normal is brought down to below-normal.
        EXPECT_EQ(after, c.after);
    }
    // The main thread's priority must be unchanged, so the changes stayed on each spawned thread.
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), main_before);
}

TEST(Win32LargePages, NoneAreOfferedSoPicturesTakeOrdinaryMemory) {
    EXPECT_EQ(large_page_size(), 0u);
    // An 8 MiB request (8 << 20 bytes) must come back null when large_page_size is 0.
    EXPECT_EQ(allocate_large_pages(std::size_t(8) << 20), nullptr);
    // Advising ordinary memory leaves it as it was.
    char bytes[64] = {1, 2, 3};
    prefer_large_pages(bytes, sizeof bytes);
    EXPECT_EQ(bytes[2], 3);
}

}  // namespace
}  // namespace trelvo::win32::test
