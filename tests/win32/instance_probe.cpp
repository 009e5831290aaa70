// Another start of the program for the one-copy tests: claims with the names and times it is
// given and exits with the outcome, 10 plus its kind.
//
//   instance_probe.exe MUTEX WINDOW_CLASS show|take-over ANSWER_MS END_MS
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/win32/win32_single_instance.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 6) return 2;
    using namespace trelvo::win32;
    const InstanceNames names{.mutex = argv[1], .window_class = argv[2]};
    const InstanceRequest request =
        std::wstring(argv[3]) == L"take-over" ? InstanceRequest::take_over : InstanceRequest::show;
    const InstanceTimes times{.answer_ms = static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10)),
                              .end_ms = static_cast<DWORD>(std::wcstoul(argv[5], nullptr, 10))};
    return 10 + static_cast<int>(claim_instance(request, names, times).kind);
}
