#include <windows.h>

#include "platform/system_hints.h"

namespace trelvo {

// Large pages on Windows need the "Lock pages in memory" privilege, which a player's account
// does not hold: ordinary pages it is.
std::size_t large_page_size() { return 0; }

void prefer_large_pages(void*, std::size_t) {}

void* allocate_large_pages(std::size_t) { return nullptr; }

void release_large_pages(void*) {}

void lower_thread_priority() {
    // The UI thread runs at normal priority within the process's class; below normal is
    // QThread::LowPriority. A thread set lower still is left there.
    HANDLE thread = GetCurrentThread();
    const int now = GetThreadPriority(thread);
    if (now != THREAD_PRIORITY_ERROR_RETURN && now > THREAD_PRIORITY_BELOW_NORMAL)
        SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
}

}  // namespace trelvo
