/*
 * Sets the process's explicit AppUserModelID and reads it back, copying the shell-allocated string
 * into a std::wstring before freeing it with CoTaskMemFree.
 */
#include "platform/win32/win32_identity.h"

#include <objbase.h>
#include <shobjidl.h>
#include <windows.h>

namespace trelvo::win32 {

bool set_app_identity(const std::wstring& id) {
    return SUCCEEDED(SetCurrentProcessExplicitAppUserModelID(id.c_str()));
}

std::optional<std::wstring> app_identity() {
    PWSTR id = nullptr;
    if (FAILED(GetCurrentProcessExplicitAppUserModelID(&id)) || !id) return std::nullopt;
    std::wstring copy(id);
    CoTaskMemFree(id);
    return copy;
}

}  // namespace trelvo::win32
