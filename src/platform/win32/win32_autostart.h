// Win32 core, no Qt: starting the program when the user logs in, through the per-user Run key
// (HKEY_CURRENT_USER, so no administrator rights are needed and other accounts are untouched).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace trelvo::win32 {

/// The key under HKEY_CURRENT_USER whose values Windows runs at login, and the program's value.
inline constexpr wchar_t run_key_path[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t run_value_name[] = L"TrelvoCrosshair";

/// Where Task Manager's startup list keeps what the user turned off there: a binary value of
/// the same name whose first byte is odd for off (3 as Windows writes it) and even for on (2,
/// or 6); Windows then skips the Run value however it reads.
inline constexpr wchar_t startup_approved_path[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

/// Windows runs a Run value of at most this many characters.
inline constexpr std::size_t longest_run_command = 260;

/// The command line that starts exe_path: the path in double quotes, so that one with spaces
/// stays one argument. Nothing for a path that is empty or holds a '"' or a NUL (no Windows
/// path does).
std::optional<std::wstring> run_command_for(const std::wstring& exe_path);

/// Writes run_command_for(exe_path) as a REG_SZ, and clears a mark of Task Manager's that
/// turned it off. False, and nothing written, for a path run_command_for refuses, a command
/// longer than longest_run_command, or when the registry refuses.
bool set_run_at_login(const std::wstring& exe_path);

/// Whether Task Manager's startup list has the program's entry turned off.
bool turned_off_in_task_manager();

/// Deletes the program's value; true when it is gone, also when it was never there.
bool remove_run_at_login();

/// The command line stored in the program's value; nothing when there is none or it is not a
/// string. A REG_EXPAND_SZ comes with its variables expanded, as Windows runs it at login.
std::optional<std::wstring> run_at_login_command();

/// Whether the stored command line is exactly the one set_run_at_login writes for exe_path,
/// compared without regard to case, as Windows compares paths.
bool runs_at_login(const std::wstring& exe_path);

/// The full path of the running executable, however long (GetModuleFileNameW truncates to the
/// buffer, so the buffer grows from first_capacity characters until the path fits); nothing
/// when Windows cannot tell.
std::optional<std::wstring> executable_path(std::size_t first_capacity = 260);

}  // namespace trelvo::win32
