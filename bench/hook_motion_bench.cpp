// A moving mouse costs the X11 hook nothing: the pointer is moved 1000 times a second for 10 s
// through XTest while an X11KeyboardHook runs, and the hook thread's CPU time and wake-ups are
// printed beside the process's total and beside a reference thread that selects raw motion, as
// a hook watching the mouse would. Run under tests/x11/run_under_xvfb.sh.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/x11/x11_keyboard_hook.h"

namespace {

using namespace std::chrono_literals;

// Together with seconds this gives 10000 moves, each scheduled 1000 µs after the one before.
constexpr int moves_per_second = 1000;
constexpr int seconds = 10;

/// CPU time and voluntary context switches (wake-ups after a wait) of one thread.
struct ThreadCost {
    double cpu_ms = 0;
    long wakeups = 0;
};

// Reads the thread's entry under /proc/self/task. A file that cannot be read leaves its field at
// zero.
ThreadCost thread_cost(int tid) {
    ThreadCost cost;
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    // Nanoseconds on the CPU; finer than the clock ticks of stat.
    std::ifstream schedstat(task + "/schedstat");
    double ns = 0;
    // The first field of schedstat is nanoseconds on the CPU, so 2500000 becomes 2.5 ms.
    if (schedstat >> ns) cost.cpu_ms = ns / 1e6;
    std::ifstream status(task + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("voluntary_ctxt_switches:"))
            cost.wakeups = std::stol(line.substr(line.find(':') + 1));
    return cost;
}

// User plus system time of every thread in the process, including the XTest sender, the hook and
// the reference, so only its difference over the run is used.
double process_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

/// What a hook that selected raw motion would do: read every motion event on its own thread.
class MotionWatcher {
public:
    // On any failure (no display, no XInputExtension, a failed version query with 2.2 asked for,
    // or pipe2 failing) it returns before the thread starts, and running() then reports false.
    MotionWatcher() {
        dpy_ = XOpenDisplay(nullptr);
        int opcode, event, error, major = 2, minor = 2;
        if (!dpy_ || !XQueryExtension(dpy_, "XInputExtension", &opcode, &event, &error) ||
            XIQueryVersion(dpy_, &major, &minor) != Success || pipe2(stop_, O_CLOEXEC) != 0)
            return;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        // Raw motion selected on the root for all master devices arrives for every pointer move,
        // whatever window is under the pointer. XSync applies the selection before the thread
        // starts waiting.
        XISetMask(bits, XI_RawMotion);
        XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
        XISelectEvents(dpy_, DefaultRootWindow(dpy_), &mask, 1);
        XSync(dpy_, False);
        thread_ = std::thread([this] { run(); });
    }
    ~MotionWatcher() {
        // The written byte only makes the pipe readable, which ends the select in run(). The
        // display is closed only after the join, so the thread never uses a closed connection.
        if (thread_.joinable()) {
            const char byte = 1;
            [[maybe_unused]] auto n = write(stop_[1], &byte, 1);
            thread_.join();
        }
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool running() const { return thread_.joinable(); }
    int thread_id() const { return tid_.load(); }
    long events() const { return events_.load(); }

private:
    void run() {
        // Stores the kernel thread id so that main can read this thread's cost.
        tid_ = static_cast<int>(gettid());
        const int fd = ConnectionNumber(dpy_);
        for (;;) {
            // Events already read into Xlib's queue do not show on the socket, so they are drained
            // before select. Only events carrying generic-event data, the raw motion cookies, are
            // counted.
            while (XPending(dpy_)) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                if (XGetEventData(dpy_, &ev.xcookie)) {
                    ++events_;
                    XFreeEventData(dpy_, &ev.xcookie);
                }
            }
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd, &fds);
            FD_SET(stop_[0], &fds);
            // A failed select, such as one interrupted by a signal, just starts the round again.
            if (select(std::max(fd, stop_[0]) + 1, &fds, nullptr, nullptr, nullptr) < 0) continue;
            if (FD_ISSET(stop_[0], &fds)) return;
        }
    }

