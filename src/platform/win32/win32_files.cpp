/*
 * Does the program's file work through the wide Win32 calls and turns each failure into the
 * system's text for its code. replace_file writes into a new file beside the target, flushes it,
 * and renames it over the target. That rename, like move_entry's, is retried by with_retries while
 * passing_error says another program's hold may be brief. Temporary and probe names carry the
 * process id and a counter from 0 to 99, so two running instances, or files left by earlier runs,
 * do not collide. entry_at classifies a path without following links, and replace_file uses it to
 * refuse a folder.
 */
#include "platform/win32/win32_files.h"

#include <windows.h>
// After windows.h.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace trelvo::win32 {
namespace {

// A handle closed on every path out.
struct Handle {
    // May hold INVALID_HANDLE_VALUE, which the destructor then leaves alone.
    HANDLE h;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

std::wstring failure(const std::wstring& what, DWORD error) {
    return what + L": " + error_text(error);
}

// Runs step until it succeeds, fails for good, or retry_ms have passed; the last error.
template <class Step>
DWORD with_retries(Step step, unsigned retry_ms) {
    // The deadline is on the steady clock, so a change of the system time neither stretches nor
    // cuts it. With 1000 ms and 50 ms sleeps, that is about twenty tries.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(retry_ms);
    for (;;) {
        if (step()) return ERROR_SUCCESS;
        const DWORD error = GetLastError();
        // An error that is not a passing one returns at once, without waiting.
        if (!passing_error(error) || std::chrono::steady_clock::now() >= until) return error;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// For example, path "C:\x\a.json", process 4242 and n 3 give "C:\x\a.json.tmp4242-3".
std::wstring temporary_beside(const std::wstring& path, unsigned n) {
    return path + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n);
}

}  // namespace

// FindFirstFileW reads the directory listing, so it describes the entry itself and not the target
// of a link. dwReserved0 holds the reparse tag when the reparse-point attribute is set.
Entry entry_at(const std::wstring& path) {
    WIN32_FIND_DATAW data{};
    const HANDLE found = FindFirstFileW(path.c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return Entry::none;
    FindClose(found);
    // Only a symbolic link or a junction points elsewhere; other reparse points, such as the
    // placeholders of files that OneDrive keeps in the cloud, are the files themselves.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
         data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT))
        return Entry::link;
    // Links are checked first because a junction also carries the directory attribute.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Entry::folder;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return Entry::other;
    return Entry::regular;
}

// These codes can also have lasting causes, such as a permission that is denied for good, which is
// why callers retry them only for a bounded time.
bool passing_error(std::uint32_t error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE;
}

std::optional<std::wstring> replace_file(const std::wstring& path, std::string_view bytes,
                                         unsigned retry_ms) {
    if (entry_at(path) == Entry::folder) return path + L" is a folder";
    std::wstring temp;
    HANDLE made = INVALID_HANDLE_VALUE;
    // CREATE_NEW fails on a name that is already taken, so the loop moves to the next counter. Any
    // other failure ends it at once.
    for (unsigned n = 0; made == INVALID_HANDLE_VALUE && n < 100; ++n) {
        temp = temporary_beside(path, n);
        made = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (made == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    // When all 100 names are taken, the error shown is ERROR_FILE_EXISTS.
    if (made == INVALID_HANDLE_VALUE)
        return failure(L"Could not create a file beside " + path, GetLastError());
    DWORD error = ERROR_SUCCESS;
    {
        // The scope closes the file before the rename. It was opened with no sharing, so a handle
        // left open would make the rename fail.
        const Handle file{made};
        size_t done = 0;
        while (error == ERROR_SUCCESS && done < bytes.size()) {
            // WriteFile takes a DWORD count, so the data goes out in pieces of at most 1 GiB; 3
            // GiB takes three writes.
            const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
            DWORD written = 0;
            if (!WriteFile(file.h, bytes.data() + done, chunk, &written, nullptr) || written == 0)
                error = GetLastError();
            done += written;
        }
        // A file that did not reach the disk must not replace the old one.
        if (error == ERROR_SUCCESS && !FlushFileBuffers(file.h)) error = GetLastError();
    }
    // Starts as the write failure and changes only once writing and flushing succeeded, so the
    // message names the step that failed.
    std::wstring what = L"Could not write the file";
    if (error == ERROR_SUCCESS) {
        what = L"Could not replace " + path;
        error = with_retries(
            [&] {
                return MoveFileExW(temp.c_str(), path.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
            },
            retry_ms);
    }
    if (error == ERROR_SUCCESS) return std::nullopt;
    // Every failure after the file was made removes it, leaving path untouched.
    DeleteFileW(temp.c_str());
    return failure(what, error);
}

// MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk.
std::optional<std::wstring> move_entry(const std::wstring& from, const std::wstring& to,
                                       unsigned retry_ms) {
    // Without MOVEFILE_REPLACE_EXISTING an entry at to is never replaced.
    const DWORD error = with_retries(
        [&] { return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0; },
        retry_ms);
    if (error == ERROR_SUCCESS) return std::nullopt;
    return error_text(error);
}

// Each probe is opened with FILE_FLAG_DELETE_ON_CLOSE, so closing it removes it. A taken name
// tries the next counter, and any other error means the folder takes no files.
bool folder_takes_files(const std::wstring& dir) {
    for (unsigned n = 0; n < 100; ++n) {
        const std::wstring probe = temporary_beside(dir + L"\\.trelvo-write-test", n);
        const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

std::optional<std::wstring> copy_new_file(const std::wstring& from, const std::wstring& to) {
    // TRUE makes the copy fail rather than overwrite an existing file at to.
    if (CopyFileW(from.c_str(), to.c_str(), TRUE)) return std::nullopt;
    return error_text(GetLastError());
}

std::optional<std::wstring> local_app_data() {
    wchar_t* path = nullptr;
    std::optional<std::wstring> result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path)) && path)
        result = std::wstring(path);
    // Freed on every path; CoTaskMemFree accepts a null pointer.
    CoTaskMemFree(path);
    return result;
}

std::wstring error_text(std::uint32_t error) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // FORMAT_MESSAGE_ALLOCATE_BUFFER allocates with LocalAlloc, hence LocalFree. An unknown code
    // falls back to "error " and its number.
    std::wstring result = n ? std::wstring(text, n) : L"error " + std::to_wstring(error);
    if (text) LocalFree(text);
    // Trims the trailing line break, spaces and final period, so that "Access is denied.\r\n"
    // becomes "Access is denied" and reads well after "what: ".
    while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r' ||
                               result.back() == L' ' || result.back() == L'.'))
        result.pop_back();
    return result;
}

}  // namespace trelvo::win32
