/*
 * Asks Windows whether the foreground window's process runs elevated, decides from that and this
 * process's own elevation whether its input is hidden, and remembers which games were already
 * reported. on_foreground chains the helpers: process id, elevation, then title and image path,
 * then the told_ set. A separate function relaunches the program with the runas verb.
 */
#include "platform/win32/elevated_game.h"

#include <shellapi.h>

#include <vector>

namespace trelvo::win32 {

namespace {

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    // The first call, with no buffer, returns the byte count needed; the second fills a string of
    // exactly that size, with no terminating null because the length is passed explicitly.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                            size, nullptr, nullptr);
    return out;
}

std::wstring window_title(HWND window) {
    wchar_t buffer[512];
    const int length = GetWindowTextW(window, buffer, 512);
    return std::wstring(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::wstring image_path(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return {};
    wchar_t buffer[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    std::wstring out;
    // size goes in as the buffer's capacity and comes back as the number of characters written,
    // which assign then uses.
    if (QueryFullProcessImageNameW(process, 0, buffer, &size)) out.assign(buffer, size);
    CloseHandle(process);
    return out;
}

Elevation token_elevation(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return GetLastError() == ERROR_ACCESS_DENIED ? Elevation::access_refused
                                                     : Elevation::unknown;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const BOOL ok =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size);
    CloseHandle(token);
    if (!ok) return Elevation::unknown;
    return elevation.TokenIsElevated ? Elevation::elevated : Elevation::not_elevated;
}

}  // namespace

bool keys_hidden_from_us(Elevation game, bool self_is_elevated) {
    if (self_is_elevated) return false;
    // access_refused counts as hidden because it is how an elevated game answers; unknown does
    // not.
    return game == Elevation::elevated || game == Elevation::access_refused;
}

Elevation elevation_of(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED ? Elevation::access_refused
                                                     : Elevation::unknown;
    const Elevation out = token_elevation(process);
    CloseHandle(process);
    return out;
}

bool self_elevated() { return token_elevation(GetCurrentProcess()) == Elevation::elevated; }

std::optional<ElevatedGame> ElevatedGameWatch::on_foreground(HWND window) {
    DWORD pid = 0;
    if (!window || !GetWindowThreadProcessId(window, &pid) || pid == GetCurrentProcessId())
        return std::nullopt;
    if (!keys_hidden_from_us(elevation_of(pid), self_elevated_)) return std::nullopt;
    const std::wstring title = window_title(window);
    const std::wstring path = image_path(pid);
    // The prefix keeps a title from matching a path key; insert's second is false when the key is
    // already in told_, so each game is reported once.
    if (!told_.insert(path.empty() ? L"title:" + title : path).second) return std::nullopt;
    ElevatedGame game;
    game.title = utf8(title);
    if (game.title.empty()) {
        const std::size_t slash = path.find_last_of(L"\\/");
        // Falls back to the file name after the last slash or backslash; C:\Games\run.exe gives
        // run.exe.
        game.title = utf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
    }
    return game;
}

std::optional<std::string> start_elevated_copy() {
    std::vector<wchar_t> exe(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (n == 0) return "the program's own file could not be found";
        // n equal to the buffer size means the path was cut short: a 300-character path fills all
        // 260 slots, so the buffer doubles to 520 and the call is repeated.
        if (n < exe.size()) break;
        exe.resize(exe.size() * 2);
    }
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // NOASYNC makes the call finish before it returns; NOCLOSEPROCESS hands back the new process's
    // handle, which is closed below.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas";
    info.lpFile = exe.data();
    info.lpParameters = L"--take-over";
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        const DWORD error = GetLastError();
        // ERROR_CANCELLED is what the call reports when the user declines the elevation prompt.
        if (error == ERROR_CANCELLED) return "Windows was not allowed to start it";
        return "Windows could not start it (error " + std::to_string(error) + ")";
    }
    if (info.hProcess) CloseHandle(info.hProcess);
    return std::nullopt;
}

}  // namespace trelvo::win32
