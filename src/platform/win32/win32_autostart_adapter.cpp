// Start at login on Windows: the Qt side of the core's Run-key value.
#include <QString>

#include "platform/autostart.h"
#include "platform/win32/win32_autostart.h"

namespace trelvo {

namespace {

// Each call looks up the running executable's path afresh, so a program that was moved is compared
// by where it is now.
class RunKeyAutostart final : public Autostart {
public:
    // On only when the Run value holds this executable's quoted path and Task Manager has not
    // marked it off. A value that starts another copy of the program counts as off here.
    bool enabled() const override {
        const std::optional<std::wstring> exe = win32::executable_path();
        return exe && win32::runs_at_login(*exe) && !win32::turned_off_in_task_manager();
    }

    // Names the one case that enabled() reports as off even though the Run value is this
    // program's: the value matches, but Task Manager's mark makes Windows skip it.
    std::optional<QString> held_off() const override {
        const std::optional<std::wstring> exe = win32::executable_path();
        if (exe && win32::runs_at_login(*exe) && win32::turned_off_in_task_manager())
            return QStringLiteral("turned off in Task Manager");
        return std::nullopt;
    }

    // Nothing on success; otherwise the text to show the user.
    std::optional<QString> set_enabled(bool on) override {
        if (!on) {
            if (win32::remove_run_at_login()) return std::nullopt;
            return QStringLiteral(
                       "Could not remove the program from the programs that start at "
                       "login (HKEY_CURRENT_USER\\%1)")
                .arg(QString::fromWCharArray(win32::run_key_path));
        }
        const std::optional<std::wstring> exe = win32::executable_path();
        if (!exe) return QStringLiteral("Windows does not tell where this program is");
        const std::optional<std::wstring> command = win32::run_command_for(*exe);
        // The length is checked here as well as in set_run_at_login so that the user is told the
        // numbers. For example, a 270-character command reads "270 characters, and Windows runs at
        // most 260".
        if (command && command->size() > win32::longest_run_command)
            return QStringLiteral(
                       "The program's path is too long for Windows to start it at login: "
                       "%1 characters, and Windows runs at most %2. Move the program's folder "
                       "to a shorter path, such as C:\\Games\\Trelvo.")
                .arg(command->size())
                .arg(win32::longest_run_command);
        // A successful set also deletes Task Manager's off mark, so turning the program on here
        // undoes a turn-off made there.
        if (win32::set_run_at_login(*exe)) return std::nullopt;
        return QStringLiteral(
                   "Could not add the program to the programs that start at login "
                   "(HKEY_CURRENT_USER\\%1)")
            .arg(QString::fromWCharArray(win32::run_key_path));
    }
};

}  // namespace

std::unique_ptr<Autostart> make_autostart() { return std::make_unique<RunKeyAutostart>(); }

}  // namespace trelvo
