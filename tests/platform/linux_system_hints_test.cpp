// Large pages and thread priority on Linux, read back from the kernel's own reports: the
// VmFlags of /proc/self/smaps ("hg" marks memory advised for large pages) and each thread's
// nice value.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/system_hints.h"

namespace trelvo {
namespace {

// Whether the mapping of /proc/self/smaps that holds address carries the "hg" flag.
bool advised_for_large_pages(std::uintptr_t address) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= address && address < end;
        } else if (inside && line.starts_with("VmFlags:")) {
            return (line + " ").find(" hg ") != std::string::npos;
        }
    }
    ADD_FAILURE() << "no mapping holds " << std::hex << address;
    return false;
}

// Anonymous memory of `pages` large pages whose first page starts on a large page's border.
class AlignedMapping {
public:
    explicit AlignedMapping(std::size_t pages) : page_(large_page_size()) {
        // One page more than asked for, to find the border inside it.
        length_ = (pages + 1) * page_;
        mapping_ =
            mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(mapping_, MAP_FAILED);
        start_ = (reinterpret_cast<std::uintptr_t>(mapping_) + page_ - 1) & ~(page_ - 1);
    }
    ~AlignedMapping() { munmap(mapping_, length_); }
    std::uintptr_t start() const { return start_; }

private:
    std::size_t page_;
    std::size_t length_;
    void* mapping_;
    std::uintptr_t start_;
};

TEST(LinuxLargePages, OnlyTheWholeLargePagesInsideTheSpanAreAdvised) {
    ASSERT_EQ(large_page_size(), std::size_t(2) << 20);
    const std::size_t page = large_page_size();
    struct Case {
        const char* name;
        std::size_t offset, bytes;  // of the span advised, from a large page's border
        bool first, second, third;  // each of the three large pages from that border advised
    };
    const Case cases[] = {
        {"exactly the first page", 0, page, true, false, false},
        {"the first two pages", 0, 2 * page, true, true, false},
        {"a page's worth, off the border", 4096, page, false, false, false},
        {"starting inside the first, reaching into the third", 4096, 2 * page, false, true, false},
        {"less than a page", 0, page - 4096, false, false, false},
        {"nothing", 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlignedMapping memory(3);
        prefer_large_pages(reinterpret_cast<void*>(memory.start() + c.offset), c.bytes);
        EXPECT_EQ(advised_for_large_pages(memory.start()), c.first);
        EXPECT_EQ(advised_for_large_pages(memory.start() + page), c.second);
        EXPECT_EQ(advised_for_large_pages(memory.start() + 2 * page), c.third);
    }
}

TEST(LinuxLargePages, AllocatedMemoryStartsOnALargePageAndIsAdvised) {
    const std::size_t page = large_page_size();
    void* data = allocate_large_pages(4 * page);
    ASSERT_NE(data, nullptr);
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    EXPECT_EQ(start % page, 0u);
    // Every byte is there to write (AddressSanitizer would catch one short).
    std::memset(data, 0x5A, 4 * page);
    EXPECT_TRUE(advised_for_large_pages(start));
    EXPECT_TRUE(advised_for_large_pages(start + 4 * page - 1));
    release_large_pages(data);
}

int nice_of(pid_t thread) {
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, id_t(thread));
    EXPECT_EQ(errno, 0);
    return value;
}

// In a child process of its own (a nice value once raised stays raised): the main thread's
// nice is set to main_nice, a new thread's to thread_nice, and the thread lowers itself
// `calls` times. The thread's nice afterwards is the exit status, offset by 20; 99 when the
// main thread's own nice changed.
int nice_after_lowering(int main_nice, int thread_nice, int calls) {
    const pid_t child = fork();
    if (child == 0) {
        setpriority(PRIO_PROCESS, id_t(getpid()), main_nice);
        int result = 0;
        std::thread([&] {
            setpriority(PRIO_PROCESS, id_t(gettid()), thread_nice);
            for (int i = 0; i < calls; ++i) lower_thread_priority();
            result = getpriority(PRIO_PROCESS, id_t(gettid()));
        }).join();
        _exit(getpriority(PRIO_PROCESS, id_t(getpid())) == main_nice ? result + 20 : 99);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    return WEXITSTATUS(status) == 99 ? 99 : WEXITSTATUS(status) - 20;
}

TEST(LinuxThreadPriority, AThreadGoesFiveStepsBelowTheMainThreadAndNoFurther) {
    // Counted from this process's nice, which a non-root user can only raise.
    const int base = nice_of(getpid());
    ASSERT_LE(base, 10) << "the test process runs too low to show the steps";
    struct Case {
        const char* name;
        int main_nice, thread_nice, calls, expected;
    };
    const Case cases[] = {
        {"a thread at the main thread's level", base, base, 1, base + 5},
        {"called for every job of a pool's thread", base, base, 4, base + 5},
        {"a thread a little below already", base, base + 3, 1, base + 5},
        {"a thread lower than that already", base, base + 8, 1, base + 8},
        {"a program started under nice", base + 4, base + 4, 1, base + 9},
        {"near the bottom of the scale", 17, 17, 2, 19},
        {"at the bottom", 19, 19, 1, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nice_after_lowering(c.main_nice, c.thread_nice, c.calls), c.expected);
    }
}

}  // namespace
}  // namespace trelvo
