// One copy at a time: this test process is the running copy, with its message window pumped
// here, and instance_probe.exe, started beside it, is the second start.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32_single_instance.h"
#include "test_windows.h"

namespace trelvo::win32::test {
namespace {

using Kind = InstanceOutcome::Kind;

/// Names of this test's own, so that no other copy of anything answers.
InstanceNames names_for(const wchar_t* test) {
    const std::wstring tag = std::wstring(test) + L"." + std::to_wstring(GetCurrentProcessId());
    return {.mutex = L"Local\\TrelvoCrosshairTest." + tag,
            .window_class = L"TrelvoCrosshairTest." + tag};
}

std::wstring probe_path() {
    wchar_t exe[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe, n);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"instance_probe.exe";
}

/// A second start in a process of its own; its exit code is 10 plus the outcome's kind.
class Probe {
public:
    Probe(const InstanceNames& names, const wchar_t* request, DWORD answer_ms, DWORD end_ms) {
        std::wstring command = L"\"" + probe_path() + L"\" \"" + names.mutex + L"\" \"" +
                               names.window_class + L"\" " + request + L" " +
                               std::to_wstring(answer_ms) + L" " + std::to_wstring(end_ms);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &si, &info_) != 0;
    }
    ~Probe() {
        if (!started_) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(info_.hProcess, 1);
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }

    bool started() const { return started_; }
    bool ended() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }

    /// The outcome once the probe has ended, this thread's messages dispatched meanwhile.
    std::optional<Kind> outcome(int timeout_ms = 20000) const {
        if (!pump_until([this] { return ended(); }, timeout_ms)) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(info_.hProcess, &code);
        if (code < 10 || code > 10 + static_cast<DWORD>(Kind::unguarded)) return std::nullopt;
        return static_cast<Kind>(code - 10);
    }

private:
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

/// The running copy: its mutex, its message window and the control window it shows.
struct RunningCopy {
    explicit RunningCopy(const InstanceNames& n)
        : names(n), control(L"Control window", WS_OVERLAPPEDWINDOW, 0) {
        InstanceOutcome claim = claim_instance(InstanceRequest::show, names, {200, 200});
        kind = claim.kind;
        mutex = std::move(claim.mutex);
        window.emplace(
            [this](InstanceRequest r) {
                requests.push_back(r);
                if (r == InstanceRequest::show) ShowWindow(control.hwnd(), SW_SHOWNORMAL);
                if (r == InstanceRequest::take_over && ends_when_asked) mutex.reset();
            },
            names);
    }

    InstanceNames names;
    TestWindow control;  // hidden, as in the tray
    Kind kind = Kind::unguarded;
    std::unique_ptr<InstanceMutex> mutex;
    std::optional<InstanceWindow> window;
    std::vector<InstanceRequest> requests;
    bool ends_when_asked = true;
};

TEST(SingleInstance, TheFirstStartHoldsTheMutexUntilItEnds) {
    const InstanceNames names = names_for(L"Hold");
    InstanceOutcome first = claim_instance(InstanceRequest::show, names, {200, 200});
    ASSERT_EQ(first.kind, Kind::first);
    ASSERT_TRUE(first.mutex);
    // Nobody listens: a second start keeps out, and says that nobody answered.
    EXPECT_EQ(claim_instance(InstanceRequest::show, names, {200, 200}).kind, Kind::no_answer);
    EXPECT_EQ(claim_instance(InstanceRequest::take_over, names, {200, 200}).kind, Kind::no_answer);
    first.mutex.reset();
    EXPECT_EQ(claim_instance(InstanceRequest::show, names, {200, 200}).kind, Kind::first)
        << "the mutex outlived its copy, or a second start kept a handle to it";
}

TEST(SingleInstance, ASecondStartEndsWhileTheFirstShowsItsWindow) {
    RunningCopy copy(names_for(L"Show"));
    ASSERT_EQ(copy.kind, Kind::first);
    ASSERT_NE(copy.window->hwnd(), nullptr);
    ASSERT_FALSE(IsWindowVisible(copy.control.hwnd()));

    const ULONGLONG started = GetTickCount64();
    Probe second(copy.names, L"show", 10000, 5000);
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.outcome(), Kind::told);
    EXPECT_LT(GetTickCount64() - started, 10000u) << "the second start did not end at once";
    EXPECT_EQ(copy.requests, std::vector<InstanceRequest>{InstanceRequest::show});
    EXPECT_TRUE(IsWindowVisible(copy.control.hwnd()));
    EXPECT_TRUE(copy.mutex) << "the running copy let go of its claim";

    // A third start is answered as well.
    Probe third(copy.names, L"show", 10000, 5000);
    EXPECT_EQ(third.outcome(), Kind::told);
    EXPECT_EQ(copy.requests.size(), 2u);
}

TEST(SingleInstance, ATakeOverEndsTheRunningCopyAndGoesOn) {
    RunningCopy copy(names_for(L"TakeOver"));
    ASSERT_EQ(copy.kind, Kind::first);
    Probe second(copy.names, L"take-over", 10000, 5000);
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.outcome(), Kind::first);
    EXPECT_EQ(copy.requests, std::vector<InstanceRequest>{InstanceRequest::take_over});
    EXPECT_FALSE(IsWindowVisible(copy.control.hwnd())) << "a take-over showed the old window";
}

TEST(SingleInstance, ATakeOverGivesUpWhenTheRunningCopyStays) {
    RunningCopy copy(names_for(L"Stays"));
    ASSERT_EQ(copy.kind, Kind::first);
    copy.ends_when_asked = false;
    Probe second(copy.names, L"take-over", 10000, 300);
    EXPECT_EQ(second.outcome(), Kind::did_not_end);
    EXPECT_EQ(copy.requests, std::vector<InstanceRequest>{InstanceRequest::take_over});
    // The copy that stayed still holds the claim and answers.
    Probe third(copy.names, L"show", 10000, 300);
    EXPECT_EQ(third.outcome(), Kind::told);
}

TEST(SingleInstance, AStartBeforeTheWindowExistsWaitsForIt) {
    const InstanceNames names = names_for(L"Early");
    InstanceOutcome first = claim_instance(InstanceRequest::show, names, {200, 200});
    ASSERT_EQ(first.kind, Kind::first);
    Probe second(names, L"show", 10000, 5000);
    // The running copy is still starting: its window comes a moment later.
    pump_for(500);
    EXPECT_FALSE(second.ended()) << "the second start did not wait for the window";
    int shown = 0;
    InstanceWindow window([&](InstanceRequest) { ++shown; }, names);
    EXPECT_EQ(second.outcome(), Kind::told);
    EXPECT_EQ(shown, 1);
}

TEST(SingleInstance, AStartMadeAsTheRunningCopyEndsTakesItsPlace) {
    for (const wchar_t* request : {L"show", L"take-over"}) {
        const InstanceNames names = names_for(request);
        // A copy that is ending: its window already gone, its mutex still held a moment.
        InstanceOutcome ending = claim_instance(InstanceRequest::show, names, {200, 200});
        ASSERT_EQ(ending.kind, Kind::first);
        Probe next(names, request, 10000, 300);
        pump_for(500);
        ending.mutex.reset();
        EXPECT_EQ(next.outcome(), Kind::first) << "the start gave up on a copy that had ended";
    }
}

}  // namespace
}  // namespace trelvo::win32::test
