#include "platform/win32/win32_autostart.h"

#include <windows.h>

#include <limits>
#include <vector>

namespace trelvo::win32 {
namespace {

bool same_ignoring_case(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size() ||
        a.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    // Ordinal with case folding is how the file system matches names; a locale's collation is not.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::optional<std::wstring> run_command_for(const std::wstring& exe_path) {
    // A quote would end the quoted path early and a NUL would cut the stored string short;
    // neither can be in a Windows path, so such a path is a caller's mistake, not ours to fix.
    if (exe_path.empty() || exe_path.find_first_of(std::wstring(L"\"\0", 2)) != std::wstring::npos)
        return std::nullopt;
    return L"\"" + exe_path + L"\"";
}

bool turned_off_in_task_manager() {
    // Windows writes twelve bytes; a value of any length is read by its first byte.
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, startup_approved_path, run_value_name, RRF_RT_REG_BINARY,
                     nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
        bytes == 0)
        return false;
    std::vector<BYTE> data(bytes);
    if (RegGetValueW(HKEY_CURRENT_USER, startup_approved_path, run_value_name, RRF_RT_REG_BINARY,
                     nullptr, data.data(), &bytes) != ERROR_SUCCESS ||
        bytes == 0)
        return false;
    return (data[0] & 1) != 0;
}

bool set_run_at_login(const std::wstring& exe_path) {
    const std::optional<std::wstring> command = run_command_for(exe_path);
    if (!command || command->size() > longest_run_command) return false;
    const std::size_t bytes = (command->size() + 1) * sizeof(wchar_t);  // with the NUL
    if (bytes > std::numeric_limits<DWORD>::max()) return false;

    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, run_key_path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const LSTATUS status =
        RegSetValueExW(key, run_value_name, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(command->c_str()), static_cast<DWORD>(bytes));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return false;
    // Turned on here after Task Manager turned it off: without the mark gone, Windows would
    // still skip it. An absent value is what Windows reads as on.
    const LSTATUS cleared =
        RegDeleteKeyValueW(HKEY_CURRENT_USER, startup_approved_path, run_value_name);
    return cleared == ERROR_SUCCESS || cleared == ERROR_FILE_NOT_FOUND ||
           cleared == ERROR_PATH_NOT_FOUND;
}

bool remove_run_at_login() {
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, run_key_path, run_value_name);
    // No value, or no Run key at all: the program does not start at login, which was the aim.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ||
           status == ERROR_PATH_NOT_FOUND;
}

std::optional<std::wstring> run_at_login_command() {
    // The size is asked first; another program may grow the value in between, in which case
    // the read says ERROR_MORE_DATA and the size is asked again, a few times at most.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD bytes = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, run_key_path, run_value_name, RRF_RT_REG_SZ, nullptr,
                         nullptr, &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1);
        DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, run_key_path, run_value_name,
                                            RRF_RT_REG_SZ, nullptr, buffer.data(), &got);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) return std::nullopt;
        // RRF_RT_REG_SZ makes RegGetValueW end the string with a NUL, counted in got, and
        // expand a REG_EXPAND_SZ; the size first asked may be larger than what it then wrote.
        std::size_t length = got / sizeof(wchar_t);
        while (length > 0 && buffer[length - 1] == L'\0') --length;
        return std::wstring(buffer.data(), length);
    }
    return std::nullopt;
}

bool runs_at_login(const std::wstring& exe_path) {
    const std::optional<std::wstring> expected = run_command_for(exe_path);
    if (!expected) return false;
    const std::optional<std::wstring> stored = run_at_login_command();
    return stored && same_ignoring_case(*stored, *expected);
}

std::optional<std::wstring> executable_path(std::size_t first_capacity) {
    // The longest path Windows handles is 32767 characters; past that, growing is pointless.
    constexpr std::size_t longest = 32768;
    std::vector<wchar_t> buffer(first_capacity < 1 ? 1 : first_capacity);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD written = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (written == 0) return std::nullopt;
        // A result that fills the whole buffer was truncated (the NUL did not fit).
        if (written < size) return std::wstring(buffer.data(), written);
        if (buffer.size() >= longest) return std::nullopt;
        buffer.resize(buffer.size() * 2 < longest ? buffer.size() * 2 : longest);
    }
}

}  // namespace trelvo::win32
