// Starting at login, recorded rather than done, and refusable.
#pragma once

#include <optional>
#include <vector>

#include "platform/autostart.h"

namespace trelvo {

class FakeAutostart final : public Autostart {
public:
    bool enabled() const override { return on && !held; }
    std::optional<QString> held_off() const override { return held; }
    std::optional<QString> set_enabled(bool value) override {
        calls.push_back(value);
        if (refuse) return refuse;
        on = value;
        if (value) held.reset();
        return std::nullopt;
    }

    bool on = false;
    std::vector<bool> calls;
    /// The failure that set_enabled returns, when set.
    std::optional<QString> refuse;
    /// What the system's own list says, as Task Manager's turning it off does.
    std::optional<QString> held;
};

}  // namespace trelvo
