#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/system_hints.h"

namespace trelvo {
namespace {

// The transparent large page of x86-64 (and of arm64 with 4 KiB pages).
constexpr std::size_t transparent_large_page = std::size_t(2) << 20;
// How far below the main thread, on the nice scale that ends at 19.
constexpr int lower_by = 5;
constexpr int lowest_nice = 19;

}  // namespace

std::size_t large_page_size() { return transparent_large_page; }

void prefer_large_pages(void* data, std::size_t bytes) {
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first =
        (start + transparent_large_page - 1) & ~(transparent_large_page - 1);
    const std::uintptr_t end = (start + bytes) & ~(transparent_large_page - 1);
    // A refusal (no transparent large pages in this kernel) leaves ordinary pages.
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void* allocate_large_pages(std::size_t bytes) {
    void* data = std::aligned_alloc(transparent_large_page, bytes);
    if (data) prefer_large_pages(data, bytes);
    return data;
}

void release_large_pages(void* data) { std::free(data); }

void lower_thread_priority() {
    // Linux keeps a nice value per thread, and QThread's priorities do not reach it. Counted
    // from the main thread's value (its id is the process's): a program started under `nice`
    // keeps its workers below it, and a pool's thread that comes here for every job stays put.
    errno = 0;
    const int main_thread = getpriority(PRIO_PROCESS, id_t(getpid()));
    if (main_thread == -1 && errno != 0) return;
    const auto thread = id_t(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (now == -1 && errno != 0) return;
    const int wanted = std::min(main_thread + lower_by, lowest_nice);
    if (now < wanted) setpriority(PRIO_PROCESS, thread, wanted);
}

}  // namespace trelvo
