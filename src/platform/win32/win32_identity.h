// Win32 core, no Qt: the process's own application identity (AppUserModelID), so that the
// taskbar groups the program's windows under it and shows its icon.
#pragma once

#include <optional>
#include <string>

namespace trelvo::win32 {

/// The identity the program gives itself, "pellumarstudios.crosshair.1.0".
inline constexpr wchar_t app_user_model_id[] = L"pellumarstudios.crosshair.1.0";

/// SetCurrentProcessExplicitAppUserModelID; false when the system refuses or lacks the call.
bool set_app_identity(const std::wstring& id);

/// The identity set for the process, when the system can report it (Wine cannot).
std::optional<std::wstring> app_identity();

}  // namespace trelvo::win32
