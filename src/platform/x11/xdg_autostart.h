// Start at login on Linux desktops: a desktop entry in the XDG autostart folder, which every
// desktop that follows freedesktop.org's autostart rule reads at login.
#pragma once

#include <QString>

#include "platform/autostart.h"

namespace trelvo {

inline const QString autostart_entry_name = QStringLiteral("trelvo-crosshair.desktop");

/// $XDG_CONFIG_HOME/autostart/trelvo-crosshair.desktop; an unset, empty or relative
/// XDG_CONFIG_HOME means home/.config. Empty when neither gives an absolute folder.
QString autostart_entry_path(const QString& xdg_config_home, const QString& home);

/// exe as one argument of an Exec key: quoted, with the characters that the desktop entry
/// rules reserve inside quotes escaped, then escaped again as the key's string value is.
QString exec_argument(const QString& exe);

/// The whole desktop entry that starts exe.
QString autostart_entry(const QString& exe);

/// The entry at path for the executable at exe.
class XdgAutostart final : public Autostart {
public:
    XdgAutostart(QString path, QString exe) : path_(std::move(path)), exe_(std::move(exe)) {}

    bool enabled() const override;
    std::optional<QString> set_enabled(bool on) override;

private:
    QString path_, exe_;
};

}  // namespace trelvo
