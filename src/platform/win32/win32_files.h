// Win32 core, no Qt: the program's files replaced and moved through the wide calls, so that a
// folder of any name works, with the retries that other programs' hold on a file asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trelvo::win32 {

/// What is at a path, a link or junction itself and not what it points to.
enum class Entry { none, regular, link, folder, other };
Entry entry_at(const std::wstring& path);

/// Whether an error of a rename or a delete can be another program's passing hold on the file
/// (a virus scanner, a sync client, the search indexer) rather than a lasting refusal.
bool passing_error(std::uint32_t error);

/// Writes bytes into a new file beside path, flushes it to the disk and renames it over path
/// (the entry itself: a link there is replaced, never written through). A rename refused by
/// a passing error is tried again until retry_ms have passed. The failure's text on error, and
/// then path is as it was and the new file is gone.
std::optional<std::wstring> replace_file(const std::wstring& path, std::string_view bytes,
                                         unsigned retry_ms = 1000);

/// Moves the entry at from to to, which must name nothing; a passing error is tried again
/// for up to retry_ms.
std::optional<std::wstring> move_entry(const std::wstring& from, const std::wstring& to,
                                       unsigned retry_ms = 1000);

/// Whether a new file can be made in the folder dir (made and removed at once).
bool folder_takes_files(const std::wstring& dir);

/// Copies the regular file from to to, which must name nothing.
std::optional<std::wstring> copy_new_file(const std::wstring& from, const std::wstring& to);

/// The user's local application data folder (FOLDERID_LocalAppData); none when Windows has
/// none to give.
std::optional<std::wstring> local_app_data();

/// The text Windows gives for an error code, without its line break.
std::wstring error_text(std::uint32_t error);

}  // namespace trelvo::win32
