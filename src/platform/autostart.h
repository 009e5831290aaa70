// Starting the program when the player logs in, in the system's own place for it.
#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace trelvo {

class Autostart {
public:
    virtual ~Autostart() = default;

    /// Whether the system starts this very executable at login.
    virtual bool enabled() const = 0;

    /// Why the system skips this executable's entry at login although the entry is there: the
    /// player turned it off in the system's own list ("turned off in Task Manager"). None when
    /// it does not.
    virtual std::optional<QString> held_off() const { return std::nullopt; }

    /// Makes the system start the running executable at login, or stop doing so; the failure's
    /// text when that could not be done, and then nothing changed. Turning it on also clears
    /// what held_off() reports.
    virtual std::optional<QString> set_enabled(bool on) = 0;
};

/// The running executable's, on this system.
std::unique_ptr<Autostart> make_autostart();

}  // namespace trelvo