    Display* dpy_ = nullptr;
    int stop_[2] = {-1, -1};
    std::atomic<int> tid_{0};
    std::atomic<long> events_{0};
    std::thread thread_;
};

template <class Ready>
bool wait_until(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!ready())
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        else
            std::this_thread::sleep_for(1ms);
    return true;
}

}  // namespace

int main() {
    Display* mover = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!mover || !XTestQueryExtension(mover, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "no X server with XTest at $DISPLAY\n");
        return 1;
    }

    trelvo::X11KeyboardHook hook;
    std::atomic<long> reported{0};
    // Both callbacks add to the same counter, which is printed as the hook's events, so a nonzero
    // count shows the hook reported something while only the mouse moved.
    hook.set_input_filter([&](const trelvo::InputEvent&) {
        ++reported;
        return true;
    });
    hook.on_press_any([&](const trelvo::KeyEvent&) { ++reported; });
    MotionWatcher reference;
    if (!hook.running() || !reference.running() ||
        !wait_until([&] { return hook.thread_id() != 0 && reference.thread_id() != 0; })) {
        std::fprintf(stderr, "the hook or the reference did not start\n");
        return 1;
    }
    // Let both settle into their wait before the first figures.
    std::this_thread::sleep_for(200ms);

    // Baselines taken after the settling wait, so start-up cost is left out of the figures.
    const ThreadCost hook_before = thread_cost(hook.thread_id());
    const ThreadCost reference_before = thread_cost(reference.thread_id());
    const double process_before = process_cpu_ms();

    const int screen_w = DisplayWidth(mover, DefaultScreen(mover));
    const int screen_h = DisplayHeight(mover, DefaultScreen(mover));
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    const int moves = moves_per_second * seconds;
    for (int i = 0; i < moves; ++i) {
        // A circle, so that every move changes the position.
        const double a = i * 0.01;
        const int x = screen_w / 2 + static_cast<int>(std::lround(200 * std::cos(a)));
        const int y = screen_h / 2 + static_cast<int>(std::lround(200 * std::sin(a)));
        XTestFakeMotionEvent(mover, -1, x, y, CurrentTime);
        XFlush(mover);
        // Sleeping to an absolute target keeps late wake-ups from adding up, so 10000 moves aim at
        // 10 s in total.
        next += std::chrono::microseconds(1'000'000 / moves_per_second);
        std::this_thread::sleep_until(next);
    }
    // Waits until the server has handled every fake motion before the clock is read.
    XSync(mover, False);
    const double elapsed_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The reference has read every motion once its count stops growing.
    long seen = -1;
    // Each call samples the count, sleeps 50 ms, and succeeds once two samples in a row are equal,
    // within the five-second limit.
    wait_until([&] {
        const long now = reference.events();
        const bool still = now == seen;
        seen = now;
        std::this_thread::sleep_for(50ms);
        return still;
    });

    const ThreadCost hook_after = thread_cost(hook.thread_id());
    const ThreadCost reference_after = thread_cost(reference.thread_id());
    const double process_ms = process_cpu_ms() - process_before;
    const double hook_ms = hook_after.cpu_ms - hook_before.cpu_ms;
    const double reference_ms = reference_after.cpu_ms - reference_before.cpu_ms;

    std::printf("pointer moves sent through XTest: %d in %.2f s (%.0f per second)\n", moves,
                elapsed_s, moves / elapsed_s);
    std::printf("%-34s %10s %10s %10s\n", "", "CPU ms", "wake-ups", "events");
    std::printf("%-34s %10.3f %10ld %10ld   budget ~0 ms: motion is never selected\n",
                "hook thread", hook_ms, hook_after.wakeups - hook_before.wakeups, reported.load());
    std::printf("%-34s %10.3f %10ld %10ld   reference: a thread selecting raw motion\n",
                "raw-motion reader", reference_ms,
                reference_after.wakeups - reference_before.wakeups, reference.events());
    std::printf("%-34s %10.3f %10s %10s   mostly the XTest sender and the reference\n",
                "whole process", process_ms, "", "");
    XCloseDisplay(mover);
    return 0;
}
