// Win32 core, no Qt: whether the foreground window belongs to a game whose input Windows hides
// from this program. A process that is not elevated sees no input going to an elevated window
// (User Interface Privilege Isolation), neither through Raw Input nor through any hook.
#pragma once

#include <windows.h>

#include <optional>
#include <set>
#include <string>

namespace trelvo::win32 {

/// What Windows answered when asked whether a process runs elevated.
enum class Elevation {
    not_elevated,
    elevated,
    /// OpenProcess or OpenProcessToken refused for access: what an elevated process answers
    /// a process that is not.
    access_refused,
    /// Gone, or any other failure: nothing can be said.
    unknown,
};

/// The rule: the game's keys are hidden from this program when the game runs elevated, or
/// refuses to be asked, and this program does not run elevated.
bool keys_hidden_from_us(Elevation game, bool self_elevated);

/// Asks Windows about the process with the id pid (TokenElevation).
Elevation elevation_of(DWORD pid);

/// Whether this process runs elevated.
bool self_elevated();

/// An elevated game to tell the player about.
struct ElevatedGame {
    std::string title;  // the window's title in UTF-8; the executable's name when it has none
};

/// Follows the foreground window and says, once per game while the program runs, that its
/// keys are hidden. A game is known by its executable's path, or by its title when the path
/// cannot be read.
class ElevatedGameWatch {
public:
    explicit ElevatedGameWatch(bool self_is_elevated = self_elevated())
        : self_elevated_(self_is_elevated) {}

    /// The game to tell about when window, just come to the foreground, is such a game not
    /// told about before; none for this program's own windows.
    std::optional<ElevatedGame> on_foreground(HWND window);

private:
    bool self_elevated_;
    std::set<std::wstring> told_;
};

/// Starts this program's executable again as administrator (ShellExecuteExW, "runas"), with
/// the argument "--take-over" so that the new copy takes over from this one. Returns why it
/// did not start (the player refused Windows' prompt, for one), or none once it has.
std::optional<std::string> start_elevated_copy();

}  // namespace trelvo::win32
