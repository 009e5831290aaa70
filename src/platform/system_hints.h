// What the program asks of the system for its heavy picture work: large pages for big buffers,
// and a lower priority for the threads whose work may wait for the UI thread's.
#pragma once

#include <cstddef>

namespace trelvo {

/// The size of a large page a program may ask for, or 0 where the system gives it none.
std::size_t large_page_size();

/// Asks the system to back the whole large pages inside [data, data + bytes) with large pages
/// once they are first touched. Nothing where the system has no such pages or refuses.
void prefer_large_pages(void* data, std::size_t bytes);

/// bytes (a multiple of large_page_size()) of memory that starts on a large page, asked to be
/// backed by large pages; null when there is no memory for it or the system has no large pages.
/// Given back with release_large_pages.
void* allocate_large_pages(std::size_t bytes);
void release_large_pages(void* data);

/// Puts the calling thread a step below the program's main (UI) thread, so that the UI thread
/// comes first; a thread already that low or lower is left as it is, so calling it again
/// changes nothing. On Linux the threads it starts afterwards inherit it.
void lower_thread_priority();

}  // namespace trelvo
